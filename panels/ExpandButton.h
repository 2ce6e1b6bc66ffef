// The header check box of an option panel's section: a small black triangle
// (pointing right while checked, a right-angled corner while not) followed by
// the text. Text, check state and signals are those of QCheckBox.
#pragma once

#include <QCheckBox>

class ExpandButton : public QCheckBox
{
    Q_OBJECT
public:
    explicit ExpandButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

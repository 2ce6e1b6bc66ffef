// The header check box of an option panel's section: a small black triangle
// (pointing right while checked, a right-angled corner while not) followed by
// the text. Text, check state and signals are those of QCheckBox.
#ifndef KIVO_PANELS_EXPANDBUTTON_H
#define KIVO_PANELS_EXPANDBUTTON_H

#include <QCheckBox>

class ExpandButton : public QCheckBox
{
    Q_OBJECT
public:
    explicit ExpandButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif

// A multiple-choice slider whose cells carry the option texts (or images) and
// which exchanges the chosen option's text through currentSelection.
//
// A text that is not one of the options (the empty text of a blank column
// included) is ignored: the slider keeps showing its last option.
#pragma once

#include "panels/MultipleChoiceSlider.h"

#include <QImage>

class ModeSlider : public MultipleChoiceSlider
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    explicit ModeSlider(QWidget *parent = nullptr);

    // Without image paths the cells are sized from the application font: 1.7
    // font heights high and 1.3 widest texts wide; with images, the widest
    // image wide and the last image high.
    void setOptions(const QStringList &values, const QStringList &toolTips, const QStringList &imagePaths);
    const QStringList &values() const { return m_values; }

    QString currentSelection() const { return m_selection; }
    void setCurrentSelection(const QString &text);

signals:
    void selectionChanged(QString text);

public slots:
    void slotValueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_values;
    QStringList m_imagePaths;
    QList<int> m_widths;
    QList<QImage> m_images;
    QString m_selection;
};

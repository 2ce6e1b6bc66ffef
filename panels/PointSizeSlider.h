// The multiple-choice slider of the feature views' point size: four image
// cells, exchanging the chosen option's index (0 to 3) through currentSelection.
#pragma once

#include "panels/MultipleChoiceSlider.h"

#include <QImage>

class PointSizeSlider : public MultipleChoiceSlider
{
    Q_OBJECT
    Q_PROPERTY(int currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    explicit PointSizeSlider(QWidget *parent = nullptr);

    // Loads the four point-size images and sizes the cells from the last one.
    void loadImages();

    int currentSelection() const { return m_selection; }
    // Ignored for an index that names no image.
    void setCurrentSelection(int index);

signals:
    void selectionChanged(int index);

public slots:
    void slotValueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QImage> m_images;
    int m_selection = 0;
};

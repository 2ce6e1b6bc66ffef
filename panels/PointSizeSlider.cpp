/*
 * Keeps m_selection, the index of the chosen image cell, in step with the slider. A slider value
 * change maps to a cell index and emits selectionChanged, while a property write moves the slider
 * and emits only when the index really changes. Painting lays each image over its cell after the
 * base slider has drawn.
 */
#include "panels/PointSizeSlider.h"

#include "app/UiPalette.h"

#include <QPainter>

PointSizeSlider::PointSizeSlider(QWidget *parent) : MultipleChoiceSlider(parent)
{
    connect(this, &QSlider::valueChanged, this, &PointSizeSlider::slotValueChanged);
}

void PointSizeSlider::loadImages()
{
    m_images.clear();
    for (int i = 0; i < 4; ++i)
        m_images.append(QImage(UiPalette::imagePathPrefix + QStringLiteral("Point%1").arg(i) + UiPalette::imageSuffix));
    // Four images are always appended, so last() has an element, even when an image fails to load.
    setCells(m_images.size(), m_images.last().width(), m_images.last().height());
}

void PointSizeSlider::setCurrentSelection(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    // The slider is positioned before the equality check, so even an unchanged index realigns it.
    setCurrentIndex(index);
    if (index == m_selection)
        return;
    m_selection = index;
    emit selectionChanged(index);
    update();
}

void PointSizeSlider::slotValueChanged(int value)
{
    // This emits for every value that maps to a cell, including the current one; values outside
    // the cells are dropped.
    const int index = indexOfValue(value);
    if (index < 0 || index >= m_images.size())
        return;
    m_selection = index;
    emit selectionChanged(index);
}

void PointSizeSlider::paintEvent(QPaintEvent *event)
{
    MultipleChoiceSlider::paintEvent(event);
    if (!hasCells())
        return;
    QPainter painter(this);
    // Cell i spans x from i times cellWidth, over the full height.
    for (int i = 0; i < m_images.size(); ++i)
        painter.drawImage(QRect(i * cellWidth(), 0, cellWidth(), height()), m_images.at(i));
}

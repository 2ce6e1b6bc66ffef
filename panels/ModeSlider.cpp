/*
 * Adds option captions or images to the cell slider and keeps the chosen option's text in step
 * with the slider value. setOptions sizes the cells, and setCurrentSelection moves the handle onto
 * an option by its text. Every value change, whether from the mouse, a drag or
 * setCurrentSelection, passes through slotValueChanged, which turns the value into an option text
 * and emits selectionChanged.
 */
#include "panels/ModeSlider.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

ModeSlider::ModeSlider(QWidget *parent) : MultipleChoiceSlider(parent)
{
    // The value is a pixel position, so selectionChanged fires during a drag too, whenever the
    // handle's left edge crosses into another cell.
    connect(this, &QSlider::valueChanged, this, &ModeSlider::slotValueChanged);
}

void ModeSlider::setOptions(const QStringList &values, const QStringList &toolTips, const QStringList &imagePaths)
{
    m_values = values;
    m_imagePaths = imagePaths;
    setToolTips(toolTips);
    m_widths.clear();
    m_images.clear();
    int cellWidth = 0;
    int cellHeight = 0;
    // A non-empty image list switches the slider to image mode, and the option texts are then not
    // drawn.
    if (imagePaths.isEmpty()) {
        const QFontMetrics metrics(QGuiApplication::font());
        int widest = 0;
        for (const QString &value : values) {
            const int w = metrics.horizontalAdvance(value);
            m_widths.append(w);
            widest = qMax(widest, w);
        }
        cellHeight = int(metrics.height() * 1.7);
        cellWidth = int(widest * 1.3);
    } else {
        for (const QString &path : imagePaths) {
            const QImage image(path);
            m_images.append(image);
            m_widths.append(image.width());
            cellWidth = qMax(cellWidth, image.width());
            cellHeight = image.height();
        }
    }
    // setCells puts the value back to 0; when that moves the value, slotValueChanged selects the
    // first option.
    setCells(values.size(), cellWidth, cellHeight);
}

void ModeSlider::setCurrentSelection(const QString &text)
{
    const int index = m_values.indexOf(text);
    if (index < 0)
        return;
    setCurrentIndex(index);
    // When setCurrentIndex moved the value, slotValueChanged has already set m_selection and
    // emitted, so this branch runs only if the value did not change or its signal was blocked.
    if (m_selection != text) {
        m_selection = text;
        emit selectionChanged(text);
        update();
    }
}

void ModeSlider::slotValueChanged(int value)
{
    // The value gives the cell under the handle's left edge: cell width 40 and value 70 give index
    // 1. Past the last cell it gives -1, and the value is then ignored.
    const int index = indexOfValue(value);
    if (index < 0 || index >= m_values.size())
        return;
    m_selection = m_values.at(index);
    emit selectionChanged(m_selection);
}

void ModeSlider::paintEvent(QPaintEvent *event)
{
    MultipleChoiceSlider::paintEvent(event);
    if (!hasCells())
        return;
    QPainter painter(this);
    const int cw = cellWidth();
    if (m_images.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(QGuiApplication::font());
        for (int i = 0; i < m_values.size() && i < m_widths.size(); ++i) {
            painter.setPen(isOptionEnabled(i) ? Qt::black : Qt::gray);
            // Each caption is centred in its cell: cell width 60 and text width 40 give x = i × 60
            // + 10. The baseline sits one third of the height above the bottom.
            painter.drawText(i * cw + (cw - m_widths.at(i)) / 2, height() - height() / 3, m_values.at(i));
        }
    } else {
        for (int i = 0; i < m_images.size(); ++i)
            painter.drawImage(QRect(i * cw, 0, cw, height()), m_images.at(i));
    }
}

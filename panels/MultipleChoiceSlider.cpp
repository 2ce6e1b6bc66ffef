/*
 * Implements the cell slider on top of QSlider. setCells fixes the size, value range and step; the
 * mouse handlers turn presses, drags and releases into values on enabled cells; paintEvent draws
 * cells, handle and frame. Press, move and release share m_dragOffset: a press on the handle
 * stores the pointer's distance from the value, any other press stores -1. Release uses it to
 * choose between snapping a drag and resolving a click. The press hit-tests against the handle
 * rectangle that the last paint stored.
 */
#include "panels/MultipleChoiceSlider.h"

#include "app/UiPalette.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

QLinearGradient verticalGradient(int height, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

} // namespace

MultipleChoiceSlider::MultipleChoiceSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    // Mouse tracking lets mouseMoveEvent set the tooltip of the cell under the pointer while no
    // button is held.
    setAttribute(Qt::WA_MouseTracking);
}

void MultipleChoiceSlider::setCells(int count, int cellWidth, int height)
{
    m_count = qMax(0, count);
    m_cellWidth = qMax(0, cellWidth);
    m_height = qMax(0, height);
    m_totalWidth = m_count * m_cellWidth;
    // Every option starts enabled, so earlier disabling is lost when the cells are set again.
    m_optionEnabled = QList<bool>();
    for (int i = 0; i < m_count; ++i)
        m_optionEnabled.append(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(m_totalWidth, m_height);
    setMaximumSize(m_totalWidth, m_height);
    // The range runs to the full width, but only left edges 0 to (count − 1) × cellWidth name an
    // option. With 3 cells 40 wide the range is 0 to 120, and the options lie at 0, 40 and 80.
    setRange(0, m_totalWidth);
    // The step is at least 1, so a zero cell width still gives a valid step.
    setSingleStep(qMax(1, m_cellWidth));
    setValue(0);
}

void MultipleChoiceSlider::setOptionEnabled(int index, bool enabled)
{
    if (index < 0 || index >= m_count)
        return;
    m_optionEnabled[index] = enabled;
    update();
}

bool MultipleChoiceSlider::isOptionEnabled(int index) const
{
    return index >= 0 && index < m_count && m_optionEnabled.at(index);
}

void MultipleChoiceSlider::setCurrentIndex(int index)
{
    // During a drag the user's handle position wins. Without cells there is no position to set.
    if (isSliderDown() || !hasCells())
        return;
    setValue(index * m_cellWidth);
    if (index != m_lastIndex) {
        m_lastIndex = index;
        update();
    }
}

int MultipleChoiceSlider::cellAt(int x) const
{
    if (!hasCells() || x < 0 || x >= m_totalWidth)
        return -1;
    // The x is already checked against 0 and the total width, so the division never gives a cell
    // past the last.
    return x / m_cellWidth;
}

int MultipleChoiceSlider::indexOfValue(int value) const
{
    if (!hasCells() || value < 0)
        return -1;
    const int index = value / m_cellWidth;
    return index < m_count ? index : -1;
}

int MultipleChoiceSlider::snapIndex(int x) const
{
    if (!hasCells())
        return -1;
    // The x is clamped to the last cell's left edge, then moved to the nearer left edge. With
    // cells 40 wide and x = 65: i = 1, 25 past cell 1 against 15 before cell 2, so it snaps to
    // cell 2. A tie stays on the lower cell.
    x = qBound(0, x, m_totalWidth - m_cellWidth);
    int i = x / m_cellWidth;
    if (x - i * m_cellWidth > (i + 1) * m_cellWidth - x)
        ++i;
    return isOptionEnabled(i) ? i : -1;
}

int MultipleChoiceSlider::clickIndex(int x) const
{
    // It scans from the left. With cells 40 wide, x = 50 and option 1 disabled, cell 0 ends at 40
    // and does not reach x, so option 2 is chosen. A negative x picks the first enabled option.
    for (int i = 0; i < m_count && hasCells(); ++i)
        if (x < (i + 1) * m_cellWidth && m_optionEnabled.at(i))
            return i;
    return -1;
}

void MultipleChoiceSlider::mousePressEvent(QMouseEvent *event)
{
    if (hasCells() && m_handleRect.contains(event->pos())) {
        // The offset keeps the grab point under the pointer during the drag. A press elsewhere
        // stores -1, so moves are ignored and release treats the press as a click.
        m_dragOffset = event->pos().x() - value();
        setSliderDown(true);
        update();
    } else {
        m_dragOffset = -1;
    }
}

void MultipleChoiceSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!hasCells())
        return;
    if (event->buttons() & Qt::LeftButton) {
        if (m_dragOffset == -1)
            return;
        // The highest left edge is the last cell's. When the last option is disabled it is one
        // cell lower, so the handle cannot rest there.
        int highest = maximum() - m_cellWidth;
        if (!isOptionEnabled(m_count - 1))
            highest -= m_cellWidth;
        const int x = qBound(0, event->pos().x() - m_dragOffset, qMax(0, highest));
        // A move into a disabled cell leaves the handle where it was, rather than clamping it to
        // the cell's edge.
        if (isOptionEnabled(cellAt(x))) {
            setValue(x);
            update();
        }
        return;
    }
    // Tooltips are shown only when there is exactly one per option.
    if (m_toolTips.size() == m_count) {
        const int cell = cellAt(event->pos().x());
        if (cell >= 0)
            setToolTip(m_toolTips.at(cell));
    }
}

void MultipleChoiceSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (hasCells()) {
        // A positive offset means the press grabbed the handle, so the release position minus the
        // offset is snapped. Otherwise the release x picks the cell as a click. When neither gives
        // an enabled option, the value stays.
        const int index = m_dragOffset > 0 ? snapIndex(event->pos().x() - m_dragOffset)
                                           : clickIndex(event->pos().x());
        if (index >= 0)
            setValue(index * m_cellWidth);
    }
    m_dragOffset = -1;
    setSliderDown(false);
    update();
}

void MultipleChoiceSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    const QPen cellPen(QBrush(verticalGradient(h, UiPalette::sliderFrameTopColor, UiPalette::sliderFrameBottomColor)),
                       1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for (int i = 0; hasCells() && i < m_count; ++i) {
        const QRect cell(i * m_cellWidth, 0, m_cellWidth, h);
        if (m_optionEnabled.at(i))
            painter.fillRect(cell, verticalGradient(h, UiPalette::buttonTopColor, UiPalette::buttonBottomColor));
        else
            painter.fillRect(cell, UiPalette::buttonDisabledColor);
        painter.setPen(cellPen);
        painter.drawRect(cell);
    }
    if (hasCells()) {
        // The handle rectangle follows the value, pixel for pixel, during a drag. mousePressEvent
        // tests against it, so it is stored on every paint.
        m_handleRect = QRect(value(), 0, m_cellWidth, h);
        // While dragging, the handle gets no fill, so only its frame moves over the cells.
        if (!isSliderDown()) {
            const bool hover = underMouse();
            painter.fillRect(m_handleRect,
                             hover ? verticalGradient(h, UiPalette::buttonCheckedHoverTopColor,
                                                      UiPalette::buttonCheckedHoverBottomColor)
                                   : verticalGradient(h, UiPalette::buttonCheckedTopColor,
                                                      UiPalette::buttonCheckedBottomColor));
        }
        QPen handlePen(cellPen);
        handlePen.setWidth(2);
        painter.setPen(handlePen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_handleRect.adjusted(1, 1, -1, -1));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3));
    // A 3-pixel white rounded line just outside the widget, then a 1-pixel black one on its edge,
    // frame the whole row.
    painter.drawRoundedRect(QRect(-1, -1, width() + 2, height() + 2), 3, 3, Qt::AbsoluteSize);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 3, 3, Qt::AbsoluteSize);
}

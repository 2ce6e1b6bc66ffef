/*
 * Keeps a label's text, its measured rectangle and the span it may be dragged in. setValue,
 * setText and setAlignment measure the text with the default font, and paint measures it again
 * with the painter's font. The placeAlong calls store the span that itemChange clamps a drag into.
 * The mouse handlers set m_dragging, so only user drags are clamped and program moves pass
 * through.
 */
#include "views/AlignedTextSliderItem.h"

#include "views/PlotGeometry.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

AlignedTextSliderItem::AlignedTextSliderItem(QGraphicsItem *parent)
    : CursorShapeGraphicsItem(parent), m_suffix(QString(QChar(0x03BC)) + QLatin1Char('V'))
{
    setInteractive(true);
    setFlag(QGraphicsItem::ItemSendsGeometryChanges);
}

void AlignedTextSliderItem::setAlignment(Qt::Alignment alignment)
{
    m_alignment = int(alignment);
    measure();
}

void AlignedTextSliderItem::setHorizontalOnly()
{
    m_horizontalOnly = true;
    m_dragCursor = int(Qt::SizeHorCursor);
}

void AlignedTextSliderItem::setVerticalOnly()
{
    m_verticalOnly = true;
    m_dragCursor = int(Qt::SizeVerCursor);
}

void AlignedTextSliderItem::setValue(int v)
{
    m_value = v;
    // With scale 0.25 and v = 10 this gives "2.5", because 'g' with six digits drops trailing
    // zeros; the suffix follows after a blank.
    m_text = QString::number(v * m_scale, 'g', 6);
    if (!m_suffix.isEmpty())
        m_text += QLatin1Char(' ') + m_suffix;
    measure();
}

void AlignedTextSliderItem::setText(const QString &text)
{
    m_value = 0;
    m_text = text;
    measure();
}

// Ahead of the next paint, so that the bounding rectangle covers the new text.
void AlignedTextSliderItem::measure()
{
    const QRectF r = QFontMetricsF(QFont()).boundingRect(QRectF(), m_alignment, m_text);
    // Only a changed rectangle calls prepareGeometryChange, so setting the same text again just
    // repaints.
    if (r != m_textRect) {
        prepareGeometryChange();
        m_textRect = r;
    }
    update();
}

QRectF AlignedTextSliderItem::textSizeInParent() const
{
    const QFontMetricsF fm{QFont()};
    const QRectF pixels(0, 0, fm.horizontalAdvance(m_text), fm.height());
    const QGraphicsItem *parent = parentItem();
    const QGraphicsScene *s = scene();
    if (!parent || !s || s->views().isEmpty())
        return pixels;
    const QGraphicsView *view = s->views().first();
    bool invertible = false;
    // The inverse of the parent-to-viewport transform turns a pixel size into parent units. A
    // singular transform, such as a zero scale, falls back to plain pixels.
    const QTransform inverse = parent->deviceTransform(view->viewportTransform()).inverted(&invertible);
    if (!invertible)
        return pixels;
    const QRectF mapped = inverse.mapRect(pixels);
    return QRectF(0, 0, mapped.width(), mapped.height());
}

void AlignedTextSliderItem::placeAlongX(double a, double b, int percent)
{
    double first = 0, last = 0;
    PlotGeometry::labelSpan(a, b, &first, &last);
    double x = pos().x();
    // Equal bounds mean no span has been stored yet, since both start at 0, so the label goes to
    // percent of the span. For example, a span of 0..200 at 25 gives x = 50. Later calls keep the
    // current x, clamped into the new span.
    if (m_xMin == m_xMax)
        x = first + (last - first) * percent / 100.0;
    else
        x = qBound(first, x, qMax(first, last));
    setPos(x, 0.0);
    m_xMin = first;
    m_xMax = last;
}

void AlignedTextSliderItem::placeAlongY(double a, double b, int percent)
{
    double first = 0, last = 0;
    PlotGeometry::labelSpan(a, b, &first, &last);
    if (!m_moved)
        setPos(0.0, first + (last - first) * percent / 100.0);
    m_yMin = first;
    m_yMax = last;
}

QRectF AlignedTextSliderItem::boundingRect() const
{
    return m_textRect;
}

void AlignedTextSliderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_text.isEmpty())
        return;
    painter->save();
    painter->setPen(m_color);
    painter->setCompositionMode(QPainter::CompositionMode(m_compositionMode));
    // The painter's font may differ from the default font that measure() used, so the rectangle is
    // checked again before drawing.
    const QRectF r = painter->boundingRect(QRectF(), m_alignment, m_text);
    if (r != m_textRect) {
        prepareGeometryChange();
        m_textRect = r;
    }
    painter->drawText(m_textRect, m_alignment, m_text);
    painter->restore();
}

Qt::CursorShape AlignedTextSliderItem::cursorShape(const QPointF &) const
{
    return Qt::CursorShape(m_dragCursor);
}

void AlignedTextSliderItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = true;
    event->accept();
    CursorShapeGraphicsItem::mousePressEvent(event);
}

void AlignedTextSliderItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    CursorShapeGraphicsItem::mouseMoveEvent(event);
    if (m_dragging)
        event->accept();
}

void AlignedTextSliderItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    CursorShapeGraphicsItem::mouseReleaseEvent(event);
    if (m_dragging)
        event->accept();
    m_dragging = false;
}

QVariant AlignedTextSliderItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Only position changes during a user drag are clamped and mark the label as moved. A vertical
    // restriction wins when both restrictions are set.
    if (change == ItemPositionChange && m_dragging) {
        m_moved = true;
        const QPointF proposed = value.toPointF();
        if (m_verticalOnly)
            return QPointF(pos().x(), qBound(m_yMin, proposed.y(), qMax(m_yMin, m_yMax)));
        if (m_horizontalOnly)
            return QPointF(qBound(m_xMin, proposed.x(), qMax(m_xMin, m_xMax)), pos().y());
    }
    return CursorShapeGraphicsItem::itemChange(change, value);
}

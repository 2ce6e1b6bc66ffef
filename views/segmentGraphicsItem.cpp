/*
 * Draws an edit line as the straight segment between two endpoint child items. The line's geometry
 * lives only in those children's positions, so every edit moves a child after
 * prepareGeometryChange. The unit, selection, interactivity and tool-tip switches set on the line
 * are passed on to both ends. moveActiveEnd moves whichever end setActiveEnd last chose, held
 * inside the scene rectangle.
 */
#include "views/segmentGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "views/endpointGraphicsItem.h"

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>

segmentGraphicsItem::segmentGraphicsItem()
    : m_firstEnd(new endpointGraphicsItem(this)), m_secondEnd(new endpointGraphicsItem(this))
{
    // The second end starts out active, so moveActiveEnd has an end to move before setActiveEnd is
    // ever called.
    m_activeEnd = m_secondEnd;
    m_firstEnd->setZValue(5);
    m_secondEnd->setZValue(5);
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemUsesExtendedStyleOption);
}

QRectF segmentGraphicsItem::boundingRect() const
{
    // Normalized so that a line drawn leftwards or upwards still gives a positive size: ends
    // (10,5) and (2,1) give the rectangle (2,1) of size 8 x 4.
    return QRectF(m_firstEnd->pos(), m_secondEnd->pos()).normalized();
}

void segmentGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Unit 0 is always drawn. Any other unit is drawn only while it is visible in the current
    // channel.
    if (m_unit != 0 && !model->isUnitVisible(model->currentChannel(), m_unit))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ConfigModel::instance()->unitColor(m_unit));
    // A cosmetic pen keeps its width in pixels at any zoom, so a selected line is two pixels wide.
    pen.setCosmetic(true);
    if (isSelected())
        pen.setWidth(2);
    painter->setPen(pen);
    painter->drawLine(line());
    painter->restore();
}

void segmentGraphicsItem::setUnit(int unit)
{
    m_unit = unit;
    m_firstEnd->setUnit(unit);
    m_secondEnd->setUnit(unit);
    update();
}

QLineF segmentGraphicsItem::line() const
{
    return QLineF(m_firstEnd->pos(), m_secondEnd->pos());
}

void segmentGraphicsItem::setEnds(const QLineF &line)
{
    // The bounding rectangle is derived from the end positions, so the scene must be told before
    // they move.
    prepareGeometryChange();
    m_firstEnd->setPos(line.p1());
    m_secondEnd->setPos(line.p2());
}

void segmentGraphicsItem::setActiveEnd(QGraphicsItem *end)
{
    // Any other item is ignored and the active end stays as it was, so the cast is reached only
    // for the line's own two ends.
    if (end == m_firstEnd || end == m_secondEnd)
        m_activeEnd = static_cast<endpointGraphicsItem *>(end);
}

void segmentGraphicsItem::moveActiveEnd(const QPointF &p)
{
    QPointF q = p;
    if (scene()) {
        const QRectF r = scene()->sceneRect();
        // With scene rectangle (0,-100) of size 500 x 200, p = (600,-150) becomes (500,-100).
        q.setX(std::clamp(p.x(), r.left(), r.right()));
        q.setY(std::clamp(p.y(), r.top(), r.bottom()));
    }
    prepareGeometryChange();
    m_activeEnd->setPos(q);
}

void segmentGraphicsItem::setLineSelected(bool selected)
{
    setSelected(selected);
    m_firstEnd->setSelected(selected);
    m_secondEnd->setSelected(selected);
}

void segmentGraphicsItem::setPixelSize(const QSizeF &)
{
    // The argument is not read: both markers get a fixed 6 x 6 rectangle centred on their end.
    m_firstEnd->setMarkerRect(QRectF(-3, -3, 6, 6));
    m_secondEnd->setMarkerRect(QRectF(-3, -3, 6, 6));
}

void segmentGraphicsItem::setEndsMovable(bool movable)
{
    m_firstEnd->setInteractive(movable);
    m_secondEnd->setInteractive(movable);
}

void segmentGraphicsItem::setEndToolTips(bool on)
{
    m_firstEnd->setTipEnabled(on);
    m_secondEnd->setTipEnabled(on);
}

/*
 * Paints an edit line's end-point marker and gives its hover tip and cursor. The flags make it
 * draggable, selectable and of fixed pixel size, and make itemChange run on position changes.
 */
#include "views/endpointGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

endpointGraphicsItem::endpointGraphicsItem(QGraphicsItem *parent) : CursorShapeGraphicsItem(parent)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIgnoresTransformations
             | QGraphicsItem::ItemUsesExtendedStyleOption | QGraphicsItem::ItemSendsGeometryChanges);
}

void endpointGraphicsItem::setMarkerRect(const QRectF &rect)
{
    // Must come before the rectangle changes, because boundingRect returns m_marker.
    prepareGeometryChange();
    m_marker = rect;
}

QString endpointGraphicsItem::toolTipText(const QPointF &) const
{
    const QPointF p = pos();
    // y is negated back because scene y is minus the sample value; both coordinates truncate to
    // int.
    return QStringLiteral("(%1, %2)").arg(int(p.x())).arg(int(-p.y()));
}

Qt::CursorShape endpointGraphicsItem::cursorShape(const QPointF &) const
{
    return Qt::PointingHandCursor;
}

void endpointGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Unassigned markers (unit 0) are always drawn; the others only while their unit is visible on
    // the current channel.
    if (m_unit != 0 && !model->isUnitVisible(model->currentChannel(), m_unit))
        return;
    const QColor c = ConfigModel::instance()->unitColor(m_unit);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    if (isSelected()) {
        painter->setBrush(c);
    } else {
        // An unselected marker fades from black at its top to the unit colour at its bottom; a
        // selected one is filled solid.
        QLinearGradient gradient(0, -3, 0, 3);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, c);
        painter->setBrush(gradient);
    }
    painter->drawEllipse(QRectF(-3, -3, 6, 6));
    painter->restore();
}

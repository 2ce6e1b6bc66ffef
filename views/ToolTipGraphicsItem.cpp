/*
 * Shows text from toolTipText beside the cursor while it hovers over the item. Hover enter shows
 * the tip child, but only when tips are enabled. Each hover move recomputes the text and position
 * through showTipAt, and hover leave hides the tip. Items that install this one as their scene
 * event filter drive the same path through sceneEventFilter.
 */
#include "views/ToolTipGraphicsItem.h"

#include <QBrush>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>

ToolTipGraphicsItem::ToolTipGraphicsItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptHoverEvents(true);
    m_tipItem = new QGraphicsSimpleTextItem(this);
    m_tipItem->setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    // Ignoring transformations keeps the text at screen size at any zoom, while its position still
    // follows scene coordinates.
    m_tipItem->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    // The tip starts hidden; a hover enter with tips enabled shows it.
    m_tipItem->hide();
}

ToolTipGraphicsItem::~ToolTipGraphicsItem()
{
    delete m_tipItem;
}

QString ToolTipGraphicsItem::toolTipText(const QPointF &) const
{
    return QString();
}

void ToolTipGraphicsItem::setToolTipOffset(const QSizeF &size)
{
    m_tipOffset = QSizeF(2.0 * size.width(), 2.0 * size.height());
}

bool ToolTipGraphicsItem::showTipAt(const QPointF &pos)
{
    const QString text = toolTipText(pos);
    if (text.isEmpty())
        return false;
    // The tip goes right of and above the cursor: with an offset of (20, 20) scene units, a cursor
    // at (100, 50) puts the tip's corner at (120, 30).
    m_tipItem->setPos(pos.x() + m_tipOffset.width(), pos.y() - m_tipOffset.height());
    m_tipItem->setText(text);
    return true;
}

void ToolTipGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = true;
    if (m_tipEnabled)
        m_tipItem->show();
    QGraphicsItem::hoverEnterEvent(event);
}

void ToolTipGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = false;
    m_tipItem->hide();
    QGraphicsItem::hoverLeaveEvent(event);
}

void ToolTipGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (!m_hovered || !m_tipEnabled) {
        QGraphicsItem::hoverMoveEvent(event);
        return;
    }
    // An empty text leaves the tip where it was, and the ignored event may reach items below.
    if (!showTipAt(event->pos()))
        event->ignore();
}

bool ToolTipGraphicsItem::sceneEventFilter(QGraphicsItem *, QEvent *event)
{
    if (event->type() == QEvent::GraphicsSceneHoverMove) {
        if (m_hovered && m_tipEnabled)
            showTipAt(mapFromScene(static_cast<QGraphicsSceneHoverEvent *>(event)->scenePos()));
        // Hover moves of the watched item are consumed here, while mouse moves below are handled
        // and then passed on.
        return true;
    }
    if (event->type() == QEvent::GraphicsSceneMouseMove && m_hovered && m_tipEnabled)
        showTipAt(mapFromScene(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos()));
    return false;
}

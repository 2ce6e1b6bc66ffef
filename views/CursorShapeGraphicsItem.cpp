/*
 * Swaps in an item-specific cursor while the pointer hovers a selectable item and puts the earlier
 * cursor back on leaving. Subclasses pick the shape by overriding cursorShape, which is asked
 * once, at the entry point.
 */
#include "views/CursorShapeGraphicsItem.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>

CursorShapeGraphicsItem::CursorShapeGraphicsItem(QGraphicsItem *parent) : ToolTipGraphicsItem(parent)
{
    // Without hover events the enter and leave handlers below never run, so the cursor would never
    // change.
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
}

void CursorShapeGraphicsItem::setInteractive(bool on)
{
    setFlag(QGraphicsItem::ItemIsSelectable, on);
    setFlag(QGraphicsItem::ItemIsMovable, on);
}

Qt::CursorShape CursorShapeGraphicsItem::cursorShape(const QPointF &) const
{
    return Qt::ArrowCursor;
}

void CursorShapeGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (flags() & QGraphicsItem::ItemIsSelectable) {
        // The item's own cursor shape at entry is kept so that hoverLeaveEvent can restore it.
        m_savedCursorShape = int(cursor().shape());
        setCursor(cursorShape(event->pos()));
    }
    ToolTipGraphicsItem::hoverEnterEvent(event);
}

void CursorShapeGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(Qt::CursorShape(m_savedCursorShape));
    ToolTipGraphicsItem::hoverLeaveEvent(event);
}

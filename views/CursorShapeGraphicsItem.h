// A hover-tip item that also shows its own cursor while hovered, so that a
// draggable item announces the direction in which it moves. The cursor is
// chosen once on entering (cursorShape at that point) and the previous one
// comes back on leaving. Only selectable items change the cursor.
#pragma once

#include "views/ToolTipGraphicsItem.h"

class CursorShapeGraphicsItem : public ToolTipGraphicsItem
{
public:
    explicit CursorShapeGraphicsItem(QGraphicsItem *parent = nullptr);

    // Selectable and movable together: off while the channel is busy.
    void setInteractive(bool on);
    // The cursor to show at pos (item coordinates).
    virtual Qt::CursorShape cursorShape(const QPointF &pos) const;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    int m_savedCursorShape = 0;
};

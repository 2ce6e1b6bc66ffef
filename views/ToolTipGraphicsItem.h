// A graphics item that shows a short text beside the cursor while the cursor
// hovers over it. Subclasses give the bounding rectangle, the painting and,
// through toolTipText, the text at a point; an empty text leaves the last tip
// where it is and the hover event ignored.
//
// Owners pass their view's tenPixelSize to setToolTipOffset whenever the
// visible rectangle changes, so the tip keeps 20 pixels from the cursor at
// any zoom. The item can also serve as scene event filter of other items
// (installSceneEventFilter): their hover moves then drive this item's tip.
#pragma once

#include <QGraphicsItem>

class QGraphicsSimpleTextItem;

class ToolTipGraphicsItem : public QGraphicsItem
{
public:
    explicit ToolTipGraphicsItem(QGraphicsItem *parent = nullptr);
    ~ToolTipGraphicsItem() override;

    void setTipEnabled(bool enabled) { m_tipEnabled = enabled; }
    bool isTipEnabled() const { return m_tipEnabled; }
    bool isHovered() const { return m_hovered; }
    // The tip (a child drawn in pixels whatever the zoom).
    QGraphicsSimpleTextItem *tipItem() const { return m_tipItem; }
    QSizeF tipOffset() const { return m_tipOffset; }

    // The tip text at pos (item coordinates); empty shows nothing new.
    virtual QString toolTipText(const QPointF &pos) const;
    // Sets the tip's distance from the cursor to twice size.
    virtual void setToolTipOffset(const QSizeF &size);

protected:
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

    // Moves the tip beside pos and shows its text; false when the text is empty.
    bool showTipAt(const QPointF &pos);

private:
    bool m_hovered = false;
    bool m_tipEnabled = false;
    QGraphicsSimpleTextItem *m_tipItem;
    QSizeF m_tipOffset{10.0, 10.0};
};

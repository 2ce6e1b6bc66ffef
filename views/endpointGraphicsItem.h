// One of the two draggable end points of an edit line: a small round marker
// of constant pixel size that shows "(sample index, sample value)" as a hover
// tip and a pointing hand while hovered. A child of its segmentGraphicsItem,
// whose line runs between the two end points' positions. GUI thread only.
#pragma once

#include "views/CursorShapeGraphicsItem.h"

class endpointGraphicsItem : public CursorShapeGraphicsItem
{
public:
    enum { Type = QGraphicsItem::UserType + 3 };

    explicit endpointGraphicsItem(QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override { return m_marker; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

    QString toolTipText(const QPointF &pos) const override;
    Qt::CursorShape cursorShape(const QPointF &pos) const override;

    void setUnit(int unit) { m_unit = unit; }
    int unit() const { return m_unit; }
    // The marker's rectangle in pixels.
    void setMarkerRect(const QRectF &rect);

private:
    int m_unit = 0;
    QRectF m_marker{-2, -2, 4, 4};
};

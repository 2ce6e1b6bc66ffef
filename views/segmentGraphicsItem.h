// An edit line of the waveform overlay: a straight line between two draggable
// end points, in its unit's colour (unit 0: not yet assigned), drawn thicker
// while selected. The item has no parent and stays at the scene origin, so
// its end points' positions are scene positions (x the sample index, y minus
// the sample value); the end points are children deleted with it.
// GUI thread only.
#pragma once

#include <QGraphicsItem>
#include <QLineF>

class endpointGraphicsItem;

class segmentGraphicsItem : public QGraphicsItem
{
public:
    enum { Type = QGraphicsItem::UserType + 4 };

    segmentGraphicsItem();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

    void setUnit(int unit);
    int unit() const { return m_unit; }
    QLineF line() const;
    void setEnds(const QLineF &line);
    // Only the line's own end points can become the active one.
    void setActiveEnd(QGraphicsItem *end);
    // Moves the active end to p held inside the scene rectangle.
    void moveActiveEnd(const QPointF &p);
    void setLineSelected(bool selected);
    // tenPixels: the scene size of 10 x 10 pixels; sets the markers' size.
    void setPixelSize(const QSizeF &tenPixels);
    void setEndsMovable(bool movable);
    void setEndToolTips(bool on);

    endpointGraphicsItem *firstEnd() const { return m_firstEnd; }
    endpointGraphicsItem *secondEnd() const { return m_secondEnd; }
    endpointGraphicsItem *activeEnd() const { return m_activeEnd; }

private:
    int m_unit = 0;
    endpointGraphicsItem *m_firstEnd;
    endpointGraphicsItem *m_secondEnd;
    endpointGraphicsItem *m_activeEnd;
};

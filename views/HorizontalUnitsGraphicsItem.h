// A strip of tick marks with text labels below a plot (the statistics marks
// of the peak heights, the lag ticks of a correlogram): a base line along
// its top, a tick per shown label, and labels drawn in pixels at its bottom.
//
// Contracts: labels are given by x in the parent's units; when they crowd,
// pairs are hidden symmetrically from the ends inwards so that at least
// twice the first label's width in pixels separates those shown. GUI thread
// only; the strip needs a view for the thinning (with none every label shows).
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QMap>

class AlignedTextItem;

class HorizontalUnitsGraphicsItem : public QGraphicsItem
{
public:
    explicit HorizontalUnitsGraphicsItem(QGraphicsItem *parent = nullptr);

    // Replaces every label: text by x.
    void setLabels(const QMap<int, QString> &labels);
    // The strip's rectangle; the labels move to its bottom.
    void setRect(const QRectF &rect);

    const QMap<int, QString> &labels() const { return m_labels; }
    const QList<AlignedTextItem *> &labelItems() const { return m_labelItems; }
    double spacing() const { return m_spacing; }
    // Hides the labels that crowd at the present zoom.
    void thinLabels();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QMap<int, QString> m_labels;
    QList<AlignedTextItem *> m_labelItems;
    QRectF m_rect;
    QColor m_lineColor;
    double m_spacing = 10.0;
};

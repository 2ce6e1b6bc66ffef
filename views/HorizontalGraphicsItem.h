// A draggable horizontal line at the height of a threshold (T 1, T 2 or
// T Energy) of the current channel, across the whole scene, with a value
// label that the user can slide along it.
//
// Contracts: the owner calls setColumn and sets sliderType (2, 3 or 4 for
// columns 20, 21, 22), then setLimitRect with the rectangle the line may be
// dragged in, setViewRect on every change of the visible rectangle and
// setToolTipOffset with its view's tenPixelSize. A drag writes each new value
// (minus y, truncated towards zero) with Qt::DisplayRole, so it reaches every
// selected channel; model echoes are ignored while dragging. The line hides
// itself while the column shows a blank (the selection disagrees).
#pragma once

#include "model/ChannelColumn.h"
#include "views/CursorShapeGraphicsItem.h"

#include <QColor>
#include <QModelIndex>
#include <QObject>
#include <QVector>

class AlignedTextSliderItem;

class HorizontalGraphicsItem : public QObject, public CursorShapeGraphicsItem
{
    Q_OBJECT
public:
    explicit HorizontalGraphicsItem(QGraphicsItem *parent = nullptr);
    ~HorizontalGraphicsItem() override;

    void setColumn(int column);
    void setSliderType(int type) { m_sliderType = type; }
    void setLimitRect(const QRectF &rect);
    void setViewRect(const QRectF &rect);
    void setLabelX(double x);
    void setShown(bool shown);
    bool columnIsBlank() const;
    void setLineColor(const QColor &color) { m_lineColor = color; update(); }

    int column() const { return m_column; }
    int sliderType() const { return m_sliderType; }
    bool isDragging() const { return m_dragging; }
    AlignedTextSliderItem *label() const { return m_label; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void setToolTipOffset(const QSizeF &size) override;
    Qt::CursorShape cursorShape(const QPointF &pos) const override;

public slots:
    void slotChannelChanged(int channel);
    void slotSliderChanged(int channel, SliderType type);
    void slotDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void readChannel(int channel);
    void updateBounds();
    void placeLabelAlongX();
    void placeLabelVertically(double y);
    QRectF sceneBounds() const;

    int m_column = -1;
    int m_sliderType = 0;
    QRectF m_limitRect;
    QRectF m_bounds;
    QColor m_lineColor{QStringLiteral("#009FE3")};
    bool m_dragging = false;
    bool m_wantVisible = false;
    QRectF m_viewRect;
    double m_labelMargin = 4.0;
    double m_halfHeight = 4.0;
    AlignedTextSliderItem *m_label;
};

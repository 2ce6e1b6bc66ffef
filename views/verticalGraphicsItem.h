// A draggable vertical line at the x that stands for a value of the current
// channel (cutoff frequency over the spectrum, thresholds over histograms),
// with a value label; made non-interactive it marks fixed positions
// (setMarker), such as file boundaries.
//
// Contracts: the owner calls bindColumn (or leaves the line unbound for
// markers), sets sliderType (4 lays values out on the signed-log axis), and
// setRange with the rectangle along whose width values run from valueMin to
// valueMax. A drag writes with Qt::DisplayRole (every selected channel):
// each change when writeWhileDragging, and the final value once on release
// in any case. Model echoes are ignored while dragging; the line hides while
// its column shows a blank.
#pragma once

#include "model/ChannelColumn.h"
#include "views/CursorShapeGraphicsItem.h"

#include <QColor>
#include <QModelIndex>
#include <QObject>
#include <QVector>

class AlignedTextSliderItem;

class verticalGraphicsItem : public QObject, public CursorShapeGraphicsItem
{
    Q_OBJECT
public:
    explicit verticalGraphicsItem(QGraphicsItem *parent = nullptr);
    ~verticalGraphicsItem() override;

    void bindColumn(int column, bool writeWhileDragging);
    void setSliderType(int type) { m_sliderType = type; }
    void setInteractive(bool on, bool keepLabelDraggable);
    void setShown(bool shown);
    bool columnIsBlank() const;
    void setRange(const QRectF &rect, double valueMin, double valueMax, int percent);
    void setMarker(quint64 value, const QString &text);
    void refreshFromModel();
    void setTipMode(bool tip);
    void setDifferenceLabel();
    void setSuffix(const QString &suffix);
    void setViewRect(const QRectF &rect) { m_viewRect = rect; }
    void setLineColor(const QColor &color) { m_lineColor = color; update(); }

    int column() const { return m_column; }
    int sliderType() const { return m_sliderType; }
    bool isDragging() const { return m_dragging; }
    QRectF limitRect() const { return m_limitRect; }
    QRectF viewRect() const { return m_viewRect; }
    AlignedTextSliderItem *label() const { return m_label; }
    // The x of value v in this line's layout, held inside the limit rectangle.
    int xOfValue(double v) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void setToolTipOffset(const QSizeF &size) override;
    Qt::CursorShape cursorShape(const QPointF &pos) const override;
    QString toolTipText(const QPointF &pos) const override;

public slots:
    void slotChannelChanged(int channel);
    void slotSliderChanged(int channel, SliderType type);
    void slotDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    bool isBound() const { return m_column >= 0 && m_column < ChannelColumnCount; }
    void moveToValue(double v);
    void placeLabelHorizontally(double x);
    void writeValue(int v);

    int m_column = ChannelColumnCount;
    int m_sliderType = 0;
    QRectF m_limitRect{0, 0, 2, 2};
    QRectF m_bounds{0, 0, 2, 2};
    QColor m_lineColor{QStringLiteral("#009FE3")};
    bool m_dragging = false;
    bool m_wantVisible = false;
    double m_halfWidth = 0;
    double m_valueMin = 0, m_valueMax = 0, m_valueRange = 0;
    bool m_writeWhileDragging = true;
    bool m_tipInsteadOfLabel = false;
    QRectF m_viewRect;
    AlignedTextSliderItem *m_label;
};

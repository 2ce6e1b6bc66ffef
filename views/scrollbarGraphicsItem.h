// The thumb of the time overview strip: marks the current channel's window
// (the time slice on the Detect page, the spike slice on the others) and
// moves it when dragged and dropped or stepped.
//
// Contracts: scene x is the recording position. The owner gives the track
// with setTrackRect and the thumb's minimum size with setToolTipOffset, then
// calls refresh; the thumb follows sliderChanged of the window type itself.
// Moves go to ChannelConfigModel::moveCurrentSlice only; the thumb snaps to
// the window actually taken when the model reports it. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "views/CursorShapeGraphicsItem.h"

#include <QColor>
#include <QObject>

class scrollbarGraphicsItem : public QObject, public CursorShapeGraphicsItem
{
    Q_OBJECT
public:
    explicit scrollbarGraphicsItem(QGraphicsItem *parent = nullptr);

    void refresh(int channel);
    void setTrackRect(const QRectF &rect) { m_trackRect = rect; }
    void stepBack();
    void stepForward();
    void moveWindowTo(qint64 x);

    int windowStart() const { return m_windowStart; }
    int windowEnd() const { return m_windowEnd; }
    QRectF thumbRect() const { return m_thumbRect; }
    QSizeF minThumbSize() const { return m_minThumbSize; }
    bool isDragging() const { return m_dragging; }

    QRectF boundingRect() const override { return m_thumbRect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void setToolTipOffset(const QSizeF &size) override { m_minThumbSize = size; }

public slots:
    void slotSliderChanged(int channel, SliderType type);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    int m_windowStart = 0;
    int m_windowEnd = 0;
    QRectF m_trackRect;
    QRectF m_thumbRect{0, 0, 2, 2};
    QColor m_topColor{QStringLiteral("#00b3f9")};
    QColor m_bottomColor{QStringLiteral("#008ec6")};
    QColor m_hoverTopColor{QStringLiteral("#00b7ff")};
    QColor m_hoverBottomColor{QStringLiteral("#0099d0")};
    QSizeF m_minThumbSize{4, 4};
    bool m_dragging = false;
};

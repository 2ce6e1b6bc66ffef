// The continuous trace view of the Detect page: a window of the current
// channel's (filtered) signal, its detected spikes, the thresholds T 1 and
// T 2 as draggable lines and the boundaries between concatenated files, with
// the times of the window's edges.
//
// Contracts: scene x is the recording position counted from the channel's
// Timeline Start, scene y minus the sample value. The view takes the model's
// result signals queued (they come from pool threads) and drops those of a
// channel that is no longer current; Qt coalesces the repaints they cause
// into one per event-loop turn. Zooming and scrolling write the visible
// range back (Visible Start/End through setVisibleRange, Timeline Vertical
// Range with UserRole), current channel only. The owner connects the zoom
// tool bar's zoomChanged to slotZoomChanged. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "model/RawDataAccum.h"
#include "views/BaseGraphicsView.h"

#include <QVector>

class ContinuousGraphicsItem;
class SeparatorsGraphicsItem;

class TimeGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit TimeGraphicsView(QWidget *parent = nullptr);

    ContinuousGraphicsItem *continuousItem() const { return m_continuousItem; }
    SeparatorsGraphicsItem *separatorsItem() const { return m_separatorsItem; }

    void updateSceneGeometry(int channel);
    void updateThresholdKind();

public slots:
    void slotChannelChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotThresholdTypeChanged(int channel);
    void slotTimeRangeChanged(int channel, qulonglong start, qulonglong end);
    void slotVerticalRangeChanged(int channel);
    void slotDataAvailable(uint channel, RawDataAccum accum);
    void slottimestampsReady(uint channel, QVector<quint32> timestamps);
    void slotZoomChanged(zoomType step);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void viewVerticalRangeChanged(double height) override;
    void viewHorizontalRangeChanged(double left, double right) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    ContinuousGraphicsItem *m_continuousItem;
    SeparatorsGraphicsItem *m_separatorsItem;
};

// The signal energy view of the Detect page: the energy of the current
// channel's window over the same time range as the continuous trace view,
// with the energy threshold T Energy as a draggable line.
//
// Contracts: scene x as in the continuous trace view, scene y minus the
// energy. The view takes energyReady and the other model signals queued and
// drops those of a channel that is no longer current; Qt coalesces the
// repaints into one per event-loop turn. A horizontal zoom writes the
// visible range (setVisibleRange), which the trace view follows; a vertical
// zoom writes Signal Energy Vertical Range (UserRole), current channel only.
// T Energy is written only while the channel's TESet is clear, so a typed,
// loaded or automatic threshold is never replaced. The owner connects the
// zoom tool bar's zoomChanged to slotZoomChanged (vertical steps and fit
// only). GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "model/HistogramDataAccum.h"
#include "views/BaseGraphicsView.h"

class SignalEnergyGraphicsItem;

class SignalEnergyGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit SignalEnergyGraphicsView(QWidget *parent = nullptr);

    SignalEnergyGraphicsItem *energyItem() const { return m_energyItem; }
    void updateSceneGeometry(int channel);

public slots:
    void slotChannelChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotTimeRangeChanged(int channel, qulonglong start, qulonglong end);
    void slotDataAvailable(uint channel, EnergyDataAccum accum);
    void slotZoomChanged(zoomType step);
    void slotFilteringChanged(int channel);
    void slotVerticalRangeChanged(int channel);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void viewVerticalRangeChanged(double height) override;
    void viewHorizontalRangeChanged(double left, double right) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    SignalEnergyGraphicsItem *m_energyItem;
};

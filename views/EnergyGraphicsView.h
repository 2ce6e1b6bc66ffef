// "Waveform Energy": the histogram of the current channel's signal energy on
// the signed-log axis, with the energy threshold T Energy as a draggable
// line. Shown only while the channel uses a signal energy transform.
//
// Contracts: histograms arrive queued through histogramReady
// (DisplayDataType 0); a burst is shown once, the latest of the current
// channel, on the next event-loop turn; other types are ignored. While the
// channel detects the line cannot be dragged. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "model/HistogramDataAccum.h"
#include "views/BaseGraphicsView.h"
#include "views/LatestResult.h"


class HistogramGraphicsItem;

class EnergyGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit EnergyGraphicsView(QWidget *parent = nullptr);

    HistogramGraphicsItem *histogram() const { return m_histogram; }
    // Shown while column 14 (SE) of the channel is 1, 2 or 3.
    void updateVisibility(int channel);

public slots:
    void slotSignalEnergyTypeChanged(int channel);
    void slotChannelChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotDataAvailable(DisplayDataType type, uint channel, HistogramDataAccum accum);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    void showResult(int channel, const HistogramDataAccum &accum);

    HistogramGraphicsItem *m_histogram;
    LatestResult<HistogramDataAccum> m_latest{
        [this](int channel, const HistogramDataAccum &accum) { showResult(channel, accum); }};
};

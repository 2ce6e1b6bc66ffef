// "Peak Heights": the histogram of the current channel's sample values at
// turning points, with the thresholds T 1 and T 2 as draggable lines (both
// for a dual threshold, T 1 alone for a single one, none for noise-RMS and
// energy thresholds) and a strip of marks below: the mean mu and +-1 to
// +-6 sigma.
//
// Contracts: histograms arrive queued through histogramReady
// (DisplayDataType 1); a burst is shown once, the latest of the current
// channel, on the next event-loop turn; other types are ignored. A channel
// change empties the bars until the next data. Line labels read in uV
// (counts x 0.25). While the channel detects the lines cannot be dragged.
// GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "model/HistogramDataAccum.h"
#include "views/BaseGraphicsView.h"
#include "views/LatestResult.h"


class HistogramGraphicsItem;
class HorizontalUnitsGraphicsItem;

class PeakHeightsGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit PeakHeightsGraphicsView(QWidget *parent = nullptr);

    HistogramGraphicsItem *histogram() const { return m_histogram; }
    HorizontalUnitsGraphicsItem *scaleStrip() const { return m_scaleStrip; }

public slots:
    void slotThresholdTypeChanged(int channel);
    void slotChannelChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotDataAvailable(DisplayDataType type, uint channel, HistogramDataAccum accum);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    void showResult(int channel, const HistogramDataAccum &accum);
    void refit();
    void placeScaleMarks(const HistogramDataAccum &accum);

    HistogramGraphicsItem *m_histogram;
    HorizontalUnitsGraphicsItem *m_scaleStrip;
    LatestResult<HistogramDataAccum> m_latest{
        [this](int channel, const HistogramDataAccum &accum) { showResult(channel, accum); }};
};

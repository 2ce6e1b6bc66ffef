// The spectrum of the current channel's displayed time slice, with frequency
// labels in Hz at the bottom corners and the draggable high-pass cutoff line,
// shown while a high-pass filter is chosen.
//
// Contracts: spectra arrive queued through the model's fftReady; a burst is
// shown once, the latest of the current channel, on the next event-loop turn.
// A channel change empties the curve at once. While the current channel
// detects the cutoff line cannot be dragged. The view writes no range back.
// GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "model/FftDataAccum.h"
#include "views/BaseGraphicsView.h"
#include "views/LatestResult.h"


class FFTGraphicsItem;

class FFTGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit FFTGraphicsView(QWidget *parent = nullptr);

    FFTGraphicsItem *item() const { return m_item; }

public slots:
    void slotDataReady(uint channel, FftDataAccum accum);
    void slotFilteringChanged(int channel);
    void slotChannelChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    void showResult(int channel, const FftDataAccum &accum);

    FFTGraphicsItem *m_item;
    LatestResult<FftDataAccum> m_latest{
        [this](int channel, const FftDataAccum &accum) { showResult(channel, accum); }};
};

// The waveforms of the current channel's spike slice along time: a click
// picks the waveform nearest in time, a rubber band picks every visible
// waveform it meets, the right button opens the unit edit menu and digit
// keys give the selection a unit (through the base).
//
// Contracts: the horizontal extent is the channel's visible spike range and
// the vertical extent its Timeline Vertical Range, which the continuous
// trace view shares; both are written back for the current channel only.
// A gesture changes the slice's selection in place and announces it once,
// at the release, as a waveform selection event. The model's signals are
// taken queued and repaint the viewport once per event-loop turn. GUI
// thread only.
#pragma once

#include "views/BaseGraphicsView.h"
#include "views/ZoomType.h"

#include <QPoint>
#include <QStringList>

class QRubberBand;
class SeparatorsGraphicsItem;
class timeWaveformGraphicsItems;

class TimeWaveformGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit TimeWaveformGraphicsView(QWidget *parent = nullptr);

    timeWaveformGraphicsItems *waveformItem() const { return m_waveformItem; }
    SeparatorsGraphicsItem *separatorsItem() const { return m_separators; }
    // The height of the visible range after reading (and, when 0 or refit,
    // computing from the slice) the channel's Timeline Vertical Range.
    double setupScene(int channel, bool refit);
    // The absolute times of the visible spike range [start + left, start +
    // right) (samples) at rate; both empty without a rate.
    static QStringList timeLabels(double rate, double start, double left, double right);

public slots:
    void slotChannelChanged(int channel);
    void slotFeaturesChanged(int channel);
    void slotVisibleUnitsChanged(int channel, QStringList visibleUnits);
    void slotSelectionChanged(int channel);
    void slotSpikeTimeRangeChanged(int channel, qulonglong min, qulonglong max);
    void slotVerticalRangeChanged(int channel);
    void slotZoomChanged(zoomType type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

    void viewVerticalRangeChanged(double height) override;
    void viewHorizontalRangeChanged(double left, double right) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    timeWaveformGraphicsItems *m_waveformItem = nullptr;
    SeparatorsGraphicsItem *m_separators = nullptr; // file boundary marks
    QRubberBand *m_rubberBand = nullptr;
    QPoint m_bandOrigin;
    int m_waveformLength = 0;
};

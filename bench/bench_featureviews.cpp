// Times the spike views over 10,000 spikes: a lasso and a rubber-band
// selection, a repaint caused by a mouse move during the gesture, and a full
// redraw, of the 2-D feature view and of the waveforms along time.
// Run under a display (xvfb-run) in a Release build; prints figures only.
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/SliceInstaller.h"
#include "views/FeatureGraphicsItem.h"
#include "views/FeatureGraphicsView.h"
#include "views/SpikePicking.h"
#include "views/TimeWaveformGraphicsView.h"
#include "views/timeWaveformGraphicsItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs `work` the given number of times, timing each run in nanoseconds and converting to
// milliseconds, then sorts the times and returns the middle one. For an even count this is the
// upper of the two middle values: with 20 runs it is `times[10]`, the 11th fastest. `runs` must be
// at least 1, or the index reads an empty vector.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Five passes of `processEvents` also handle events that were posted while earlier ones were being
// handled, so pending layout and repaint work is done before anything is timed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Builds a move with no button causing it but the left button held, as during a drag. `sendEvent`
// delivers it synchronously, so the view's handler has run by the time this returns.
void sendMove(QWidget *viewport, const QPoint &p)
{
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int perUnit = 3334; // 10,002 spikes
    // With 3334 spikes per unit this is 1000 × 10,004 = 10,004,000. It is used as the end of both
    // the spike time range and the visible range, so the whole slice is in view.
    const qint64 sliceEnd = 1000LL * (3 * perUnit + 2);
    ChannelModelFixture::reset(1);
    ChannelModelFixture::setRaw(0, ColSamplesPerWaveform, SliceInstaller::waveformLength);
    ChannelModelFixture::setRaw(0, ColTimespikeStart, 0);
    ChannelModelFixture::setRaw(0, ColTimespikeEnd, sliceEnd);
    ChannelModelFixture::setRaw(0, ColVisibleSpikeStart, 0);
    ChannelModelFixture::setRaw(0, ColVisibleSpikeEnd, sliceEnd);

    // Both views are sized and shown before the slice is installed, and events are settled after
    // installation, so each view has its final geometry and has taken the model's change before
    // timing starts.
    FeatureGraphicsView featureView(0, 1);
    featureView.resize(600, 600);
    featureView.show();
    TimeWaveformGraphicsView timeView;
    timeView.resize(1200, 400);
    timeView.show();
    settle();
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(perUnit));
    settle();
    // The features are read back from the channel model after installation, so the figures below
    // use the same data the views draw.
    const FeaturesAccum features =
        ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
    std::printf("spikes: %d\n", features->recordCount());

    // Feature view: a 64-corner lasso around the middle of the plane.
    const QVector<QPointF> points = featureView.item()->pointsOf(features);
    // Every point is marked visible, so the lasso test skips none of them.
    const QVector<bool> visible(points.size(), true);
    // The path starts at the k = 0 corner, (50 + 60, -50), and adds 63 more on a circle of radius
    // 60 around (50, -50). For example, k = 16 gives (50, 10).
    QPainterPath lasso(QPointF(110, -50));
    for (int k = 1; k < 64; ++k)
        lasso.lineTo(60 * std::cos(k * 2 * M_PI / 64) + 50, 60 * std::sin(k * 2 * M_PI / 64) - 50);
    int inside = 0;
    const double lassoMs = medianMs(20, [&] {
        inside = SpikePicking::pointsInPath(points, visible, lasso).size();
    });
    std::printf("feature view: lasso selection over %d points: %.2f ms (%d inside)\n", points.size(), lassoMs,
                inside);
    const double pointsMs = medianMs(20, [&] { featureView.item()->pointsOf(features); });
    std::printf("feature view: points of every spike (taken once per gesture): %.2f ms\n", pointsMs);
    // `repaint` paints synchronously, unlike `update`, so the measured time includes the whole
    // paint.
    const double featureFull = medianMs(10, [&] { featureView.viewport()->repaint(); });
    std::printf("feature view: full redraw: %.2f ms\n", featureFull);

    QWidget *fvp = featureView.viewport();
    const QPoint centre = fvp->rect().center();
    // The press starts the gesture at the centre. Each timed run moves a further (3, 2) pixels and
    // repaints, so run 20 is at the centre plus (60, 40), and each run covers a selection update
    // and a paint.
    QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fvp, &press);
    int step = 0;
    const double featureMove = medianMs(20, [&] {
        ++step;
        sendMove(fvp, centre + QPoint(3 * step, 2 * step));
        fvp->repaint();
    });
    // Releasing ends the lasso before the time view is measured, so no gesture is left open on the
    // feature view.
    QMouseEvent fRelease(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(fvp, &fRelease);
    std::printf("feature view: mouse move during a lasso (selection and repaint): %.2f ms\n", featureMove);

    // Waveforms along time.
    timeWaveformGraphicsItems *item = timeView.waveformItem();
    QVector<int> hits;
    // The rectangle spans the whole slice in time, 0 to sliceEnd, and -300 to 300 in height.
    // `hits` keeps the last run's result for the printout.
    const double bandMs = medianMs(20, [&] { hits = item->waveformsInRect(QRectF(0, -300, sliceEnd, 600)); });
    std::printf("time view: rubber band over %d waveforms: %.2f ms (%d met)\n", features->recordCount(), bandMs,
                hits.size());
    const double timeBars = medianMs(10, [&] { timeView.viewport()->repaint(); });
    std::printf("time view: full redraw, zoomed out (bars): %.2f ms\n", timeBars);
    // The widest range still drawn sample by sample.
    ChannelConfigModel::instance()->setVisibleSpikeRange(0, 0, 19000);
    // Settling lets the time view take the narrower visible range before its redraw is timed.
    // `drawsBars` is printed so the output shows which drawing mode was measured.
    settle();
    const double timeSamples = medianMs(10, [&] { timeView.viewport()->repaint(); });
    std::printf("time view: full redraw, 19 waveforms sample by sample: %.2f ms (bars: %d)\n", timeSamples,
                int(item->drawsBars()));
    // Restores the full visible range, so the rubber band below works over the zoomed-out view.
    ChannelConfigModel::instance()->setVisibleSpikeRange(0, 0, quint64(sliceEnd));
    settle();
    QWidget *tvp = timeView.viewport();
    // The band starts at scene point (500, -440) mapped into viewport coordinates. It then grows
    // by (40, 15) pixels per timed step.
    const QPoint start = timeView.mapFromScene(QPointF(500, -440));
    QMouseEvent tPress(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tvp, &tPress);
    step = 0;
    const double timeMove = medianMs(20, [&] {
        ++step;
        sendMove(tvp, start + QPoint(40 * step, 15 * step));
        tvp->repaint();
    });
    QMouseEvent tRelease(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tvp, &tRelease);
    std::printf("time view: mouse move during a rubber band (selection and repaint): %.2f ms\n", timeMove);
    return 0;
}

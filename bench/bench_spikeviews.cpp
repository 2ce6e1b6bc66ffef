// Time of the spike views of the Sort page with a full spike slice on
// display: 10,000 waveforms of 48 samples in three noisy units (the default
// "Number Spikes to Display"). Each view has its own function, printing the
// median and the worst of its steps in milliseconds:
// - waveform overlay: a full redraw (after a zoom, every layer drawn again),
//   a repaint caused by a mouse move (layers copied), a cut-line move that
//   selects all 10,000 waveforms (hit test, selection, repaint), and a mouse
//   move with all of them selected;
// - unit views: handing three views their unit and repainting them.
// Run on an X display (xvfb-run in CI), in a Release build.
//
// Usage: bench_spikeviews [repeats]   (default 20)

#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/SliceInstaller.h"
#include "views/UnitGraphicsView.h"
#include "views/WaveformGraphicsView.h"
#include "views/waveformGraphicsItems.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

const int Waveforms = 10000;
const int Length = 48;

typedef std::chrono::steady_clock Clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report(const char *view, const char *step, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-16s %-44s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", view, step, ms[ms.size() / 2],
                ms.back(), ms.size());
}

std::vector<double> timeRuns(int repeats, const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        const Clock::time_point t0 = Clock::now();
        step();
        ms.push_back(msSince(t0));
    }
    return ms;
}

// Three units of distinct shape with Gaussian noise, in mixed order.
std::vector<SpikeRecord> noisySlice()
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 25.0);
    std::vector<SpikeRecord> records;
    records.reserve(Waveforms);
    for (int i = 0; i < Waveforms; ++i) {
        const int unit = i % 3 + 1;
        SpikeRecord r;
        r.timestamp = quint32(300 * (i + 1));
        r.spikeIndex = i;
        r.unit = unit;
        r.samples.resize(Length);
        for (int k = 0; k < Length; ++k) {
            const double d = k - 12.0 - 4 * unit;
            const double shape = (unit == 2 ? -1 : 1) * (450 - 90 * unit) * std::exp(-d * d / 18.0);
            r.samples[k] = qint16(shape + noise(rng));
        }
        records.push_back(r);
    }
    return records;
}

void sendMouse(QGraphicsView *view, QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPoint at = view->mapFromScene(scenePoint);
    QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
}

void benchWaveformOverlay(int repeats)
{
    WaveformGraphicsView view;
    view.resize(900, 600);
    view.show();
    while (!view.isSceneSet() || view.unitItems().size() < 3)
        QCoreApplication::processEvents();
    view.viewport()->repaint();
    const FeaturesAccum features = ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
    QCoreApplication::processEvents();

    // A zoom changes the transform: every layer is drawn again.
    int zoomStep = 0;
    const int layersBefore = view.waveformItem()->unitLayerDraws();
    report("overlay", "full redraw (zoom, all layers drawn)",
           timeRuns(
               repeats, [&] { view.scale(zoomStep++ % 2 == 0 ? 1.01 : 1 / 1.01, 1.0); },
               [&] { view.viewport()->repaint(); }));
    std::printf("%-16s (unit layers drawn %d times in those runs)\n", "overlay",
                view.waveformItem()->unitLayerDraws() - layersBefore);

    double x = 2;
    report("overlay", "mouse move repaint (layers copied)",
           timeRuns(
               repeats, [] {},
               [&] {
                   x = x > 40 ? 2 : x + 1.5;
                   sendMouse(&view, QEvent::MouseMove, {x, -100}, Qt::NoButton, Qt::NoButton);
                   view.viewport()->repaint();
               }));

    // A cut line down through every waveform: the move selects all 10,000.
    int selected = 0;
    report("overlay", "cut-line move selecting 10,000 + repaint",
           timeRuns(
               repeats,
               [&] {
                   features->clearSelection();
                   view.viewport()->repaint();
                   sendMouse(&view, QEvent::MouseButtonPress, {20.5, -600}, Qt::LeftButton, Qt::LeftButton);
               },
               [&] {
                   sendMouse(&view, QEvent::MouseMove, {20.5, 600}, Qt::NoButton, Qt::LeftButton);
                   view.viewport()->repaint();
                   selected = features->selectedSpikes().size();
                   sendMouse(&view, QEvent::MouseButtonRelease, {20.5, 600}, Qt::LeftButton, Qt::NoButton);
               }));
    std::printf("%-16s (the cut line selected %d waveforms)\n", "overlay", selected);

    report("overlay", "mouse move repaint, 10,000 selected",
           timeRuns(
               repeats, [] {},
               [&] {
                   x = x > 40 ? 2 : x + 1.5;
                   sendMouse(&view, QEvent::MouseMove, {x, -100}, Qt::NoButton, Qt::NoButton);
                   view.viewport()->repaint();
               }));
    features->clearSelection();
    std::printf("%-16s unit layers drawn %d times, selection layer %d times\n", "overlay",
                view.waveformItem()->unitLayerDraws(), view.waveformItem()->selectionLayerDraws());
}

void benchUnitViews(int repeats)
{
    const UnitAccum units = ChannelModelFixture::raw(0, ColUnits).value<UnitAccum>();
    QWidget row;
    row.resize(900, 250);
    std::vector<UnitGraphicsView *> views;
    for (int i = 0; i < 3; ++i) {
        auto *view = new UnitGraphicsView(&row);
        view->setGeometry(i * 300, 0, 298, 250);
        views.push_back(view);
    }
    row.show();
    QCoreApplication::processEvents();
    report("unit views", "three views given their unit and repainted",
           timeRuns(
               repeats, [] {},
               [&] {
                   for (int i = 0; i < 3; ++i) {
                       const UnitRecord r = *units->find(i + 1);
                       views[size_t(i)]->setUnitData(QVector<double>(r.mean.begin(), r.mean.end()),
                                                     QVector<double>(r.deviation.begin(), r.deviation.end()), i + 1,
                                                     r.waveforms, 600);
                       views[size_t(i)]->viewport()->repaint();
                   }
               }));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 20;
    SpikeProxyModel::setFileAccess(nullptr);
    ChannelModelFixture::reset(1, 30000);
    ChannelModelFixture::setRaw(0, ColSamplesPerWaveform, Length);

    // The views follow the slice's signals queued: make them first.
    std::vector<SpikeRecord> records = noisySlice();
    std::printf("%d waveforms of %d samples in 3 units\n", Waveforms, Length);
    {
        QTimer::singleShot(0, [&] { SliceInstaller::installSpikeSlice(0, records); });
        benchWaveformOverlay(repeats);
    }
    benchUnitViews(repeats);
    return 0;
}

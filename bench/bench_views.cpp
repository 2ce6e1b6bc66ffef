// Paint times of the plot views over one default time window (3,600,000
// samples at 30 kHz, a spike every 1000 samples): a full repaint of each
// view, and for the trace view each step of dragging the T 1 line across it
// (the move, the model write it causes and the repaint). Median and worst
// of repeated runs, in milliseconds. One function per view; run it on a
// display (xvfb-run) in a Release build.

#include "bench/BenchChannel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "views/ContinuousGraphicsItem.h"
#include "views/HorizontalGraphicsItem.h"
#include "views/ScrollRangeGraphicsView.h"
#include "views/ScrollRangeToolBar.h"
#include "views/SignalEnergyGraphicsItem.h"
#include "views/SignalEnergyGraphicsView.h"
#include "views/TimeGraphicsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 3,600,000 samples at 30,000 Hz is a 120 s window.
constexpr int sampleRate = 30000;
constexpr int windowSamples = 3600000;

struct Figures
{
    double median = 0;
    double worst = 0;
};

// Runs the step `runs` times and sorts the times; the median is the element at size/2 (for 30
// runs, the 16th smallest) and the worst is the last. `runs` must be at least 1, or ms[0] reads an
// empty vector.
Figures measure(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-52s median %7.2f ms   worst %7.2f ms\n", what, f.median, f.worst);
}

// Lets the queued model signals reach the views.
void settle()
{
    // Several passes let signals that are queued while earlier ones are handled also arrive.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Each bench starts from one fresh channel. The time window spans ten display windows, and the
// timeline and visible range cover the first window.
void resetModel()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->clear();
    model->createChannels(1, sampleRate);
    model->slotRowChanged(0);
    model->initTimeWindow(0, 0, 10 * windowSamples);
    model->setTimelineRange(0, 0, windowSamples);
    model->setVisibleRange(0, 0, windowSamples);
}

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
{
    // The button is always Left; `buttons` carries the held buttons, so a release passes NoButton.
    QMouseEvent e(type, p, viewport->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

void benchTimeGraphicsView()
{
    resetModel();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Waveform length and T 1 are set before the view is built, so it is created with them in
    // place.
    model->setData(model->index(0, ColSamplesPerWaveform), 48, Qt::UserRole);
    model->setData(model->index(0, ColT1), -700, Qt::UserRole);
    TimeGraphicsView view;
    view.setFixedSize(1200, 400);
    view.show();
    QTest::qWaitForWindowExposed(&view);

    RawDataAccum raw;
    raw.samples().resize(windowSamples);
    // Fills the whole window with synthetic samples.
    BenchChannel(sampleRate).next(raw.samples().data(), windowSamples);
    QVector<quint32> timestamps;
    // One timestamp every 1000 samples gives 3600 spikes over 3,600,000 samples.
    for (quint32 t = 0; t < quint32(windowSamples); t += 1000)
        timestamps.append(t);
    model->deliverTimeseries(0, raw);
    model->deliverTimestamps(0, timestamps);
    settle();
    // Both the samples and the spikes must have reached the item, or the repaint would time an
    // empty view.
    if (view.continuousItem()->sampleCount() != windowSamples || view.continuousItem()->spikeCount() == 0) {
        std::printf("trace view: the window did not arrive\n");
        return;
    }

    print("trace view: full repaint, 3.6 M samples, 3600 spikes", measure(30, [&] { view.viewport()->repaint(); }));

    // Drag T 1 from -700 towards -200 in 40 steps, each moved, written and repainted.
    HorizontalGraphicsItem *line = view.continuousItem()->lineT1();
    QWidget *vp = view.viewport();
    // The drag grabs the line three quarters of the way across the window.
    const double x = windowSamples * 0.75;
    const QPoint from = view.mapFromScene(QPointF(x, line->pos().y()));
    QTest::mouseMove(vp, from);
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // If the press did not hit the line, the moves below would not drag it and the figures would
    // mean nothing.
    if (!line->isDragging()) {
        std::printf("trace view: the drag did not start\n");
        return;
    }
    int step = 0;
    const Figures drag = measure(40, [&] {
        // ++step moves the pointer one pixel up per run: the first move is to from.y()-1 and the
        // 40th to from.y()-40.
        const QPoint p(from.x(), from.y() - ++step);
        sendMouse(vp, QEvent::MouseMove, p, Qt::LeftButton);
        vp->repaint();
    });
    // Released where the last move ended, so the model keeps the final T 1 that is printed below.
    sendMouse(vp, QEvent::MouseButtonRelease, QPoint(from.x(), from.y() - step), Qt::NoButton);
    print("trace view: one step of dragging T 1", drag);
    std::printf("    (T 1 moved to %d)\n", model->value(0, ColT1).toInt());
}

void benchSignalEnergyGraphicsView()
{
    resetModel();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    SignalEnergyGraphicsView view;
    view.setFixedSize(1200, 250);
    view.show();
    QTest::qWaitForWindowExposed(&view);

    std::vector<qint16> samples(windowSamples);
    BenchChannel(sampleRate).next(samples.data(), windowSamples);
    EnergyDataAccum energy;
    energy.values().resize(windowSamples);
    // x[i]² − x[i−1]·x[i+1] needs both neighbours, so the loop skips the first and last index; for
    // samples 3, 5, 2 the middle value is 25 − 6 = 19.
    for (int i = 1; i + 1 < windowSamples; ++i)
        energy.values()[i] = double(samples[i]) * samples[i] - double(samples[i - 1]) * samples[i + 1];
    model->deliverEnergy(0, energy);
    settle();
    if (view.energyItem()->valueCount() != windowSamples) {
        std::printf("energy view: the window did not arrive\n");
        return;
    }
    print("energy view: full repaint, 3.6 M values", measure(30, [&] { view.viewport()->repaint(); }));
}

void benchScrollRangeToolBar()
{
    resetModel();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    QStringList separators;
    // Eleven boundaries at 0, 3.6 M … 36 M span the ten-window time window; the nine inside it are
    // the ones the label counts.
    for (int f = 0; f <= 10; ++f)
        separators << QString::number(qint64(f) * windowSamples);
    model->setData(model->index(0, ColSeparators), separators, Qt::UserRole);
    ScrollRangeToolBar bar;
    bar.setFixedWidth(1200);
    bar.show();
    QTest::qWaitForWindowExposed(&bar);
    // The range is set before the separators are laid out, and settle lets the resulting repaints
    // pass before timing.
    bar.updateRange(0);
    bar.rangeView()->updateSeparators();
    settle();
    print("overview strip: full repaint, 9 file boundaries",
          measure(30, [&] { bar.rangeView()->viewport()->repaint(); }));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Each bench calls resetModel, so the order of these calls does not carry state between them.
    benchTimeGraphicsView();
    benchSignalEnergyGraphicsView();
    benchScrollRangeToolBar();
    return 0;
}

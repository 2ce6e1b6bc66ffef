// Time of the main window's two everyday steps with a long many-channel
// recording open: making another channel current (a click on its number in
// the channel table) until its trace and spikes are on screen, on the Detect
// page and on the Sort page, and a click on a page button until the page's
// docks are on screen. The recording (32 channels, 10 minutes at 30 kHz, three
// units a channel) is written to a temporary folder, opened, imported,
// detected on every channel and sorted on a few, as a user would do it.
//
// A view counts as showing the new channel once it has repainted after the
// channel's results reached it (ShowProbe); each figure runs from the click
// to the end of that paint. Prints median, 95th percentile and maximum in
// milliseconds beside the goal, and asserts nothing. Run it in a Release
// build on an X display with GLX:
//   xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX" bench_window [repeats] [minutes] [channels]
// (defaults 24, 10, 32).

#include "app/DockToolbar.h"
#include "app/DockViewList.h"
#include "app/MainWindow.h"
#include "app/ToolbarWidgetAction.h"
#include "app/ViewDocks.h"
#include "bench/ShowProbe.h"
#include "bench/TimedApplication.h"
#include "files/BatchQ.h"
#include "model/ProcessQ.h"
#include "panels/ChannelTableProxyModel.h"
#include "panels/ChannelTableView.h"
#include "panels/QuarnvaleButton.h"
#include "support/SyntheticRecording.h"
#include "tests/gui/support/GLDriverLibraries.h"
#include "views/WaveformGraphicsView.h"
#include "views/waveformGraphicsItems.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 30000;
constexpr double kChannelGoal = 200; // ms
constexpr double kPageGoal = 100;    // ms
constexpr double kStepLimit = 3000; // ms; a view not shown by then is reported as missing
constexpr int kSortedChannels = 4;

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

QVariant cell(int row, int column)
{
    return model()->value(row, column);
}

void loadAverage(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s", when, f.readLine().constData());
}

// Runs the event loop until `done`; a set-up step that never ends stops the
// benchmark with its name.
void waitUntil(const std::function<bool()> &done, int limitMs, const char *what)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) {
            std::printf("gave up waiting for: %s\n", what);
            std::exit(1);
        }
        QTest::qWait(20);
    }
}

// Lets the current channel's jobs end and their repaints pass, so that no
// step starts while the one before still works.
void settle()
{
    for (int quiet = 0; quiet < 3;) {
        QTest::qWait(15);
        const int c = model()->currentChannel();
        ProcessRequest request;
        const bool idle = !model()->currentRequest(c, &request) && model()->waitingRequests(c).isEmpty()
                          && QThreadPool::globalInstance()->activeThreadCount() == 0;
        quiet = idle ? quiet + 1 : 0;
    }
}

// The recording as one packet-form file of `minutes` minutes, written a
// second at a time; 6 spikes a second for each of three units a channel.
QString writeRecording(const QString &folder, int channels, int minutes)
{
    SyntheticRecording::Options o;
    o.channels = channels;
    o.samples = qint64(minutes) * 60 * kRate;
    o.seed = 32;
    o.unitsPerChannel = 3;
    o.spikesPerUnit = int(o.samples / kRate * 6);
    const SyntheticRecording recording(o);

    NsxFileWriter header;
    header.channels = NsxFileWriter::numberedChannels(channels);
    NsxFileWriter::Packet packet;
    packet.declaredPoints = o.samples;
    header.packets << packet;
    const QString path = folder + QStringLiteral("/rec.ns5");
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly) && file.write(header.packetForm()) > 0;
    for (qint64 first = 0; ok && first < o.samples; first += kRate) {
        QVector<qint16> frames = recording.interleaved(first, std::min<qint64>(kRate, o.samples - first));
        for (qint16 &s : frames)
            s = qToLittleEndian(s);
        const qint64 bytes = qint64(frames.size()) * 2;
        ok = file.write(reinterpret_cast<const char *>(frames.constData()), bytes) == bytes;
    }
    if (!ok) {
        std::printf("cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

// A view of a page and the results it shows; a view counts only while it is
// visible, and the headline views are the trace and the spikes.
struct View
{
    const char *name;
    int probeIndex;
    QVector<ShowProbe::Result> needs;
    bool headline;
};

typedef std::map<std::string, std::vector<double>> Figures;
// GUI-thread milliseconds by receiver and event, summed over a kind of step.
struct GuiTime
{
    std::map<std::string, double> spent;
    int steps = 0;
    int layerDraws = 0; // unit layers the waveform overlay drew anew
};

class WindowBench
{
public:
    WindowBench(TimedApplication &app, MainWindow &window) : m_app(app), m_window(window), m_views(*window.views())
    {
        const auto watch = [this](QWidget *w) { return m_probe.watch(w); };
        m_detectViews = {{"trace view", watch(m_views.timeView()), {ShowProbe::Timeseries, ShowProbe::Timestamps}, true},
                         {"overview strip", watch(m_views.scrollRangeToolBar()), {ShowProbe::Timeseries}, false},
                         {"spectrum", watch(m_views.spectrumView()), {ShowProbe::Fft}, false},
                         {"peak-height histogram", watch(m_views.peakHeightsView()), {ShowProbe::PeakHeights}, false}};
        m_sortViews = {{"waveforms along time", watch(m_views.timeWaveformView()), {ShowProbe::Features}, true},
                       {"waveform overlay", watch(m_views.waveformView()), {ShowProbe::Features}, true},
                       {"2-D clusters", watch(m_views.featureView()), {ShowProbe::Features}, false},
                       {"3-D clusters", watch(m_views.glWidget()), {ShowProbe::Features}, false},
                       {"units", watch(m_views.unitsSplitter()), {ShowProbe::Features}, false},
                       {"feature grid", watch(m_views.featureGrid()), {ShowProbe::Features}, false},
                       {"correlograms", watch(m_views.correlograms()), {ShowProbe::Correlograms}, false}};
        for (int i = 0; i < DockViewList::count; ++i)
            m_docks.append(watch(DockToolbar::dockWidget(i)));
    }

    // Clicks the channel's number in the table and waits until every visible
    // view of the page has painted the channel's results.
    void switchChannel(int channel, Figures &figures, GuiTime &gui)
    {
        ChannelTableView *table = m_views.channelTable();
        const QModelIndex index = table->proxyModel()->index(channel, 0);
        table->scrollTo(index);
        settle();
        const QPoint at = table->visualRect(index).center();
        QVector<View> views = pageViews(channel);
        m_probe.restart(channel);
        m_layerDraws = overlayLayerDraws();
        m_app.setRecording(true);
        const double t0 = m_probe.now();
        QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &release);
        figures["  stage: click handled"].push_back(m_probe.now() - t0);
        record(figures, t0, views);
        addGuiTime(gui);
    }

    // Clicks a page button and waits until the page's visible docks have
    // painted, and its views the current channel's results.
    void switchPage(int page, Figures &figures, GuiTime &gui)
    {
        settle();
        QuarnvaleButton *button = m_window.pageActions()[size_t(page)]->widget();
        const int channel = model()->currentChannel();
        m_probe.restart(channel);
        m_layerDraws = overlayLayerDraws();
        m_app.setRecording(true);
        const double t0 = m_probe.now();
        QTest::mouseClick(button, Qt::LeftButton);
        figures["  stage: click handled"].push_back(m_probe.now() - t0);
        if (m_window.page() != page) {
            std::printf("the %s button did not change the page\n", qPrintable(button->text()));
            std::exit(1);
        }
        // A view whose data is the same as at its last show need not paint
        // again: only the trace and the spikes are waited for.
        QVector<View> views = pageViews(channel);
        views.erase(std::remove_if(views.begin(), views.end(), [](const View &v) { return !v.headline; }),
                    views.end());
        record(figures, t0, views);
        recordDocks(figures, t0, page);
        addGuiTime(gui);
    }

private:
    int overlayLayerDraws() const
    {
        auto *overlay = qobject_cast<WaveformGraphicsView *>(m_views.waveformView());
        return overlay ? overlay->waveformItem()->unitLayerDraws() : 0;
    }

    void addGuiTime(GuiTime &gui)
    {
        m_app.setRecording(false);
        gui.layerDraws += overlayLayerDraws() - m_layerDraws;
        for (const auto &spent : m_app.take())
            gui.spent[spent.first] += spent.second;
        ++gui.steps;
    }

    QVector<View> pageViews(int channel) const
    {
        const int page = cell(channel, ColPage).toInt();
        QVector<View> views = page == PageDetect ? m_detectViews : m_sortViews;
        // Correlograms come only for a channel with units.
        if (page != PageDetect && cell(channel, ColUnitCount).toInt() == 0)
            views.removeLast();
        return views;
    }

    // Runs the event loop until each visible view has painted after its
    // results came, and files the times under the views' names.
    void record(Figures &figures, double t0, const QVector<View> &views)
    {
        QTimer wake; // the loop checks at least this often when nothing else happens
        wake.start(10);
        QVector<double> shown(views.size(), -1);
        for (bool all = false; !all && m_probe.now() - t0 < kStepLimit;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            all = true;
            for (int i = 0; i < views.size(); ++i) {
                if (shown[i] >= 0 || !m_probe.widget(views[i].probeIndex)
                    || !m_probe.widget(views[i].probeIndex)->isVisible())
                    continue;
                double ready = t0;
                bool arrived = true;
                for (ShowProbe::Result r : views[i].needs) {
                    arrived = arrived && m_probe.seenAt(r) >= 0;
                    ready = std::max(ready, m_probe.seenAt(r));
                }
                const double end = arrived ? m_probe.shownAfter(views[i].probeIndex, ready) : -1;
                if (end >= 0)
                    shown[i] = end - t0;
                else
                    all = false;
            }
        }
        double headline = 0, every = 0;
        for (int i = 0; i < views.size(); ++i) {
            const QWidget *w = m_probe.widget(views[i].probeIndex);
            if (!w || !w->isVisible())
                continue;
            const double ms = shown[i] < 0 ? kStepLimit : shown[i];
            if (shown[i] < 0)
                std::printf("%s: channel %d not shown within %.0f ms\n", views[i].name, model()->currentChannel(),
                            kStepLimit);
            figures[views[i].name].push_back(ms);
            every = std::max(every, ms);
            if (views[i].headline)
                headline = std::max(headline, ms);
        }
        figures["trace and spikes"].push_back(headline);
        figures["every view of the page"].push_back(every);
        for (int r = 0; r < ShowProbe::ResultCount; ++r) {
            const ShowProbe::Result result = ShowProbe::Result(r);
            if (m_probe.emittedAt(result) >= 0)
                figures[std::string("  stage: ") + kResultNames[r] + " emitted"].push_back(m_probe.emittedAt(result) - t0);
            if (m_probe.seenAt(result) >= 0)
                figures[std::string("  stage: ") + kResultNames[r] + " reached window"].push_back(m_probe.seenAt(result) - t0);
        }
    }

    // The docks of the page that are shown, each painted since the click.
    void recordDocks(Figures &figures, double t0, int page)
    {
        const quint8 bit = DockViewList::pageBit(page);
        double last = 0;
        for (int i = 0; i < DockViewList::count; ++i) {
            const DockWidget *dock = DockToolbar::dockWidget(i);
            const bool ofPage = DockViewList::entry(i)->pageMask & bit;
            if (!ofPage && dock->isVisible())
                std::printf("dock %d is still shown on page %d\n", i, page);
            if (!ofPage || !dock->isVisible())
                continue;
            const double end = m_probe.shownAfter(m_docks[i], t0);
            last = std::max(last, end < 0 ? kStepLimit : end - t0);
        }
        figures["docks shown and painted"].push_back(last);
    }

    static constexpr const char *kResultNames[ShowProbe::ResultCount] = {
        "trace", "spike times", "spectrum", "peak heights", "spike slice", "correlograms", "slice request"};

    TimedApplication &m_app;
    MainWindow &m_window;
    ViewDocks &m_views;
    ShowProbe m_probe;
    QVector<View> m_detectViews;
    QVector<View> m_sortViews;
    QVector<int> m_docks;
    int m_layerDraws = 0;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// The receivers that took most of the GUI thread's time, per step.
void reportGuiTime(const GuiTime &gui)
{
    std::vector<std::pair<double, std::string>> top;
    for (const auto &spent : gui.spent)
        top.push_back({spent.second / gui.steps, spent.first});
    std::sort(top.rbegin(), top.rend());
    std::printf("  GUI thread per step, from the click until shown (event numbers are QEvent types):\n");
    for (size_t i = 0; i < top.size() && i < 12; ++i)
        std::printf("    %7.1f ms  %s\n", top[i].first, top[i].second.c_str());
    std::printf("  unit layers the waveform overlay drew per step: %.1f\n", double(gui.layerDraws) / gui.steps);
}

void report(const char *title, const Figures &figures, const GuiTime &gui, const char *headline, double goal)
{
    std::printf("\n%s\n", title);
    std::printf("  %-30s %9s %9s %9s   %s\n", "", "median", "p95", "max", "(ms)");
    const auto line = [&](const std::string &name, const std::vector<double> &v) {
        const bool isGoal = name == headline;
        std::printf("  %-30s %9.1f %9.1f %9.1f   %s\n", name.c_str(), percentile(v, 0.5), percentile(v, 0.95),
                    *std::max_element(v.begin(), v.end()),
                    isGoal ? qPrintable(QStringLiteral("goal < %1 ms (%2)")
                                            .arg(goal)
                                            .arg(percentile(v, 0.95) < goal ? "met at p95" : "missed at p95"))
                           : "");
    };
    if (figures.count(headline))
        line(headline, figures.at(headline));
    for (const auto &f : figures)
        if (f.first != headline)
            line(f.first, f.second);
    reportGuiTime(gui);
}

// A box the benchmark does not expect ends it: its figures would be wrong.
void stopOnModalBox()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::printf("unexpected box \"%s\": %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
            std::exit(1);
        }
    });
    timer->start(500);
}

} // namespace

int main(int argc, char **argv)
{
    // The window reads and writes its settings under the home folder: an
    // empty one keeps the user's and makes every run a first run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/.config");
    TimedApplication app(argc, argv);
    GLDriverLibraries::keepLoaded();
    const int repeats = argc > 1 ? std::max(2, atoi(argv[1])) : 24;
    const int minutes = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const int channels = argc > 3 ? std::max(kSortedChannels + 1, atoi(argv[3])) : 32;

    QElapsedTimer clock;
    clock.start();
    QTemporaryDir data;
    const QString path = writeRecording(data.path(), channels, minutes);
    std::printf("recording: %d channels, %d min at %d Hz, written in %.1f s\n", channels, minutes, kRate,
                clock.restart() / 1000.0);

    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    stopOnModalBox();
    QMetaObject::invokeMethod(&window, "slotOpenFile", Qt::DirectConnection, Q_ARG(QString, path));
    QAction *save = window.findChild<QAction *>(QStringLiteral("actionSave"));
    waitUntil([&] { return save->isEnabled() && window.page() != PageNone; }, 3600000, "the import");
    settle();
    std::printf("imported in %.1f s\n", clock.restart() / 1000.0);

    // Every channel detected with its threshold between the noise and the
    // units' troughs, then a few sorted, through the table's selection as the
    // Detect and Sort buttons of the options panel start them.
    ChannelTableView *table = window.views()->channelTable();
    for (int r = 0; r < channels; ++r)
        model()->setData(model()->index(r, ColT1), -100, Qt::UserRole);
    table->selectAll();
    model()->startBatch(ProcessQ::Detection);
    waitUntil(
        [&] {
            for (int r = 0; r < channels; ++r)
                if (!cell(r, ColDetected).toBool())
                    return false;
            return !model()->batchQueue().isBusy();
        },
        3600000, "the detection");
    settle();
    std::printf("detected in %.1f s, %llu spikes on channel 1\n", clock.restart() / 1000.0,
                cell(0, ColWaveforms).toULongLong());
    table->clearSelection();
    table->selectionModel()->select(QItemSelection(table->proxyModel()->index(0, 0),
                                                   table->proxyModel()->index(kSortedChannels - 1, 0)),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model()->startBatch(ProcessQ::Sorting);
    waitUntil([] { return !model()->batchQueue().isBusy(); }, 3600000, "the sorting");
    settle();
    std::printf("sorted %d channels in %.1f s; units:", kSortedChannels, clock.restart() / 1000.0);
    for (int r = 0; r < kSortedChannels; ++r)
        std::printf(" %d", cell(r, ColUnitCount).toInt());
    std::printf("\n");
    loadAverage("before the steps");

    WindowBench bench(app, window);
    Figures detect, sort, toSort, toDetect;
    GuiTime detectGui, sortGui, toSortGui, toDetectGui;
    // Steps of 7 rows reach every channel before one comes again.
    int channel = model()->currentChannel();
    for (int i = 0; i < repeats; ++i) {
        channel = (channel + 7) % channels;
        bench.switchChannel(channel, detect, detectGui);
    }
    // The page buttons write the page of every selected channel: with all
    // selected, every channel stays on the Sort page afterwards.
    table->selectAll();
    for (int i = 0; i < repeats; ++i) {
        bench.switchPage(PageSort, toSort, toSortGui);
        bench.switchPage(PageDetect, toDetect, toDetectGui);
    }
    bench.switchPage(PageSort, toSort, toSortGui);
    for (int i = 0; i < repeats; ++i) {
        channel = (channel + 7) % channels;
        bench.switchChannel(channel, sort, sortGui);
    }
    loadAverage("after the steps");

    report("channel change on the Detect page", detect, detectGui, "trace and spikes", kChannelGoal);
    report("channel change on the Sort page", sort, sortGui, "trace and spikes", kChannelGoal);
    report("page change Detect -> Sort", toSort, toSortGui, "docks shown and painted", kPageGoal);
    report("page change Sort -> Detect", toDetect, toDetectGui, "docks shown and painted", kPageGoal);
    return 0;
}

// Time per step of the channel table with 256 channels while an import reports
// progress: each step scrolls the table by a few rows, clicks a channel into
// the current one, takes the queued progress reports and repaints. A thread
// stands for the import job: it reports every channel's name-cell progress in
// 2 % steps, about 4000 reports a second (a real import of 256 channels sends
// a few hundred). Run on an X display (xvfb-run in CI).
//
// Usage: bench_channeltable [steps]   (default 400)

#include "model/ChannelConfigModel.h"
#include "panels/ChannelTableProxyModel.h"
#include "panels/ChannelTableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const int Channels = 256;

void click(QWidget *viewport, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(10, atoi(argv[1])) : 400;

    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->createChannels(Channels, 30000);
    for (int r = 0; r < Channels; ++r) {
        model->setData(model->index(r, ColName), QStringLiteral("Channel %1").arg(r + 1), Qt::UserRole);
        model->setData(model->index(r, ColSamples), 30000, Qt::UserRole);
    }

    ChannelTableView table;
    table.resize(900, 700);
    table.show();
    for (int i = 0; i < 20; ++i)
        app.processEvents();

    std::atomic<bool> importing{true};
    std::atomic<long> reports{0};
    std::thread import([&] {
        for (int percent = 0; importing; percent = (percent + 2) % 102)
            for (int r = 0; r < Channels && importing; ++r) {
                model->reportProgress(r, 1, percent);
                ++reports;
                if (r % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
    });

    QScrollBar *bar = table.verticalScrollBar();
    typedef std::chrono::steady_clock Clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::vector<double> times;
    times.reserve(size_t(steps));
    double scrolling = 0, clicking = 0, events = 0, painting = 0;
    for (int step = 0; step < steps; ++step) {
        const auto start = Clock::now();
        bar->setValue((step * 3) % (bar->maximum() + 1));
        const auto scrolled = Clock::now();
        const int row = std::min(Channels - 1, table.rowAt(table.viewport()->height() / 2));
        const QRect cell = table.visualRect(table.proxyModel()->index(row, 0));
        click(table.viewport(), cell.center());
        const auto clicked = Clock::now();
        // The queued progress reports, the state changes and the one repaint
        // that the scroll and the click asked for, as the event loop runs them.
        app.processEvents();
        const auto handled = Clock::now();
        app.processEvents(); // anything the first pass posted, usually nothing
        const auto painted = Clock::now();
        scrolling += ms(start, scrolled);
        clicking += ms(scrolled, clicked);
        events += ms(clicked, handled);
        painting += ms(handled, painted);
        times.push_back(ms(start, painted));
    }
    importing = false;
    import.join();

    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("channel table, %d channels, %d steps, %ld progress reports meanwhile\n", Channels, steps,
                reports.load());
    std::printf("per step (scroll + current row + repaint): mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                sum / double(times.size()), percentile(times, 0.5), percentile(times, 0.95),
                *std::max_element(times.begin(), times.end()));
    std::printf("of which: scroll %.2f ms, click %.2f ms, events and repaint %.2f ms, second pass %.2f ms\n",
                scrolling / steps, clicking / steps, events / steps, painting / steps);
    std::printf("current channel at the end: %d\n", model->currentChannel());
    return 0;
}

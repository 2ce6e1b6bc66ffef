#pragma once

#include "model/ChannelConfigModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>

// Tells when a step of the window benchmark is on screen: which of the model's
// result signals have reached the GUI thread for the channel under watch, and
// when each watched widget (with everything inside it) was last painted.
//
// A paint pass ends with the flush of the window's backing store, which the
// event loop finishes before it takes the next posted event: the probe posts
// one event per pass and takes its arrival as the moment the pass was shown.
// The result signals are taken queued, and connected after the views made
// theirs, so the probe hears of a result only after the views have taken it.
// Times are milliseconds on one clock started with the probe. GUI thread
// only, but for the emission times, which any thread records.
class ShowProbe : public QObject
{
public:
    // The results of a channel change; a slice request is only emitted.
    enum Result { Timeseries, Timestamps, Fft, PeakHeights, Features, Correlograms, SliceRequest, ResultCount };

    ShowProbe()
    {
        m_clock.start();
        m_seen.fill(-1, ResultCount);
        for (auto &t : m_emitted)
            t = -1;
        ChannelConfigModel *model = ChannelConfigModel::instance();
        // Each result twice: where it is emitted (any thread), and on arrival.
        for (Qt::ConnectionType type : {Qt::DirectConnection, Qt::QueuedConnection}) {
            const bool queued = type == Qt::QueuedConnection;
            connect(model, &ChannelConfigModel::timeseriesReady, this,
                    [=](uint channel, RawDataAccum) { note(int(channel), Timeseries, queued); }, type);
            connect(model, &ChannelConfigModel::timestampsReady, this,
                    [=](uint channel, QVector<quint32>) { note(int(channel), Timestamps, queued); }, type);
            connect(model, &ChannelConfigModel::fftReady, this,
                    [=](uint channel, FftDataAccum) { note(int(channel), Fft, queued); }, type);
            connect(model, &ChannelConfigModel::histogramReady, this,
                    [=](DisplayDataType kind, uint channel, HistogramDataAccum) {
                        if (kind == PeakHeightHistogram)
                            note(int(channel), PeakHeights, queued);
                    },
                    type);
            connect(model, &ChannelConfigModel::featuresChanged, this,
                    [=](int channel) { note(channel, Features, queued); }, type);
            connect(model, &ChannelConfigModel::correlogramsChanged, this,
                    [=](int channel) { note(channel, Correlograms, queued); }, type);
        }
        connect(model, &ChannelConfigModel::timeSliceChanged, this,
                [=](int channel, qulonglong) { note(channel, SliceRequest, false); }, Qt::DirectConnection);
        connect(model, &ChannelConfigModel::spikeSliceChanged, this,
                [=](int channel, qulonglong, SpikeMoveReference) { note(channel, SliceRequest, false); },
                Qt::DirectConnection);
        qApp->installEventFilter(this);
    }

    ~ShowProbe() override { qApp->removeEventFilter(this); }

    double now() const { return m_clock.nsecsElapsed() / 1e6; }

    // Widgets whose paints are recorded; the index names the widget later.
    int watch(QWidget *widget)
    {
        m_widgets.append(Watched{widget, {}});
        return m_widgets.size() - 1;
    }

    // Forgets every result and paint seen so far and listens for the channel's.
    void restart(int channel)
    {
        m_channel = channel;
        m_seen.fill(-1);
        for (auto &t : m_emitted)
            t = -1;
        m_passEnds.clear();
        for (Watched &w : m_widgets)
            w.paints.clear();
    }

    // When a result for the channel first reached the GUI thread, or was
    // first emitted; -1 before.
    double seenAt(Result r) const { return m_seen.at(r); }
    double emittedAt(Result r) const { return m_emitted[r].load(); }
    // The end of the pass that holds the first paint of the widget at or
    // after `from`; -1 while there is none.
    double shownAfter(int widget, double from) const
    {
        const QVector<double> &paints = m_widgets.at(widget).paints;
        const auto paint = std::lower_bound(paints.begin(), paints.end(), from);
        if (paint == paints.end())
            return -1;
        const auto end = std::lower_bound(m_passEnds.begin(), m_passEnds.end(), *paint);
        return end == m_passEnds.end() ? -1 : *end;
    }
    QWidget *widget(int index) const { return m_widgets.at(index).widget; }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        QWidget *painted = static_cast<QWidget *>(object);
        const double t = now();
        for (Watched &w : m_widgets)
            if (w.widget && (w.widget == painted || w.widget->isAncestorOf(painted)))
                w.paints.append(t);
        if (!m_endPosted) {
            m_endPosted = true;
            QMetaObject::invokeMethod(this, [this] { endPass(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    struct Watched
    {
        QPointer<QWidget> widget;
        QVector<double> paints; // start of each paint event, in order
    };

    // Any thread when not queued: the emission times are atomic.
    void note(int channel, Result r, bool queued)
    {
        if (channel != m_channel.load())
            return;
        if (!queued) {
            double unset = -1;
            m_emitted[r].compare_exchange_strong(unset, now());
        } else if (m_seen[r] < 0) {
            m_seen[r] = now();
        }
    }

    void endPass()
    {
        m_endPosted = false;
        m_passEnds.append(now());
    }

    QElapsedTimer m_clock;
    std::atomic<int> m_channel{-1};
    std::array<std::atomic<double>, ResultCount> m_emitted;
    QVector<double> m_seen;
    QVector<Watched> m_widgets;
    QVector<double> m_passEnds;
    bool m_endPosted = false;
};

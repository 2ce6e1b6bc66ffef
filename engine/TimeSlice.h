#pragma once

#include "engine/ContinuousBase.h"

#include <QVector>

#include <memory>

class TraceBufferPool;

// The display data of one window of a channel's continuous samples: the (filtered)
// samples with their peak-height histogram, then the signal energy with its
// histogram and the spectrum. Keeps the channel's automatic thresholds in step with
// the window (each unless its T1Set, T2Set or TESet flag locks it).
//
// The channel's request ends right after the samples and the peak heights are
// delivered; energy and spectrum follow, so a newer window's samples may arrive
// before an older window's spectrum.
class TimeSlice : public ContinuousBase
{
    Q_OBJECT
public:
    explicit TimeSlice(int channel);
    ~TimeSlice() override;

    // The window: count samples from a gap-free index.
    void setRange(quint64 first, quint64 count);
    quint64 first() const { return m_first; }
    quint64 count() const { return m_count; }
    // Where the energy trace comes from and goes back to after delivery, shared by
    // the windows of a dispatcher; without one every window allocates its own.
    void setTracePool(std::shared_ptr<TraceBufferPool> pool) { m_tracePool = std::move(pool); }

    void doWork() override;

    // The automatic sample thresholds of a window: T 1 = -(max - min) div 4 and
    // T 2 = +(max - min) div 4, each unless locked. A window of fewer than 2 samples
    // sets nothing.
    void autoThresholds(const qint16 *samples, qint64 count);
    // T Energy = (max - min) / 4 of the energy values, unless locked.
    void autoEnergyThreshold(const double *energy, qint64 count);

private:
    // Reads the window with the filter's run-in before it; false when nothing was read.
    bool readWindow(QVector<qint16> &samples);

    quint64 m_first = 0;
    quint64 m_count = 0;
    std::shared_ptr<TraceBufferPool> m_tracePool;
};

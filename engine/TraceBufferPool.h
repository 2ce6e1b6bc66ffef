#pragma once

#include <QVector>

#include <deque>
#include <mutex>

// Keeps the energy traces of the last time-slice windows, so that a new window
// computes into the memory of one that its receivers have let go of instead of
// faulting in a fresh trace (28.8 MB for a default window) every time.
//
// A kept trace is reused only while the pool holds its one reference: a trace a
// view still shows is never written. Any thread; the lock is held only to pick
// or keep a trace.
class TraceBufferPool
{
public:
    explicit TraceBufferPool(int kept = 2);

    // n values of unspecified content: a kept trace nobody else holds, when one
    // has room, else a new one. Throws std::bad_alloc as QVector does.
    QVector<double> take(int n);
    // Keeps a reference to a delivered trace; the oldest beyond the limit go.
    void keep(const QVector<double> &trace);

private:
    const int m_limit;
    std::mutex m_lock;
    std::deque<QVector<double>> m_kept;
};

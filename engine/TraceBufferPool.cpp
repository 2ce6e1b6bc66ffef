#include "engine/TraceBufferPool.h"

#include <utility>

TraceBufferPool::TraceBufferPool(int kept)
    : m_limit(kept)
{
}

QVector<double> TraceBufferPool::take(int n)
{
    QVector<double> trace;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->isDetached() && it->capacity() >= n) {
                trace = std::move(*it);
                m_kept.erase(it);
                break;
            }
        }
    }
    // Within its capacity a trace that is not shared is resized in place; the
    // sizing constructor allocates exactly n values (resize() from empty would
    // round a large trace up, which the C library then maps afresh).
    if (trace.capacity() >= n)
        trace.resize(n);
    else
        trace = QVector<double>(n);
    return trace;
}

void TraceBufferPool::keep(const QVector<double> &trace)
{
    if (trace.isEmpty() || m_limit < 1)
        return;
    QVector<double> dropped;
    std::lock_guard<std::mutex> lock(m_lock);
    m_kept.push_back(trace);
    if (int(m_kept.size()) > m_limit) {
        // Freed after the lock is let go.
        dropped = std::move(m_kept.front());
        m_kept.pop_front();
    }
}

/*
 * Implements the queue by keeping all state under m_lock. Each change is split into a locked part
 * that ends or picks requests (endLocked, takeHeadLocked) and an unlocked part (start) that hands
 * them to the starter. Only enqueue and finish start requests; the other methods read state under
 * the lock.
 */
#include "model/ProcessQ.h"

namespace {

// Requests that only refresh a view; a newer slice position makes them useless.
bool isDisplayRequest(int type)
{
    return type != ProcessQ::Detection && type != ProcessQ::Sorting && type != ProcessQ::PcaUpdate;
}

} // namespace

void ProcessQ::setStarter(Starter starter)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_starter = std::move(starter);
}

void ProcessQ::setChannel(quint32 channel)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_channel = channel;
}

quint32 ProcessQ::channel() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_channel;
}

void ProcessQ::enqueue(int type, quint64 value, int argument)
{
    if (type < TimeSliceFiltering || type > TimeSliceRefresh)
        return;
    Started next;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A filtering request is added only to an empty waiting list; a request already in service
        // does not block it.
        if (type == TimeSliceFiltering && !m_waiting.empty())
            return;
        if (type == TimeSliceMove || type == SpikeSliceMove || type == SpikeSliceRefresh
            || type == TimeSliceRefresh) {
            // The list is rebuilt instead of erased in place, so the surviving requests keep their
            // order.
            std::deque<ProcessRequest> kept;
            for (const ProcessRequest &r : m_waiting)
                if (!isDisplayRequest(r.type))
                    kept.push_back(r);
            m_waiting.swap(kept);
        }
        m_waiting.push_back(ProcessRequest{type, value, argument});
        // Starts the new head only when nothing is in service; otherwise next stays invalid and
        // start does nothing.
        next = takeHeadLocked();
    }
    start(std::move(next));
}

int ProcessQ::finish(bool *ended)
{
    Started next;
    int type;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (ended)
            *ended = m_busy;
        if (!m_busy)
            return m_lastType;
        // The ended request becomes the last finished one before the next head is taken, so the
        // returned type is the one just ended.
        endLocked();
        type = m_lastType;
        next = takeHeadLocked();
    }
    start(std::move(next));
    return type;
}

void ProcessQ::endLocked()
{
    m_lastType = m_current.type;
    m_lastValue = m_current.value;
    m_busy = false;
}

ProcessQ::Started ProcessQ::takeHeadLocked()
{
    Started s;
    if (m_busy || m_waiting.empty())
        return s;
    m_current = m_waiting.front();
    m_waiting.pop_front();
    m_busy = true;
    s.valid = true;
    s.request = m_current;
    // Serial, channel and starter are copied under the lock, so start can use them after release
    // even if setStarter or setChannel runs meanwhile.
    s.serial = ++m_serial;
    s.channel = m_channel;
    s.starter = m_starter;
    return s;
}

void ProcessQ::start(Started next)
{
    while (next.valid) {
        if (next.starter && next.starter(*this, next.channel, next.request))
            return;
        // Nobody serves it: end it here, unless it has been ended meanwhile.
        std::lock_guard<std::mutex> lock(m_lock);
        // If the starter's receiver already called finish, or a later request has started, this
        // request is already ended and the current one must not be ended.
        if (!m_busy || m_serial != next.serial)
            return;
        endLocked();
        next = takeHeadLocked();
    }
}

QVector<ProcessRequest> ProcessQ::waiting() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy in arrival order, taken under the lock.
    return QVector<ProcessRequest>(m_waiting.begin(), m_waiting.end());
}

bool ProcessQ::current(ProcessRequest *request) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_busy && request)
        *request = m_current;
    return m_busy;
}

bool ProcessQ::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_busy;
}

quint64 ProcessQ::lastFinishedValue() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastValue;
}

/*
 * Keeps the waiting entries in a deque under one mutex, plus a busy flag for the single running
 * entry. enqueue appends, startNext pops the head and marks it busy before calling the starter
 * outside the lock, and releaseBusy or reset clear the flag. The turn counter lets a failed start
 * clear only the flag it set itself.
 */
#include "files/BatchQ.h"

void BatchQ::setStarter(Starter starter)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_starter = std::move(starter);
}

bool BatchQ::enqueue(int channel, int operation, quint64 session)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the channel is compared, so a channel waiting for detection cannot also be queued for
    // sorting.
    for (const Entry &e : m_entries)
        if (e.channel == channel)
            return false;
    m_entries.push_back(Entry{channel, operation, session});
    return true;
}

bool BatchQ::startNext()
{
    for (;;) {
        Entry entry;
        Starter starter;
        quint64 turn;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_busy || m_entries.empty())
                return false;
            entry = m_entries.front();
            m_entries.pop_front();
            m_busy = true;
            // The turn is taken under the lock so that, after a refused start, the code can tell
            // whether reset ran (turn changed) or releaseBusy ran (busy cleared) while the starter
            // was called.
            turn = ++m_turn;
            starter = m_starter;
        }
        if (starter && starter(entry))
            return true;
        // The entry could not start: its turn passes to the next one, unless
        // the turn has already been released or reset meanwhile.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_busy || m_turn != turn)
            return false;
        m_busy = false;
    }
}

void BatchQ::releaseBusy()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_busy = false;
}

int BatchQ::removeIf(const std::function<bool(const Entry &)> &match)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The survivors are copied into a fresh deque in their old order; the running entry is not in
    // the deque, so the busy flag is untouched.
    std::deque<Entry> kept;
    for (const Entry &e : m_entries)
        if (!match(e))
            kept.push_back(e);
    const int removed = int(m_entries.size() - kept.size());
    m_entries.swap(kept);
    return removed;
}

int BatchQ::remove(int channel, int operation)
{
    return removeIf([=](const Entry &e) { return e.channel == channel && e.operation == operation; });
}

int BatchQ::removeOperation(int operation)
{
    return removeIf([=](const Entry &e) { return e.operation == operation; });
}

void BatchQ::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
}

void BatchQ::reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
    m_busy = false;
    // A startNext whose starter is still running sees a different turn if that starter fails, so
    // it leaves the flag and the emptied queue alone.
    ++m_turn;
}

int BatchQ::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_entries.size());
}

bool BatchQ::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_busy;
}

QVector<BatchQ::Entry> BatchQ::entries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return QVector<Entry>(m_entries.begin(), m_entries.end());
}

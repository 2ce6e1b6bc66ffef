// The batch of detections and sortings: channels waiting for their turn, in
// order, run one at a time. The channel model fills it when the user starts a
// batch and releases the running entry's turn when that entry's request ends,
// on whatever thread the request ended.
//
// The running entry is no longer in the list. Removing waiting entries never
// frees the running entry's turn, so two entries never run at once; only
// releaseBusy (the end of the running request) and reset (a closed session)
// do. A channel that already waits is not queued a second time.
//
// Thread-safe; the lock is a leaf lock, let go before the starter runs.
#pragma once

#include <QVector>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <mutex>

class BatchQ
{
public:
    struct Entry
    {
        int channel = 0;      // the model row
        int operation = 0;    // ProcessQ::Detection or ProcessQ::Sorting
        quint64 session = 0;  // the model's session when the entry was queued
        bool operator==(const Entry &o) const
        {
            return channel == o.channel && operation == o.operation && session == o.session;
        }
    };
    // Starts an entry's operation; false when it cannot start (the entry's
    // session has ended, or the operation is unknown), which hands the turn
    // on to the next entry.
    typedef std::function<bool(const Entry &entry)> Starter;

    BatchQ() = default;
    BatchQ(const BatchQ &) = delete;
    BatchQ &operator=(const BatchQ &) = delete;

    void setStarter(Starter starter);

    // False (and nothing queued) when the channel already waits.
    bool enqueue(int channel, int operation, quint64 session = 0);
    // When no entry runs, takes the head and starts it, on the calling thread.
    // True when an entry was started by this call.
    bool startNext();
    // The running entry's request has ended.
    void releaseBusy();
    // Waiting entries equal to (channel, operation), or of one operation, are
    // removed, keeping the order of the others; returns how many.
    int remove(int channel, int operation);
    int removeOperation(int operation);
    // Removes every waiting entry; the running one goes on.
    void clear();
    // Forgets the waiting entries and the running entry's turn: the session
    // they belong to is closed and the running request will never be ended.
    void reset();

    int size() const;
    bool isBusy() const;
    QVector<Entry> entries() const;

private:
    int removeIf(const std::function<bool(const Entry &)> &match);

    mutable std::mutex m_lock;
    std::deque<Entry> m_entries;
    bool m_busy = false;
    quint64 m_turn = 0; // counts taken entries and resets, so that a failed start frees only its own turn
    Starter m_starter;
};

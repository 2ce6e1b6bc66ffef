// A channel's request queue: display and processing requests of one channel,
// served one at a time in order of arrival.
//
// Enqueueing starts the oldest waiting request at once when none is in
// service; finishing one starts the next. Starting a request means handing it
// to the starter, which the channel model sets: it emits the request's signal
// (a dispatcher then runs the job that ends the request) and returns false
// when it emits nothing, for instance for a display request of a channel that
// is no longer the current one. Such a request is finished at once, without
// follow-ups, so that the queue never stays busy for a request nobody serves.
//
// Thread-safe: enqueue and finish are called from the GUI thread, the
// dispatcher threads and pool jobs. The queue's own lock is a leaf lock: the
// starter is called after it has been let go, so a receiver connected
// directly may call back into the queue.
#pragma once

#include <QVector>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <mutex>

class ProcessRequest
{
public:
    int type = 0;        // 0-8
    quint64 value = 0;   // a recording position for slice requests, 0 otherwise
    int argument = 0;    // the move reference for types 1 and 2, 0 otherwise
    bool operator==(const ProcessRequest &o) const
    {
        return type == o.type && value == o.value && argument == o.argument;
    }
};

class ProcessQ
{
public:
    // Request types.
    enum {
        TimeSliceFiltering = 0,
        TimeSliceMove = 1,
        SpikeSliceMove = 2,
        SpikeTimestamps = 3,
        Detection = 4,
        Sorting = 5,
        PcaUpdate = 6,
        SpikeSliceRefresh = 7,
        TimeSliceRefresh = 8,
        NoType = 9 // the last finished type before any request finished
    };

    // Called without the queue's lock with the queue, its channel and the
    // request just started; returns whether anyone serves the request.
    typedef std::function<bool(const ProcessQ &queue, quint32 channel, const ProcessRequest &request)> Starter;

    ProcessQ() = default;
    ProcessQ(const ProcessQ &) = delete;
    ProcessQ &operator=(const ProcessQ &) = delete;

    // Without a starter every request is finished as soon as it starts.
    void setStarter(Starter starter);
    void setChannel(quint32 channel);
    quint32 channel() const;

    // Type 0 is dropped while any request waits; types 1, 2, 7 and 8 first
    // discard the waiting display requests (a waiting detection, sorting or
    // principal-component update stays). Types outside 0-8 are ignored.
    void enqueue(int type, quint64 value, int argument);

    // Ends the request in service and starts the next one. Returns the type of
    // the last finished request (NoType before any finished). When no request
    // is in service nothing changes and, when given, *ended is set false.
    int finish(bool *ended = nullptr);

    QVector<ProcessRequest> waiting() const;
    // The request in service; false when none is.
    bool current(ProcessRequest *request) const;
    bool isBusy() const;
    quint64 lastFinishedValue() const;

private:
    struct Started
    {
        bool valid = false;
        ProcessRequest request;
        quint64 serial = 0;
        quint32 channel = 0;
        Starter starter;
    };
    // Under the lock: when idle with requests waiting, makes the head current.
    Started takeHeadLocked();
    // Without the lock: hands started requests to the starter until one is served.
    void start(Started next);
    void endLocked();

    mutable std::mutex m_lock;
    std::deque<ProcessRequest> m_waiting;
    ProcessRequest m_current;
    bool m_busy = false; // a request is current
    quint64 m_serial = 0; // counts started requests, so that a late unserved end is recognised
    int m_lastType = NoType;
    quint64 m_lastValue = 0;
    quint32 m_channel = 0;
    Starter m_starter;
};

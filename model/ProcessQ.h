// Stand-in for a channel's request queue: it keeps the requests that the
// channel asks for, with the rules of adding them (a filtering refresh is
// dropped while others wait; a new slice position discards the waiting
// ones). Starting requests and their signals come with the full queue.
//
// Thread-safe: the model enqueues after it has let its own lock go, from any
// thread.
#pragma once

#include <QVector>
#include <QtGlobal>

#include <mutex>

class ProcessRequest
{
public:
    int type = 0;        // 0-8
    quint64 value = 0;   // a recording position for slice requests
    int argument = 0;    // the move reference for types 1 and 2
    bool operator==(const ProcessRequest &o) const
    {
        return type == o.type && value == o.value && argument == o.argument;
    }
};

class ProcessQ
{
public:
    void enqueue(int type, quint64 value, int argument)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (type == 0 && !m_waiting.isEmpty())
            return;
        if (type == 1 || type == 2 || type == 7 || type == 8)
            m_waiting.clear();
        m_waiting.append(ProcessRequest{type, value, argument});
    }
    QVector<ProcessRequest> waiting() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting;
    }
    void setChannel(quint32 channel)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_channel = channel;
    }
    quint32 channel() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_channel;
    }

private:
    mutable std::mutex m_lock;
    QVector<ProcessRequest> m_waiting;
    quint32 m_channel = 0;
};

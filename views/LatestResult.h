// The newest result a job sent for a channel, handed on once per event-loop
// turn: results that arrive in one turn are merged into one repaint, and a
// result of a channel that is no longer current when its turn comes is
// dropped. GUI thread only.
#pragma once

#include "model/ChannelConfigModel.h"

#include <QTimer>

#include <functional>
#include <utility>

template <typename Data>
class LatestResult
{
public:
    // show(channel, data) runs in a later turn, for the current channel only.
    explicit LatestResult(std::function<void(int, const Data &)> show) : m_show(std::move(show))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { deliver(); });
    }

    void offer(int channel, const Data &data)
    {
        m_channel = channel;
        m_data = data;
        if (!m_timer.isActive())
            m_timer.start();
    }

    // Forgets a result not yet handed on.
    void clear()
    {
        m_timer.stop();
        m_data = Data();
        m_channel = -1;
    }

private:
    void deliver()
    {
        const int channel = m_channel;
        const Data data = std::exchange(m_data, Data());
        m_channel = -1;
        if (channel >= 0 && channel == ChannelConfigModel::instance()->currentChannel())
            m_show(channel, data);
    }

    std::function<void(int, const Data &)> m_show;
    QTimer m_timer;
    int m_channel = -1;
    Data m_data;
};

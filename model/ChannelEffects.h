// What a change of the channel model sets off, recorded while the model's
// lock is held and carried out, in order, after it is let go: channel events
// (which become signals), requests for a channel's queue, and model-level
// steps (signals of the model itself, dataChanged).
#pragma once

#include "model/ProcessQ.h"

#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class ChannelEffects
{
public:
    struct Effect
    {
        enum Kind { Event, Request, Call } kind = Event;
        int row = 0;
        int code = 0;
        QVariant values[3];
        std::shared_ptr<ProcessQ> queue;
        ProcessRequest request;
        std::function<void()> call;
    };

    void event(int row, int code, const QVariant &v1 = QVariant(), const QVariant &v2 = QVariant(),
               const QVariant &v3 = QVariant())
    {
        Effect e;
        e.kind = Effect::Event;
        e.row = row;
        e.code = code;
        e.values[0] = v1;
        e.values[1] = v2;
        e.values[2] = v3;
        m_effects.append(std::move(e));
    }
    void request(const std::shared_ptr<ProcessQ> &queue, int type, quint64 value, int argument)
    {
        Effect e;
        e.kind = Effect::Request;
        e.queue = queue;
        e.request = ProcessRequest{type, value, argument};
        m_effects.append(std::move(e));
    }
    void call(std::function<void()> f)
    {
        Effect e;
        e.kind = Effect::Call;
        e.call = std::move(f);
        m_effects.append(std::move(e));
    }

    QVector<Effect> take() { return std::exchange(m_effects, {}); }
    const QVector<Effect> &effects() const { return m_effects; }
    void clear() { m_effects.clear(); }

private:
    QVector<Effect> m_effects;
};

// The model-wide facts a channel's rules need, and the sink for what they set
// off. The model fills it while holding its lock; a channel outside a model
// has one of its own.
struct ChannelContext
{
    int currentChannel = 0;
    quint64 samplesToDisplay = 3600000; // the preference "Number Samples to Display"
    quint64 spikesToDisplay = 10000;    // the preference "Number Spikes to Display"
    ChannelEffects effects;
    // Set by the model: starts the requests of a channel's queue, records one
    // dataChanged over the current row, and records one dataChanged of a cell
    // of any row. Empty outside a model.
    ProcessQ::Starter starter;
    std::function<void()> refreshCurrentRow;
    std::function<void(int row, int column)> cellChanged;
};

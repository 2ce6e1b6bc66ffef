// Stand-in for an undoable unit edit of one channel; the undo history with
// its unit-change action replaces it.
#pragma once

#include <QtGlobal>

class EditAction
{
public:
    EditAction(int kind, quint64 payload, int channel) : m_kind(kind), m_payload(payload), m_channel(channel) {}
    virtual ~EditAction() = default;
    virtual void undo() {}
    virtual void redo() {}

    int kind() const { return m_kind; }
    quint64 payload() const { return m_payload; }
    int channel() const { return m_channel; }

private:
    int m_kind;
    quint64 m_payload;
    int m_channel;
};

// An undoable edit of one channel, kept in the channel's EditHistory. The
// base action does nothing when undone or redone; EditActionSetUnit is the
// one the system records.
#pragma once

#include <QtGlobal>

class EditAction
{
public:
    enum { KindSetUnit = 2 };

    EditAction(int kind, quint64 payload, int channel) : m_kind(kind), m_payload(payload), m_channel(channel) {}
    virtual ~EditAction() = default;
    EditAction(const EditAction &) = delete;
    EditAction &operator=(const EditAction &) = delete;

    // Both run on the GUI thread, outside every lock of the channel model.
    virtual void undo() {}
    virtual void redo() {}

    int kind() const { return m_kind; }
    quint64 payload() const { return m_payload; }
    int channel() const { return m_channel; } // the model row

private:
    int m_kind;
    quint64 m_payload;
    int m_channel;
};

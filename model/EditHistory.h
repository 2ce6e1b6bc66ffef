// A channel's undo and redo lists of EditActions, newest last. The history
// owns its actions. Because a pushed unit change first drops the oldest unit
// change and everything older, a channel can undo only its last unit change,
// and then redo it.
//
// Takes no lock: the channel model guards it with its own lock. undo and redo
// move the action between the lists and return it; the caller runs its step
// after letting the lock go (the step calls another subsystem). The returned
// handle keeps the action alive even when a push on another thread drops it
// from the redo list meanwhile.
#pragma once

#include "model/EditAction.h"

#include <memory>
#include <vector>

class EditHistory
{
public:
    // Takes ownership. A unit change first trims; every redo entry is dropped.
    void push(EditAction *action);
    // Drops the oldest unit change of the undo list and every older action.
    void trimSetUnit();
    // The newest undo entry, moved to the redo list; null when there is none.
    std::shared_ptr<EditAction> undo();
    // The newest redo entry, moved back to the undo list; null when there is none.
    std::shared_ptr<EditAction> redo();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

private:
    std::vector<std::shared_ptr<EditAction>> m_undo;
    std::vector<std::shared_ptr<EditAction>> m_redo;
};

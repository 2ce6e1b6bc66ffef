/*
 * Keeps one process-wide undo hook behind a mutex and calls it with the action's channel.
 */
#include "model/EditActionSetUnit.h"

#include <mutex>

namespace {

std::mutex hookLock;

EditActionSetUnit::UndoHook &hook()
{
    static EditActionSetUnit::UndoHook h;
    return h;
}

} // namespace

EditActionSetUnit::EditActionSetUnit(int channel, quint64 payload)
    : EditAction(KindSetUnit, payload, channel)
{
}

void EditActionSetUnit::setUndoHook(UndoHook h)
{
    std::lock_guard<std::mutex> lock(hookLock);
    hook() = std::move(h);
}

void EditActionSetUnit::undo()
{
    // The hook is copied under the lock and called after the lock is released, so a long-running
    // hook never blocks setUndoHook.
    UndoHook h;
    {
        std::lock_guard<std::mutex> lock(hookLock);
        h = hook();
    }
    if (h)
        h(channel());
}

void EditActionSetUnit::redo()
{
    undo();
}

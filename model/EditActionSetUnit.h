// The undo entry of a change of spike units (a unit assigned to selected
// spikes, a unit deleted or edited, an automatic sorting). Undoing it asks the
// spike dispatcher to give every spike of the channel's last unit change its
// previous unit back; the spike records keep the unit they had as their new
// previous unit, so running the same step again restores the change, which is
// why redo repeats undo.
#pragma once

#include "model/EditAction.h"

#include <functional>

class EditActionSetUnit : public EditAction
{
public:
    // Takes (channel) and starts the job that swaps the channel's last
    // stamped unit change back; runs directly on the calling thread.
    typedef std::function<void(int channel)> UndoHook;

    // Callers give payload 0.
    explicit EditActionSetUnit(int channel, quint64 payload = 0);

    void undo() override;
    void redo() override;

    // Set once by the spike dispatcher; until then undo does nothing.
    static void setUndoHook(UndoHook hook);
};

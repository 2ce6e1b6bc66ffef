// Stand-in for a channel's undo and redo lists: the model only asks whether
// each is empty. The full history (trimming, undo, redo) replaces it.
#pragma once

#include "model/EditAction.h"

#include <memory>
#include <vector>

class EditHistory
{
public:
    // Takes ownership; a new action empties the redo list.
    void push(EditAction *action)
    {
        m_undo.emplace_back(action);
        m_redo.clear();
    }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

private:
    std::vector<std::unique_ptr<EditAction>> m_undo;
    std::vector<std::unique_ptr<EditAction>> m_redo;
};

/*
 * Holds both action lists as shared pointers and moves actions between them.
 */
#include "model/EditHistory.h"

#include <algorithm>

void EditHistory::push(EditAction *action)
{
    if (!action)
        return;
    if (action->kind() == EditAction::KindSetUnit)
        trimSetUnit();
    m_undo.emplace_back(action);
    m_redo.clear();
}

void EditHistory::trimSetUnit()
{
    // Example: with the undo list [A, U1, B], pushing a unit change U2 erases A and U1, leaves
    // [B], and then appends U2.
    const auto oldest = std::find_if(m_undo.begin(), m_undo.end(), [](const std::shared_ptr<EditAction> &a) {
        return a->kind() == EditAction::KindSetUnit;
    });
    if (oldest != m_undo.end())
        m_undo.erase(m_undo.begin(), oldest + 1);
}

namespace {

// Moves the newest action of one list to the end of the other.
std::shared_ptr<EditAction> moveNewest(std::vector<std::shared_ptr<EditAction>> &from,
                                       std::vector<std::shared_ptr<EditAction>> &to)
{
    if (from.empty())
        return nullptr;
    // The action goes into the other list and is also returned, so the caller's handle and the
    // list both hold it.
    std::shared_ptr<EditAction> action = std::move(from.back());
    from.pop_back();
    to.push_back(action);
    return action;
}

} // namespace

std::shared_ptr<EditAction> EditHistory::undo()
{
    return moveNewest(m_undo, m_redo);
}

std::shared_ptr<EditAction> EditHistory::redo()
{
    return moveNewest(m_redo, m_undo);
}

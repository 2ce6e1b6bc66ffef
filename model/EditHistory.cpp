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
    const auto oldest = std::find_if(m_undo.begin(), m_undo.end(), [](const std::shared_ptr<EditAction> &a) {
        return a->kind() == EditAction::KindSetUnit;
    });
    if (oldest != m_undo.end())
        m_undo.erase(m_undo.begin(), oldest + 1);
}

std::shared_ptr<EditAction> EditHistory::undo()
{
    if (m_undo.empty())
        return nullptr;
    std::shared_ptr<EditAction> action = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back(action);
    return action;
}

std::shared_ptr<EditAction> EditHistory::redo()
{
    if (m_redo.empty())
        return nullptr;
    std::shared_ptr<EditAction> action = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(action);
    return action;
}

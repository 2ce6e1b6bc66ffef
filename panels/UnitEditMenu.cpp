/*
 * Builds a unit's context menu from a snapshot of the current channel's units taken in the
 * constructor, and turns a chosen entry into one unit edit sent through UnitMenuEdit::send.
 * Command entries reach slotActionSelected and are told apart by name. Each unit in the combine
 * submenu carries its index into the snapshot, which slotUpdateUnit maps back to a unit number.
 * The entries are parented to the menu's parent, so the destructor deletes them itself.
 */
#include "panels/UnitEditMenu.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/ActionItem.h"
#include "panels/UnitMenuEdit.h"


namespace {

const QColor commandColour("#FFFFFF");

} // namespace

UnitEditMenu::UnitEditMenu(QWidget *parent, int unit)
    : QMenu(parent),
      m_unit(unit),
      m_channel(ChannelConfigModel::instance()->currentChannel()),
      m_units(UnitMenuEdit::currentUnits()),
      m_colours(ConfigModel::instance()->unitColors())
{
    UnitMenuEdit::styleMenu(this);
    m_entries.append(new ActionItem(parent, 0, tr("Invalidate"), QStringLiteral("invalidate"), commandColour));
    m_entries.append(new ActionItem(parent, 1, tr("Delete"), QStringLiteral("delete"), commandColour));
    for (ActionItem *entry : qAsConst(m_entries)) {
        addAction(entry);
        connect(entry, &ActionItem::triggered, this, &UnitEditMenu::slotActionSelected);
    }

    if (m_units.isEmpty())
        return;
    m_combineEntry = new ActionItem(parent, 0, tr("Combine With..."), QStringLiteral("combinewith"), commandColour);
    auto *submenu = new QMenu(this);
    UnitMenuEdit::styleSubmenu(submenu);
    for (int i = 0; i < m_units.size(); ++i) {
        const int n = m_units.at(i);
        // The menu's own unit gets no entry, but i still counts it, so each entry's index stays
        // its position in m_units.
        if (n == m_unit)
            continue;
        auto *entry = new ActionItem(parent, i, tr("Unit ") + QString::number(n),
                                     QStringLiteral("combinewith") + QString::number(n),
                                     UnitMenuEdit::unitColour(n, m_colours));
        connect(entry, &ActionItem::triggered, this, &UnitEditMenu::slotUpdateUnit);
        submenu->addAction(entry);
        m_combineEntries.append(entry);
    }
    m_combineEntry->setMenu(submenu);
    // The entry is a button: a click on it opens the unit list beside it.
    connect(m_combineEntry, &ActionItem::triggered, submenu, [this, submenu] {
        // Opens at the entry's top right corner, mapped to global coordinates.
        submenu->popup(mapToGlobal(actionGeometry(m_combineEntry).topRight()));
    });
    addAction(m_combineEntry);
    m_entries.append(m_combineEntry);
}

UnitEditMenu::~UnitEditMenu()
{
    qDeleteAll(m_combineEntries);
    // combineEntry is also in m_entries, so it is deleted once, here.
    qDeleteAll(m_entries);
}

void UnitEditMenu::slotActionSelected(bool, int, QString name)
{
    // Both edits name the unit: the engine then works on the unit, never on a
    // waveform selection that a view left in the channel.
    if (name == QLatin1String("invalidate"))
        UnitMenuEdit::send(m_unit, 0, UnitInvalidate, m_unit);
    else if (name == QLatin1String("delete"))
        UnitMenuEdit::send(0, 0, UnitDelete, m_unit);
    else
        return;
    // The menu hides only after an edit went out; an unknown name leaves it open.
    hide();
}

void UnitEditMenu::slotUpdateUnit(bool, int idx, QString)
{
    // An index outside the snapshot sends nothing.
    if (idx < 0 || idx >= m_units.size())
        return;
    const int v = m_units.at(idx);
    int target = v;
    int merged = 0;
    // Example: combining unit 7 with 3 sends target 3 and deleted unit 7; from unit 0, the chosen
    // unit is the target and 0 is the deleted unit.
    if (m_unit != 0) {
        target = qMin(m_unit, v);
        merged = qMax(m_unit, v);
    }
    UnitMenuEdit::send(target, 0, UnitDelete, merged);
    close();
}

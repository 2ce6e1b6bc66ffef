/*
 * Builds the unit menu for the current channel in one pass. The assignment entries appear only
 * when the channel's features hold selected spikes; mode 0 adds the Delete Unit submenu and, if
 * the channel has invalid waveforms, Revalidate. Each main entry reports to slotActionSelected and
 * each submenu entry to slotDeleteUnit. Those slots map the clicked index or name back to m_units,
 * send one edit through UnitMenuEdit::send, hide the menu and empty the waveform selection. The
 * entries are created with the caller's widget as parent, and the destructor deletes them along
 * with the menu.
 */
#include "panels/EditMenu.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "panels/ActionItem.h"
#include "panels/UnitMenuEdit.h"


#include <algorithm>

namespace {

// Text colour of the command entries (Add Unit, Invalidate, Revalidate, Delete Unit), as against
// the unit colours of the unit entries.
const QColor commandColour("#FFFFFF");

} // namespace

EditMenu::EditMenu(QWidget *parent, int mode)
    : QMenu(parent),
      m_mode(mode),
      m_channel(ChannelConfigModel::instance()->currentChannel()),
      m_units(UnitMenuEdit::currentUnits()),
      m_colours(ConfigModel::instance()->unitColors())
{
    UnitMenuEdit::styleMenu(this);
    setTitle(tr("Select Unit"));
    ChannelConfigModel *model = ChannelConfigModel::instance();

    const FeaturesAccum features = model->value(m_channel, ColFeatures).value<FeaturesAccum>();
    if (features && !features->selectedSpikeIds().isEmpty()) {
        // index is each entry's position in m_entries, which slotActionSelected reads back: with
        // units {2, 5}, Unsorted is 0, Unit 2 is 1 and Unit 5 is 2, so index k picks m_units[k -
        // 1].
        int index = 0;
        if (!m_units.isEmpty())
            m_entries.append(new ActionItem(parent, index++, tr("Unsorted"), QStringLiteral("unsorted"),
                                            UnitMenuEdit::unitColour(0, m_colours)));
        for (int n : qAsConst(m_units))
            m_entries.append(new ActionItem(parent, index++, tr("Unit ") + QString::number(n),
                                            QStringLiteral("unit") + QString::number(n),
                                            UnitMenuEdit::unitColour(n, m_colours)));
        // A new unit needs a colour of its own, so Add Unit is offered only while there are fewer
        // units than preference colours.
        if (m_units.size() < m_colours.size())
            m_entries.append(new ActionItem(parent, index++, tr("Add Unit"), QStringLiteral("addunit"), commandColour));
        m_entries.append(new ActionItem(parent, index++, tr("Invalidate"), QStringLiteral("invalidate"), commandColour));
    }

    if (m_mode == 0) {
        if (!m_units.isEmpty()) {
            m_deleteUnitEntry = new ActionItem(parent, 0, tr("Delete Unit"), QStringLiteral("deleteunit"), commandColour);
            auto *submenu = new QMenu(this);
            UnitMenuEdit::styleSubmenu(submenu);
            // Submenu entries are numbered from 0 by their position in m_units, which
            // slotDeleteUnit receives back as idx.
            for (int i = 0; i < m_units.size(); ++i) {
                const int n = m_units.at(i);
                auto *entry = new ActionItem(parent, i, tr("Unit ") + QString::number(n),
                                             QStringLiteral("deleteunit") + QString::number(n),
                                             UnitMenuEdit::unitColour(n, m_colours));
                connect(entry, &ActionItem::triggered, this, &EditMenu::slotDeleteUnit);
                submenu->addAction(entry);
                m_deleteEntries.append(entry);
            }
            m_deleteUnitEntry->setMenu(submenu);
            // The entry is a button: a click on it opens the unit list beside it.
            connect(m_deleteUnitEntry, &ActionItem::triggered, submenu, [this, submenu] {
                submenu->popup(mapToGlobal(actionGeometry(m_deleteUnitEntry).topRight()));
            });
            addAction(m_deleteUnitEntry);
        }
        // Revalidate takes the next index, but it is matched by name, so its index never reaches a
        // unit lookup.
        if (model->value(m_channel, ColInvalidWaveforms).toULongLong() != 0)
            m_entries.append(new ActionItem(parent, m_entries.size(), tr("Revalidate"), QStringLiteral("revalidate"),
                                            commandColour));
    }

    for (ActionItem *entry : qAsConst(m_entries)) {
        addAction(entry);
        connect(entry, &ActionItem::triggered, this, &EditMenu::slotActionSelected);
    }
}

EditMenu::~EditMenu()
{
    // The entries were parented to the caller's widget, not to the menu, so they are deleted here.
    qDeleteAll(m_deleteEntries);
    qDeleteAll(m_entries);
    delete m_deleteUnitEntry;
}

int EditMenu::freeUnitNumber(QVector<int> units)
{
    // Works on a sorted copy. For {3, 1, 2, 5} the sorted list 1, 2, 3, 5 moves candidate up to 4;
    // then 5 differs and ends the walk. Numbers below candidate (zero, negatives, duplicates) are
    // skipped, and an empty list gives 1.
    std::sort(units.begin(), units.end());
    int candidate = 1;
    for (int n : qAsConst(units)) {
        if (n < candidate)
            continue;
        if (n != candidate)
            break;
        ++candidate;
    }
    return candidate;
}

void EditMenu::clearWaveformSelection()
{
    const FeaturesAccum features =
        ChannelConfigModel::instance()->value(m_channel, ColFeatures).value<FeaturesAccum>();
    if (features)
        features->clearSelection();
    assignmentMade = true;
}

void EditMenu::slotActionSelected(bool, int action_index, QString name)
{
    int unit = 0;
    UnitOperation operation = UnitAssign;
    // Commands are recognised by name. Any other entry at index 0 is Unsorted and keeps unit 0,
    // and index k above 0 is Unit m_units[k - 1], ignored when out of range.
    if (name == QLatin1String("addunit")) {
        unit = freeUnitNumber(m_units);
    } else if (name == QLatin1String("invalidate")) {
        unit = -1;
        operation = UnitInvalidate;
    } else if (name == QLatin1String("revalidate")) {
        operation = UnitRevalidate;
    } else if (action_index > 0) {
        if (action_index - 1 >= m_units.size())
            return;
        unit = m_units.at(action_index - 1);
    }
    // The fourth argument is 0 here; slotDeleteUnit passes the unit to delete in it.
    UnitMenuEdit::send(unit, m_mode, operation, 0);
    hide();
    clearWaveformSelection();
}

void EditMenu::slotDeleteUnit(bool, int idx, QString)
{
    if (idx < 0 || idx >= m_units.size())
        return;
    UnitMenuEdit::send(0, m_mode, UnitDelete, m_units.at(idx));
    hide();
    clearWaveformSelection();
    close();
}

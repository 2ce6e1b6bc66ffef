/*
 * Mirrors a stored list of unit numbers as a row of toggles. m_selection holds the stored texts
 * and m_checkedUnits their numbers. rebuild lays one toggle over each nonzero unit of the current
 * channel, reusing existing widgets in place. A click goes through updateSelection, which
 * recomputes currentSelection and emits selectionChanged only when the sorted list really differs.
 * The model's signals are connected queued, so the handlers run once the model's emitting call has
 * returned.
 */
#include "views/unitSelection.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"
#include "views/UnitCheckBox.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {

QList<int> toNumbers(const QStringList &texts)
{
    QList<int> numbers;
    for (const QString &t : texts)
        numbers.append(t.toInt());
    return numbers;
}

// Ascending and without repeats, as decimal texts: the order in which the
// row lists its units, whatever order the stored list came in.
QStringList sortedTexts(QList<int> units)
{
    // For example, [5, 2, 5, 0] becomes "0", "2", "5".
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    QStringList texts;
    for (int n : qAsConst(units))
        texts.append(QString::number(n));
    return texts;
}

} // namespace

unitSelection::unitSelection(QWidget *parent, bool visibleOnly, bool)
    : QWidget(parent),
      m_visibleOnly(visibleOnly),
      m_layout(new QHBoxLayout(this)),
      m_colours(ConfigModel::instance()->unitColors())
{
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(1, 0, 1, 0);
    setContentsMargins(0, 0, 0, 0);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &unitSelection::slotChannelChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &unitSelection::slotChannelStateChanged,
            Qt::QueuedConnection);
    if (m_visibleOnly) {
        readVisibleUnits();
        connect(model, &ChannelConfigModel::visibleUnitsChanged, this, &unitSelection::slotVisibleUnitsChanged,
                Qt::QueuedConnection);
        const int channel = model->currentChannel();
        // No rebuild runs here, so the row has no toggles until setCurrentSelection or a model
        // signal rebuilds it.
        setSelectedUnits(model->data(model->index(channel, ColUnitsAligned), Qt::DisplayRole).toStringList());
    }
}

void unitSelection::readVisibleUnits()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int channel = model->currentChannel();
    m_visibleUnits = toNumbers(model->data(model->index(channel, ColUnitsVisible), Qt::DisplayRole).toStringList());
}

bool unitSelection::hasToggle(int unit) const
{
    return std::any_of(m_toggles.cbegin(), m_toggles.cend(), [unit](const UnitCheckBox *t) { return t->unit() == unit; });
}

QStringList unitSelection::currentSelection() const
{
    QList<int> units;
    if (!m_visibleOnly) {
        // Stored "0" and "3" with toggles for units 3 and 4, and only 4 checked, yield "0", "4":
        // unit 0 is kept because it has no toggle.
        for (const QString &entry : m_selection)
            if (!hasToggle(entry.toInt()))
                units.append(entry.toInt());
    }
    for (const UnitCheckBox *toggle : m_toggles)
        if (toggle->isChecked())
            units.append(toggle->unit());
    return sortedTexts(units);
}

void unitSelection::setCurrentSelection(const QStringList &selection)
{
    setSelectedUnits(selection);
    // The selection is stored first, so the rebuilt toggles take their checked state from it.
    rebuild(m_visibleOnly);
}

void unitSelection::setSelectedUnits(const QStringList &selection)
{
    m_selection = selection;
    m_checkedUnits = toNumbers(selection);
}

void unitSelection::rebuild(bool onlyVisible)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const UnitAccum units = model->value(model->currentChannel(), ColUnits).value<UnitAccum>();
    if (onlyVisible)
        readVisibleUnits();
    if (!units)
        return;
    QVector<int> numbers;
    for (int n : units->unitNumbers(false))
        if (n != 0)
            numbers.append(n);
    std::sort(numbers.begin(), numbers.end());

    int i = 0;
    for (int n : qAsConst(numbers)) {
        if (onlyVisible && !m_visibleUnits.contains(n))
            continue;
        // A unit number beyond the copied colour list shows in red.
        const QColor colour = n < m_colours.size() ? m_colours.at(n) : QColor(Qt::red);
        const bool checked = m_checkedUnits.contains(n);
        // The i-th existing toggle is retargeted to unit n instead of being recreated.
        if (i < m_toggles.size()) {
            UnitCheckBox *toggle = m_toggles.at(i);
            toggle->setColor(colour);
            toggle->setUnit(n);
            toggle->setChecked(checked);
            toggle->update();
        } else {
            auto *toggle = new UnitCheckBox(this, n, colour);
            connect(toggle, &QPushButton::clicked, this, &unitSelection::slotTriggered);
            m_toggles.append(toggle);
            toggle->setChecked(checked);
            m_layout->addWidget(toggle);
        }
        ++i;
    }
    // Every toggle past the last one built goes, whatever the list it was
    // counted against: a stale toggle would show a unit twice.
    while (m_toggles.size() > i) {
        UnitCheckBox *toggle = m_toggles.takeLast();
        m_layout->removeWidget(toggle);
        toggle->hide();
        // Removing and hiding the toggle takes it off screen at once. deleteLater defers its
        // deletion to the event loop.
        toggle->deleteLater();
    }
}

void unitSelection::updateSelection()
{
    // The same units in another order are no change.
    const QStringList list = currentSelection();
    // Compared after sorting, so stored "3", "1" against current "1", "3" emits nothing.
    if (list == sortedTexts(toNumbers(m_selection)))
        return;
    // A unit that left the selection shows unchecked when its toggle comes back.
    setSelectedUnits(list);
    emit selectionChanged(list);
}

void unitSelection::slotTriggered(bool)
{
    // The clicked toggle has already changed its checked state.
    updateSelection();
}

void unitSelection::slotChannelChanged(int)
{
    rebuild(m_visibleOnly);
}

void unitSelection::slotUnitsChanged(int)
{
    rebuild(m_visibleOnly);
}

void unitSelection::slotVisibleUnitsChanged(int, QStringList units)
{
    m_visibleUnits = toNumbers(units);
    rebuild(m_visibleOnly);
    // When a unit is hidden, its toggle goes, so its unit leaves the recomputed selection and the
    // change is emitted.
    updateSelection();
}

void unitSelection::slotChannelStateChanged(int, ChannelState state)
{
    // Only the return to idle rebuilds. That rebuild lists all units, and the selection is emitted
    // afterwards if it changed.
    if (state != StateIdle)
        return;
    rebuild(false);
    updateSelection();
}

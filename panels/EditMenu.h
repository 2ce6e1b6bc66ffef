// The context menu of the spike views: assigns the waveforms selected in the
// current channel to "Unsorted", a unit or a new unit, or invalidates them;
// in assignment mode 0 it also deletes a whole unit or revalidates the invalid
// waveforms.
//
// Built whole by the constructor from the current channel's state at that
// moment (units, selection, invalid count, preference colours). The opening
// view executes it at the cursor when it is not empty, reads assignmentMade
// after it closed and deletes it; the entries and submenu go with it. Each
// edit leaves through UnitMenuEdit::send, after which the channel's waveform
// selection is emptied without a signal. GUI thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QMenu>
#include <QVector>

class ActionItem;

class EditMenu : public QMenu
{
    Q_OBJECT
public:
    // mode: passed on to UnitAssignment::assignUnit; the waveform overlay view
    // passes the channel's Edit Mode, the other views 0.
    EditMenu(QWidget *parent, int mode);
    ~EditMenu() override;

    // Set once an entry made an edit.
    bool assignmentMade = false;

    // The main entries in menu order (after the "Delete Unit" entry, when
    // present), and the entries of the "Delete Unit" submenu.
    const QList<ActionItem *> &entries() const { return m_entries; }
    const QList<ActionItem *> &deleteEntries() const { return m_deleteEntries; }
    // The "Delete Unit" entry; null when the menu has none.
    ActionItem *deleteUnitEntry() const { return m_deleteUnitEntry; }

    // The smallest positive number that is not among units.
    static int freeUnitNumber(QVector<int> units);

public slots:
    void slotActionSelected(bool checked, int action_index, QString name);
    void slotDeleteUnit(bool checked, int idx, QString name);

private:
    void clearWaveformSelection();

    const int m_mode;
    const int m_channel;
    QVector<int> m_units;
    QList<QColor> m_colours;
    QList<ActionItem *> m_entries;
    QList<ActionItem *> m_deleteEntries;
    ActionItem *m_deleteUnitEntry = nullptr;
};

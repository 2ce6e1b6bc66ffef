// The context menu of one unit of the current channel: invalidate the unit,
// delete it (its waveforms become unsorted), or combine it with another unit,
// the larger number merging into the smaller.
//
// Built whole by the constructor from the current channel's units at that
// moment; the caller executes it at the cursor and deletes it afterwards, the
// entries and submenu going with it. Each edit leaves through
// UnitMenuEdit::send and names its unit explicitly, so a waveform selection
// left in the channel never takes part. GUI thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QMenu>
#include <QVector>

class ActionItem;

class UnitEditMenu : public QMenu
{
    Q_OBJECT
public:
    UnitEditMenu(QWidget *parent, int unit);
    ~UnitEditMenu() override;

    int unit() const { return m_unit; }
    // "Invalidate" and "Delete", then the "Combine With..." entry when present.
    const QList<ActionItem *> &entries() const { return m_entries; }
    // The units to combine with: every unit of the channel but this one.
    const QList<ActionItem *> &combineEntries() const { return m_combineEntries; }
    // Null when the channel has no units.
    ActionItem *combineEntry() const { return m_combineEntry; }

public slots:
    void slotActionSelected(bool checked, int action_index, QString name);
    void slotUpdateUnit(bool checked, int idx, QString name);

private:
    const int m_unit;
    const int m_channel;
    QVector<int> m_units;
    QList<QColor> m_colours;
    QList<ActionItem *> m_entries;
    QList<ActionItem *> m_combineEntries;
    ActionItem *m_combineEntry = nullptr;
};

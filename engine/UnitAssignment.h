#pragma once

#include "model/ChannelColumn.h"

#include <QObject>
#include <QVector>

// One unit edit of the current channel, handed from a view or unit menu to the
// spike dispatcher: made on the GUI thread for one edit and let go afterwards.
// Its signals reach the dispatcher queued, on "SpikePM", after the caller returned.
class UnitAssignment : public QObject
{
    Q_OBJECT
public:
    UnitAssignment();

    // Records the undo entry and routes the edit. mode is the channel's "Edit
    // Mode" (0 select, 1 lines). A selection takes a unit (operation 0) or is
    // invalidated (unit -1, operation 2); every other edit names whole units.
    // Without a selection, deleted unit 0 is refused (no undo entry) unless
    // the edit merges the unsorted spikes into another unit or revalidates.
    void assignUnit(int unit, int mode, UnitOperation operation, int deletedUnit);

signals:
    void unitChangedForSelection(QVector<quint32> wfID, int unit, UnitOperation operation);
    void unitUpdated(int deletedUnit, int newUnit, UnitOperation operation);
    void applyManualSort(int channel);
};

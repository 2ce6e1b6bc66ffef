#include "engine/UnitAssignment.h"

#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/EditActionSetUnit.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"

UnitAssignment::UnitAssignment()
{
    SpikeProxyModel *dispatcher = SpikeProxyModel::instance();
    connect(this, &UnitAssignment::unitChangedForSelection, dispatcher, &SpikeProxyModel::slotUnitChangedForSelection);
    connect(this, &UnitAssignment::unitUpdated, dispatcher, &SpikeProxyModel::slotUnitUpdated);
    connect(this, &UnitAssignment::applyManualSort, dispatcher, &SpikeProxyModel::slotApplyManualSort);
}

void UnitAssignment::assignUnit(int unit, int mode, UnitOperation operation, int deletedUnit)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int channel = model->currentChannel();

    QVector<quint32> selection;
    if (mode == 0) {
        if (const FeaturesAccum features = model->value(channel, ColFeatures).value<FeaturesAccum>())
            for (qint32 id : features->selectedSpikeIds())
                selection.append(quint32(id));
        // A selection is what takes a unit or is invalidated; invalidating a whole
        // unit names the unit, not the selection.
        const bool forSelection = !selection.isEmpty() &&
                                  (operation == UnitAssign || (operation == UnitInvalidate && unit == -1));
        if (!forSelection) {
            selection.clear();
            // Deleted unit 0 is what an edit of the selection passes, and with
            // nothing selected such an edit has nothing to act on. Unit 0 as a
            // whole is edited only by a revalidation and by merging the
            // unsorted spikes into another unit.
            const bool mergesUnsorted = operation == UnitDelete && unit != 0;
            if (deletedUnit == 0 && operation != UnitRevalidate && !mergesUnsorted)
                return;
        }
    }

    // One step: a spike job may give the unit a slot at the same time.
    if (const UnitAccum units = model->value(channel, ColUnits).value<UnitAccum>())
        units->ensureUnit(unit);
    model->pushEditAction(channel, new EditActionSetUnit(channel));

    if (mode == 0) {
        if (!selection.isEmpty())
            emit unitChangedForSelection(selection, unit, operation);
        else
            emit unitUpdated(deletedUnit, unit, operation);
    } else if (mode == 1) {
        model->storeEditLines(channel, unit);
        emit applyManualSort(channel);
    }
}

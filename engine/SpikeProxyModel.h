#pragma once

#include "model/ChannelColumn.h"

#include <QObject>
#include <QVector>

#include <atomic>

class ChannelConfigModel;
class SpikeFileAccess;
class SpikeScan;
class SpikeSlice;

// The dispatcher of the work on a channel's spikes: turns sorting requests of the
// channel model and the unit edits of UnitAssignment into spike jobs on the global
// thread pool. Lives on its own thread "SpikePM", where its slots run when reached
// through their connections; slotAlignWaveforms and slotUndoSetUnit are also called
// directly on the GUI thread and only build and start a job.
class SpikeProxyModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int scanPoolPriority = 2;
    static constexpr int slicePoolPriority = 5;

    // Made on first use, on the GUI thread during start-up, with its thread started;
    // never deleted. Also makes undo of unit edits start the undo job.
    static SpikeProxyModel *instance();
    // The file service of the spike jobs; not owned. Any thread.
    static void setFileAccess(SpikeFileAccess *files);
    static SpikeFileAccess *fileAccess();

    bool recomputeTendency() const { return m_recomputeTendency.load(); }

    // The jobs as the slots build them, not started. buildManualSort returns null
    // for a channel without a unit set.
    SpikeScan *buildSort(int channel) const;
    SpikeScan *buildManualSort(int channel) const;
    // Takes the recompute-tendency flag into the slice and clears it.
    SpikeSlice *buildSlice(int channel, qulonglong value, SpikeMoveReference reference);

public slots:
    void slotSpikeSliceChanged(int channel, qulonglong value, SpikeMoveReference reference);
    void slotSpikeSliceTimestamps(int channel);
    void slotSortChannel(int channel);
    void slotUnitChangedForSelection(QVector<quint32> wfID, int unit, UnitOperation operation);
    void slotUnitUpdated(int deletedUnit, int newUnit, UnitOperation operation);
    void slotAlignWaveforms(uint channel);
    void slotApplyManualSort(int channel);
    void slotUndoSetUnit(int channel);
    void slotChannelChanged(int channel);
    void slotUpdatePCA(int channel);

private:
    SpikeProxyModel();
    SpikeScan *makeScan(int mode, int channel) const;
    static void start(SpikeScan *job);

    ChannelConfigModel *m_model;
    // Read and written from "SpikePM" and the GUI thread.
    std::atomic<bool> m_recomputeTendency{true};
    static std::atomic<SpikeFileAccess *> s_files;
};

/*
 * Builds the spike jobs for a channel and starts them on the global thread pool. SpikeScan jobs
 * cover sorting, manual cuts, unit edits, alignment, undo and principal components; SpikeSlice
 * jobs cover slices, timestamps and unit assignment. It reacts to the channel model through queued
 * connections and reads each job's parameters from the model when the job is built. Two pieces of
 * state are shared across threads: the file service every job receives, and a flag that alignment
 * and channel changes raise and the next slice job takes and clears.
 */
#include "engine/SpikeProxyModel.h"

#include "engine/DispatcherThread.h"
#include "engine/SpikeScan.h"
#include "engine/SpikeSlice.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/EditActionSetUnit.h"
#include "model/UnitSet.h"
#include "model/WfFeaturesVec.h"

#include <QThreadPool>

std::atomic<SpikeFileAccess *> SpikeProxyModel::s_files{nullptr};

SpikeProxyModel *SpikeProxyModel::instance()
{
    // The static local is initialised once, even when the first calls come at the same time, and
    // the undo hook captures this same pointer.
    static SpikeProxyModel *dispatcher = [] {
        auto *d = new SpikeProxyModel;
        startDispatcherThread(d, QStringLiteral("SpikePM"));
        EditActionSetUnit::setUndoHook([d](int channel) { d->slotUndoSetUnit(channel); });
        return d;
    }();
    return dispatcher;
}

void SpikeProxyModel::setFileAccess(SpikeFileAccess *files)
{
    s_files.store(files);
}

SpikeFileAccess *SpikeProxyModel::fileAccess()
{
    return s_files.load();
}

SpikeProxyModel::SpikeProxyModel() : m_model(ChannelConfigModel::instance())
{
    // Queued connections make each slot run in the event loop of this object's thread rather than
    // in the thread that emits the model signal.
    connect(m_model, &ChannelConfigModel::spikeSliceChanged, this, &SpikeProxyModel::slotSpikeSliceChanged,
            Qt::QueuedConnection);
    connect(m_model, &ChannelConfigModel::spikeSliceTimestamps, this, &SpikeProxyModel::slotSpikeSliceTimestamps,
            Qt::QueuedConnection);
    connect(m_model, &ChannelConfigModel::sortWaveforms, this, &SpikeProxyModel::slotSortChannel,
            Qt::QueuedConnection);
    connect(m_model, &ChannelConfigModel::currentChannelChanged, this, &SpikeProxyModel::slotChannelChanged,
            Qt::QueuedConnection);
    connect(m_model, &ChannelConfigModel::updatePCARequested, this, &SpikeProxyModel::slotUpdatePCA,
            Qt::QueuedConnection);
}

SpikeScan *SpikeProxyModel::makeScan(int mode, int channel) const
{
    auto *job = new SpikeScan(mode, channel, scanPoolPriority);
    job->setFiles(fileAccess());
    return job;
}

void SpikeProxyModel::start(SpikeScan *job)
{
    // Scans go in at priority 2 and slice jobs at 5. The pool starts higher priorities first, so
    // queued slice jobs run before queued scans.
    QThreadPool::globalInstance()->start(job, scanPoolPriority);
}

SpikeScan *SpikeProxyModel::buildSort(int channel) const
{
    SpikeScan *job = makeScan(SpikeScan::Sort, channel);
    const QVariant seeds = m_model->value(channel, ColCentroids);
    // The pointer keeps the vector alive, and the values are read in one step, while
    // the GUI thread may pick centres or close the session.
    if (seeds.canConvert<ClusterDataPtr>())
        if (const ClusterDataPtr picked = seeds.value<ClusterDataPtr>())
            job->setCentroids(picked->valuesFromStart(17));
    return job;
}

SpikeScan *SpikeProxyModel::buildManualSort(int channel) const
{
    const UnitAccum units = m_model->value(channel, ColUnits).value<UnitAccum>();
    if (!units)
        return nullptr;
    QVector<int> numbers;
    QVector<QVector<QLineF>> lines;
    units->linesOfUnits(numbers, lines);
    SpikeScan *job = makeScan(SpikeScan::ManualSort, channel);
    job->setManualSort(numbers, lines);
    return job;
}

SpikeSlice *SpikeProxyModel::buildSlice(int channel, qulonglong value, SpikeMoveReference reference)
{
    auto *job = new SpikeSlice(channel, SpikeSlice::Slice);
    job->setFiles(fileAccess());
    job->setReference(int(reference));
    // Other references set neither bound and pass only the reference to the job.
    if (reference == MoveFromStart)
        job->setStart(qint32(value));
    else if (reference == MoveFromEnd)
        job->setEnd(qint32(value));
    // exchange reads and clears the flag in one step, so after an alignment only the first slice
    // built afterwards is asked to recompute.
    job->setRecomputeTendency(m_recomputeTendency.exchange(false));
    return job;
}

void SpikeProxyModel::slotSpikeSliceChanged(int channel, qulonglong value, SpikeMoveReference reference)
{
    QThreadPool::globalInstance()->start(buildSlice(channel, value, reference), slicePoolPriority);
}

void SpikeProxyModel::slotSpikeSliceTimestamps(int channel)
{
    auto *job = new SpikeSlice(channel, SpikeSlice::Timestamps);
    job->setFiles(fileAccess());
    // Both timeline columns are read in one call. A missing value becomes 0 through QVector::value
    // and toLongLong.
    const QVector<QVariant> window = m_model->values(channel, {ColTimelineStart, ColTimelineEnd});
    job->setStart(qint32(window.value(0).toLongLong()));
    job->setEnd(qint32(window.value(1).toLongLong()));
    QThreadPool::globalInstance()->start(job, slicePoolPriority);
}

void SpikeProxyModel::slotSortChannel(int channel)
{
    start(buildSort(channel));
    // An undo entry is pushed for each sort request, alongside the job just started.
    m_model->pushEditAction(channel, new EditActionSetUnit(channel));
}

void SpikeProxyModel::slotUnitChangedForSelection(QVector<quint32> wfID, int unit, UnitOperation)
{
    // The channel is the model's current channel at the time this slot runs.
    auto *job = new SpikeSlice(m_model->currentChannel(), SpikeSlice::AssignUnit);
    job->setFiles(fileAccess());
    job->setAssignment(std::move(wfID), unit);
    QThreadPool::globalInstance()->start(job, slicePoolPriority);
}

void SpikeProxyModel::slotUnitUpdated(int deletedUnit, int newUnit, UnitOperation operation)
{
    const int channel = m_model->currentChannel();
    const UnitAccum units = m_model->value(channel, ColUnits).value<UnitAccum>();
    // The deleted unit leaves the unit set before the job rewrites the file, except on
    // revalidation.
    if (units && operation != UnitRevalidate)
        units->removeUnit(deletedUnit);
    SpikeScan *job = makeScan(SpikeScan::UnitUpdated, channel);
    job->setUnitUpdate(deletedUnit, newUnit, int(operation));
    start(job);
}

void SpikeProxyModel::slotAlignWaveforms(uint channel)
{
    start(makeScan(SpikeScan::Align, int(channel)));
    m_recomputeTendency.store(true);
}

void SpikeProxyModel::slotApplyManualSort(int channel)
{
    if (SpikeScan *job = buildManualSort(channel))
        start(job);
}

void SpikeProxyModel::slotUndoSetUnit(int channel)
{
    start(makeScan(SpikeScan::UndoSetUnit, channel));
}

void SpikeProxyModel::slotChannelChanged(int)
{
    m_recomputeTendency.store(true);
}

void SpikeProxyModel::slotUpdatePCA(int channel)
{
    start(makeScan(SpikeScan::UpdatePca, channel));
}

/*
 * Serves one channel request or unit assignment on a pool thread. doWork dispatches on the mode.
 * The window and timestamp modes open the spike file through the file service, run deliverSlice or
 * deliverTimestamps and close the file again; a caught std::exception becomes the channel's Last
 * Error and a failed request. The assignment mode opens and closes its own file inside assignUnit
 * and always emits setUnitFinished. sliceRange turns the timestamp that moved into a record range
 * of at most the display count, and deliverSlice reads, projects and publishes that range, then
 * the units' correlograms.
 */
#include "engine/SpikeSlice.h"

#include "files/ChannelFileAccess.h"
#include "engine/FeatureExtraction.h"
#include "engine/SlicePca.h"
#include "files/SdFile.h"
#include "model/ClusteringTendencyAccum.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/NumericHelpers.h"
#include "model/UnitSet.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"

#include <algorithm>
#include <exception>
#include <utility>

SpikeSlice::SpikeSlice(int channel, int mode)
    : Worker(WorkerSpikeSlice, channel, 3), m_mode(mode), m_model(ChannelConfigModel::instance())
{
    // The model refreshes the channel whenever an assignment ends, even one that failed or found
    // no file.
    connect(this, &SpikeSlice::setUnitFinished, m_model, &ChannelConfigModel::slotUpdateChannel);
}

void SpikeSlice::setAssignment(QVector<quint32> spikeIds, int unit)
{
    m_spikeIds = std::move(spikeIds);
    m_unit = unit;
}

void SpikeSlice::doWork()
{
    const int ch = channel();
    if (m_mode == AssignUnit) {
        try {
            assignUnit();
        } catch (const std::exception &e) {
            m_model->setData(sessionIndex(ColLastError), QString::fromLocal8Bit(e.what()), Qt::UserRole);
        }
        emit setUnitFinished(ch);
        return;
    }
    if (m_mode != Slice && m_mode != Timestamps)
        return;
    SdFile *file = m_files ? m_files->openSpikeFile(ch, 3, this) : nullptr;
    if (!file) {
        endWithoutFile();
        return;
    }
    try {
        if (m_mode == Slice)
            deliverSlice(*file);
        else
            deliverTimestamps(*file);
    } catch (const std::exception &e) {
        m_model->setData(sessionIndex(ColLastError), QString::fromLocal8Bit(e.what()), Qt::UserRole);
        m_model->requestFinished(ch, false, sessionGeneration());
    }
    // Reached after success and after a caught exception, so the file opened above is closed
    // either way.
    m_files->closeSpikeFile(ch, this);
}

void SpikeSlice::endWithoutFile()
{
    // A closing recording cancels its jobs and ends their requests itself.
    if (!isCancelled())
        m_model->requestFinished(channel(), false, sessionGeneration());
}

bool SpikeSlice::sliceRange(SdFile &file)
{
    const int ch = channel();
    const QVector<QVariant> cells = m_model->values(ch, {ColWaveforms, ColStart, ColEnd});
    // r is the model's waveform count capped at the records actually in the file. When fewer than
    // k exist, the whole file is the window and the model's start and end are kept; r = 3, k =
    // 1000 gives records 0 to 2.
    const qint64 r = qint64(std::min<qulonglong>(cells.value(0).toULongLong(), file.recordCount()));
    const qint64 k = qint64(ConfigModel::numberSpikesToDisplay());
    if (r < k) {
        m_first = 0;
        m_last = r > 0 ? qint32(r - 1) : 0;
        m_start = qint32(cells.value(1).toLongLong());
        m_end = qint32(cells.value(2).toLongLong());
        return true;
    }
    quint32 foundKey = 0;
    qint32 f = 0;
    // Start moved: the window begins at the found record f when more than k records follow it,
    // otherwise it is the last k records. With r = 10000, k = 1000, f = 9500, r - f = 500 is not
    // above k, so records 9000 to 9999.
    if (m_reference == 0) {
        if (!file.index().find(quint32(m_start), foundKey, f, true) || f < 0)
            return false;
        if (k < r - f) {
            m_first = f;
            m_last = qint32(f + k - 1);
        } else {
            m_first = qint32(r - k);
            m_last = qint32(r - 1);
        }
    } else if (m_reference == 1) {
        if (!file.index().find(quint32(m_end), foundKey, f, false) || f < 0)
            return false;
        // End moved: the window ends at f. f = 300, k = 1000 gives 0 to 999; f = 5000 gives 4001
        // to 5000; f equal to k gives 0 to k, one record more than k.
        if (f < k) {
            m_first = 0;
            m_last = qint32(k - 1);
        } else if (f == k) {
            m_first = 0;
            m_last = qint32(k);
        } else {
            m_first = qint32(f - k + 1);
            m_last = f;
        }
    } else {
        return false;
    }
    // Timestamps are re-read from the chosen records; an unreadable first record falls back to the
    // key the lookup found, while an unreadable last one fails the range.
    m_start = file.readRecord(quint32(m_first)) ? qint32(file.record().timestamp) : qint32(foundKey);
    if (!file.readRecord(quint32(m_last)))
        return false;
    m_end = qint32(file.record().timestamp);
    return true;
}

void SpikeSlice::deliverSlice(SdFile &file)
{
    const int ch = channel();
    if (!sliceRange(file)) {
        // A range that cannot be found still ends the request, passing !isCancelled() as its
        // outcome.
        m_model->requestFinished(ch, !isCancelled(), sessionGeneration());
        return;
    }
    std::vector<SpikeRecord> records;
    // The reservation clamps m_last to the file's last record and never drops below zero.
    records.reserve(size_t(std::max<qint64>(0, std::min<qint64>(m_last, qint64(file.recordCount()) - 1) - m_first + 1)));
    for (qint64 i = m_first; i <= m_last && i < qint64(file.recordCount()); ++i) {
        if (!file.readRecord(quint32(i)))
            break;
        // Invalid spikes are left out, so the window can hold fewer than last - first + 1 spikes;
        // spikeIndex keeps each one's position in the file.
        if (!file.record().valid)
            continue;
        SpikeRecord r;
        file.record().alignedCopy(r);
        r.spikeIndex = qint32(i);
        records.push_back(std::move(r));
    }
    QString error;
    // A projection failure is only recorded; the spikes are still delivered.
    if (!projectSlice(file, records, error))
        m_model->setData(sessionIndex(ColLastError), error, Qt::UserRole);

    FeaturesAccum features(new AccumulatorDataWfs(file.pcaVariances(), file.pcaDirections()));
    features->setRecords(std::move(records));
    m_model->setSpikeTimeline(ch, quint64(quint32(m_start)), quint64(quint32(m_end)), quint64(m_first),
                              quint64(m_last), sessionGeneration());
    m_model->requestFinished(ch, true, sessionGeneration());
    m_model->setData(sessionIndex(ColFeatures), QVariant::fromValue(features), Qt::UserRole);

    // Correlograms and the tendency follow only when the model holds a unit object for the
    // channel.
    const UnitAccum units = m_model->data(sessionIndex(ColUnits), Qt::UserRole).value<UnitAccum>();
    if (!units)
        return;
    std::vector<Correlogram> correlograms;
    computeCorrelograms(m_model->value(ch, ColSampleRate).toInt(), *features,
                        correlograms);
    units->setCorrelograms(std::move(correlograms));
    m_model->setData(sessionIndex(ColUnits), true, Qt::UserRole);
    if (m_recomputeTendency) {
        const arma::mat tendency = FeatureExtraction().clusteringTendency(*features, ch);
        ClusteringTendencyAccum matrix(new ClusteringTendencyData(int(tendency.n_rows), int(tendency.n_cols)));
        matrix->take(tendency);
        m_model->setData(sessionIndex(ColClusteringMatrix), QVariant::fromValue(matrix), Qt::UserRole);
    }
}

void SpikeSlice::deliverTimestamps(SdFile &file)
{
    const int ch = channel();
    QVector<quint32> timestamps;
    quint32 key = 0;
    qint32 first = 0;
    qint32 last = 0;
    // Both ends snap to the keys the index finds; if either lookup fails an empty list is
    // delivered, and the request is always ended before the delivery.
    if (file.index().find(quint32(m_start), key, first, true) && first >= 0) {
        m_start = qint32(key);
        if (file.index().find(quint32(m_end), key, last, false) && last >= 0) {
            m_end = qint32(key);
            for (qint64 i = first; i <= last && i < qint64(file.recordCount()); ++i) {
                if (!file.readRecord(quint32(i)))
                    break;
                timestamps.append(file.record().timestamp);
            }
        }
    }
    m_model->requestFinished(ch, !isCancelled(), sessionGeneration());
    m_model->deliverTimestamps(ch, timestamps, sessionGeneration());
}

void SpikeSlice::assignUnit()
{
    const int ch = channel();
    SdFile *file = m_files ? m_files->openSpikeFile(ch, 3, this) : nullptr;
    if (!file)
        return;
    // An empty list writes nothing and leaves the change counter alone; otherwise the counter
    // rises once for the whole list before any record is written.
    if (!m_spikeIds.isEmpty()) {
        file->incrementChangeCounter();
        const bool valid = m_unit != -1;
        QString error;
        for (quint32 id : qAsConst(m_spikeIds)) {
            // Unreadable or out-of-range ids are skipped; error keeps only the most recent
            // failure, reported after the unit counts are refreshed.
            if (id >= file->recordCount() || !file->readRecord(id)) {
                error = QStringLiteral("Spike %1 of channel %2 cannot be read.").arg(id).arg(ch);
                continue;
            }
            const SpikeRecord &r = file->record();
            // An unchanged spike keeps its stamp, so an undo restores only what changed.
            if (r.valid == valid && (!valid || r.unit == m_unit))
                continue;
            if (!file->setRecordUnit(id, m_unit, valid))
                error = file->lastError();
        }
        m_files->updateUnitCounts(ch);
        if (!error.isEmpty())
            m_model->setData(sessionIndex(ColLastError), error, Qt::UserRole);
    }
    m_files->closeSpikeFile(ch, this);
}

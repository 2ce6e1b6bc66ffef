/*
 * Runs one sort or edit of a channel's spike file as a pool job, in the mode chosen at
 * construction. doWork calls runMode, writes failures and exceptions to the model's last-error
 * cell, and then ends the request. Sorts and principal-component updates end through
 * requestFinished; the edit modes update the unit counts and emit setUnitFinished. A sort works
 * slice by slice: it projects principal components, clusters the chosen features and maps the
 * clusters onto units through SliceTemplates. The edit modes visit every record through
 * walkRecords.
 */
#include "engine/SpikeScan.h"

#include "engine/AutoSort.h"
#include "files/ChannelFileAccess.h"
#include "engine/ManualSortTemplate.h"
#include "engine/SlicePca.h"
#include "engine/SliceTemplates.h"
#include "engine/WaveformAligner.h"
#include "files/SdFile.h"
#include "files/SdIter.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

namespace {

// Bits 0-9 of "Sort Features": the principal-component values.
constexpr quint32 PcaFeatureBits = 0x3FF;

QString cannotOpen(int channel)
{
    return QStringLiteral("The spike file of channel %1 cannot be opened.").arg(channel);
}

// Features below SpikeRecord::PcaCount are principal-component values and 10 to 15 are waveform
// measures. Every other number, 16 included, gives valleyFwhm.
double featureOf(const SpikeRecord &r, int feature)
{
    if (feature < SpikeRecord::PcaCount)
        return r.pca[feature];
    switch (feature) {
    case 10: return double(r.peakValue);
    case 11: return double(r.valleyValue);
    case 12: return double(r.timeToMax);
    case 13: return double(r.timeToMin);
    case 14: return double(r.area);
    case 15: return double(r.peakFwhm);
    default: return double(r.valleyFwhm);
    }
}

} // namespace

SpikeScan::SpikeScan(int mode, int channel, int priority)
    : Worker(WorkerSpikeScan, channel, priority), m_mode(mode), m_model(ChannelConfigModel::instance())
{
    connect(this, &SpikeScan::setUnitFinished, m_model, &ChannelConfigModel::slotUpdateChannel);
}

void SpikeScan::setUnitUpdate(int deletedUnit, int newUnit, int operation)
{
    m_deletedUnit = deletedUnit;
    m_newUnit = newUnit;
    m_operation = operation;
}

void SpikeScan::setManualSort(QVector<int> unitNumbers, QVector<QVector<QLineF>> lineSets)
{
    m_unitNumbers = std::move(unitNumbers);
    m_lineSets = std::move(lineSets);
}

// Gives one row per set bit among bits 0 to 16, in bit order, and one column per spike. Mask 0x403
// sets bits 0, 1 and 10, so the rows are pca[0], pca[1] and peakValue. A mask with none of these
// bits gives a matrix with no rows.
arma::mat SpikeScan::sortFeatures(const std::vector<SpikeRecord> &spikes, quint32 mask)
{
    std::vector<int> features;
    for (int bit = 0; bit < 17; ++bit)
        if (mask & (1u << bit))
            features.push_back(bit);
    arma::mat x(features.size(), spikes.size());
    for (arma::uword s = 0; s < spikes.size(); ++s)
        for (arma::uword r = 0; r < features.size(); ++r)
            x(r, s) = featureOf(spikes[s], features[r]);
    return x;
}

void SpikeScan::reportError(const QString &text)
{
    m_model->setData(sessionIndex(ColLastError), text, Qt::UserRole);
}

void SpikeScan::doWork()
{
    const int ch = channel();
    bool ok = false;
    m_error.clear();
    // Exceptions from any mode become the error text and count as a failure.
    try {
        ok = runMode();
    } catch (const std::exception &e) {
        m_error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        m_error = QStringLiteral("Unknown error while changing the spikes of channel %1.").arg(ch);
    }
    // Modes other than Sort and UpdatePca fall through after the report. A failed edit therefore
    // still refreshes the unit counts and emits setUnitFinished, unless the job was cancelled or
    // has no file service.
    if (!ok) {
        reportError(m_error);
        // A failed sort or principal-component update ends its request as failed.
        if (m_mode == Sort || m_mode == UpdatePca) {
            cancel();
            m_model->requestFinished(ch, false, sessionGeneration());
            return;
        }
    }
    // A cancelled sort still ends its request, as failed; other cancelled modes end without a
    // signal.
    if (m_mode == Sort && isCancelled()) {
        m_model->requestFinished(ch, false, sessionGeneration());
        return;
    }
    if (isCancelled() || !m_files)
        return;
    switch (m_mode) {
    case Sort:
        m_files->updateUnitCounts(ch);
        m_model->requestFinished(ch, true, sessionGeneration());
        break;
    case UpdatePca:
        m_model->requestFinished(ch, true, sessionGeneration());
        break;
    case UnitUpdated:
    case ManualSort:
    case Align:
    case UndoSetUnit:
        // Line cuts are not a queued request: ending one here would end another.
        m_files->updateUnitCounts(ch);
        emit setUnitFinished(ch);
        break;
    default:
        break;
    }
}

bool SpikeScan::runMode()
{
    if (!m_files) {
        m_error = cannotOpen(channel());
        return false;
    }
    switch (m_mode) {
    case Sort:
        return runSort();
    case UnitUpdated:
        // UnitUpdated, ManualSort and Sort raise the channel's change counter before writing.
        // runUndo later picks the records whose stamp equals the model's change counter.
        m_files->incrementChangeCounter(channel());
        runUnitUpdate();
        break;
    case ManualSort:
        m_files->incrementChangeCounter(channel());
        runManualSort();
        break;
    case Align:
        runAlign();
        break;
    case UndoSetUnit:
        runUndo();
        break;
    case UpdatePca:
        return runPcaUpdate();
    default:
        return true;
    }
    // Walk-based modes report success through an empty error text, because their handlers and
    // walkRecords set m_error on failure.
    return m_error.isEmpty();
}

SdFile *SpikeScan::openFile()
{
    SdFile *file = m_files->openSpikeFile(channel(), 3, this);
    // A closing recording cancels the job; any other refusal is an error.
    if (!file && !isCancelled())
        m_error = cannotOpen(channel());
    return file;
}

// A record changes unless its validity matches and, when valid, its unit matches too. Valid unit 2
// to valid unit 2 is unchanged, invalid to invalid is unchanged whatever the unit, and valid to
// invalid is a change.
bool SpikeScan::changesRecord(const SpikeRecord &record, int unit, bool valid)
{
    // An unchanged record keeps its stamp, so an undo restores only what the edit changed.
    return !(record.valid == valid && (!valid || record.unit == unit));
}

bool SpikeScan::stamp(SdFile &file, const SpikeRecord &record, int unit, bool valid)
{
    return !changesRecord(record, unit, valid) || file.setRecordUnit(quint32(record.spikeIndex), unit, valid);
}

bool SpikeScan::runSort()
{
    const int ch = channel();
    const QVector<QVariant> cells =
        sessionValues({ColSortMethod, ColNbrUnitsToSort, ColPenaltyFactor, ColSortFeatures, ColUnits});
    m_files->incrementChangeCounter(ch);
    const int method = cells.value(0).toInt();
    if (method != SortMethodKMeans && method != SortMethodTDistributionEM) {
        m_error = QStringLiteral("The sort method \"%1\" is not available.")
                      .arg(m_model->data(m_model->index(ch, ColSortMethod), Qt::DisplayRole).toString());
        return false;
    }
    SortSettings settings;
    settings.unitCount = cells.value(1).toLongLong();
    settings.penaltyFactor = cells.value(2).toDouble();
    settings.sortFeatures = cells.value(3).toUInt();
    arma::mat centres;
    // Picked centres count only when there is one per unit to sort.
    if (m_centroids.n_cols > 0 && qint64(m_centroids.n_cols) == settings.unitCount)
        centres = sortFeatureMatrix(m_centroids, settings.sortFeatures);
    // The unit set's cut lines are cleared before the sort rewrites the units.
    if (const UnitAccum units = cells.value(4).value<UnitAccum>())
        units->clearLines();

    // The templates outlive each slice, so clusters of later slices take the units found in
    // earlier ones.
    SliceTemplates templates;
    quint32 position = 0;
    for (;;) {
        SdFile *file = openFile();
        if (!file)
            return m_error.isEmpty();
        std::vector<SpikeRecord> slice;
        bool atEnd = false;
        const bool gathered = gatherSlice(*file, position, slice, atEnd);
        QString pcaError;
        const bool projected = !gathered || projectSlice(*file, slice, pcaError);
        // The file is closed before clustering and reopened by writeUnits, so it is not held open
        // while the sorter runs.
        m_files->closeSpikeFile(ch, this);
        if (!gathered)
            return false;
        // Without principal components only a sort that uses them cannot go on.
        if (!projected && (settings.sortFeatures & PcaFeatureBits)) {
            m_error = pcaError;
            return false;
        }
        if (isCancelled())
            return true;
        if (slice.empty() && atEnd)
            return true;

        const SortRunListPtr runs =
            buildSortRuns(method, sortFeatures(slice, settings.sortFeatures), ch, centres, settings);
        if (!runs->errorText.isEmpty()) {
            m_error = runs->errorText;
            return false;
        }
        if (!runs->runs.empty()) {
            const arma::Col<qint32> labels = arma::conv_to<arma::Col<qint32>>::from(runs->runs.front().labels);
            std::vector<QVector<qint16>> waveforms;
            waveforms.reserve(slice.size());
            for (const SpikeRecord &r : slice)
                waveforms.push_back(r.samples);
            arma::Col<qint32> units;
            // The result of merge is not checked: when it fails, units equal the raw labels, and
            // those are written.
            templates.merge(waveforms, labels, units);
            if (!writeUnits(slice, units))
                return false;
        }
        if (atEnd)
            return true;
    }
}

// Collects up to SliceSpikes valid records from position onward, skipping invalid ones, and leaves
// position just past the last record read. With 10 records, position 7, record 8 invalid and
// SliceSpikes above 2, the slice holds records 7 and 9, position becomes 10 and atEnd is true.
bool SpikeScan::gatherSlice(SdFile &file, quint32 &position, std::vector<SpikeRecord> &slice, bool &atEnd)
{
    const quint32 count = file.recordCount();
    slice.clear();
    atEnd = position >= count;
    if (atEnd)
        return true;
    // The limit counts valid records only, so a slice can cover more file records than
    // SliceSpikes.
    const size_t limit = std::min<quint32>(count - position, SliceSpikes);
    slice.reserve(limit);
    quint32 index = position;
    for (; index < count; ++index) {
        if (!file.readRecord(index)) {
            m_error = file.lastError();
            return false;
        }
        if (!file.record().valid)
            continue;
        slice.push_back(file.record());
        // The position is what the file holds the record at, whatever its header says.
        slice.back().spikeIndex = qint32(index);
        if (slice.size() == limit) {
            ++index;
            break;
        }
    }
    position = index;
    atEnd = index >= count;
    return true;
}

bool SpikeScan::writeUnits(const std::vector<SpikeRecord> &slice, const arma::Col<qint32> &units)
{
    const int ch = channel();
    SdFile *file = openFile();
    if (!file)
        return m_error.isEmpty();
    // The records that change, in file order: the file writes them in runs.
    std::vector<SdFile::UnitChange> changes;
    changes.reserve(slice.size());
    for (size_t s = 0; s < slice.size(); ++s)
        if (changesRecord(slice[s], units[s], true))
            changes.push_back({quint32(slice[s].spikeIndex), units[s], true});
    const bool ok = file->setRecordUnits(changes);
    if (!ok)
        m_error = file->lastError();
    m_files->closeSpikeFile(ch, this);
    return ok;
}

// Hands each record, with its samples and file position, to handle in file order, reading one
// record ahead. It stops when handle returns false, a read fails or the job is cancelled. On a
// yield request it closes and reopens the file and re-reads the current record, and it ends the
// walk if the file no longer reaches that index. It returns true only when every record was
// visited without cancellation, and a full Align walk also recomputes the principal components.
template <typename Handle> bool SpikeScan::walkRecords(Handle handle)
{
    const int ch = channel();
    SdFile *file = openFile();
    if (!file)
        return false;
    quint32 index = 0;
    bool ok = file->recordCount() == 0 || file->readRecord(0);
    while (ok && index < file->recordCount()) {
        if (yieldRequested()) {
            m_files->closeSpikeFile(ch, this);
            file = openFile();
            if (!file)
                return false;
            if (index < file->recordCount() && !file->readRecord(index))
                break;
            if (index >= file->recordCount())
                break;
        }
        if (isCancelled())
            break;
        SpikeRecord record;
        file->record().copyFields(record);
        record.samples = file->record().samples;
        record.spikeIndex = qint32(index);
        if (!handle(*file, record))
            break;
        ++index;
        ok = index >= file->recordCount() || file->readRecord(index);
    }
    const bool reached = index >= file->recordCount() && !isCancelled();
    // An error already set by handle is kept; otherwise the file's own message, or a generic one,
    // explains an incomplete walk.
    if (!reached && m_error.isEmpty() && !isCancelled())
        m_error = file->lastError().isEmpty() ? QStringLiteral("The spike file of channel %1 cannot be read.").arg(ch)
                                              : file->lastError();
    if (reached && m_mode == Align && !file->computePrincipalComponents())
        m_error = file->lastError();
    m_files->closeSpikeFile(ch, this);
    return reached;
}

void SpikeScan::runUnitUpdate()
{
    const int op = m_operation;
    walkRecords([this, op](SdFile &file, const SpikeRecord &r) {
        // Operation 2 invalidates, operation 3 revalidates and any other operation keeps validity.
        // Operation 3 touches every invalid record, while the others touch only records of the
        // deleted unit, and each changed record gets newUnit. With operation 3, an invalid record
        // of unit 4 becomes valid with newUnit.
        const bool valid = op == 2 ? false : op == 3 ? true : r.valid;
        const bool changes = op == 3 ? !r.valid : r.unit == m_deletedUnit;
        if (changes && !stamp(file, r, m_newUnit, valid)) {
            m_error = file.lastError();
            return false;
        }
        return true;
    });
}

void SpikeScan::runManualSort()
{
    if (m_lineSets.isEmpty())
        return;
    const ManualSortTemplate cut(m_unitNumbers, m_lineSets);
    QVector<qint16> shown;
    walkRecords([&](SdFile &file, const SpikeRecord &r) {
        shown.resize(r.samples.size());
        // Samples are shifted by the record's alignment before the cut lines are tested. A unit of
        // -1 from the test invalidates the record and keeps its unit.
        SpikeRecord::alignSamples(r.samples.constData(), r.samples.size(), r.alignmentShift, shown.data());
        int unit = r.unit;
        if (!cut.test(shown, unit))
            return true;
        const bool ok = unit == -1 ? stamp(file, r, r.unit, false) : stamp(file, r, unit, r.valid);
        if (!ok)
            m_error = file.lastError();
        return ok;
    });
}

void SpikeScan::runAlign()
{
    const int ch = channel();
    const QVector<QVariant> cells = m_model->values(ch, {ColUnitsAligned, ColWaveformAlignment, ColMaxShift});
    QVector<int> units;
    for (const QString &u : cells.value(0).toStringList())
        units.append(u.toInt());
    WaveformAligner aligner(ch, cells.value(1).toInt(), cells.value(2).toInt(), units);
    walkRecords([&](SdFile &file, const SpikeRecord &r) {
        // An empty unit list aligns every valid record.
        if (!r.valid || (!units.isEmpty() && !units.contains(r.unit)))
            return true;
        qint32 shift = r.alignmentShift;
        aligner.align(r.samples, shift, r.unit);
        if (shift != r.alignmentShift && !file.realignRecord(quint32(r.spikeIndex), shift)) {
            m_error = file.lastError();
            return false;
        }
        return true;
    });
}

void SpikeScan::runUndo()
{
    // Records stamped with the current change counter are restored. previousUnit -1 revalidates
    // with the current unit, -2 invalidates it, and any other value becomes the unit again, valid.
    const int stampOfEdit = m_model->value(channel(), ColChangeCounter).toInt();
    walkRecords([&](SdFile &file, const SpikeRecord &r) {
        if (r.changeStamp != stampOfEdit)
            return true;
        bool ok;
        if (r.previousUnit == -1)
            ok = file.setRecordUnit(quint32(r.spikeIndex), r.unit, true);
        else if (r.previousUnit == -2)
            ok = file.setRecordUnit(quint32(r.spikeIndex), r.unit, false);
        else
            ok = file.setRecordUnit(quint32(r.spikeIndex), r.previousUnit, true);
        if (!ok)
            m_error = file.lastError();
        return ok;
    });
}

bool SpikeScan::runPcaUpdate()
{
    const int ch = channel();
    SdFile *file = openFile();
    if (!file)
        return m_error.isEmpty();
    const bool ok = file->computePrincipalComponents();
    if (!ok)
        m_error = file->lastError();
    m_files->closeSpikeFile(ch, this);
    return ok;
}

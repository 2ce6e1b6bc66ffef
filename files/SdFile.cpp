/*
 * Reads and writes one channel's spike file: a fixed header, fixed-size records that each hold a
 * spike header and its int16 samples, and a principal-component block after the last record.
 * Appends pass through appendSlot into an in-memory block that flushAppended writes before any
 * seek, read or close. Meanwhile m_batch holds valid waveforms until flushUnitStats merges them
 * into the model's unit set. A writing pass calls openForWriting, then reset(rate, bytes),
 * appendSpike per spike, and finalize, which writes the counts, the model's counts and the
 * components. Unit edits rewrite record headers in place and move waveforms between unit means,
 * and m_invalidRecords lets waveformMatrix reach valid records without a full scan.
 */
#include "files/SdFile.h"

#include "engine/FeatureExtraction.h"
#include "files/SdIter.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/DrawSeed.h"
#include "model/UnitSet.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Records read at once by the pass over the whole file.
constexpr qint64 BlockBytes = 4 << 20;
// The longest waveform a file may hold (8192 samples), far above any
// spike's: a header field must not size an allocation beyond it, and the
// principal-component block of such waveforms still fits one buffer.
constexpr int MaxWaveformBytes = 1 << 14;

// A variant that holds no UnitAccum gives a default-constructed one; addToUnitMean and
// removeFromUnitMean test it before use.
UnitAccum unitSetOf(const QVariant &value)
{
    return value.value<UnitAccum>();
}

// Stores the double's bit pattern as eight little-endian bytes, so the component block reads back
// the same on any host; getDouble is its inverse.
void putDouble(uchar *out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof(bits));
    qToLittleEndian<quint64>(bits, out);
}

double getDouble(const uchar *in)
{
    const quint64 bits = qFromLittleEndian<quint64>(in);
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

// Writes the n samples at src, moved by shift as SpikeRecord::alignedCopy
// moves them, as doubles to dst.
void alignInto(const qint16 *src, qint64 n, qint64 shift, double *dst)
{
    // Sample i takes source sample i + shift, and places outside the waveform read as zero: with n
    // = 4 and shift 1 the result is s1, s2, s3, 0; with shift -1 it is 0, s0, s1, s2.
    for (qint64 i = 0; i < n; ++i) {
        const qint64 from = i + shift;
        dst[i] = from >= 0 && from < n ? double(src[from]) : 0.0;
    }
}

} // namespace

SdFile::SdFile(const QString &path, int channel)
    : ChannelFileBase(KindSd, path, channel)
    , m_features(std::make_unique<FeatureExtraction>())
{
    // Major version 1, minor 0, the u16 field and the first-record offset are the values
    // readHeader checks; channel, record size and sampling rate are filled in by reset(rate,
    // bytes).
    m_header[0] = 1;
    m_header[1] = 0;
    qToLittleEndian<quint16>(4, m_header.data() + 6);
    setHeaderU32(8, HeaderSize);
    std::memcpy(m_header.data() + 32, "KIVO", 4);
}

SdFile::~SdFile()
{
    // close writes any held append block before the counts go into the header. flushUnitStats then
    // hands over waveforms that endAppending left in the batch, since endAppending merges them
    // only while holding the lock.
    close();
    flushUnitStats();
    // A header that was never written or read would overwrite a good one,
    // and a missing file stays missing: its spikes are not ours to erase.
    if (m_headerTrusted && exists() && open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        // Reached only after the ExistingOnly open succeeded, so a deleted file is not recreated;
        // the header takes this object's record and excluded counts.
        setHeaderU32(24, m_recordCount);
        setHeaderU32(28, quint32(m_excludedCount));
        writeHeaderBytes();
        close();
    }
    // The index beside the file is closed on every path, whether or not the header was written
    // back.
    m_index.close();
}

quint32 SdFile::headerU32(int offset) const
{
    return qFromLittleEndian<quint32>(m_header.data() + offset);
}

qint32 SdFile::headerI32(int offset) const
{
    return qFromLittleEndian<qint32>(m_header.data() + offset);
}

void SdFile::setHeaderU32(int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, m_header.data() + offset);
}

QByteArray SdFile::header() const
{
    return QByteArray(reinterpret_cast<const char *>(m_header.data()), HeaderSize);
}

// Records follow the header at a fixed stride, with the index widened to 64 bits before the
// product: with 64 waveform bytes a record is 197 bytes, and record 3 starts at 320 + 3 x 197 =
// 911.
qint64 SdFile::recordOffset(quint32 index) const
{
    return HeaderSize + qint64(index) * recordSize();
}

bool SdFile::writeHeaderBytes()
{
    // The position is unknown until the write succeeds, so readRecord must seek. After it, the
    // file stands at record 0, which lets a read of record 0 skip the seek.
    m_currentRecord = -1;
    if (!seekTo(0) || !writeExactly(reinterpret_cast<const char *>(m_header.data()), HeaderSize))
        return false;
    m_currentRecord = 0;
    // Version text and trust follow only a header that reached the file, so the destructor never
    // writes back a header whose write failed.
    m_versionText = QStringLiteral("%1.%2").arg(m_header[0]).arg(m_header[1]);
    m_headerTrusted = true;
    return true;
}

bool SdFile::openIndex(bool keep)
{
    // Any index already open is closed first; a failure to open leaves its reason in lastError
    // through fail.
    m_index.close();
    if (m_index.open(fileName() + QStringLiteral(".b"), keep))
        return true;
    return fail(m_index.errorString());
}

void SdFile::close()
{
    // The append block must reach the file while it is still open, so the base close comes after.
    endAppending();
    ChannelFileBase::close();
}

void SdFile::endAppending()
{
    // Only a holder of the file lock writes the block and touches the unit set; without the lock,
    // the held records are dropped together with the block.
    if (holdsLock()) {
        // A failed write stays recorded in m_appendFailed and lastError.
        flushAppended();
        flushUnitStats();
    }
    // The block is only needed while the file is open for a writing pass.
    std::vector<char>().swap(m_append);
    m_appendUsed = 0;
}

bool SdFile::seek(qint64 position)
{
    // The held block belongs at m_appendFrom, where the file position stays, so it is written
    // before the position moves; a failed write returns false without seeking.
    return flushAppended() && QFile::seek(position);
}

qint64 SdFile::pos() const
{
    // While records are held the file position stays at m_appendFrom, so the logical position lies
    // just past the last held record.
    return m_appendUsed > 0 ? m_appendFrom + m_appendUsed : QFile::pos();
}

qint64 SdFile::size() const
{
    const qint64 onDisk = QFile::size();
    // The held block may reach past the size on disk; a block written over existing records does
    // not, hence the max.
    return m_appendUsed > 0 ? std::max(onDisk, m_appendFrom + m_appendUsed) : onDisk;
}

bool SdFile::flushAppended()
{
    if (m_appendUsed == 0)
        return true;
    // bytes keeps the length, because m_appendUsed is cleared before the write is tried.
    const qint64 bytes = m_appendUsed;
    // Records that cannot be written now cannot be written later either: the
    // block is done with whatever happens.
    m_appendUsed = 0;
    // A block smaller than the file's own buffer would stop there, and a
    // failure to write it out would go unseen when the file closes.
    if (writeExactly(m_append.data(), bytes) && flushFileBuffer())
        return true;
    // The pass stays failed until openForWriting starts a new pass or reset clears the flag.
    m_appendFailed = true;
    return false;
}

bool SdFile::flushFileBuffer()
{
    // QFile::flush hands its buffer to the system; on failure, the reason together with the file's
    // name goes to lastError.
    if (flush())
        return true;
    return fail(QStringLiteral("Cannot write %1: %2").arg(fileName(), errorString()));
}

uchar *SdFile::appendSlot()
{
    const qint64 size = recordSize();
    // A record that does not fit sends the block to the file first; a failed write returns null,
    // and appendSpike then fails without counting the spike.
    if (m_appendUsed + size > qint64(m_append.size())) {
        if (!flushAppended())
            return nullptr;
        // The block holds whole records only: with 197-byte records, 262144 / 197 = 1330 records,
        // or 262010 bytes. A record larger than AppendBlockBytes gets a block of one record.
        const qint64 capacity = std::max<qint64>(1, AppendBlockBytes / size) * size;
        // A block of the right size is reused without clearing, since only its used part is ever
        // written.
        if (qint64(m_append.size()) != capacity)
            m_append.assign(size_t(capacity), '\0');
    }
    // The first record of a block fixes the offset the block belongs at, the current file
    // position, which stays there until the block is written.
    if (m_appendUsed == 0)
        m_appendFrom = QFile::pos();
    uchar *slot = reinterpret_cast<uchar *>(m_append.data() + m_appendUsed);
    m_appendUsed += size;
    return slot;
}

void SdFile::flushUnitStats()
{
    // With nothing held, the model's Units value is not even read.
    if (m_batch.pending() == 0)
        return;
    const UnitAccum units = unitSetOf(modelValue(ColUnits));
    // The batch's waveforms are merged into the unit set held in the channel's Units column.
    m_batch.mergeInto(units.data());
}

bool SdFile::openForWriting()
{
    // Later calls of a pass continue in the same file, at the position the caller saved with
    // setWriteSavedPosition.
    if (m_writingStarted) {
        // Records of this pass were lost: appending more would leave a gap.
        if (m_appendFailed)
            return false;
        if (!open(QIODevice::ReadWrite))
            return false;
        // A reopen that cannot reach the saved position closes the file again, so no record lands
        // anywhere else.
        if (!seekTo(m_writeSavedPosition)) {
            close();
            return false;
        }
        return true;
    }
    // The first call truncates, dropping every earlier record and the earlier components block.
    if (!open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The file is empty now: no header of before may be written back, and
    // no failed block of before is missing from it.
    m_headerTrusted = false;
    m_appendFailed = false;
    m_writingStarted = true;
    m_writeSavedPosition = 0;
    // The channel shows the file as incomplete until finishWriting sets this flag again.
    setModelValue(ColSdFileInit, false);
    return true;
}

bool SdFile::reset()
{
    // Only memory is forgotten. With m_headerTrusted cleared the destructor no longer writes the
    // header back, and m_waveformBytes 0 makes a record only its spike header.
    ChannelFileBase::reset();
    m_waveformBytes = 0;
    m_recordCount = 0;
    m_excludedCount = 0;
    m_lastTimestamp = 0;
    m_writingStarted = false;
    m_started = false;
    m_headerTrusted = false;
    m_invalidRecords.clear();
    // With no records known, validity stays unknown until reset(rate, bytes) or readHeader sets
    // it.
    m_validityKnown = false;
    m_appendFailed = false;
    return true;
}

bool SdFile::reset(int samplingRate, int waveformBytes)
{
    // The position is unknown from here on until writeHeaderBytes succeeds.
    m_currentRecord = -1;
    // Odd, negative or oversized sizes are refused before anything changes; 0 is accepted and
    // gives records made of the spike header alone.
    if (waveformBytes < 0 || waveformBytes % 2 != 0 || waveformBytes > MaxWaveformBytes)
        return fail(QStringLiteral("A waveform of %1 bytes is not whole 16-bit samples.").arg(waveformBytes));
    if (!seekTo(0))
        return false;
    m_waveformBytes = waveformBytes;
    m_recordCount = 0;
    m_excludedCount = 0;
    // The read buffers, the batch length and the record size follow the new waveform size, and
    // every later recordOffset uses it.
    m_record.samples = QVector<qint16>(waveformBytes / 2, 0);
    m_recordBytes = QByteArray(int(recordSize()), '\0');
    m_batch.setLength(waveformBytes / 2);
    m_invalidRecords.clear();
    // A started file has no records, so every record's validity is known from here on.
    m_validityKnown = true;
    // Sampling rate, record size and channel go into the header in memory before it is written.
    qToLittleEndian<qint32>(samplingRate, m_header.data() + 20);
    qToLittleEndian<qint32>(qint32(recordSize()), m_header.data() + 12);
    qToLittleEndian<qint32>(channel(), m_header.data() + 2);
    if (!writeHeaderBytes())
        return false;
    // isStarted turns true only after the header has reached the file.
    m_started = true;
    return true;
}

void SdFile::reportWaveformLength(bool flag)
{
    // Waveforms still in the batch reach the unit set before the model prepares units for this
    // length.
    flushUnitStats();
    ChannelConfigModel::instance()->setWaveformLength(channel(), samplesPerWaveform(), flag ? 1 : 0);
}

arma::vec SdFile::alignedWaveform(const SpikeRecord &record, const qint16 *samples) const
{
    // One double per sample; alignInto moves the samples by the record's shift and fills the gap
    // with zeros.
    arma::vec w(static_cast<arma::uword>(samplesPerWaveform()));
    alignInto(samples, qint64(w.n_elem), record.alignmentShift, w.memptr());
    return w;
}

bool SdFile::appendSpike(SpikeRecord &record, const qint16 *samples, int byteCount)
{
    // Any append moves the file position, so readRecord must seek again.
    m_currentRecord = -1;
    // An older timestamp empties the file and the units before this spike, which then becomes
    // record 0; if emptying fails, the append fails.
    if (record.timestamp < m_lastTimestamp && !resetUnits())
        return false;
    // Each of these checks returns before the record count, the batch or the index changes.
    if (byteCount != m_waveformBytes)
        return fail(QStringLiteral("A waveform of %1 bytes does not fit records of %2.")
                        .arg(byteCount)
                        .arg(m_waveformBytes));
    if (!isWritable())
        return fail(QStringLiteral("Cannot write %1: it is not open for writing.").arg(fileName()));
    if (m_appendFailed)
        return fail(QStringLiteral("Cannot append to %1: spikes before this one could not be written.")
                        .arg(fileName()));
    // The spike's index is its place in the file. The features are computed before the header
    // bytes are written, so they are stored with it.
    const quint32 index = m_recordCount;
    record.spikeIndex = qint32(index);
    m_features->extractFeatures(samples, byteCount, record, samplingRate());

    uchar *out = appendSlot();
    if (!out)
        return false;
    record.writeHeader(out);
    // The samples follow the spike header inside the slot, converted to little-endian.
    qToLittleEndian<qint16>(samples, byteCount / 2, out + SpikeRecord::HeaderSize);

    ++m_recordCount;
    // Invalid spikes count as excluded and, while validity is known, are listed in ascending
    // order, since indices only grow. Valid ones join the batch for their unit with their shift.
    if (!record.valid) {
        ++m_excludedCount;
        if (m_validityKnown)
            m_invalidRecords.push_back(index);
    }
    else
        m_batch.add(record.unit, samples, record.alignmentShift);
    // Once UnitBatchSpikes waveforms are held, the batch goes to the unit set.
    if (m_batch.pending() >= UnitBatchSpikes)
        flushUnitStats();
    // The spike is stored whatever becomes of its index entry; a failed
    // entry only leaves its reason behind.
    if (!m_index.insert(record.timestamp, qint32(index)))
        fail(m_index.errorString());
    // Kept for the next append's ordering check.
    m_lastTimestamp = record.timestamp;
    return true;
}

void SdFile::addToUnitMean(const arma::vec &w, int unit)
{
    // Held waveforms enter the unit set first, so batched and direct updates keep their order.
    flushUnitStats();
    const UnitAccum units = unitSetOf(modelValue(ColUnits));
    // A unit set of another waveform length is left untouched.
    if (units && units->waveformLength() == int(w.n_elem))
        units->addWaveform(unit, w);
}

void SdFile::removeFromUnitMean(const arma::vec &w, int unit)
{
    flushUnitStats();
    const UnitAccum units = unitSetOf(modelValue(ColUnits));
    if (units && units->waveformLength() == int(w.n_elem))
        units->removeWaveform(unit, w);
}

bool SdFile::finalize()
{
    // The pass ends even if the rest fails, so a later openForWriting starts a new, truncating
    // pass.
    m_writingStarted = false;
    endAppending();
    // Spikes of the pass did not reach the file: it is not complete.
    if (m_appendFailed)
        return false;
    // Without letting the file's lock go: the import finishes each file of a
    // pass while it holds the pass's later files, and taking this lock again
    // behind theirs would take the files' locks in two orders.
    if (!reopen(QIODevice::ReadWrite))
        return false;
    // The header's counts catch up with this object's counts only here and in the destructor.
    setHeaderU32(24, m_recordCount);
    setHeaderU32(28, quint32(m_excludedCount));
    if (!writeHeaderBytes())
        return false;
    // Channel counts and then the components follow a header that reached the file. finishWriting
    // marks the file complete even when the components fail, and the components' result is
    // returned.
    updateChannelCounts();
    const bool pca = computePrincipalComponents();
    finishWriting();
    return pca;
}

void SdFile::finishWriting()
{
    ChannelFileBase::finishWriting();
    // An index flush failure is recorded but does not stop the file from being marked complete.
    if (!m_index.flush())
        fail(m_index.errorString());
    setModelValue(ColSdFileInit, true);
}

bool SdFile::readHeader()
{
    // The header is read into a local copy and every check runs on it, so a refused header leaves
    // m_header as it was.
    std::array<uchar, HeaderSize> read{};
    if (!readAt(0, read.data(), HeaderSize))
        return false;
    const qint32 size = qFromLittleEndian<qint32>(read.data() + 12);
    const quint32 count = qFromLittleEndian<quint32>(read.data() + 24);
    const qint32 excluded = qFromLittleEndian<qint32>(read.data() + 28);
    // Version, the u16 field and the first-record offset must be those the constructor writes.
    if (read[0] != 1 || qFromLittleEndian<quint16>(read.data() + 6) != 4
        || qFromLittleEndian<qint32>(read.data() + 8) != HeaderSize)
        return fail(QStringLiteral("%1 is not a spike file of a known version.").arg(fileName()));
    // The record size must hold the spike header plus whole 16-bit samples, and at most
    // MaxWaveformBytes of them.
    if (size < SpikeRecord::HeaderSize || (size - SpikeRecord::HeaderSize) % 2 != 0
        || size - SpikeRecord::HeaderSize > MaxWaveformBytes)
        return fail(QStringLiteral("%1 has records of %2 bytes.").arg(fileName()).arg(size));
    const int samples = (size - SpikeRecord::HeaderSize) / 2;
    const int expected = modelValue(ColSamplesPerWaveform).toInt();
    // A model value of 0 means the channel's length is unknown, and any length is accepted.
    if (expected > 0 && expected != samples)
        return fail(QStringLiteral("%1 holds waveforms of %2 samples, the channel has %3.")
                        .arg(fileName())
                        .arg(samples)
                        .arg(expected));
    if (excluded < 0 || quint32(excluded) > count)
        return fail(QStringLiteral("%1 counts %2 invalid of %3 records.").arg(fileName()).arg(excluded).arg(count));
    // The product is computed in 64 bits, since a count up to 2^32 times the record size would
    // overflow 32; the file must hold every counted record.
    if (!holdsAtLeast(HeaderSize + quint64(count) * quint64(size)))
        return false;
    m_header = read;
    m_waveformBytes = size - SpikeRecord::HeaderSize;
    m_recordCount = count;
    m_excludedCount = excluded;
    m_record.samples = QVector<qint16>(samples, 0);
    m_recordBytes = QByteArray(size, '\0');
    m_batch.setLength(samples);
    m_invalidRecords.clear();
    // The file does not list its invalid records, so validity is known only for an empty file.
    m_validityKnown = count == 0;
    // As after writeHeaderBytes, record 0 is taken as the next record, so reading it skips the
    // seek.
    m_currentRecord = 0;
    m_versionText = QStringLiteral("%1.%2").arg(m_header[0]).arg(m_header[1]);
    m_headerTrusted = true;
    return true;
}

void SdFile::decodeRecord(const uchar *bytes)
{
    // The samples buffer is sized to the current waveform length before decoding into it.
    m_record.readHeader(bytes);
    m_record.samples.resize(samplesPerWaveform());
    qFromLittleEndian<qint16>(bytes + SpikeRecord::HeaderSize, samplesPerWaveform(), m_record.samples.data());
}

bool SdFile::readRecord(quint32 index)
{
    // The buffer is rebuilt when the record size has changed since it was made.
    if (m_recordBytes.size() != recordSize())
        m_recordBytes = QByteArray(int(recordSize()), '\0');
    // Sequential reads skip the seek: after record 5 is read, m_currentRecord is 6 and the
    // position already stands at record 6.
    if (qint64(index) != m_currentRecord) {
        m_currentRecord = -1;
        if (!seekTo(recordOffset(index)))
            return false;
    }
    // A short read leaves the position unknown.
    if (!readExactly(m_recordBytes.data(), m_recordBytes.size())) {
        m_currentRecord = -1;
        return false;
    }
    decodeRecord(reinterpret_cast<const uchar *>(m_recordBytes.constData()));
    m_currentRecord = qint64(index) + 1;
    return true;
}

bool SdFile::writeRecordHeader(quint32 index, const uchar *bytes)
{
    // Writing a header leaves the position mid-record, so the next read must seek.
    m_currentRecord = -1;
    return seekTo(recordOffset(index))
           && writeExactly(reinterpret_cast<const char *>(bytes), SpikeRecord::HeaderSize);
}

SpikeRecord SdFile::changedUnit(const SpikeRecord &old, int unit, bool valid, int stamp)
{
    // Every field is copied first; only unit, previousUnit, valid and changeStamp can differ.
    SpikeRecord changed;
    old.copyFields(changed);
    // Invalid to valid keeps the record's unit, the one moveUnitStats then adds the waveform to;
    // invalid to invalid changes only the stamp and nothing else.
    if (old.valid && valid) {
        changed.previousUnit = old.unit;
        changed.unit = unit;
    } else if (old.valid) {
        changed.unit = 0;
        changed.previousUnit = -1;
    } else if (valid) {
        changed.previousUnit = -2;
    }
    changed.valid = valid;
    changed.changeStamp = stamp;
    return changed;
}

void SdFile::moveUnitStats(const SpikeRecord &old, const qint16 *samples, int unit, bool valid)
{
    // The waveform is aligned with the old record's shift, as it was when it was added to its
    // unit.
    const arma::vec w = alignedWaveform(old, samples);
    if (old.valid && valid) {
        removeFromUnitMean(w, old.unit);
        addToUnitMean(w, unit);
    } else if (old.valid) {
        removeFromUnitMean(w, old.unit);
        // The excluded count follows each change of validity; invalid to invalid leaves both the
        // means and the count alone.
        ++m_excludedCount;
    } else if (valid) {
        addToUnitMean(w, old.unit);
        --m_excludedCount;
    }
}

bool SdFile::setRecordUnit(quint32 index, int unit, bool valid)
{
    // Fills m_record with the record, whose samples moveUnitStats uses.
    if (!readRecord(index))
        return false;
    const SpikeRecord changed = changedUnit(m_record, unit, valid, changeCounter());
    uchar bytes[SpikeRecord::HeaderSize];
    changed.writeHeader(bytes);
    // The unit means and counts follow only a record that reached the file.
    if (!writeRecordHeader(index, bytes))
        return false;
    moveUnitStats(m_record, m_record.samples.constData(), unit, valid);
    // m_record then matches the file, so a later recordHeader or alignedSamples sees the change.
    changed.copyFields(m_record);
    setValidity(index, valid);
    return true;
}

bool SdFile::setRecordUnits(const std::vector<UnitChange> &changes)
{
    const qint64 size = recordSize();
    // A run covers at most BlockBytes of records: with 197-byte records that is 4194304 / 197 =
    // 21291 records.
    const qint64 perRun = std::max<qint64>(1, BlockBytes / size);
    // One stamp serves every change, as setRecordUnit would give with an unchanged counter.
    const int stamp = changeCounter();
    QByteArray run;
    for (size_t at = 0; at < changes.size();) {
        // A run: changes of consecutive records, the first of them at `first`.
        const quint32 first = changes[at].index;
        size_t end = at + 1;
        // Neighbours extend the run: changes for records 7, 8, 9 and 12 give a run of 7 to 9, then
        // 12 alone.
        while (end < changes.size() && qint64(end - at) < perRun && changes[end].index == first + (end - at))
            ++end;
        const qint64 records = qint64(end - at);
        run.resize(int(records * size));
        // A run reaching past the header's record count is not read as a block.
        if (records == 1 || first >= recordCount() || records > qint64(recordCount() - first)
            || !readAt(recordOffset(first), run.data(), run.size())) {
            // A lone record, or a run that cannot be read whole: one by one, so
            // that the changes before a failing record stay.
            for (; at < end; ++at)
                if (!setRecordUnit(changes[at].index, changes[at].unit, changes[at].valid))
                    return false;
            continue;
        }
        uchar *bytes = reinterpret_cast<uchar *>(run.data());
        // The old headers are kept so each waveform can be moved out of its former unit after the
        // write.
        std::vector<SpikeRecord> before(static_cast<size_t>(records));
        for (qint64 r = 0; r < records; ++r) {
            const UnitChange &c = changes[at + size_t(r)];
            before[size_t(r)].readHeader(bytes + r * size);
            changedUnit(before[size_t(r)], c.unit, c.valid, stamp).writeHeader(bytes + r * size);
        }
        // The run's records lie back to back: one write from the first header
        // to the end of the last carries every changed header and, between
        // them, the samples as they were read.
        m_currentRecord = -1;
        // The write ends at the last record's header, so that record's samples are not rewritten:
        // three 197-byte records give 2 x 197 + 133 = 527 bytes.
        if (!seekTo(recordOffset(first))
            || !writeExactly(run.constData(), (records - 1) * size + SpikeRecord::HeaderSize))
            return false;
        // The unit means and counts follow only records that reached the file.
        std::vector<qint16> samples(static_cast<size_t>(samplesPerWaveform()));
        // One samples buffer serves each record in turn; after the loop it holds the run's last
        // record, which m_record takes.
        for (qint64 r = 0; r < records; ++r) {
            const UnitChange &c = changes[at + size_t(r)];
            qFromLittleEndian<qint16>(bytes + r * size + SpikeRecord::HeaderSize, samplesPerWaveform(), samples.data());
            moveUnitStats(before[size_t(r)], samples.data(), c.unit, c.valid);
            setValidity(c.index, c.valid);
        }
        // m_record becomes the run's last record as changed, the same state setRecordUnit leaves.
        m_record.readHeader(bytes + (records - 1) * size);
        m_record.samples.resize(int(samples.size()));
        std::copy(samples.begin(), samples.end(), m_record.samples.begin());
        at = end;
    }
    return true;
}

void SdFile::setValidity(quint32 index, bool valid)
{
    if (!m_validityKnown)
        return;
    // A binary search in the ascending list inserts an invalid record once and removes a valid one
    // if listed, keeping the order readChosenWaveforms relies on.
    const auto at = std::lower_bound(m_invalidRecords.begin(), m_invalidRecords.end(), index);
    const bool listed = at != m_invalidRecords.end() && *at == index;
    if (!valid && !listed)
        m_invalidRecords.insert(at, index);
    else if (valid && listed)
        m_invalidRecords.erase(at);
}

bool SdFile::realignRecord(quint32 index, int shift)
{
    if (!readRecord(index))
        return false;
    // The waveform as it stands in the unit mean, taken with the old shift before the shift
    // changes.
    const arma::vec before = alignedWaveform(m_record, m_record.samples.constData());
    m_record.alignmentShift = shift;
    QVector<qint16> moved(m_record.samples.size());
    SpikeRecord::alignSamples(m_record.samples.constData(), moved.size(), shift, moved.data());
    // Features are recomputed from the samples moved by the new shift; the stored samples stay as
    // they were.
    m_features->extractFeatures(moved.constData(), qint64(moved.size()) * 2, m_record, samplingRate());
    uchar bytes[SpikeRecord::HeaderSize];
    m_record.writeHeader(bytes);
    if (!writeRecordHeader(index, bytes))
        return false;
    // Invalid records belong to no unit mean.
    if (m_record.valid) {
        removeFromUnitMean(before, m_record.unit);
        addToUnitMean(alignedWaveform(m_record, m_record.samples.constData()), m_record.unit);
    }
    return true;
}

bool SdFile::addExcludedCount(int n)
{
    // The invalid list no longer matches the count, so waveformMatrix falls back to scanning.
    m_excludedCount += n;
    m_validityKnown = false;
    return true;
}

int SdFile::changeCounter() const
{
    // Read from the channel model each time; no copy is kept here.
    return modelValue(ColChangeCounter).toInt();
}

void SdFile::incrementChangeCounter()
{
    setModelValue(ColChangeCounter, changeCounter() + 1);
}

bool SdFile::resetUnits()
{
    // Counts and the invalid list restart empty, and the position moves to the first record, so
    // the next append overwrites record 0; the file is not truncated.
    m_recordCount = 0;
    m_excludedCount = 0;
    m_currentRecord = -1;
    bool ok = seekTo(HeaderSize);
    m_batch.clear();
    m_invalidRecords.clear();
    m_validityKnown = true;
    // Each step runs even after an earlier one failed, and ok keeps the failure.
    if (!m_index.reset())
        ok = fail(m_index.errorString());
    if (const UnitAccum units = unitSetOf(modelValue(ColUnits)))
        units->deleteAll();
    return ok;
}

void SdFile::updateChannelCounts()
{
    const quint32 count = recordCount();
    setModelValue(ColWaveforms, qulonglong(count));
    setModelValue(ColValidWaveforms, qulonglong(validCount()));
    setModelValue(ColInvalidWaveforms, qulonglong(std::max(m_excludedCount, 0)));
    setModelValue(ColSamplesPerWaveform, qulonglong(samplesPerWaveform()));

    // With more records than are displayed, the end time is that of record shown, the first one
    // not displayed: with 1000 shown and 5000 records, record 1000's timestamp and last spike 999.
    // Otherwise the channel's end time is kept.
    const qulonglong shown = ConfigModel::numberSpikesToDisplay();
    qulonglong endTime = 0;
    qulonglong lastSpike = 0;
    if (count > shown) {
        if (readRecord(quint32(shown))) {
            endTime = m_record.timestamp;
            lastSpike = shown - 1;
        }
    } else {
        endTime = modelValue(ColEnd).toULongLong();
        lastSpike = quint32(count - 1);
    }
    setModelValue(ColTimespikeEnd, endTime);
    setModelValue(ColVisibleSpikeEnd, endTime);
    setModelValue(ColSpikeEnd, lastSpike);
    // Units are refreshed only for a file that has records.
    if (count > 0)
        refreshUnits();
}

void SdFile::refreshUnits()
{
    if (const UnitAccum units = unitSetOf(modelValue(ColUnits)))
        units->removeUnit(-1);
    setModelValue(ColUnits, false);
    setModelValue(ColInvalidWaveforms, qulonglong(std::max(m_excludedCount, 0)));
}

quint32 SdFile::validCount() const
{
    // The signed 64-bit difference makes a negative excluded count, or one above the record count,
    // give 0 instead of wrapping.
    const qint64 n = qint64(recordCount()) - m_excludedCount;
    return n > 0 ? quint32(n) : 0;
}

std::vector<quint32> SdFile::pcaPositions(quint32 validCount, int channel)
{
    std::vector<quint32> positions;
    // Up to MaxPcaWaveforms, every valid waveform is taken in order: 0, 1, ..., validCount - 1.
    if (validCount <= MaxPcaWaveforms) {
        positions.resize(validCount);
        for (quint32 j = 0; j < validCount; ++j)
            positions[j] = j;
        return positions;
    }
    // The same file gives the same components every time.
    std::mt19937_64 random = drawGenerator(DrawPurpose::PcaWaveforms, channel, validCount);
    // Draws are made with replacement, so a position can repeat; sorting lets both readers move
    // forward through the file once.
    positions.resize(MaxPcaWaveforms);
    for (quint32 &p : positions)
        p = quint32(drawBelow(random, validCount));
    std::sort(positions.begin(), positions.end());
    return positions;
}

bool SdFile::waveformMatrix(arma::mat &matrix)
{
    const std::vector<quint32> positions = pcaPositions(validCount(), channel());
    const qint64 samples = samplesPerWaveform();
    // All zeros first, so columns that are never filled stay zero.
    matrix.zeros(arma::uword(samples), arma::uword(positions.size()));
    if (positions.empty())
        return true;

    std::vector<qint16> wave(static_cast<size_t>(samples));
    quint32 j = 0; // valid records seen
    size_t p = 0;  // next matrix column
    // Fills the columns of the j-th valid record; false once all are filled.
    auto take = [&](const uchar *bytes) {
        // Invalid records are skipped without counting, and a repeated position fills several
        // columns from one read.
        if (bytes[SpikeRecord::ValidOffset] != 0) {
            if (positions[p] == j) {
                const qint32 shift = qFromLittleEndian<qint32>(bytes + SpikeRecord::AlignmentShiftOffset);
                qFromLittleEndian<qint16>(bytes + SpikeRecord::HeaderSize, samples, wave.data());
                for (; p < positions.size() && positions[p] == j; ++p)
                    alignInto(wave.data(), samples, shift, matrix.colptr(arma::uword(p)));
            }
            ++j;
        }
        return p < positions.size();
    };

    // Only the records the file holds whole; a record cut short is skipped.
    const qint64 size = recordSize();
    m_currentRecord = -1;
    // Records still in the append block or in the file's buffer must reach the file before it is
    // read.
    if ((openMode() & QIODevice::WriteOnly) && (!flushAppended() || !flushFileBuffer()))
        return false;
    // Only whole records on disk are read: a file with 12 records counted but 10.5 on disk gives
    // 10.
    const quint32 total = quint32(std::min<qint64>(recordCount(), std::max<qint64>(0, QFile::size() - HeaderSize) / size));
    if (total == 0)
        return true;
    // The direct reads apply only when the invalid list is complete, matching the excluded count
    // and covering every record.
    if (m_validityKnown && quint64(m_invalidRecords.size()) == quint64(std::max(m_excludedCount, 0))
        && total == m_recordCount)
        return readChosenWaveforms(positions, matrix);
    const qint64 perBlock = std::max<qint64>(1, BlockBytes / size);
    QByteArray block(int(perBlock * size), '\0');
    if (!seekTo(HeaderSize))
        return false;
    for (quint32 record = 0; record < total;) {
        const qint64 want = std::min<qint64>(perBlock, total - record) * size;
        if (!readExactly(block.data(), want))
            return false;
        const uchar *bytes = reinterpret_cast<const uchar *>(block.constData());
        // The last block may hold fewer records, and want counts only their bytes. take returns
        // false once every column is filled, so the scan stops early.
        for (qint64 r = 0; r * size < want; ++r)
            if (!take(bytes + r * size))
                return true;
        record += quint32(want / size);
    }
    return true;
}

bool SdFile::readChosenWaveforms(const std::vector<quint32> &positions, arma::mat &matrix)
{
    const qint64 samples = samplesPerWaveform();
    std::vector<qint16> wave(static_cast<size_t>(samples));
    size_t k = 0; // invalid records before the record read
    for (size_t p = 0; p < positions.size(); ++p) {
        // A repeated position copies the column already read instead of reading again.
        if (p > 0 && positions[p] == positions[p - 1]) {
            matrix.col(arma::uword(p)) = matrix.col(arma::uword(p - 1));
            continue;
        }
        // The j-th valid record is record j + k, k counting the invalid
        // records up to it.
        while (k < m_invalidRecords.size() && m_invalidRecords[k] <= positions[p] + k)
            ++k;
        // k only grows as positions ascend: with invalid records 2 and 5, position 3 passes record
        // 2 and gives record 4, while position 4 passes 5 as well and gives record 6.
        const quint32 record = quint32(positions[p] + k);
        // Each chosen record is read at its own offset; m_currentRecord stays -1 from
        // waveformMatrix.
        if (!readAt(recordOffset(record), m_recordBytes.data(), m_recordBytes.size()))
            return false;
        const uchar *bytes = reinterpret_cast<const uchar *>(m_recordBytes.constData());
        qFromLittleEndian<qint16>(bytes + SpikeRecord::HeaderSize, samples, wave.data());
        alignInto(wave.data(), samples, qFromLittleEndian<qint32>(bytes + SpikeRecord::AlignmentShiftOffset), matrix.colptr(arma::uword(p)));
    }
    return true;
}

bool SdFile::computePrincipalComponents()
{
    arma::mat x;
    if (!waveformMatrix(x))
        return false;
    // Members are emptied first, so a matrix of fewer than two waveforms writes n = 0, with m the
    // sample count.
    m_pcaVariances.reset();
    m_pcaDirections.zeros(x.n_rows, 0);
    // Fewer than two waveforms have no spread: the block stays empty.
    if (x.n_cols >= 2 && x.n_rows > 0) {
        // Each sample row is centred on its mean over the waveforms.
        x.each_col() -= arma::mean(x, 1);
        arma::mat u;
        arma::mat v;
        arma::vec s;
        // With fewer samples than waveforms, only the left vectors of the economy decomposition
        // are computed; otherwise the full decomposition runs. 32 samples and 500 waveforms give
        // 32 components, while 32 samples and 10 waveforms give 10.
        const bool ok = x.n_rows < x.n_cols ? arma::svd_econ(u, s, v, x, "left", "dc") : arma::svd(u, s, v, x, "dc");
        if (!ok)
            return fail(QStringLiteral("The principal components of channel %1 do not converge.").arg(channel()));
        // Variances are the squared singular values over the waveform count minus one, largest
        // first as the decomposition orders them; the directions keep one column of u per
        // variance.
        m_pcaVariances = arma::square(s) / double(x.n_cols - 1);
        m_pcaDirections = u.cols(0, s.n_elem - 1);
    }

    const quint32 n = quint32(m_pcaVariances.n_elem);
    const quint32 m = quint32(m_pcaDirections.n_rows);
    // The block holds 8 bytes of dimensions, n variances and m x n directions, column after
    // column: 32 samples and 32 components give 8 + 256 + 8192 = 8456 bytes.
    QByteArray block(int(8 + 8 * qint64(n) + 8 * qint64(m) * n), '\0');
    uchar *out = reinterpret_cast<uchar *>(block.data());
    qToLittleEndian<quint32>(n, out);
    qToLittleEndian<quint32>(m, out + 4);
    out += 8;
    for (quint32 i = 0; i < n; ++i, out += 8)
        putDouble(out, m_pcaVariances[i]);
    const double *d = m_pcaDirections.memptr();
    for (qint64 i = 0; i < qint64(m) * n; ++i, out += 8)
        putDouble(out, d[i]);
    m_currentRecord = -1;
    // The block starts right after the last counted record, overwriting whatever lay there.
    const bool written = seekTo(recordOffset(recordCount())) && writeExactly(block.constData(), block.size());
    // The components are freed after writing; readMatrices loads them again from the file.
    m_pcaVariances.reset();
    m_pcaDirections.reset();
    return written;
}

bool SdFile::readMatrices()
{
    // The block is found from the header's record count, so it must be the count finalize wrote.
    const qint64 at = recordOffset(recordCount());
    uchar dims[8];
    if (!readAt(at, dims, 8))
        return false;
    const quint32 n = qFromLittleEndian<quint32>(dims);
    const quint32 m = qFromLittleEndian<quint32>(dims + 4);
    // m must equal the waveform length and n cannot exceed it, which bounds the size before
    // holdsAtLeast checks the file and before anything is allocated.
    if (m != quint32(samplesPerWaveform()) || n > m)
        return fail(QStringLiteral("%1 holds %2 components of %3 samples for waveforms of %4.")
                        .arg(fileName())
                        .arg(n)
                        .arg(m)
                        .arg(samplesPerWaveform()));
    // The size is computed in 64 bits: with m = n = 8192 it is 8 x (8192 + 67108864) = 536936448
    // bytes, which still fits the int that QByteArray takes.
    const quint64 bytes = 8 * (quint64(n) + quint64(m) * n);
    if (!holdsAtLeast(quint64(at) + 8 + bytes))
        return false;
    QByteArray block(int(bytes), '\0');
    if (!readExactly(block.data(), qint64(bytes)))
        return false;
    const uchar *in = reinterpret_cast<const uchar *>(block.constData());
    m_pcaVariances.set_size(n);
    m_pcaDirections.set_size(m, n);
    for (quint32 i = 0; i < n; ++i, in += 8)
        m_pcaVariances[i] = getDouble(in);
    double *d = m_pcaDirections.memptr();
    for (qint64 i = 0; i < qint64(m) * n; ++i, in += 8)
        d[i] = getDouble(in);
    return true;
}

std::shared_ptr<SdIter> SdFile::iterator()
{
    // Each call makes a new iterator over this file, starting at record 0.
    return std::make_shared<SdIter>(this, 0);
}

QByteArray SdFile::recordHeader() const
{
    QByteArray bytes(SpikeRecord::HeaderSize, '\0');
    m_record.writeHeader(reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

QVector<qint16> SdFile::alignedSamples() const
{
    QVector<qint16> out(m_record.samples.size());
    // Uses the record's own shift; m_record.samples themselves stay unaligned.
    SpikeRecord::alignSamples(m_record.samples.constData(), out.size(), m_record.alignmentShift, out.data());
    return out;
}

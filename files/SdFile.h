// The spike file of one channel: a 320-byte header, one record per spike
// (the 133-byte SpikeRecord header followed by the int16 samples), and after
// the last record the principal components of the channel's waveforms. A
// B-tree index by timestamp lives beside it in the same name followed by ".b".
//
// Header (little-endian): 0 major version 1, 1 minor version 0, 2 channel
// (i32), 6 the value 4 (u16), 8 first-record offset 320 (i32), 12 record size
// 133 + waveform bytes (i32), 16 reserved, 20 sampling rate (i32), 24 record
// count (u32), 28 excluded record count (i32), 32 product field "KIVO" in 32
// bytes, 64 a zero byte, 65 reserved up to 320. Record i starts at
// 320 + i x record size. Principal-component block: n (u32), m (u32), n
// variance doubles (largest first), then m x n direction doubles, component
// after component.
//
// Besides the records the file keeps in step the channel's unit running means
// and deviations (the Units column), its waveform counts in the model, and
// the principal components, written when a writing pass ends (finalize).
// Appended waveforms reach the unit set in batches of at most
// UnitBatchSpikes, and always before the file closes and before any other
// change of the units.
//
// Appended records are gathered in memory and written in blocks of about
// AppendBlockBytes, at the place and with the bytes a record-by-record write
// would give. The block is small enough to stay in the processor's cache
// while the system copies it; blocks of several megabytes write slower. The block reaches the file before anything else moves the
// file position or reads it (seek, every read, close), so readers always
// see every appended record; pos and size count the records still held.
// A block that cannot be written is reported by the call that writes it and
// leaves the file failed for the rest of the pass: later appends, finalize
// and a reopening of the pass return false with the reason in lastError.
//
// The header's two counts are brought up to date only by finalize and by the
// destructor, which writes them back only over a header this object wrote or
// read successfully, and only into a file that exists.
//
// One job uses a spike file at a time, between open and close, on its own
// thread. Several operations read and write the channel model while the file
// is open (the Units column, the counts, "SdFile Init", "Change Counter"); the
// model never calls back into a file, so holding the file lock meanwhile
// cannot deadlock.
#pragma once

#include "files/BTreeIndex.h"
#include "files/ChannelFileBase.h"
#include "files/SpikeRecord.h"
#include "files/UnitStatsBatch.h"

#include <QByteArray>
#include <QVector>

#include <armadillo>
#include <array>
#include <memory>
#include <vector>

class FeatureExtraction;
class SdIter;

class SdFile : public ChannelFileBase
{
public:
    static constexpr int HeaderSize = 320;
    // Waveforms that the principal components are computed from, at most.
    static constexpr quint32 MaxPcaWaveforms = 10000;
    // Appended waveforms held back from the unit set at most.
    static constexpr int UnitBatchSpikes = 1024;
    // Appended records written to the file at once, in bytes at most (or one
    // record when a record is larger).
    static constexpr qint64 AppendBlockBytes = 256 << 10;

    SdFile(const QString &path, int channel);
    ~SdFile() override;

    // Opens the index beside the file: keep reads the existing one, otherwise
    // an empty index is started.
    bool openIndex(bool keep);
    BTreeIndex &index() { return m_index; }

    // The first call of a writing pass starts an empty file and clears the
    // channel's "SdFile Init"; later calls of the pass reopen the file at
    // writeSavedPosition.
    bool openForWriting() override;
    // Writes the appended records still held and hands the appended
    // waveforms still held back to the unit set first.
    void close() override;
    // Writes the appended records still held, then moves the file position.
    bool seek(qint64 position) override;
    // Both count the appended records not yet written.
    qint64 pos() const override;
    qint64 size() const override;
    // Writes the appended records still held; false when they cannot be
    // written, which also fails the rest of the writing pass.
    bool flushAppended();
    // Forgets the records, counts and pass; the file is untouched.
    bool reset() override;
    // Starts the file: writes the header for this sampling rate (samples per
    // second) and waveform size in bytes, with no records counted.
    bool reset(int samplingRate, int waveformBytes);
    // Tells the model the waveform length; flag makes it prepare one unit.
    void reportWaveformLength(bool flag);
    // Appends a spike: fills its index and shape features, writes it, adds
    // its aligned waveform to its unit's mean (valid spikes) and indexes it.
    // A spike older than the last one empties the file and the units first.
    // False, with the counts unchanged, on a wrong size or a short write.
    bool appendSpike(SpikeRecord &record, const qint16 *samples, int byteCount);
    // Ends a writing pass: header counts, the channel's counts, principal
    // components, completion. The file stays open read-write; the calling
    // thread's hold on it is never let go in between, on failure neither.
    bool finalize();
    // Marks the file complete, flushes the index, sets "SdFile Init".
    void finishWriting() override;

    // Reads the header back. A header that is not this format, whose record
    // size disagrees with the channel's "Samples per Waveform" (when the
    // model knows it), or that claims more records than the file holds is
    // refused and the header in memory is kept as it was.
    bool readHeader();
    bool readRecord(quint32 index) override;
    // The header's record count.
    quint32 recordCount() const override { return headerU32(24); }
    // Writes the 133 header bytes of record index.
    bool writeRecordHeader(quint32 index, const uchar *bytes);
    // Gives record index the unit, or makes it invalid or valid again, moving
    // its waveform between the unit means and stamping it with the change
    // counter. Valid to invalid clears the unit; the previous unit records
    // the old unit, -1 after an invalidation, -2 after a revalidation.
    bool setRecordUnit(quint32 index, int unit, bool valid);
    // One change of setRecordUnits.
    struct UnitChange
    {
        quint32 index = 0;
        qint32 unit = 0;
        bool valid = true;
    };
    // Applies the changes in their order exactly as setRecordUnit applies each
    // one, with the same stamps and unit means, but reads and writes runs of
    // neighbouring records at once; in ascending record order that is many
    // records per call. Only the records changed are rewritten. Stops at the
    // first record that cannot be read or written; the changes before it stay.
    bool setRecordUnits(const std::vector<UnitChange> &changes);
    // Moves record index by shift samples (positive: earlier), recomputes its
    // shape features and moves its waveform within its unit's mean.
    bool realignRecord(quint32 index, int shift);
    bool addExcludedCount(int n);

    // The channel's "Change Counter", raised once per unit edit.
    int changeCounter() const;
    void incrementChangeCounter();

    // Computes the principal components over at most MaxPcaWaveforms valid
    // waveforms and writes them after the records.
    bool computePrincipalComponents();
    // The sample positions (rows) x waveforms (columns) matrix that the
    // principal components come from, aligned waveforms of valid records.
    bool waveformMatrix(arma::mat &matrix);
    // Which valid waveforms (by their place among the valid ones) the matrix
    // takes: all below MaxPcaWaveforms, else MaxPcaWaveforms drawn at random
    // with repeats, ascending, by a generator seeded from the channel and the
    // count.
    static std::vector<quint32> pcaPositions(quint32 validCount, int channel);
    // Reads the principal-component block; its dimensions are checked against
    // the file before anything is allocated.
    bool readMatrices();
    const arma::vec &pcaVariances() const { return m_pcaVariances; }
    // One column of samples per component.
    const arma::mat &pcaDirections() const { return m_pcaDirections; }

    // Empties the file (records and index) and the channel's unit set.
    bool resetUnits();
    void updateChannelCounts();
    void refreshUnits();

    std::shared_ptr<SdIter> iterator();

    quint32 validCount() const;
    int excludedCount() const { return m_excludedCount; }
    int samplingRate() const { return headerI32(20); }
    int waveformBytes() const { return m_waveformBytes; }
    int samplesPerWaveform() const { return m_waveformBytes / 2; }
    // Records appended or known to this object; the header's count lags
    // behind it during a writing pass.
    quint32 writtenRecords() const { return m_recordCount; }
    bool isStarted() const { return m_started; }
    qint64 writeSavedPosition() const { return m_writeSavedPosition; }
    void setWriteSavedPosition(qint64 position) { m_writeSavedPosition = position; }
    QByteArray header() const;

    // The record that the last read filled.
    const SpikeRecord &record() const { return m_record; }
    QByteArray recordHeader() const;
    // The record's samples moved by its alignment shift.
    QVector<qint16> alignedSamples() const;

    // Running unit statistics of the channel's unit set, when it has one of
    // this waveform's length.
    void addToUnitMean(const arma::vec &w, int unit);
    void removeFromUnitMean(const arma::vec &w, int unit);
    // Hands the appended waveforms held back to the unit set.
    void flushUnitStats();

private:
    qint64 recordOffset(quint32 index) const;
    qint64 recordSize() const { return SpikeRecord::HeaderSize + qint64(m_waveformBytes); }
    quint32 headerU32(int offset) const;
    qint32 headerI32(int offset) const;
    void setHeaderU32(int offset, quint32 value);
    bool writeHeaderBytes();
    // Writes the appended records and hands the waveforms still held back to
    // the unit set, then lets the append block go.
    void endAppending();
    // Gives record bytes in the append block for one more record, writing
    // the block out first when it is full; null when that write fails.
    uchar *appendSlot();
    // Hands the file's own write buffer to the system.
    bool flushFileBuffer();
    // The record's aligned waveform as doubles.
    arma::vec alignedWaveform(const SpikeRecord &record, const qint16 *samples) const;
    void decodeRecord(const uchar *bytes);
    // Fills the matrix from the chosen records alone, found through the
    // invalid records known since the file was started.
    bool readChosenWaveforms(const std::vector<quint32> &positions, arma::mat &matrix);
    void setValidity(quint32 index, bool valid);
    // The record old after setRecordUnit (unit, valid) with the given stamp.
    static SpikeRecord changedUnit(const SpikeRecord &old, int unit, bool valid, int stamp);
    // Moves the waveform of old (its samples at samples) in the unit means and
    // counts as setRecordUnit (unit, valid) changes it.
    void moveUnitStats(const SpikeRecord &old, const qint16 *samples, int unit, bool valid);

    std::array<uchar, HeaderSize> m_header{};
    int m_waveformBytes = 0;
    quint32 m_recordCount = 0;
    qint32 m_excludedCount = 0;
    quint32 m_lastTimestamp = 0;
    SpikeRecord m_record;
    // One record as it lies in the file, for reads and appends.
    QByteArray m_recordBytes;
    arma::vec m_pcaVariances;
    arma::mat m_pcaDirections;
    BTreeIndex m_index;
    UnitStatsBatch m_batch;
    // The invalid records in ascending order, while this object knows every
    // record's validity (since the file was started or emptied).
    std::vector<quint32> m_invalidRecords;
    bool m_validityKnown = false;
    std::unique_ptr<FeatureExtraction> m_features;
    bool m_writingStarted = false;
    bool m_started = false;
    // The header in memory came from a successful write or read and may be
    // written back by the destructor.
    bool m_headerTrusted = false;
    qint64 m_writeSavedPosition = 0;
    // Appended records not yet written: the first m_appendUsed bytes of
    // m_append, which belong at file offset m_appendFrom. The file position
    // stays at m_appendFrom while records are held.
    std::vector<char> m_append;
    qint64 m_appendUsed = 0;
    qint64 m_appendFrom = 0;
    // A block of this writing pass could not be written.
    bool m_appendFailed = false;
};

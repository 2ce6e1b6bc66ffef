// A set of detected spikes of one channel in memory: copies of their spike
// records with the spike id of each, one scale per feature, the timestamp of
// the first record and the records the user selected. It holds a channel's
// spike slice (as the base of AccumulatorDataWfs) and the channel's centroid
// picks (handed out as ClusterDataPtr).
//
// A slice can hold millions of spikes, so the samples of all records lie in
// one flat array beside the records, not in one heap vector per record; the
// stored records carry no samples (copyRecord and samples give them).
//
// Threads: a slice is filled on a pool thread before it is shared, and its
// selection is changed by the views; the channel's centroid vector is changed
// on the GUI thread while "SpikePM" reads it to start a sort. Every operation
// therefore takes the vector's own leaf lock and hands out copies, never
// pointers into the vector; an operation that involves a second vector reads
// that one under its own lock, never holding both.
#pragma once

#include "files/SpikeRecord.h"

#include <QExplicitlySharedDataPointer>
#include <QMap>
#include <QMetaType>
#include <QVector>

#include <armadillo>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AccumulatorDataWfs;
typedef QExplicitlySharedDataPointer<AccumulatorDataWfs> FeaturesAccum;

class WfFeaturesVec
{
public:
    // Feature ids: 0-9 the principal components, 10-16 the shape features, 17 Time.
    static constexpr int FeatureCount = 18;
    static constexpr int TimeFeature = 17;

    WfFeaturesVec();
    virtual ~WfFeaturesVec();
    WfFeaturesVec(const WfFeaturesVec &) = delete;
    WfFeaturesVec &operator=(const WfFeaturesVec &) = delete;

    // Takes records as the records (their samples move into the flat store),
    // rebuilds the spike ids and the scales, and takes record 0's timestamp
    // as the first timestamp when there is a record.
    void setRecords(std::vector<SpikeRecord> records);
    // Appends plain copies of source's records at indices (in list order;
    // indices outside source are skipped) to this vector's records, sets them
    // and writes the new count into the current channel's units-to-sort column.
    // The append is one step: a concurrent clearRecords comes before or after
    // it, never in between.
    void keepSpikes(const FeaturesAccum &source, const QVector<int> &indices);
    // Writes the record count into column 38 of the model's current channel.
    void writeCentroidCount() const;
    // Empties the records only; spike ids, scales, first timestamp and the
    // selection stay.
    void clearRecords();

    int recordCount() const;
    quint32 firstTimestamp() const;
    QVector<qint32> spikeIds() const;
    // The divisor of a feature for scaled values; 0 for an id outside 0-17.
    double scale(int feature) const;

    // The feature of record index as a double; with fromStart, Time counts
    // from the first timestamp (32-bit unsigned difference); with scaled, the
    // value is divided by the feature's scale. 0 for an index outside the
    // records or a feature id outside 0-17.
    double featureValue(int index, int feature, bool scaled, bool fromStart) const;
    double featureValueFromStart(int index, int feature) const;
    // featureValueFromStart of features 0 to featureCount - 1 (at most 18) of
    // every record: one row per feature, one column per record, read in one
    // step so that a concurrent change of the records cannot mix two sets.
    arma::mat valuesFromStart(int featureCount) const;
    // This vector's absolute value divided by other's scale; Time counts from
    // other's first timestamp. Places centroids in a slice's scaled space.
    double scaledFeatureValue(const FeaturesAccum &other, int index, int feature) const;
    // Time: the last record's timestamp (0 without records). Others: the
    // largest magnitude over the records, or 1e-10 when that is 0 or there
    // are no records. 0 for an id outside 0-17.
    void featureScale(int feature, double &out) const;

    // A copy of the stored fields of record index without its samples; none
    // outside the records.
    std::optional<SpikeRecord> record(int index) const;
    // Record index with its samples (aligned by its shift when aligned is
    // set); a default record when index is outside the records.
    void copyRecord(int index, bool aligned, SpikeRecord &out) const;
    void copyRecords(bool aligned, std::vector<SpikeRecord> &out) const;
    int unitOf(int index) const;
    QVector<int> units() const;
    QVector<quint32> timestamps() const;
    // The record's samples as stored (not aligned); out stays as it is when
    // index is outside the records.
    void samples(int index, QVector<qint16> &out) const;

    // Smallest and largest sample over the aligned waveforms of all records
    // (or one record), read in place. They start at 2147483647 and
    // -2147483647 and stay so without samples.
    void sampleRange(int &min, int &max) const;
    bool spikeSampleRange(int index, int &min, int &max) const;

    // The selection maps record indices to spike ids; indices outside the
    // records are skipped, a repeated index is kept once.
    void setSelection(const QVector<int> &indices);
    void clearSelection();
    QVector<int> selectedSpikes() const;
    QVector<qint32> selectedSpikeIds() const;

private:
    // The members below the lock as setRecords builds them; made outside the lock.
    struct Store;
    static Store makeStore(std::vector<SpikeRecord> records);
    void commit(Store &store); // caller holds m_lock

    // Callers of these hold m_lock.
    bool inRange(int index) const { return index >= 0 && index < int(m_records.size()); }
    double valueLocked(int index, int feature, bool scaled, bool fromStart) const;
    void copyRecordLocked(int index, bool aligned, SpikeRecord &out) const;
    void widenRange(int index, int &min, int &max) const;

    static double rawValue(const SpikeRecord &r, int feature);
    static double scaleOf(const std::vector<SpikeRecord> &records, int feature);

    mutable std::mutex m_lock; // guards every member below
    std::vector<SpikeRecord> m_records; // samples moved out into m_samples
    std::vector<qint16> m_samples;      // samples of every record, in record order
    std::vector<qint64> m_offsets;      // record i's samples: [m_offsets[i], m_offsets[i + 1])
    QVector<qint32> m_spikeIds;
    std::vector<double> m_scales;       // empty until records are first set
    quint32 m_firstTimestamp = 0;
    QMap<qint32, qint32> m_selection; // record index -> spike id
};

// The channel's centroid vector, handed out by column 40. It shares ownership
// with the channel, so a holder on another thread may go on using it while the
// session closes.
typedef std::shared_ptr<WfFeaturesVec> ClusterDataPtr;
Q_DECLARE_METATYPE(ClusterDataPtr)

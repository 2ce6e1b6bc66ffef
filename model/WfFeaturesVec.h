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
// Threads: a slice is filled on a pool thread before it is shared and its
// records then only read; its selection is changed by the views, and guarded
// by the vector's own leaf lock. The centroid vector's records are changed
// only on the GUI thread.
#pragma once

#include "files/SpikeRecord.h"

#include <QExplicitlySharedDataPointer>
#include <QMap>
#include <QMetaType>
#include <QVector>

#include <mutex>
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
    void keepSpikes(const FeaturesAccum &source, const QVector<int> &indices);
    // Writes the record count into column 38 of the model's current channel.
    void writeCentroidCount() const;
    // Empties the records only; spike ids, scales, first timestamp and the
    // selection stay.
    void clearRecords();

    int recordCount() const { return int(m_records.size()); }
    quint32 firstTimestamp() const { return m_firstTimestamp; }
    QVector<qint32> spikeIds() const { return m_spikeIds; }
    // The divisor of a feature for scaled values; 0 for an id outside 0-17.
    double scale(int feature) const;

    // The feature of record index as a double; with fromStart, Time counts
    // from the first timestamp (32-bit unsigned difference); with scaled, the
    // value is divided by the feature's scale. 0 for an index outside the
    // records or a feature id outside 0-17.
    double featureValue(int index, int feature, bool scaled, bool fromStart) const;
    double featureValueFromStart(int index, int feature) const;
    // This vector's absolute value divided by other's scale; Time counts from
    // other's first timestamp. Places centroids in a slice's scaled space.
    double scaledFeatureValue(const FeaturesAccum &other, int index, int feature) const;
    // Time: the last record's timestamp (0 without records). Others: the
    // largest magnitude over the records, or 1e-10 when that is 0 or there
    // are no records. 0 for an id outside 0-17.
    void featureScale(int feature, double &out) const;

    // The stored fields of record index without its samples; null outside.
    const SpikeRecord *record(int index) const;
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
    bool inRange(int index) const { return index >= 0 && index < recordCount(); }
    double rawValue(const SpikeRecord &r, int feature) const;
    void widenRange(int index, int &min, int &max) const;

    std::vector<SpikeRecord> m_records; // samples moved out into m_samples
    std::vector<qint16> m_samples;      // samples of every record, in record order
    std::vector<qint64> m_offsets;      // record i's samples: [m_offsets[i], m_offsets[i + 1])
    QVector<qint32> m_spikeIds;
    std::vector<double> m_scales;       // empty until records are first set
    quint32 m_firstTimestamp = 0;

    mutable std::mutex m_selectionLock;
    QMap<qint32, qint32> m_selection; // record index -> spike id
};

// The channel's centroid vector, handed out by column 40; not owning.
typedef WfFeaturesVec *ClusterDataPtr;
Q_DECLARE_METATYPE(ClusterDataPtr)

/*
 * Holds one channel's spike records for sorting. Every waveform is packed into one flat qint16
 * array that per-record offsets index, alongside the records' spike ids and one scale per feature.
 * New contents are built into a Store outside the lock (makeStore) and swapped in under it
 * (commit), so the old arrays can be freed after unlocking. Readers lock m_lock and copy values
 * out; the *Locked helpers and widenRange expect the lock held. Scaled values divide rawValue by
 * the feature's scale, which puts every non-time feature in [-1, 1].
 */
#include "model/WfFeaturesVec.h"

#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Starting values for finding the smallest and largest sample. When no sample widens them, min
// stays above max, and that marks an empty range.
constexpr int RangeMinStart = 2147483647;
constexpr int RangeMaxStart = -2147483647;
// This scale is used when a feature is 0 for every record, so scaling never divides by zero.
constexpr double ScaleFloor = 1e-10;
}

using Lock = std::lock_guard<std::mutex>;

// One complete set of contents, built or released outside the lock. offsets has one entry more
// than records, or none when there are no records; record i's samples are samples[offsets[i],
// offsets[i+1]).
struct WfFeaturesVec::Store
{
    std::vector<SpikeRecord> records;
    std::vector<qint16> samples;
    std::vector<qint64> offsets;
    QVector<qint32> spikeIds;
    std::vector<double> scales;
};

WfFeaturesVec::WfFeaturesVec() = default;

WfFeaturesVec::~WfFeaturesVec() = default;

WfFeaturesVec::Store WfFeaturesVec::makeStore(std::vector<SpikeRecord> records)
{
    Store s;
    qint64 total = 0;
    for (const SpikeRecord &r : records)
        total += r.samples.size();
    s.samples.reserve(size_t(total));
    // Example: records with 3, 0 and 2 samples give offsets 0, 3, 3, 5, so the middle record's
    // range is empty.
    if (!records.empty())
        s.offsets.assign(records.size() + 1, 0);
    s.spikeIds.resize(int(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        SpikeRecord &r = records[i];
        s.samples.insert(s.samples.end(), r.samples.constBegin(), r.samples.constEnd());
        s.offsets[i + 1] = qint64(s.samples.size());
        r.samples = QVector<qint16>(); // frees each record's heap block as it moves
        s.spikeIds[int(i)] = r.spikeIndex;
    }
    // The scales come from the record fields, which the loop left in place; only the samples were
    // moved out.
    s.scales.assign(FeatureCount, 0.0);
    for (int f = 0; f < FeatureCount; ++f)
        s.scales[size_t(f)] = scaleOf(records, f);
    s.records = std::move(records);
    return s;
}

void WfFeaturesVec::commit(Store &store)
{
    // Swapped, so that the old contents are freed by the caller's Store after unlocking.
    m_records.swap(store.records);
    m_samples.swap(store.samples);
    m_offsets.swap(store.offsets);
    m_spikeIds.swap(store.spikeIds);
    m_scales.swap(store.scales);
    // The first record's timestamp becomes the origin for times from the start. With no records,
    // the earlier origin stays.
    if (!m_records.empty())
        m_firstTimestamp = m_records.front().timestamp;
}

void WfFeaturesVec::setRecords(std::vector<SpikeRecord> records)
{
    // The store is built before the lock is taken. It is declared first, so the lock is released
    // before the old contents it now holds are freed.
    Store store = makeStore(std::move(records));
    Lock lock(m_lock);
    commit(store);
}

void WfFeaturesVec::keepSpikes(const FeaturesAccum &source, const QVector<int> &indices)
{
    // The picks are copied under the source's lock first; the two locks are never held together.
    std::vector<SpikeRecord> picked;
    // Indices outside the source are skipped. Picks are copied unaligned, so their stored samples
    // come over unchanged.
    if (source) {
        const int available = source->recordCount();
        for (int i : indices) {
            if (i < 0 || i >= available)
                continue;
            picked.emplace_back();
            source->copyRecord(i, false, picked.back());
        }
    }
    Store old;
    {
        Lock lock(m_lock);
        // The current records are copied back out with their samples so that makeStore can repack
        // them together with the picks. Kept records come first, then the picks in index order.
        std::vector<SpikeRecord> kept(m_records.size());
        for (size_t i = 0; i < m_records.size(); ++i)
            copyRecordLocked(int(i), false, kept[i]);
        kept.insert(kept.end(), std::make_move_iterator(picked.begin()), std::make_move_iterator(picked.end()));
        old = makeStore(std::move(kept));
        commit(old);
    }
    // This is called after the lock is released because it calls recordCount, which takes m_lock,
    // and the mutex is not recursive.
    writeCentroidCount();
}

void WfFeaturesVec::writeCentroidCount() const
{
    const int count = recordCount();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(model->currentChannel(), ColNbrUnitsToSort), count, Qt::UserRole);
}

void WfFeaturesVec::clearRecords()
{
    Store old;
    // old is declared before the lock, so the lock is released first and the swapped-out arrays
    // are freed after it.
    Lock lock(m_lock);
    m_records.swap(old.records);
    m_samples.swap(old.samples);
    m_offsets.swap(old.offsets);
}

int WfFeaturesVec::recordCount() const
{
    Lock lock(m_lock);
    return int(m_records.size());
}

quint32 WfFeaturesVec::firstTimestamp() const
{
    Lock lock(m_lock);
    return m_firstTimestamp;
}

QVector<qint32> WfFeaturesVec::spikeIds() const
{
    Lock lock(m_lock);
    return m_spikeIds;
}

double WfFeaturesVec::scale(int feature) const
{
    Lock lock(m_lock);
    if (feature < 0 || feature >= int(m_scales.size()))
        return 0.0;
    return m_scales[size_t(feature)];
}

double WfFeaturesVec::rawValue(const SpikeRecord &r, int feature)
{
    switch (feature) {
    case 10: return r.peakValue;
    case 11: return r.valleyValue;
    case 12: return r.timeToMax;
    case 13: return r.timeToMin;
    case 14: return r.area;
    case 15: return r.peakFwhm;
    case 16: return r.valleyFwhm;
    case TimeFeature: return r.timestamp;
    default:
        return feature >= 0 && feature < SpikeRecord::PcaCount ? r.pca[feature] : 0.0;
    }
}

double WfFeaturesVec::valueLocked(int index, int feature, bool scaled, bool fromStart) const
{
    if (!inRange(index) || feature < 0 || feature >= FeatureCount)
        return 0.0;
    const SpikeRecord &r = m_records[size_t(index)];
    // For time from the start, the difference is taken modulo 2^32, so a counter that wrapped
    // after the first spike still gives the forward distance. Example: first 4294967290 and
    // timestamp 5 give 11.
    double value = feature == TimeFeature && fromStart ? double(quint32(r.timestamp - m_firstTimestamp))
                                                       : rawValue(r, feature);
    if (scaled)
        value /= m_scales[size_t(feature)];
    return value;
}

double WfFeaturesVec::featureValue(int index, int feature, bool scaled, bool fromStart) const
{
    Lock lock(m_lock);
    return valueLocked(index, feature, scaled, fromStart);
}

double WfFeaturesVec::featureValueFromStart(int index, int feature) const
{
    return featureValue(index, feature, false, true);
}

arma::mat WfFeaturesVec::valuesFromStart(int featureCount) const
{
    // The feature count is clamped to 0..FeatureCount. The matrix has one row per feature and one
    // column per spike, unscaled, with time measured from the first spike.
    const int features = qBound(0, featureCount, int(FeatureCount));
    Lock lock(m_lock);
    arma::mat out(arma::uword(features), arma::uword(m_records.size()));
    for (int i = 0; i < int(m_records.size()); ++i)
        for (int f = 0; f < features; ++f)
            out(arma::uword(f), arma::uword(i)) = valueLocked(i, f, false, true);
    return out;
}

double WfFeaturesVec::scaledFeatureValue(const FeaturesAccum &other, int index, int feature) const
{
    if (!other || feature < 0 || feature >= FeatureCount)
        return 0.0;
    double value = 0.0;
    {
        // Only the raw value is read under this object's lock. The lock is released before other
        // is called, so it is never held during those calls.
        Lock lock(m_lock);
        if (!inRange(index))
            return 0.0;
        value = rawValue(m_records[size_t(index)], feature);
    }
    // This places the spike in other's feature space: time is measured from other's first
    // timestamp by plain double subtraction, and the value is divided by other's scale.
    if (feature == TimeFeature)
        value -= double(other->firstTimestamp());
    return value / other->scale(feature);
}

double WfFeaturesVec::scaleOf(const std::vector<SpikeRecord> &records, int feature)
{
    // The time scale is the last record's timestamp. Other features use the largest absolute
    // value: values −3 and 2 give 3, so −3 scales to −1.
    if (feature == TimeFeature)
        return records.empty() ? 0.0 : double(records.back().timestamp);
    double largest = 0.0;
    for (const SpikeRecord &r : records)
        largest = std::max(largest, std::abs(rawValue(r, feature)));
    return largest == 0.0 ? ScaleFloor : largest;
}

void WfFeaturesVec::featureScale(int feature, double &out) const
{
    if (feature < 0 || feature >= FeatureCount) {
        out = 0.0;
        return;
    }
    Lock lock(m_lock);
    // The scale is recomputed from the current records rather than read from the stored scales.
    out = scaleOf(m_records, feature);
}

std::optional<SpikeRecord> WfFeaturesVec::record(int index) const
{
    Lock lock(m_lock);
    if (!inRange(index))
        return std::nullopt;
    SpikeRecord out;
    // Only what copyFields fills is returned. The packed samples are not read here, unlike in
    // copyRecord.
    m_records[size_t(index)].copyFields(out);
    return out;
}

void WfFeaturesVec::copyRecordLocked(int index, bool aligned, SpikeRecord &out) const
{
    // An index outside the records gives a default record; out is not left as it was.
    if (!inRange(index)) {
        out = SpikeRecord();
        return;
    }
    const SpikeRecord &r = m_records[size_t(index)];
    r.copyFields(out);
    const qint64 begin = m_offsets[size_t(index)];
    const qint64 n = m_offsets[size_t(index) + 1] - begin;
    const qint16 *src = m_samples.data() + begin;
    out.samples = QVector<qint16>(int(n));
    // A shift of 0 copies the stored samples unchanged. Aligned copies use the record's own
    // alignmentShift.
    SpikeRecord::alignSamples(src, n, aligned ? r.alignmentShift : 0, out.samples.data());
}

void WfFeaturesVec::copyRecord(int index, bool aligned, SpikeRecord &out) const
{
    Lock lock(m_lock);
    copyRecordLocked(index, aligned, out);
}

void WfFeaturesVec::copyRecords(bool aligned, std::vector<SpikeRecord> &out) const
{
    Lock lock(m_lock);
    out.resize(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        copyRecordLocked(int(i), aligned, out[i]);
}

int WfFeaturesVec::unitOf(int index) const
{
    Lock lock(m_lock);
    return inRange(index) ? m_records[size_t(index)].unit : 0;
}

QVector<int> WfFeaturesVec::units() const
{
    Lock lock(m_lock);
    QVector<int> out(int(m_records.size()));
    for (int i = 0; i < out.size(); ++i)
        out[i] = m_records[size_t(i)].unit;
    return out;
}

QVector<quint32> WfFeaturesVec::timestamps() const
{
    Lock lock(m_lock);
    QVector<quint32> out(int(m_records.size()));
    for (int i = 0; i < out.size(); ++i)
        out[i] = m_records[size_t(i)].timestamp;
    return out;
}

void WfFeaturesVec::samples(int index, QVector<qint16> &out) const
{
    Lock lock(m_lock);
    // An index out of range leaves out untouched. In range, the stored unaligned samples are
    // copied.
    if (!inRange(index))
        return;
    const qint64 begin = m_offsets[size_t(index)];
    const qint64 n = m_offsets[size_t(index) + 1] - begin;
    out.resize(int(n));
    if (n > 0)
        std::memcpy(out.data(), m_samples.data() + begin, size_t(n) * sizeof(qint16));
}

void WfFeaturesVec::widenRange(int index, int &min, int &max) const
{
    const qint64 begin = m_offsets[size_t(index)];
    const qint64 n = m_offsets[size_t(index) + 1] - begin;
    if (n == 0)
        return;
    const qint64 s = m_records[size_t(index)].alignmentShift;
    // The aligned waveform holds samples [from, to) of the stored one, and 0
    // in the places the shift vacated.
    qint64 from = 0;
    qint64 to = n;
    // Example for n = 5: s = 2 scans samples 2 to 4, s = −2 scans 0 to 2, and |s| ≥ 5 adds only
    // the 0.
    if (s != 0) {
        min = std::min(min, 0);
        max = std::max(max, 0);
        if (s >= n || -s >= n)
            return;
        if (s > 0)
            from = s;
        else
            to = n + s;
    }
    const qint16 *src = m_samples.data() + begin;
    for (qint64 i = from; i < to; ++i) {
        min = std::min(min, int(src[i]));
        max = std::max(max, int(src[i]));
    }
}

void WfFeaturesVec::sampleRange(int &min, int &max) const
{
    min = RangeMinStart;
    max = RangeMaxStart;
    Lock lock(m_lock);
    for (int i = 0; i < int(m_records.size()); ++i)
        widenRange(i, min, max);
}

bool WfFeaturesVec::spikeSampleRange(int index, int &min, int &max) const
{
    min = RangeMinStart;
    max = RangeMaxStart;
    Lock lock(m_lock);
    if (!inRange(index))
        return false;
    widenRange(index, min, max);
    return true;
}

void WfFeaturesVec::setSelection(const QVector<int> &indices)
{
    Lock lock(m_lock);
    m_selection.clear();
    // Out-of-range indices are dropped. Each kept index is stored with its spike id as it is now,
    // and a repeated index is kept once.
    for (int i : indices)
        if (inRange(i))
            m_selection.insert(i, m_spikeIds[i]);
}

void WfFeaturesVec::clearSelection()
{
    Lock lock(m_lock);
    m_selection.clear();
}

QVector<int> WfFeaturesVec::selectedSpikes() const
{
    Lock lock(m_lock);
    return m_selection.keys().toVector();
}

QVector<qint32> WfFeaturesVec::selectedSpikeIds() const
{
    Lock lock(m_lock);
    return m_selection.values().toVector();
}

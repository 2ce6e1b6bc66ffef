#include "model/WfFeaturesVec.h"

#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr int RangeMinStart = 2147483647;
constexpr int RangeMaxStart = -2147483647;
constexpr double ScaleFloor = 1e-10;
}

WfFeaturesVec::WfFeaturesVec() = default;

WfFeaturesVec::~WfFeaturesVec() = default;

void WfFeaturesVec::setRecords(std::vector<SpikeRecord> records)
{
    qint64 total = 0;
    for (const SpikeRecord &r : records)
        total += r.samples.size();

    m_samples.clear();
    m_samples.shrink_to_fit();
    m_samples.reserve(size_t(total));
    m_offsets.assign(records.size() + 1, 0);
    m_spikeIds.resize(int(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        SpikeRecord &r = records[i];
        m_samples.insert(m_samples.end(), r.samples.constBegin(), r.samples.constEnd());
        m_offsets[i + 1] = qint64(m_samples.size());
        r.samples = QVector<qint16>(); // frees each record's heap block as it moves
        m_spikeIds[int(i)] = r.spikeIndex;
    }
    if (records.empty())
        m_offsets.clear();
    m_records = std::move(records);

    m_scales.assign(FeatureCount, 0.0);
    for (int f = 0; f < FeatureCount; ++f)
        featureScale(f, m_scales[size_t(f)]);
    if (!m_records.empty())
        m_firstTimestamp = m_records.front().timestamp;
}

void WfFeaturesVec::keepSpikes(const FeaturesAccum &source, const QVector<int> &indices)
{
    std::vector<SpikeRecord> kept;
    copyRecords(false, kept);
    if (source) {
        for (int i : indices) {
            if (i < 0 || i >= source->recordCount())
                continue;
            kept.emplace_back();
            source->copyRecord(i, false, kept.back());
        }
    }
    setRecords(std::move(kept));
    writeCentroidCount();
}

void WfFeaturesVec::writeCentroidCount() const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(model->currentChannel(), ColNbrUnitsToSort), recordCount(), Qt::UserRole);
}

void WfFeaturesVec::clearRecords()
{
    m_records.clear();
    m_records.shrink_to_fit();
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_offsets.clear();
    m_offsets.shrink_to_fit();
}

double WfFeaturesVec::scale(int feature) const
{
    if (feature < 0 || feature >= int(m_scales.size()))
        return 0.0;
    return m_scales[size_t(feature)];
}

double WfFeaturesVec::rawValue(const SpikeRecord &r, int feature) const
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

double WfFeaturesVec::featureValue(int index, int feature, bool scaled, bool fromStart) const
{
    if (!inRange(index) || feature < 0 || feature >= FeatureCount)
        return 0.0;
    const SpikeRecord &r = m_records[size_t(index)];
    double value = feature == TimeFeature && fromStart ? double(quint32(r.timestamp - m_firstTimestamp))
                                                       : rawValue(r, feature);
    if (scaled)
        value /= scale(feature);
    return value;
}

double WfFeaturesVec::featureValueFromStart(int index, int feature) const
{
    return featureValue(index, feature, false, true);
}

double WfFeaturesVec::scaledFeatureValue(const FeaturesAccum &other, int index, int feature) const
{
    if (!other || !inRange(index) || feature < 0 || feature >= FeatureCount)
        return 0.0;
    double value = rawValue(m_records[size_t(index)], feature);
    if (feature == TimeFeature)
        value -= double(other->firstTimestamp());
    return value / other->scale(feature);
}

void WfFeaturesVec::featureScale(int feature, double &out) const
{
    if (feature < 0 || feature >= FeatureCount) {
        out = 0.0;
        return;
    }
    if (feature == TimeFeature) {
        out = m_records.empty() ? 0.0 : double(m_records.back().timestamp);
        return;
    }
    double largest = 0.0;
    for (const SpikeRecord &r : m_records)
        largest = std::max(largest, std::abs(rawValue(r, feature)));
    out = largest == 0.0 ? ScaleFloor : largest;
}

const SpikeRecord *WfFeaturesVec::record(int index) const
{
    return inRange(index) ? &m_records[size_t(index)] : nullptr;
}

void WfFeaturesVec::copyRecord(int index, bool aligned, SpikeRecord &out) const
{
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
    SpikeRecord::alignSamples(src, n, aligned ? r.alignmentShift : 0, out.samples.data());
}

void WfFeaturesVec::copyRecords(bool aligned, std::vector<SpikeRecord> &out) const
{
    out.resize(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        copyRecord(int(i), aligned, out[i]);
}

int WfFeaturesVec::unitOf(int index) const
{
    return inRange(index) ? m_records[size_t(index)].unit : 0;
}

QVector<int> WfFeaturesVec::units() const
{
    QVector<int> out(recordCount());
    for (int i = 0; i < out.size(); ++i)
        out[i] = m_records[size_t(i)].unit;
    return out;
}

QVector<quint32> WfFeaturesVec::timestamps() const
{
    QVector<quint32> out(recordCount());
    for (int i = 0; i < out.size(); ++i)
        out[i] = m_records[size_t(i)].timestamp;
    return out;
}

void WfFeaturesVec::samples(int index, QVector<qint16> &out) const
{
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
    for (int i = 0; i < recordCount(); ++i)
        widenRange(i, min, max);
}

bool WfFeaturesVec::spikeSampleRange(int index, int &min, int &max) const
{
    min = RangeMinStart;
    max = RangeMaxStart;
    if (!inRange(index))
        return false;
    widenRange(index, min, max);
    return true;
}

void WfFeaturesVec::setSelection(const QVector<int> &indices)
{
    std::lock_guard<std::mutex> lock(m_selectionLock);
    m_selection.clear();
    for (int i : indices)
        if (inRange(i))
            m_selection.insert(i, m_spikeIds[i]);
}

void WfFeaturesVec::clearSelection()
{
    std::lock_guard<std::mutex> lock(m_selectionLock);
    m_selection.clear();
}

QVector<int> WfFeaturesVec::selectedSpikes() const
{
    std::lock_guard<std::mutex> lock(m_selectionLock);
    return m_selection.keys().toVector();
}

QVector<qint32> WfFeaturesVec::selectedSpikeIds() const
{
    std::lock_guard<std::mutex> lock(m_selectionLock);
    return m_selection.values().toVector();
}

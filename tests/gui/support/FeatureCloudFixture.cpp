/*
 * Builds a synthetic spike slice and installs it into a channel of the model. Records are
 * scattered uniformly around each cluster's centre on three PCA axes, and one anchor record is
 * appended. From these records the expected scene position of each record is computed
 * independently of the view. The channel then gets its waveform length, a unit set holding each
 * cluster's count, and the features. m_units and m_scene are indexed by record number and back
 * recordCount, unitOf, recordsOfUnit and scenePosition.
 */
#include "tests/gui/support/FeatureCloudFixture.h"

#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

namespace {

// Every record's samples are this many zeros, matching the length given to the channel and the
// zero waveforms added to the unit set.
constexpr int kWaveformLength = 48;
// Raw principal-component values per scaled unit.
constexpr double kRawPerUnit = 1000.0;
// Where the anchor spike lies on every axis, in the clusters' units.
constexpr double kAnchor = 1.25;

} // namespace

QVector<FeatureCloudFixture::Cluster> FeatureCloudFixture::threeUnits(int perUnit, float spread)
{
    return {{1, QVector3D(0.6f, 0.5f, 0.2f), perUnit, spread},
            {2, QVector3D(-0.5f, 0.4f, -0.3f), perUnit, spread},
            {3, QVector3D(0.1f, -0.6f, 0.5f), perUnit, spread}};
}

void FeatureCloudFixture::resetModel(int channelCount)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(channelCount, 30000);
}

FeaturesAccum FeatureCloudFixture::install(int channel, const QVector<Cluster> &clusters, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<SpikeRecord> records;
    QVector<int> left;
    int total = 0;
    for (const Cluster &c : clusters) {
        left.append(c.count);
        total += c.count;
    }
    m_units.clear();
    // Round robin: each pass takes one record from every cluster with records left, so counts 2
    // and 1 give units 1, 2, 1; with no clusters or all counts 0 the loop does not run.
    while (int(records.size()) < total) {
        for (int k = 0; k < clusters.size(); ++k) {
            if (left[k] == 0)
                continue;
            --left[k];
            const Cluster &c = clusters[k];
            SpikeRecord r;
            // Record i gets timestamp 100 (i + 1) and spike index i, as records.size() is i before
            // the push.
            r.timestamp = quint32(100 * (records.size() + 1));
            for (int a = 0; a < 3; ++a) {
                // generateDouble lies in [0, 1), so the offset lies in [-spread, spread); centre
                // 0.6 with offset 0.05 stores round(650.0) = 650.
                const double offset = c.spread * (2.0 * random.generateDouble() - 1.0);
                r.pca[a] = std::round((double(c.centre[a]) + offset) * kRawPerUnit);
            }
            r.unit = c.unit;
            r.spikeIndex = qint32(records.size());
            r.samples = QVector<qint16>(kWaveformLength, 0);
            records.push_back(r);
            m_units.append(c.unit);
        }
    }
    // One unsorted spike (unit 0, outside the unit set, so neither drawn nor
    // picked) far out on every axis sets the scales, so that the clusters lie
    // well inside the view rather than at its edge.
    SpikeRecord anchor;
    // The anchor keeps the record's default unit, and m_units records 0 for it, so
    // recordsOfUnit(0) returns its index, the last.
    anchor.timestamp = quint32(100 * (records.size() + 1));
    for (int a = 0; a < 3; ++a)
        anchor.pca[a] = kAnchor * kRawPerUnit;
    anchor.spikeIndex = qint32(records.size());
    anchor.samples = QVector<qint16>(kWaveformLength, 0);
    records.push_back(anchor);
    m_units.append(0);

    // The anchor puts 1250 on every axis, so each largest is at least 1250 and no axis divides by
    // zero; a raw 600 with largest 1250 lands at 100 × 600 / 1250 = 48.
    double largest[3] = {0, 0, 0};
    for (const SpikeRecord &r : records)
        for (int a = 0; a < 3; ++a)
            largest[a] = std::max(largest[a], std::abs(r.pca[a]));
    m_scene.clear();
    for (const SpikeRecord &r : records)
        m_scene.append(QVector3D(float(100 * r.pca[0] / largest[0]), float(100 * r.pca[1] / largest[1]),
                                 float(100 * r.pca[2] / largest[2])));

    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setWaveformLength(channel, kWaveformLength, 0);
    m->setWaveformLength(channel, kWaveformLength, clusters.size());
    // The unit set is read back after both setWaveformLength calls; when it is null no waveforms
    // are added, otherwise each cluster's unit gets zero waveforms with its count.
    const UnitAccum units = m->value(channel, ColUnits).value<UnitAccum>();
    if (units) {
        const arma::vec zero(kWaveformLength, arma::fill::zeros);
        for (const Cluster &c : clusters)
            units->addWaveforms(c.unit, zero, zero, c.count);
    }
    FeaturesAccum features(new AccumulatorDataWfs);
    features->setRecords(std::move(records));
    // Features are written at UserRole before the UserRole write of false to ColUnits, in the
    // order the header describes.
    m->setData(m->index(channel, ColFeatures), QVariant::fromValue(features), Qt::UserRole);
    m->setData(m->index(channel, ColUnits), false, Qt::UserRole);
    return features;
}

// Linear scan over m_units, so the indexes come out in record order.
QVector<int> FeatureCloudFixture::recordsOfUnit(int unit) const
{
    QVector<int> out;
    for (int i = 0; i < m_units.size(); ++i)
        if (m_units[i] == unit)
            out.append(i);
    return out;
}

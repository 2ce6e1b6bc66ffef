/*
 * Builds fixture samples, energies and spike records in code and hands them to the
 * ChannelConfigModel singleton through its own setters and deliver calls. The time slice sets the
 * timeline and visible range before it delivers the samples. The spike slice stores the features
 * first, then sizes the unit set, fills it with every record's waveform, and only then writes the
 * correlograms and the units flag.
 */
#include "tests/gui/support/SliceInstaller.h"

#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/NumericHelpers.h"
#include "model/UnitSet.h"

#include <QMap>

void SliceInstaller::installTimeSlice(int channel, const QVector<qint16> &samples, quint64 start)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    // The timeline gets the absolute window [start, start + n), while the visible range is given
    // as 0 to n.
    m->setTimelineRange(channel, start, start + quint64(samples.size()));
    m->setVisibleRange(channel, 0, quint64(samples.size()));
    RawDataAccum raw;
    raw.samples() = samples;
    m->deliverTimeseries(channel, raw);
}

void SliceInstaller::installEnergy(int channel, const QVector<double> &energy)
{
    EnergyDataAccum trace;
    trace.values() = energy;
    ChannelConfigModel::instance()->deliverEnergy(channel, trace);
}

QVector<qint16> SliceInstaller::traceWithSpikes(int n, const QVector<int> &positions, int amplitude)
{
    // A negative n gives an empty trace. Each spike rises for k = 0..7 and falls for k = 8..15:
    // with amplitude 800, k = 4 gives 400 and k = 8 gives the full 800. Spikes near either end are
    // cut off at the trace bounds.
    QVector<qint16> samples(qMax(0, n), 0);
    for (int p : positions)
        for (int k = 0; k < 16; ++k)
            if (p + k >= 0 && p + k < samples.size())
                samples[p + k] = qint16(amplitude * (k < 8 ? k : 16 - k) / 8);
    return samples;
}

QVector<qint16> SliceInstaller::unitShape(int unit)
{
    QVector<qint16> s(waveformLength, 0);
    for (int i = 0; i < waveformLength; ++i) {
        if (unit == 1)
            s[i] = qint16(qMax(0, 400 - 50 * qAbs(i - 8)));
        else if (unit == 2)
            s[i] = qint16(-qMax(0, 400 - 50 * qAbs(i - 12)));
        else if (unit == 3)
            s[i] = qint16(i >= 16 && i <= 23 ? 100 : 0);
    }
    return s;
}

std::vector<SpikeRecord> SliceInstaller::threeUnits(int perUnit)
{
    std::vector<SpikeRecord> records;
    for (int i = 0; i < 3 * perUnit; ++i) {
        // The unit cycles 1, 2, 3 and i / 3 is the spike's place within its unit: record 4 is unit
        // 2's second spike, with components (201, -99).
        const int unit = i % 3 + 1;
        SpikeRecord r;
        r.timestamp = quint32(1000 * (i + 1));
        r.spikeIndex = i;
        r.unit = unit;
        r.samples = unitShape(unit);
        r.pca[0] = 100.0 * unit + i / 3;
        r.pca[1] = -50.0 * unit + i / 3;
        // These values match unitShape: unit 1 peaks at 400 at sample 8, unit 2 bottoms at -400 at
        // sample 12, and unit 3's plateau starts at 16.
        r.peakValue = unit == 1 ? 400 : unit == 3 ? 100 : 0;
        r.valleyValue = unit == 2 ? -400 : 0;
        r.timeToMax = unit == 1 ? 8 : unit == 3 ? 16 : 0;
        r.timeToMin = unit == 2 ? 12 : 0;
        records.push_back(r);
    }
    return records;
}

void SliceInstaller::installSpikeSlice(int channel, const std::vector<SpikeRecord> &records)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    FeaturesAccum features(new AccumulatorDataWfs);
    features->setRecords(records);
    m->setData(m->index(channel, ColFeatures), QVariant::fromValue(features), Qt::UserRole);

    // The length comes from the first record; QVector::value() pads a shorter record's waveform
    // with zeros.
    const int length = records.empty() ? waveformLength : records.front().samples.size();
    // QMap orders the groups by unit number; the pointers stay valid because records is not
    // changed here.
    QMap<int, QVector<const SpikeRecord *>> byUnit;
    for (const SpikeRecord &r : records)
        byUnit[r.unit].append(&r);
    m->setWaveformLength(channel, length, 0);
    // The second call passes the number of distinct units, 3 for the fixture.
    m->setWaveformLength(channel, length, byUnit.size());
    const UnitAccum units = m->value(channel, ColUnits).value<UnitAccum>();
    // Without a unit set in the model, the waveforms, correlograms and units flag are skipped.
    if (!units)
        return;
    for (auto it = byUnit.cbegin(); it != byUnit.cend(); ++it) {
        for (const SpikeRecord *r : it.value()) {
            arma::vec w(static_cast<arma::uword>(length), arma::fill::zeros);
            for (int i = 0; i < length; ++i)
                w[size_t(i)] = r->samples.value(i);
            units->addWaveform(it.key(), w);
        }
    }
    std::vector<Correlogram> correlograms;
    computeCorrelograms(m->value(channel, ColSampleRate).toInt(), *features, correlograms);
    units->setCorrelograms(std::move(correlograms));
    // The flag is written false and then true, so the final write always changes the cell from
    // false to true.
    m->setData(m->index(channel, ColUnits), false, Qt::UserRole);
    m->setData(m->index(channel, ColUnits), true, Qt::UserRole);
}

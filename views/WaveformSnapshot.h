// The waveforms of one spike slice flattened for drawing and hit tests: the
// stored samples of every record in one array, the record's unit beside it.
// A slice's records never change once it is shared (a new slice is a new
// Features value), so a snapshot stays valid as long as it is taken from the
// same value. The hit tests are pure functions on it, usable without a window.
//
// Scene coordinates are those of the waveform overlay: x is the sample index
// within a waveform, y is minus the sample value.
#pragma once

#include <QLineF>
#include <QVector>

#include <functional>
#include <vector>

class WfFeaturesVec;

class WaveformSnapshot
{
public:
    WaveformSnapshot() = default;
    // Copies the records' stored samples and units, one record at a time.
    explicit WaveformSnapshot(const WfFeaturesVec &features);

    int count() const { return int(m_units.size()); }
    int unitOf(int record) const { return m_units[size_t(record)]; }
    int sampleCount(int record) const { return int(m_offsets[size_t(record) + 1] - m_offsets[size_t(record)]); }
    const qint16 *samples(int record) const { return m_samples.data() + m_offsets[size_t(record)]; }

    // Distance of the scene point (x, y) from a waveform of n samples (at
    // least two), one sample step counting as ten amplitude units; tol + 1
    // when y lies more than tol outside the two samples around x.
    static double distance(const qint16 *s, int n, double x, double y, int tol);

    // The record nearest to (x, y) among those whose unit is visible, or -1.
    // A later record replaces the best one found only when its distance is
    // below that distance's integer part.
    int nearestWaveform(double x, double y, int tolerance, const std::function<bool(int)> &unitVisible) const;
    // Records, ascending, of visible units whose waveform the line crosses by
    // the rule of the line cut (ManualSortTemplate::crosses), so that a line
    // highlights exactly the spikes the cut assigns.
    QVector<int> waveformsCrossing(const QLineF &line, const std::function<bool(int)> &unitVisible) const;

private:
    std::vector<qint16> m_samples;
    std::vector<qint64> m_offsets{0};
    std::vector<int> m_units;
};

/*
 * Flattens a Features value's records into one sample array and answers hit tests on it. The
 * constructor appends each record's samples and then pushes the array's new size, so record i
 * spans m_offsets[i] up to m_offsets[i + 1] and a record with no samples has an empty span.
 * distance measures a point against the segment between the two samples around x. nearestWaveform
 * and waveformsCrossing scan the records in order and skip units the caller reports hidden.
 */
#include "views/WaveformSnapshot.h"

#include "engine/ManualSortTemplate.h"
#include "model/WfFeaturesVec.h"

#include <algorithm>
#include <cmath>

WaveformSnapshot::WaveformSnapshot(const WfFeaturesVec &features)
{
    const QVector<int> units = features.units();
    m_units.assign(units.cbegin(), units.cend());
    // m_offsets already holds the leading 0, so one end offset per record makes size + 1 entries.
    m_offsets.reserve(m_units.size() + 1);
    QVector<qint16> buffer;
    for (int i = 0; i < int(m_units.size()); ++i) {
        buffer.clear();
        features.samples(i, buffer);
        m_samples.insert(m_samples.end(), buffer.cbegin(), buffer.cend());
        m_offsets.push_back(qint64(m_samples.size()));
    }
}

double WaveformSnapshot::distance(const qint16 *s, int n, double x, double y, int tol)
{
    if (n < 2)
        return tol + 1;
    // Clamping keeps k + 1 in range: with n = 5 and x = 4.3, k becomes 3 and s[3], s[4] are used.
    if (x >= n - 1)
        x = n - 2;
    const int k = int(std::floor(x));
    // Points left of the first sample count as out of reach.
    if (k < 0)
        return tol + 1;
    const double a = -s[k];
    const double b = -s[k + 1];
    if (y > tol + std::max(a, b) || y < std::min(a, b) - tol)
        return tol + 1;
    // A flat segment needs no slope: the distance is just vertical.
    if (a == b)
        return std::abs(y - a);
    // The line through (10k, a) and (10k + 10, b), in the form dy X - dx Y + c = 0.
    const double x1 = 10.0 * k, dx = 10.0, dy = b - a;
    // Perpendicular distance with x scaled by ten: a = 0, b = 10, k = 0, x = 0.5, y = 0 gives
    // |10·5 − 10·0| / √200 ≈ 3.54.
    return std::abs(dy * (10.0 * x - x1) - dx * (y - a)) / std::sqrt(dx * dx + dy * dy);
}

int WaveformSnapshot::nearestWaveform(double x, double y, int tolerance,
                                      const std::function<bool(int)> &unitVisible) const
{
    int best = -1;
    double bestDistance = 8000;
    int tol = tolerance;
    for (int i = 0; i < count(); ++i) {
        const int n = sampleCount(i);
        if (n == 0 || !unitVisible(m_units[size_t(i)]))
            continue;
        const double d = distance(samples(i), n, x, y, tol);
        if (d < tol && d < bestDistance) {
            best = i;
            // The shrunk tolerance also narrows the quick reject in distance for the records still
            // to come.
            tol = int(d);
            bestDistance = d;
        }
    }
    return best;
}

QVector<int> WaveformSnapshot::waveformsCrossing(const QLineF &line, const std::function<bool(int)> &unitVisible) const
{
    QVector<int> result;
    for (int i = 0; i < count(); ++i)
        if (unitVisible(m_units[size_t(i)]) && ManualSortTemplate::crosses(line, samples(i), sampleCount(i)))
            result.append(i);
    return result;
}

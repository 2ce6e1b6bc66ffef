/*
 * Finds the alignment shift of spike waveforms: findLocalExtrema lists turning points,
 * pickExtremum picks the mode's one, and align compares that with a per-group reference set by the
 * group's first waveform.
 */
#include "engine/WaveformAligner.h"

#include <cstdlib>

LocalExtrema findLocalExtrema(const QVector<qint16> &x)
{
    LocalExtrema e;
    const int n = x.size();
    // i stays two samples from either end so both differences are in range; x[i-2] = 5, x[i] = 3,
    // x[i+2] = 4 give d1 = -2 and d2 = 1, a minimum.
    for (int i = 2; i + 2 < n; ++i) {
        const int d1 = x[i] - x[i - 2];
        const int d2 = x[i + 2] - x[i];
        if (d1 <= 0 && d2 > 0)
            e.minima.append(i);
        else if (d1 > 0 && d2 <= 0)
            e.maxima.append(i);
    }
    return e;
}

// One reference slot per named unit, indexed by the unit's position in units, or a single slot for
// all waveforms.
WaveformAligner::WaveformAligner(int channel, int mode, int maxShift, const QVector<int> &units)
    : m_mode(mode)
    , m_maxShift(maxShift)
    , m_channel(channel)
    , m_units(units)
    , m_allUnits(units.isEmpty())
    , m_hasReference(m_allUnits ? 1 : units.size(), 0)
    , m_reference(m_allUnits ? 1 : units.size(), 0)
{
}

void WaveformAligner::align(const QVector<qint16> &waveform, qint32 &shift, int unit)
{
    const int group = m_allUnits ? 0 : m_units.indexOf(unit);
    if (group < 0)
        return;
    if (!m_hasReference[group]) {
        m_reference[group] = pickExtremum(waveform, findLocalExtrema(waveform), group);
        m_hasReference[group] = 1;
        shift = 0;
        return;
    }
    alignToReference(waveform, shift, group);
}

void WaveformAligner::alignToReference(const QVector<qint16> &waveform, qint32 &shift, int group) const
{
    const int position = pickExtremum(waveform, findLocalExtrema(waveform), group);
    // In 64 bits, so neither the difference nor its absolute value can overflow.
    const qint64 diff = qint64(position) - m_reference[group];
    if (std::llabs(diff) <= qint64(m_maxShift))
        shift = qint32(diff);
}

int WaveformAligner::pickExtremum(const QVector<qint16> &x, const LocalExtrema &extrema, int group) const
{
    switch (m_mode) {
    case Original:
        // The stored reference itself: in this mode every shift comes out 0 when maxShift is not
        // negative.
        return m_reference.value(group, 0);
    case GlobalMin: {
        int best = 0;
        for (int i = 0; i < extrema.minima.size(); ++i)
            if (i == 0 || x[extrema.minima[i]] < x[best])
                best = extrema.minima[i];
        return best;
    }
    case GlobalMax: {
        int best = 0;
        for (int i = 0; i < extrema.maxima.size(); ++i)
            if (i == 0 || x[extrema.maxima[i]] > x[best])
                best = extrema.maxima[i];
        return best;
    }
    default:
        return 0;
    }
}

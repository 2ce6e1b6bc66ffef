/*
 * Accumulates per-unit running sums and sums of squares of waveform samples, found through sumsOf,
 * until mergeInto hands each non-empty total to a unit set of the same waveform length and zeroes
 * the batch while keeping its unit entries.
 */
#include "files/UnitStatsBatch.h"

#include "model/UnitSet.h"

void UnitStatsBatch::setLength(int length)
{
    // Entries are dropped because their vectors have the old length.
    m_length = length > 0 ? length : 0;
    m_units.clear();
    m_last = 0;
    m_pending = 0;
}

UnitStatsBatch::Sums &UnitStatsBatch::sumsOf(int unit)
{
    if (m_last < m_units.size() && m_units[m_last].unit == unit)
        return m_units[m_last];
    for (m_last = 0; m_last < m_units.size(); ++m_last)
        if (m_units[m_last].unit == unit)
            return m_units[m_last];
    Sums s;
    s.unit = unit;
    s.sum.zeros(arma::uword(m_length));
    s.squares.zeros(arma::uword(m_length));
    m_units.push_back(std::move(s));
    m_last = m_units.size() - 1;
    return m_units.back();
}

void UnitStatsBatch::add(int unit, const qint16 *samples, int shift)
{
    Sums &s = sumsOf(unit);
    double *sum = s.sum.memptr();
    double *squares = s.squares.memptr();
    const qint64 n = m_length;
    // Samples moved out of the waveform count as 0 and add nothing.
    const qint64 from = shift > 0 ? 0 : std::min<qint64>(n, -qint64(shift));
    const qint64 to = shift > 0 ? std::max<qint64>(0, n - shift) : n;
    // With length 4 and shift 1, i runs 0 to 2 reading samples 1 to 3; with shift -1, i runs 1 to
    // 3 reading samples 0 to 2.
    for (qint64 i = from; i < to; ++i) {
        const double v = samples[i + shift];
        sum[i] += v;
        squares[i] += v * v;
    }
    ++s.count;
    ++m_pending;
}

void UnitStatsBatch::mergeInto(UnitSet *set)
{
    if (set && set->waveformLength() == m_length)
        for (const Sums &s : m_units)
            if (s.count > 0)
                set->addWaveforms(s.unit, s.sum, s.squares, s.count);
    clear();
}

void UnitStatsBatch::clear()
{
    for (Sums &s : m_units) {
        s.sum.zeros();
        s.squares.zeros();
        s.count = 0;
    }
    m_pending = 0;
}

#include "engine/AccumulatorPeakHeights.h"

#include "model/NumericHelpers.h"

#include <cmath>
#include <type_traits>

HistogramRange makePeakHeightHistogramRange(qint32 sampleMin, qint32 sampleMax)
{
    const qint32 m = qMax(qAbs(sampleMin), qAbs(sampleMax));
    HistogramRange range;
    range.minimum = -m;
    range.maximum = m;
    range.binCount = m < 1024 ? 2 * m + 1 : 2048;
    return range;
}

HistogramRange makeEnergyHistogramRange(qint32 sampleMin, qint32 sampleMax, bool isSigned)
{
    const double m = qMax(sampleMax, -sampleMin);
    const double scaled = signedLogScale(m * m);
    // Samples of at most 16 bits keep the scale below 21000; a window of zeros gives
    // minus infinity, which must not reach the integer conversion.
    const qint32 top = std::isfinite(scaled) && scaled > 0 ? qint32(scaled) : 0;
    HistogramRange range;
    range.maximum = top;
    range.minimum = isSigned ? -top : 0;
    range.binCount = isSigned ? 2 * (top / 10) : top / 10;
    return range;
}

template <typename T>
void AccumulatorPeakHeights<T>::setup(const HistogramRange &range)
{
    m_range = range;
    m_mean = 0;
    const int bins = qMax(0, range.binCount);
    m_binWidth = bins > 0 ? (double(range.maximum) - double(range.minimum) + 1.0) / bins : 1.0;
    m_counts.fill(0, bins);
    m_histogram = HistogramDataAccum();
}

template <typename T>
int AccumulatorPeakHeights<T>::binOf(double value) const
{
    const double bin = std::ceil((value - m_range.minimum) / m_binWidth);
    if (!(bin > 0))
        return 0;  // also minus infinity
    const int last = m_counts.size() - 1;
    return bin >= last ? last : int(bin);
}

template <typename T>
void AccumulatorPeakHeights<T>::accumulate(qint64 count, const T *values)
{
    if (m_counts.isEmpty() || count < 3)
        return;
    qint64 *counts = m_counts.data();
    // Differences at full width: a 16-bit difference can need 17 bits.
    using Wide = typename std::conditional<std::is_integral<T>::value, qint32, double>::type;
    bool rising = Wide(values[1]) - Wide(values[0]) > 0;
    for (qint64 i = 1; i + 1 < count; ++i) {
        const bool next = Wide(values[i + 1]) - Wide(values[i]) > 0;
        if (next != rising && !std::isnan(double(values[i])))
            ++counts[binOf(double(values[i]))];
        rising = next;
    }
}

template <typename T>
HistogramDataAccum AccumulatorPeakHeights<T>::statistics()
{
    const int bins = m_counts.size();
    QVector<double> &values = m_histogram.values();
    values.resize(bins);
    double total = 0.0, sum = 0.0, squares = 0.0;
    for (int i = 0; i < bins; ++i) {
        const qint64 k = m_counts.at(i);
        values[i] = k > 0 ? std::log(double(k)) : 0.0;
        const double c = (i + 0.5) * m_binWidth + m_range.minimum;
        total += double(k);
        sum += c * double(k);
        squares += c * c * double(k);
    }
    qint32 deviation = 0;
    m_mean = 0;
    if (total > 0) {
        m_mean = qint32(sum / total);
        const double variance = squares / total - double(m_mean) * double(m_mean);
        deviation = variance > 0 ? qint32(std::sqrt(variance)) : 0;
    }
    QVector<qint32> &statistics = m_histogram.statistics();
    statistics = {m_mean, deviation, m_range.minimum, m_range.maximum, qint32(bins)};
    return m_histogram;
}

template class AccumulatorPeakHeights<qint16>;
template class AccumulatorPeakHeights<double>;

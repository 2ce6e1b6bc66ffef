#include "engine/AccumulatorPeakHeights.h"

#include "model/NumericHelpers.h"

#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Magnitudes whose logarithms are finite and far from the ends of the double range.
constexpr double smallMagnitude = 1e-300;
constexpr double largeMagnitude = 1e300;
// Neighbours whose magnitudes differ by more than this ratio have logarithms at least
// 1e-9 apart, some thousand times the largest rounding error of log (one unit in the
// last place, below 1.2e-13 for these magnitudes) and of the scaling by 1000 after it.
constexpr double apartRatio = 1.0 + 1e-9;

// Whether signedLogScale(next) - signedLogScale(previous) > 0, exactly as computed
// from the two logarithms. Between values of one sign clearly apart the logarithm
// keeps their order (it rises with the value for positives and, negated, for
// negatives too); equal values have equal logarithms. The rest (zeros, signs that
// differ, near ties, non-finite and extreme values) takes the logarithms.
inline bool signedLogRises(double next, double previous)
{
    const double a = std::fabs(next);
    const double b = std::fabs(previous);
    if (a >= smallMagnitude && a <= largeMagnitude && b >= smallMagnitude && b <= largeMagnitude
        && std::signbit(next) == std::signbit(previous)) {
        if (a > b * apartRatio)
            return !std::signbit(next);
        if (b > a * apartRatio)
            return std::signbit(next);
    }
    if (next == previous)
        return false;
    return signedLogScale(next) - signedLogScale(previous) > 0;
}

// Turning points are collected per chunk of samples and counted after it, which
// keeps the search free of branches on the data.
constexpr int turningChunk = 4096;

// rises[k], k < length: 1 when signedLogScale(v[k + 1]) - signedLogScale(v[k]) > 0
// surely holds and 0 when it surely does not, by the test of signedLogRises; 2 where
// only the logarithms can tell. Reads v[0] to v[length].
template <typename T>
void markRises(const T *v, int length, qint64 *rises)
{
    int k = 0;
#if defined(__SSE2__)
    if (std::is_same<T, double>::value) {
        const double *d = reinterpret_cast<const double *>(v);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
        const __m128d small = _mm_set1_pd(smallMagnitude);
        const __m128d large = _mm_set1_pd(largeMagnitude);
        const __m128d ratio = _mm_set1_pd(apartRatio);
        const __m128d zero = _mm_setzero_pd();
        const __m128i one = _mm_set1_epi64x(1);
        const __m128i two = _mm_set1_epi64x(2);
        for (; k + 2 <= length; k += 2) {
            const __m128d next = _mm_loadu_pd(d + k + 1);
            const __m128d here = _mm_loadu_pd(d + k);
            const __m128d a = _mm_and_pd(next, magnitude);
            const __m128d b = _mm_and_pd(here, magnitude);
            const __m128d inRange = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(a, small), _mm_cmple_pd(a, large)),
                                               _mm_and_pd(_mm_cmpge_pd(b, small), _mm_cmple_pd(b, large)));
            const __m128d nextNegative = _mm_cmplt_pd(next, zero);
            const __m128d clear = _mm_andnot_pd(_mm_xor_pd(nextNegative, _mm_cmplt_pd(here, zero)), inRange);
            const __m128d away = _mm_cmpgt_pd(a, _mm_mul_pd(b, ratio));
            const __m128d toward = _mm_cmpgt_pd(b, _mm_mul_pd(a, ratio));
            const __m128i decided = _mm_castpd_si128(_mm_and_pd(clear, _mm_or_pd(away, toward)));
            const __m128i rise = _mm_and_si128(_mm_castpd_si128(_mm_xor_pd(away, nextNegative)), one);
            const __m128i flag = _mm_or_si128(_mm_and_si128(decided, rise), _mm_andnot_si128(decided, two));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(rises + k), flag);
        }
    }
#endif
    for (; k < length; ++k) {
        const double next = double(v[k + 1]);
        const double here = double(v[k]);
        const double a = std::fabs(next);
        const double b = std::fabs(here);
        const bool clear = a >= smallMagnitude && a <= largeMagnitude && b >= smallMagnitude
                           && b <= largeMagnitude && (next < 0) == (here < 0);
        const bool away = a > b * apartRatio;
        const bool toward = b > a * apartRatio;
        rises[k] = clear && (away || toward) ? qint64(away != (next < 0)) : 2;
    }
}

} // namespace

template <typename T>
void AccumulatorPeakHeights<T>::setup(const HistogramRange &range)
{
    m_range = range;
    m_mean = 0;
    const int bins = qMax(0, range.binCount);
    m_binWidth = bins > 0 ? (double(range.maximum) - double(range.minimum) + 1.0) / bins : 1.0;
    m_counts.fill(0, bins);
    m_histogram = HistogramDataAccum();
    m_sampleBins.clear();
    if (std::is_same<T, qint16>::value && bins > 0)
        buildSampleBins();
}

template <typename T>
void AccumulatorPeakHeights<T>::buildSampleBins()
{
    // A value below the range falls into bin 0 and one above it into the last bin,
    // like the neighbour just outside the range, so samples are clamped into
    // [minimum - 1, maximum + 1] and only those values need an entry.
    m_tableLow = qint32(qBound<qint64>(-32768, qint64(m_range.minimum) - 1, 32767));
    m_tableHigh = qint32(qBound<qint64>(-32768, qint64(m_range.maximum) + 1, 32767));
    if (m_tableHigh < m_tableLow)
        m_tableHigh = m_tableLow;
    m_sampleBins.resize(size_t(m_tableHigh - m_tableLow + 1));
    for (qint32 v = m_tableLow; v <= m_tableHigh; ++v)
        m_sampleBins[size_t(v - m_tableLow)] = binOf(double(v));
}

template <typename T>
int AccumulatorPeakHeights<T>::binOf(double value) const
{
    // The bin is ceil(q), bounded to the bins. ceil(q) > 0 exactly when q > 0 and
    // ceil(q) >= last exactly when q > last - 1; in between, q fits an int and its
    // ceiling is taken by truncation (std::ceil is a library call without SSE4.1).
    const double q = (value - m_range.minimum) / m_binWidth;
    if (!(q > 0))
        return 0;  // also minus infinity and NaN
    const int last = m_counts.size() - 1;
    if (q > double(last) - 1.0)
        return last;
    const int truncated = int(q);
    return truncated + int(double(truncated) < q);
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

template <>
void AccumulatorPeakHeights<qint16>::accumulate(qint64 count, const qint16 *values)
{
    if (m_counts.isEmpty() || count < 3)
        return;
    qint64 *counts = m_counts.data();
    const qint32 *table = m_sampleBins.data();
    const qint32 low = m_tableLow;
    const qint32 high = m_tableHigh;
    qint32 bins[turningChunk];
    bool rising = values[1] > values[0];
    for (qint64 begin = 1; begin + 1 < count; begin += turningChunk) {
        const qint64 end = qMin(begin + turningChunk, count - 1);
        int found = 0;
        for (qint64 i = begin; i < end; ++i) {
            const bool next = values[i + 1] > values[i];
            bins[found] = table[qBound(low, qint32(values[i]), high) - low];
            found += next != rising;
            rising = next;
        }
        for (int k = 0; k < found; ++k)
            ++counts[bins[k]];
    }
}

template <typename T>
void AccumulatorPeakHeights<T>::accumulateSignedLog(qint64 count, const T *values)
{
    if (m_counts.isEmpty() || count < 3)
        return;
    qint64 *counts = m_counts.data();
    // Per chunk: whether each value rises to the next one, then the turning points,
    // then their bins. The chunk's working arrays are kept off the pool thread's stack.
    std::vector<qint64> risesChunk(turningChunk);
    std::vector<qint32> turningChunkIndices(turningChunk);
    std::vector<double> scaledChunk(turningChunk);
    qint64 *rises = risesChunk.data();
    qint32 *turning = turningChunkIndices.data();
    double *scaled = scaledChunk.data();
    bool rising = signedLogRises(double(values[1]), double(values[0]));
    for (qint64 begin = 1; begin + 1 < count; begin += turningChunk) {
        const qint64 end = qMin(begin + turningChunk, count - 1);
        const int length = int(end - begin);
        const T *v = values + begin;
        markRises(v, length, rises);
        int found = 0;
        for (int k = 0; k < length; ++k) {
            const bool next = rises[k] < 2 ? rises[k] != 0 : signedLogRises(double(v[k + 1]), double(v[k]));
            turning[found] = k;
            found += next != rising;
            rising = next;
        }
        // The logarithms first, then their bins: apart, neither waits for the other.
        for (int t = 0; t < found; ++t)
            scaled[t] = signedLogScale(double(v[turning[t]]));
        for (int t = 0; t < found; ++t)
            counts[binOf(scaled[t])] += qint64(!std::isnan(scaled[t]));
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

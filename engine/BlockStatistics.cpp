#include "engine/BlockStatistics.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void blockMinMax(const qint16 *samples, qint64 count, qint16 &min, qint16 &max)
{
    qint16 lo = 32767;
    qint16 hi = -32768;
    for (qint64 i = 0; i < count; ++i) {
        lo = qMin(lo, samples[i]);
        hi = qMax(hi, samples[i]);
    }
    min = lo;
    max = hi;
}

namespace {

void valuesMinMaxScalar(const double *values, qint64 count, double &lo, double &hi)
{
    for (qint64 i = 0; i < count; ++i) {
        const double v = values[i];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
}

} // namespace

void valuesMinMax(const double *values, qint64 count, double &min, double &max)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    qint64 done = 0;
#if defined(__SSE2__)
    // Four lanes, each keeping (v < lo ? v : lo) and (v > hi ? v : hi), which is what
    // MINPD and MAXPD compute: a NaN never replaces a value, as in the plain loop.
    // Only the choice between 0.0 and -0.0, which compare equal, can depend on the
    // order of the values; a zero result is therefore taken again in order.
    __m128d lo0 = _mm_set1_pd(lo), lo1 = lo0;
    __m128d hi0 = _mm_set1_pd(hi), hi1 = hi0;
    for (; done + 4 <= count; done += 4) {
        const __m128d a = _mm_loadu_pd(values + done);
        const __m128d b = _mm_loadu_pd(values + done + 2);
        lo0 = _mm_min_pd(a, lo0);
        lo1 = _mm_min_pd(b, lo1);
        hi0 = _mm_max_pd(a, hi0);
        hi1 = _mm_max_pd(b, hi1);
    }
    double lanes[8];
    _mm_storeu_pd(lanes, lo0);
    _mm_storeu_pd(lanes + 2, lo1);
    _mm_storeu_pd(lanes + 4, hi0);
    _mm_storeu_pd(lanes + 6, hi1);
    for (int k = 0; k < 4; ++k) {
        lo = lanes[k] < lo ? lanes[k] : lo;
        hi = lanes[4 + k] > hi ? lanes[4 + k] : hi;
    }
#endif
    valuesMinMaxScalar(values + done, count - done, lo, hi);
    if (done > 0 && (lo == 0.0 || hi == 0.0)) {
        lo = std::numeric_limits<double>::max();
        hi = -std::numeric_limits<double>::max();
        valuesMinMaxScalar(values, count, lo, hi);
    }
    min = lo;
    max = hi;
}

// Two passes: the mean first, then the squared deviations, which stays exact where
// a running sum of squares of 16-bit samples would lose digits.
double blockStandardDeviation(const qint16 *samples, qint64 count)
{
    if (count < 2)
        return 0.0;
    double sum = 0.0;
    for (qint64 i = 0; i < count; ++i)
        sum += samples[i];
    const double mean = sum / double(count);
    double squares = 0.0;
    for (qint64 i = 0; i < count; ++i) {
        const double d = samples[i] - mean;
        squares += d * d;
    }
    return std::sqrt(squares / double(count - 1));
}

qint32 autoThresholdSpan(qint16 min, qint16 max)
{
    return (qint32(max) - qint32(min)) / 4;
}

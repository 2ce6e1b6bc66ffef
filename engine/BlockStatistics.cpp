#include "engine/BlockStatistics.h"

#include <cmath>
#include <limits>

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

void valuesMinMax(const double *values, qint64 count, double &min, double &max)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (qint64 i = 0; i < count; ++i) {
        const double v = values[i];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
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

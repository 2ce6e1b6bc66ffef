/*
 * Computes reference results one value at a time, for comparison with the accumulator:
 * turning-point counts per bin, the log values a histogram shows for them, and signedLogScale
 * applied to each value.
 */
#include "support/PlainHistogram.h"

#include "model/NumericHelpers.h"

#include <algorithm>
#include <cmath>

QVector<qint64> plainTurningPointCounts(const QVector<double> &x, const HistogramRange &range)
{
    QVector<qint64> counts(qMax(0, range.binCount), 0);
    if (counts.isEmpty())
        return counts;
    // The width covers the range inclusively: minimum 0 and maximum 99 over 10 bins give a width
    // of 10.
    const double width = (double(range.maximum) - double(range.minimum) + 1.0) / range.binCount;
    // The first and last values are never tested, because each lacks a neighbour on one side.
    for (int i = 1; i + 1 < x.size(); ++i) {
        if ((x[i + 1] - x[i] > 0) == (x[i] - x[i - 1] > 0) || std::isnan(x[i]))
            continue;
        const double bin = std::ceil((x[i] - range.minimum) / width);
        // With width 10, minimum 0 and 10 bins: x = 15 gives ceil(1.5) = 2, x at or below 0 goes
        // to bin 0, and anything reaching bin 9 or beyond lands in the last bin.
        ++counts[bin > 0 ? (bin < range.binCount - 1 ? int(bin) : range.binCount - 1) : 0];
    }
    return counts;
}

QVector<double> plainHistogramValues(const QVector<qint64> &counts)
{
    QVector<double> values(counts.size());
    for (int i = 0; i < counts.size(); ++i)
        values[i] = counts[i] > 0 ? std::log(double(counts[i])) : 0.0;
    return values;
}

QVector<double> plainSignedLogScaled(const QVector<double> &x)
{
    QVector<double> scaled(x.size());
    std::transform(x.begin(), x.end(), scaled.begin(), signedLogScale);
    return scaled;
}

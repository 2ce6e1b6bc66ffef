#pragma once

#include "model/HistogramDataAccum.h"

#include <QVector>
#include <QtGlobal>
#include <vector>

// The value range and bin count of a histogram.
struct HistogramRange
{
    qint32 minimum = 0;
    qint32 maximum = 0;
    qint32 binCount = 0;
};

// The peak-height range of a window whose samples lie in [sampleMin, sampleMax]:
// symmetric around 0 up to the larger magnitude m, one bin per value while m < 1024,
// else 2048 bins.
HistogramRange makePeakHeightHistogramRange(qint32 sampleMin, qint32 sampleMax);
// The range of the log-scaled energy of the same window: 0 to top (or -top to top
// when signed), top = signedLogScale(m * m) with m the larger of sampleMax and
// -sampleMin, and one bin per 10 units. A window of zeros (m = 0, whose logarithm
// is minus infinity) gets top 0 and so no bins.
HistogramRange makeEnergyHistogramRange(qint32 sampleMin, qint32 sampleMax, bool isSigned);

// A histogram of the values of a window at its turning points ("peak heights"),
// over 16-bit samples or over doubles (the log-scaled signal energy).
//
// A value x(i), 0 < i < count - 1, is a turning point when the sign of
// x(i + 1) - x(i) > 0 differs from that of x(i) - x(i - 1) > 0. It falls into bin
// ceil((x(i) - minimum) / binWidth), bounded to the bins, with
// binWidth = (maximum - minimum + 1) / binCount. Counts are kept as integers;
// the histogram's values are their natural logarithms (0 for an empty bin). A
// NaN is no turning point; infinities fall into the first or last bin.
template <typename T>
class AccumulatorPeakHeights
{
public:
    // Fewer than one bin gives an empty histogram that counts nothing.
    void setup(const HistogramRange &range);
    // Adds the turning points of count values; call once per window.
    void accumulate(qint64 count, const T *values);
    // The same as accumulate over signedLogScale(values[i]) (the log-scaled signal
    // energy), without scaling every value: the logarithm is taken only where the
    // order of two neighbours could depend on its rounding, and at turning points.
    void accumulateSignedLog(qint64 count, const T *values);
    // Fills the histogram's values and its statistics {mean, deviation, minimum,
    // maximum, bin count}: mean and deviation of the bin centres weighted by the
    // counts, each truncated to an integer (the deviation around the integer mean);
    // both 0 when nothing was counted.
    HistogramDataAccum statistics();

    const QVector<qint64> &counts() const { return m_counts; }
    double binWidth() const { return m_binWidth; }
    qint32 mean() const { return m_mean; }

private:
    int binOf(double value) const;
    // 16-bit samples only: the bin of every sample value in [m_tableLow, m_tableHigh],
    // one beyond the range on either side, so that clamping a sample into the table
    // keeps its bin.
    void buildSampleBins();

    HistogramRange m_range;
    double m_binWidth = 1.0;
    qint32 m_mean = 0;
    QVector<qint64> m_counts;
    std::vector<qint32> m_sampleBins;
    qint32 m_tableLow = 0;
    qint32 m_tableHigh = 0;
    HistogramDataAccum m_histogram;
};

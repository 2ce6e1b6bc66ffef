#pragma once

#include "engine/AccumulatorPeakHeights.h"

#include <QVector>

// Reference answers for the peak-height histograms, computed by the plain rule one
// value after the other, as independent of the accumulator's own loops as possible.

// Turning-point counts: x(i) turns where (x(i+1) - x(i) > 0) differs from
// (x(i) - x(i-1) > 0); its bin is ceil((x(i) - minimum) / binWidth) bounded to
// the bins; NaNs are no turning points.
QVector<qint64> plainTurningPointCounts(const QVector<double> &x, const HistogramRange &range);
// The values a histogram shows for those counts: ln(count), 0 for an empty bin.
QVector<double> plainHistogramValues(const QVector<qint64> &counts);
// signedLogScale of every value.
QVector<double> plainSignedLogScaled(const QVector<double> &x);

#pragma once

#include <QtGlobal>

// Statistics of one block of samples or energy values, used for the automatic and
// noise thresholds of detection and of a time-slice window.

// Smallest and largest sample; min 32767 and max -32768 for an empty block.
void blockMinMax(const qint16 *samples, qint64 count, qint16 &min, qint16 &max);
// Smallest and largest value; NaNs are skipped. min +max-double and max
// -max-double when no value is a number.
void valuesMinMax(const double *values, qint64 count, double &min, double &max);
// Sample standard deviation (divisor count - 1) around the mean; 0 below 2 samples.
double blockStandardDeviation(const qint16 *samples, qint64 count);
// The automatic threshold distance of a block: (max - min) div 4, the difference
// taken at full width and the division truncating toward zero.
qint32 autoThresholdSpan(qint16 min, qint16 max);

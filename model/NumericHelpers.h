#pragma once

// Stateless numeric helpers shared by the engine and the views: the signed
// logarithmic axis scale, vector distance, the range of a run of samples and
// the text of a time span.

#include <QString>
#include <QtGlobal>

#include <armadillo>

// 1000 * ln(x) for x >= 0 (0 gives minus infinity), -1000 * ln(-x) for x < 0.
double signedLogScale(double x);

// exp(y / 1000) for y >= +0, -exp(-y / 1000) for y <= -0. Undoes signedLogScale
// for |x| >= 1; values in (-1, 1) do not come back.
double inverseSignedLogScale(double y);

// Euclidean distance over the elements of a; b must hold at least as many.
// A shorter b gives a quiet NaN instead of a read past its end, so a caller
// that looks for the smallest distance never picks it.
double euclideanDistance(const arma::vec &a, const arma::vec &b);

// Range of count 16-bit samples. min starts at 32767 and max at -32767, so a
// count of 0 (or less) returns those start values.
void sampleMinMax(const qint16 *samples, qint64 count, qint16 &min, qint16 &max);

// Text of a span in milliseconds: days, hours and minutes without leading
// zeros and only from the first non-zero one, then seconds and milliseconds as
// "ss.zzz" (3723004 gives "1:2:03.004"). A negative span has an empty tail;
// a span that is not finite or not below 9e18 gives an empty text.
QString formatMilliseconds(double milliseconds);

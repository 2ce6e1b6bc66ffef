#pragma once

// Stateless numeric helpers shared by the engine and the views: the signed
// logarithmic axis scale, vector distance, the range of a run of samples and
// the text of a time span; the mean and deviation waveform of each unit, and
// the correlograms of the units of a spike slice.

#include "model/UnitSet.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <armadillo>
#include <vector>

class WfFeaturesVec;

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

// Per distinct label (ascending, into units), the mean waveform, the
// population standard-deviation waveform (columns of means and deviations,
// one row per sample) and the number of waveforms (counts). Refuses, with
// the outputs untouched, when the numbers of waveforms and labels differ,
// when there is none, or when the waveforms differ in length. A variance that
// rounding leaves below 0 counts as 0.
bool unitMeanAndDeviation(const std::vector<QVector<qint16>> &waveforms, const arma::Col<qint32> &labels,
                          arma::mat &means, arma::mat &deviations, arma::uvec &counts, arma::Col<qint32> &units);

// The auto- and cross-correlograms of the distinct non-zero units of a spike
// slice (ascending; -1 included), in the order (0, 0), (1, 0), (1, 1), (2, 0),
// ... of reference and target unit. sampleRate in Hz.
void computeCorrelograms(int sampleRate, const WfFeaturesVec &slice, std::vector<Correlogram> &out);

// Counts, for every pair of a reference and a target timestamp, the lag
// (t - r) / (sampleRate / 1000) in whole milliseconds truncated toward zero,
// in bin lag + 200 when -200 <= lag < 200. Below 1000 Hz every bin stays 0.
// Only the pairs inside the window are visited; unsorted input is sorted
// first. Lags are taken from 64-bit differences, so timestamps more than
// 2^31 ticks apart never wrap into the window.
void computeCorrelogram(int sampleRate, const QVector<quint32> &reference, const QVector<quint32> &target,
                        Correlogram &out);

#pragma once

#include <QVector>
#include <QtGlobal>

// The spectrum shown for a time-slice window: the first min(n, 32768) samples,
// zero-padded to the next power of two N, under a Hamming window; of the N/2 power
// bins every second one of the lower half, N/4 values, each floor(10 log10(power))
// and -2147483647 for a power of 0. Returns false, with spectrum untouched, when N
// would be below 4 (fewer than 3 samples) or the working arrays cannot be allocated.
bool computeSpectrum(const qint16 *samples, qint64 count, QVector<qint32> &spectrum);

// Samples of a window that reach the spectrum.
constexpr qint64 maxSpectrumSamples = 32768;

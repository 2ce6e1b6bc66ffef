/*
 * Computes the dB spectrum of a window with the windowing and power routines of Fft.
 */
#include "engine/WindowSpectrum.h"

#include "engine/Fft.h"

#include <cmath>
#include <new>
#include <vector>

bool computeSpectrum(const qint16 *samples, qint64 count, QVector<qint32> &spectrum)
{
    // count is clamped to 0..32768 and n doubled up to a power of two: 1000 samples give n = 1024
    // and 256 reported values from bins 0, 2, ..., 510.
    const qint64 used = qMin(qMax<qint64>(count, 0), maxSpectrumSamples);
    qint64 n = 1;
    while (n < used)
        n *= 2;
    if (n < 4)
        return false;
    std::vector<double> values, power;
    try {
        values.assign(size_t(n), 0.0);
        power.assign(size_t(n / 2), 0.0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (qint64 i = 0; i < used; ++i)
        values[size_t(i)] = samples[i];
    applyWindow(2, int(n), values.data());
    if (!powerSpectrum(int(n), values.data(), power.data()))
        return false;
    const int reported = int(n / 4);
    QVector<qint32> out(reported);
    for (int i = 0; i < reported; ++i) {
        // Clamped as a double: a power of 0 gives minus infinity, which has no integer.
        const double db = std::floor(10.0 * std::log10(power[size_t(2 * i)]));
        out[i] = db >= -2147483647.0 ? qint32(qMin(db, 2147483647.0)) : -2147483647;
    }
    // Assigned only here, so every false return leaves spectrum as it was.
    spectrum = out;
    return true;
}

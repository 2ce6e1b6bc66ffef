#include "engine/Fft.h"

#include <QtGlobal>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int tableBits = 16;

// rev16(i) reverses the 16 bits of i; the reversal over b bits is rev16(i) >> (16 - b).
const std::vector<quint16>& reversalTable()
{
    static const std::vector<quint16> table = [] {
        std::vector<quint16> t(1u << tableBits);
        for (unsigned i = 0; i < t.size(); ++i) {
            unsigned r = 0;
            for (int b = 0; b < tableBits; ++b)
                r |= ((i >> b) & 1u) << (tableBits - 1 - b);
            t[i] = quint16(r);
        }
        return t;
    }();
    return table;
}

unsigned reverseBits(unsigned index, int bits)
{
    unsigned r = 0;
    for (int b = 0; b < bits; ++b, index >>= 1)
        r = (r << 1) | (index & 1u);
    return r;
}

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Puts in into out in bit-reversed order; in may be out itself, or null for zeros.
void bitReversedCopy(int n, int bits, const double* in, double* out)
{
    const std::vector<quint16>& table = reversalTable();
    auto reversed = [&](unsigned i) {
        return bits <= tableBits ? unsigned(table[i]) >> (tableBits - bits) : reverseBits(i, bits);
    };
    if (!in) {
        std::fill(out, out + n, 0.0);
    } else if (in == out) {
        for (unsigned i = 0; i < unsigned(n); ++i) {
            const unsigned j = reversed(i);
            if (j > i)
                std::swap(out[i], out[j]);
        }
    } else {
        for (unsigned i = 0; i < unsigned(n); ++i)
            out[reversed(i)] = in[i];
    }
}

} // namespace

bool fft(int n, bool inverse, const double* realIn, const double* imagIn,
         double* realOut, double* imagOut)
{
    if (n < 2 || !isPowerOfTwo(n))
        return false;
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    bitReversedCopy(n, bits, realIn, realOut);
    bitReversedCopy(n, bits, imagIn, imagOut);

    // The forward transform rotates by e^(-2 pi i m / blockSize), the inverse by its
    // conjugate.
    const double angle = inverse ? 2.0 * M_PI : -2.0 * M_PI;
    for (int blockEnd = 1, blockSize = 2; blockSize <= n; blockEnd = blockSize, blockSize <<= 1) {
        // Twiddles e^(i m delta), m = 0 ... blockEnd - 1, by the recurrence
        // t(m) = 2 cos(delta) t(m - 1) - t(m - 2), seeded with m = -1 and m = -2.
        const double delta = angle / blockSize;
        const double sm2 = std::sin(-2.0 * delta);
        const double sm1 = std::sin(-delta);
        const double cm2 = std::cos(-2.0 * delta);
        const double cm1 = std::cos(-delta);
        const double w = 2.0 * cm1;
        for (int i = 0; i < n; i += blockSize) {
            double ar2 = cm2, ar1 = cm1, ai2 = sm2, ai1 = sm1;
            for (int j = i, m = 0; m < blockEnd; ++j, ++m) {
                const double ar0 = w * ar1 - ar2;
                ar2 = ar1;
                ar1 = ar0;
                const double ai0 = w * ai1 - ai2;
                ai2 = ai1;
                ai1 = ai0;
                const int k = j + blockEnd;
                const double tr = ar0 * realOut[k] - ai0 * imagOut[k];
                const double ti = ar0 * imagOut[k] + ai0 * realOut[k];
                realOut[k] = realOut[j] - tr;
                imagOut[k] = imagOut[j] - ti;
                realOut[j] += tr;
                imagOut[j] += ti;
            }
        }
    }

    if (inverse) {
        for (int i = 0; i < n; ++i) {
            realOut[i] /= n;
            imagOut[i] /= n;
        }
    }
    return true;
}

bool powerSpectrum(int n, const double* in, double* out)
{
    if (n < 4 || !isPowerOfTwo(n))
        return false;
    const int half = n / 2;
    // The even samples as real and the odd ones as imaginary parts: one transform of
    // half the length holds the spectra of both, to be separated below.
    std::vector<double> re(half), im(half), R(half), I(half);
    for (int m = 0; m < half; ++m) {
        re[m] = in[2 * m];
        im[m] = in[2 * m + 1];
    }
    fft(half, false, re.data(), im.data(), R.data(), I.data());

    // With Z = R + iI, E(k) = (Z(k) + conj Z(half - k)) / 2 is the even samples'
    // spectrum and O(k) = (Z(k) - conj Z(half - k)) / 2i the odd ones'; then
    // X(k) = E + W^k O and X(half - k) = conj(E - W^k O), W = e^(-2 pi i / n).
    const double theta = M_PI / half;
    const double wpr = -2.0 * std::sin(0.5 * theta) * std::sin(0.5 * theta);
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr;
    double wi = -wpi;
    for (int k = 1; k < half / 2; ++k) {
        const int c = half - k;
        const double er = 0.5 * (R[k] + R[c]);
        const double ei = 0.5 * (I[k] - I[c]);
        const double orr = 0.5 * (I[k] + I[c]);
        const double oi = -0.5 * (R[k] - R[c]);
        const double tr = wr * orr - wi * oi;
        const double ti = wr * oi + wi * orr;
        out[k] = (er + tr) * (er + tr) + (ei + ti) * (ei + ti);
        out[c] = (er - tr) * (er - tr) + (ei - ti) * (ei - ti);
        const double wt = wr;
        wr += wt * wpr + wi * wpi;
        wi += wi * wpr - wt * wpi;
    }
    out[0] = (R[0] + I[0]) * (R[0] + I[0]) + (R[0] - I[0]) * (R[0] - I[0]);
    out[half / 2] = R[half / 2] * R[half / 2] + I[half / 2] * I[half / 2];
    return true;
}

void applyWindow(int type, int n, double* values)
{
    if (n < 2)
        return;
    switch (type) {
    case 1: {
        const int h = n / 2;
        for (int i = 0; i < h; ++i) {
            const double ramp = double(i) / h;
            values[i] *= ramp;
            values[i + h] *= 1.0 - ramp;
        }
        break;
    }
    case 2:
        for (int i = 0; i < n; ++i)
            values[i] *= 0.54 - 0.46 * std::cos(2.0 * M_PI * i / (n - 1));
        break;
    case 3:
        for (int i = 0; i < n; ++i)
            values[i] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
        break;
    default:
        break;
    }
}

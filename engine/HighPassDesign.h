#pragma once

#include <vector>

// Coefficients of one second-order section, normalised so that a0 = 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
};

// Digital high-pass designs: an analog low-pass prototype with its cutoff at 1 rad/s,
// turned into a high-pass and then into a digital filter by the bilinear transform,
// with the cutoff prewarped so that it falls exactly at the requested frequency.
// Every zero lies at z = +1. The result is a cascade of ceil(order / 2) sections:
// the conjugate pole pairs first, the real pole of an odd order last in a section of
// its own (b2 = a2 = 0), and the overall gain folded into the first section. The gain
// makes the response at half the sample rate positive (never an inverted passband):
// 1 for Butterworth, Bessel and odd Chebyshev I orders, 10^(-5/20) for even
// Chebyshev I orders, whose 5 dB passband ripple starts below unity.
class HighPassDesign
{
public:
    enum Type { Butterworth = 1, ChebyshevI = 2, Bessel = 3 };

    // Passband ripple of the Chebyshev I design, in dB; the cutoff is the passband
    // edge, where the magnitude is 5 dB down.
    static constexpr double chebyshevRippleDb = 5.0;

    // Returns the sections, or none when the type is not 1 to 3, the order not 1 to
    // 12, or the cutoff not strictly between 0 and half the sample rate. The Bessel
    // prototype is normalised to unit group delay at DC, not to -3 dB at the cutoff.
    static std::vector<BiquadSection> sections(int type, int order, double cutoffHz,
                                               double sampleRateHz);

    static constexpr int maxOrder = 12;
};

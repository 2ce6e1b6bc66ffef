#include "engine/HighPassDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

// The prototype's poles, one per conjugate pair (the member with positive imaginary
// part), plus the real pole of an odd order.
struct Prototype
{
    std::vector<Complex> pairs;
    bool hasRealPole = false;
    double realPole = 0.0;
    double dcGain = 1.0;   // gain of the low-pass prototype at DC
};

Prototype butterworth(int order)
{
    Prototype proto;
    for (int k = 0; k < order / 2; ++k) {
        // Poles at exp(i pi (2k + N + 1) / 2N); k and N - 1 - k are conjugates.
        const double angle = M_PI * (2 * k + order + 1) / (2.0 * order);
        proto.pairs.push_back(std::polar(1.0, angle));
    }
    if (order % 2) {
        proto.hasRealPole = true;
        proto.realPole = -1.0;
    }
    return proto;
}

Prototype chebyshevI(int order, double rippleDb)
{
    Prototype proto;
    const double eps = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / eps) / order;
    for (int k = 1; k <= order / 2; ++k) {
        const double theta = M_PI * (2 * k - 1) / (2.0 * order);
        proto.pairs.emplace_back(-std::sinh(mu) * std::sin(theta), std::cosh(mu) * std::cos(theta));
    }
    if (order % 2) {
        proto.hasRealPole = true;
        proto.realPole = -std::sinh(mu);
    } else {
        // An even order starts its ripple at the bottom: DC lies at the ripple's trough.
        proto.dcGain = std::pow(10.0, -rippleDb / 20.0);
    }
    return proto;
}

// Coefficients of the reverse Bessel polynomial, lowest power first:
// a_k = (2N - k)! / (2^(N - k) k! (N - k)!). Its roots give unit group delay at DC.
std::vector<long double> reverseBesselPolynomial(int order)
{
    std::vector<long double> a(order + 1);
    a[order] = 1.0L;
    // a_(k-1) / a_k = (2N - k + 1) k / (2 (N - k + 1)).
    for (int k = order; k >= 1; --k)
        a[k - 1] = a[k] * (2 * order - k + 1) * k / (2.0L * (order - k + 1));
    return a;
}

LongComplex evaluate(const std::vector<long double>& a, LongComplex z, LongComplex* derivative)
{
    LongComplex p = a.back();
    LongComplex dp = 0.0L;
    for (int k = static_cast<int>(a.size()) - 2; k >= 0; --k) {
        dp = dp * z + p;
        p = p * z + a[k];
    }
    if (derivative)
        *derivative = dp;
    return p;
}

// All roots of a monic polynomial by the Aberth-Ehrlich simultaneous iteration,
// each then polished by Newton steps in extended precision.
std::vector<LongComplex> polynomialRoots(const std::vector<long double>& a)
{
    const int n = static_cast<int>(a.size()) - 1;
    const long double radius = std::pow(std::abs(a[0]), 1.0L / n);
    std::vector<LongComplex> z(n);
    for (int i = 0; i < n; ++i)
        z[i] = std::polar(radius, 2.0L * M_PI * i / n + 0.4L);
    for (int iteration = 0; iteration < 500; ++iteration) {
        long double largestStep = 0.0L;
        for (int i = 0; i < n; ++i) {
            LongComplex dp;
            const LongComplex p = evaluate(a, z[i], &dp);
            if (p == 0.0L)
                continue;
            const LongComplex ratio = p / dp;
            LongComplex repulsion = 0.0L;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    repulsion += 1.0L / (z[i] - z[j]);
            const LongComplex step = ratio / (1.0L - ratio * repulsion);
            z[i] -= step;
            largestStep = std::max(largestStep, std::abs(step) / std::max(std::abs(z[i]), 1.0L));
        }
        if (largestStep < 1e-18L)
            break;
    }
    for (LongComplex& root : z) {
        for (int step = 0; step < 3; ++step) {
            LongComplex dp;
            const LongComplex p = evaluate(a, root, &dp);
            if (dp != 0.0L)
                root -= p / dp;
        }
    }
    return z;
}

Prototype bessel(int order)
{
    std::vector<LongComplex> roots = polynomialRoots(reverseBesselPolynomial(order));
    // The polynomial has real coefficients: its roots come in conjugate pairs, plus one
    // real root for an odd order. Order them by imaginary part, largest first; the
    // first N/2 are the pair representatives and, for an odd order, the middle one is
    // the real root.
    std::sort(roots.begin(), roots.end(),
              [](const LongComplex& l, const LongComplex& r) { return l.imag() > r.imag(); });
    Prototype proto;
    for (int k = 0; k < order / 2; ++k)
        proto.pairs.emplace_back(static_cast<double>(roots[k].real()),
                                 static_cast<double>(roots[k].imag()));
    if (order % 2) {
        proto.hasRealPole = true;
        proto.realPole = static_cast<double>(roots[order / 2].real());
    }
    return proto;
}

} // namespace

std::vector<BiquadSection> HighPassDesign::sections(int type, int order, double cutoffHz,
                                                    double sampleRateHz)
{
    if (order < 1 || order > maxOrder || !(sampleRateHz > 0.0) || !(cutoffHz > 0.0)
        || !(cutoffHz < sampleRateHz / 2.0))
        return {};

    Prototype proto;
    switch (type) {
    case Butterworth: proto = butterworth(order); break;
    case ChebyshevI: proto = chebyshevI(order, chebyshevRippleDb); break;
    case Bessel: proto = bessel(order); break;
    default: return {};
    }

    // Low-pass to high-pass (s -> W / s, with W = 2 fs tan(pi fc / fs) the prewarped
    // cutoff) followed by the bilinear transform (z = (2 fs + s) / (2 fs - s)) maps a
    // prototype pole p to z = (p + K) / (p - K) with K = tan(pi fc / fs), and the
    // prototype's zeros at infinity to z = +1.
    const double K = std::tan(M_PI * cutoffHz / sampleRateHz);
    std::vector<BiquadSection> result;
    double nyquistGain = 1.0;   // of the cascade before the overall gain is applied
    for (const Complex& p : proto.pairs) {
        const Complex z = (p + K) / (p - K);
        BiquadSection s;
        s.b0 = 1.0;
        s.b1 = -2.0;
        s.b2 = 1.0;
        s.a1 = -2.0 * z.real();
        s.a2 = std::norm(z);
        nyquistGain *= 4.0 / (1.0 - s.a1 + s.a2);
        result.push_back(s);
    }
    if (proto.hasRealPole) {
        const double z = (proto.realPole + K) / (proto.realPole - K);
        BiquadSection s;
        s.b0 = 1.0;
        s.b1 = -1.0;
        s.a1 = -z;
        nyquistGain *= 2.0 / (1.0 - s.a1);
        result.push_back(s);
    }

    // z = -1 is the image of s = infinity of the high-pass, that is of DC of the
    // prototype: the cascade's gain there equals the prototype's DC gain, positive.
    const double gain = proto.dcGain / nyquistGain;
    result.front().b0 *= gain;
    result.front().b1 *= gain;
    result.front().b2 *= gain;
    return result;
}

#include "engine/HighPassFilter.h"

#include <algorithm>
#include <cmath>

namespace {

inline double toDouble(qint16 v) { return v; }
inline double toDouble(float v) { return v; }

inline void store(qint16& out, double v)
{
    // Truncate toward zero; saturate beyond the 16-bit range (NaN, which a stable
    // design never produces, lands on the lower bound instead of undefined behaviour).
    if (v >= 32767.0)
        out = 32767;
    else if (v > -32768.0)
        out = static_cast<qint16>(static_cast<int>(v));
    else
        out = -32768;
}

inline void store(float& out, double v) { out = static_cast<float>(v); }

// All sections per sample, with the section count fixed at compile time so that the
// coefficients and states stay in registers and consecutive samples overlap in the
// pipeline. The feedback is summed as (x - a2 w2) - a1 w1, so that only one multiply
// and one subtraction lie on the sample-to-sample dependency chain.
template <int N, typename Sample>
void cascade(const BiquadSection* coefficients, double* w1io, double* w2io,
             Sample* samples, qint64 count)
{
    double b0[N], b1[N], b2[N], a1[N], a2[N], w1[N], w2[N];
    for (int s = 0; s < N; ++s) {
        b0[s] = coefficients[s].b0;
        b1[s] = coefficients[s].b1;
        b2[s] = coefficients[s].b2;
        a1[s] = coefficients[s].a1;
        a2[s] = coefficients[s].a2;
        w1[s] = w1io[s];
        w2[s] = w2io[s];
    }
    for (qint64 i = 0; i < count; ++i) {
        double v = toDouble(samples[i]);
        // Unrolled also at -O2, so that the states live in registers rather than in
        // memory on the dependency chain (half the speed otherwise).
#pragma GCC unroll 6
        for (int s = 0; s < N; ++s) {
            const double w = (v - a2[s] * w2[s]) - a1[s] * w1[s];
            v = b0[s] * w + b1[s] * w1[s] + b2[s] * w2[s];
            w2[s] = w1[s];
            w1[s] = w;
        }
        store(samples[i], v);
    }
    for (int s = 0; s < N; ++s) {
        w1io[s] = w1[s];
        w2io[s] = w2[s];
    }
}

} // namespace

bool HighPassFilter::setup(const FilterParameters& parameters)
{
    release();
    m_errorText.clear();
    if (parameters.type < HighPassDesign::Butterworth || parameters.type > HighPassDesign::Bessel)
        return true;

    FilterParameters designed = parameters;
    designed.order = std::clamp(parameters.order, 1, int(HighPassDesign::maxOrder));
    if (designed.sampleRate <= 0) {
        m_errorText = QStringLiteral("High-pass filter not applied: the sample rate is %1 Hz.")
                          .arg(designed.sampleRate);
        return false;
    }
    if (designed.cutoff <= 0) {
        m_errorText = QStringLiteral("High-pass filter not applied: the cutoff frequency %1 Hz "
                                     "is not positive.")
                          .arg(designed.cutoff);
        return false;
    }
    // Compared in integers: cutoff >= rate / 2 exactly, also for odd rates.
    if (2LL * designed.cutoff >= designed.sampleRate) {
        m_errorText = QStringLiteral("High-pass filter not applied: the cutoff frequency %1 Hz "
                                     "is not below half the sample rate of %2 Hz.")
                          .arg(designed.cutoff)
                          .arg(designed.sampleRate);
        return false;
    }

    m_sections = HighPassDesign::sections(designed.type, designed.order, designed.cutoff,
                                          designed.sampleRate);
    m_state.assign(m_sections.size(), State());
    m_parameters = designed;
    computeSettleLength();
    return true;
}

void HighPassFilter::process(qint16* samples, qint64 count)
{
    run(samples, count);
}

void HighPassFilter::process(float* samples, qint64 count)
{
    run(samples, count);
}

template <typename Sample>
void HighPassFilter::run(Sample* samples, qint64 count)
{
    if (m_sections.empty() || count <= 0)
        return;
    const int n = static_cast<int>(m_sections.size());
    double w1[6], w2[6];
    for (int s = 0; s < n; ++s) {
        w1[s] = m_state[s].w1;
        w2[s] = m_state[s].w2;
    }
    const BiquadSection* c = m_sections.data();
    switch (n) {
    case 1: cascade<1>(c, w1, w2, samples, count); break;
    case 2: cascade<2>(c, w1, w2, samples, count); break;
    case 3: cascade<3>(c, w1, w2, samples, count); break;
    case 4: cascade<4>(c, w1, w2, samples, count); break;
    case 5: cascade<5>(c, w1, w2, samples, count); break;
    default: cascade<6>(c, w1, w2, samples, count); break;
    }
    for (int s = 0; s < n; ++s) {
        m_state[s].w1 = w1[s];
        m_state[s].w2 = w2[s];
    }
}

void HighPassFilter::reset()
{
    std::fill(m_state.begin(), m_state.end(), State());
}

void HighPassFilter::release()
{
    m_sections.clear();
    m_state.clear();
    m_parameters = FilterParameters();
    m_settleLength = 0;
}

// The filter's response to a step down and back (+1, -1, then zeros) decays toward
// zero; the settle length is where the tail, read backwards, has collected 11 samples
// above 1e-5 in magnitude.
void HighPassFilter::computeSettleLength()
{
    reset();
    std::vector<float> probe(settleProbeLength, 0.0f);
    probe[0] = 1.0f;
    probe[1] = -1.0f;
    process(probe.data(), settleProbeLength);
    m_settleLength = minSettleLength;
    int count = 0;
    for (int k = settleProbeLength - 1; k >= 11; --k) {
        if (std::fabs(static_cast<double>(probe[k])) > 1e-5) {
            if (++count == 11) {
                m_settleLength = k - 1;
                break;
            }
        }
    }
    reset();
}

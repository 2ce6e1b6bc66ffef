#pragma once

#include "engine/FilterParameters.h"
#include "engine/HighPassDesign.h"

#include <QString>
#include <QtGlobal>
#include <vector>

// The high-pass filter of a continuous job: one Butterworth, Chebyshev I or Bessel
// design, run as a cascade of second-order sections in direct form II with double
// state, filtering a channel's samples in place as one stream across calls.
//
// Not thread-safe: one job owns it and calls it from its own thread.
class HighPassFilter
{
public:
    // The settle length is measured on the response to a probe of settleProbeLength
    // samples and is never below minSettleLength.
    static constexpr int minSettleLength = 10;
    static constexpr int settleProbeLength = 8192;

    HighPassFilter() = default;
    HighPassFilter(const HighPassFilter&) = delete;
    HighPassFilter& operator=(const HighPassFilter&) = delete;

    // Drops any design, then designs types 1 to 3 with the order capped to 1..12.
    // Types other than 1 to 3 leave no design and succeed. Returns false, with no
    // design and an error text for the channel's "Last Error", when the sample rate
    // is not positive or the cutoff is not strictly between 0 and half the rate.
    bool setup(const FilterParameters& parameters);
    bool hasDesign() const { return !m_sections.empty(); }
    QString errorText() const { return m_errorText; }

    // Filters count samples in place, continuing from the state the previous call
    // left. Each result is truncated toward zero; results beyond the 16-bit range
    // saturate. Does nothing without a design.
    void process(qint16* samples, qint64 count);
    void process(float* samples, qint64 count);

    // Zeroes the state of every section.
    void reset();
    void release();

    // Samples the filter needs before its output is usable; 0 without a design.
    int settleLength() const { return m_settleLength; }
    // The parameters of the last setup, with the order as designed.
    FilterParameters parameters() const { return m_parameters; }
    const std::vector<BiquadSection>& sections() const { return m_sections; }

private:
    struct State
    {
        double w1 = 0.0;
        double w2 = 0.0;
    };

    template <typename Sample>
    void run(Sample* samples, qint64 count);
    void computeSettleLength();

    std::vector<BiquadSection> m_sections;
    std::vector<State> m_state;
    FilterParameters m_parameters;
    int m_settleLength = 0;
    QString m_errorText;
};

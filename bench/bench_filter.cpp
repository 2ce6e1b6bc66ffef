// Throughput of the high-pass filter alone over a synthetic one-hour channel at
// 30 kHz (108 M samples), Butterworth order 4 at 250 Hz, the settings a new channel
// gets. The samples are generated in memory block by block; only the filtering is
// timed. Also times the other cascade arrangement (each section over the whole block
// in turn) on the same coefficients, to show which loop order is faster.

#include "engine/HighPassFilter.h"
#include "bench/BenchChannel.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 sampleRate = 30000;
constexpr qint64 totalSamples = 3600 * sampleRate;
constexpr int blockSize = 32767;   // the detection's block size

// Each section over the whole block before the next one, through a double buffer.
void sectionBySection(const std::vector<BiquadSection>& sections, std::vector<double>& w1,
                      std::vector<double>& w2, qint16* samples, int count, double* buffer)
{
    for (int i = 0; i < count; ++i)
        buffer[i] = samples[i];
    for (size_t s = 0; s < sections.size(); ++s) {
        const BiquadSection c = sections[s];
        double s1 = w1[s], s2 = w2[s];
        for (int i = 0; i < count; ++i) {
            const double w = (buffer[i] - c.a2 * s2) - c.a1 * s1;
            buffer[i] = c.b0 * w + c.b1 * s1 + c.b2 * s2;
            s2 = s1;
            s1 = w;
        }
        w1[s] = s1;
        w2[s] = s2;
    }
    for (int i = 0; i < count; ++i) {
        const double v = buffer[i];
        samples[i] = v >= 32767.0 ? 32767 : v > -32768.0 ? qint16(int(v)) : qint16(-32768);
    }
}

template <typename Filter>
double timeOverChannel(Filter filter, qint64* checksum)
{
    BenchChannel channel(sampleRate);
    std::vector<qint16> block(blockSize);
    double seconds = 0.0;
    *checksum = 0;
    for (qint64 done = 0; done < totalSamples; done += blockSize) {
        const int n = int(std::min<qint64>(blockSize, totalSamples - done));
        channel.next(block.data(), n);
        const auto start = std::chrono::steady_clock::now();
        filter(block.data(), n);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        *checksum += block[n - 1];
    }
    return seconds;
}

} // namespace

int main()
{
    HighPassFilter filter;
    if (!filter.setup(FilterParameters{1, 4, 250, int(sampleRate)})) {
        std::fprintf(stderr, "%s\n", qPrintable(filter.errorText()));
        return 1;
    }

    qint64 checksum = 0;
    const double seconds = timeOverChannel(
        [&](qint16* samples, int n) { filter.process(samples, n); }, &checksum);
    std::printf("filter samples=%lld seconds=%.3f samples_per_s=%.1fM checksum=%lld\n",
                static_cast<long long>(totalSamples), seconds, totalSamples / seconds / 1e6,
                static_cast<long long>(checksum));

    std::vector<double> w1(filter.sections().size()), w2(filter.sections().size());
    std::vector<double> buffer(blockSize);
    const double altSeconds = timeOverChannel(
        [&](qint16* samples, int n) {
            sectionBySection(filter.sections(), w1, w2, samples, n, buffer.data());
        },
        &checksum);
    std::printf("section_by_section samples=%lld seconds=%.3f samples_per_s=%.1fM checksum=%lld\n",
                static_cast<long long>(totalSamples), altSeconds, totalSamples / altSeconds / 1e6,
                static_cast<long long>(checksum));
    return 0;
}

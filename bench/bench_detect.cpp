// Throughput of detection over a synthetic one-hour 30 kHz channel (108 M samples)
// with a new channel's settings: Butterworth order 4 at 250 Hz, a single threshold,
// 48-sample waveforms (10 before the crossing), 30 samples refractory. Detection
// (filter, threshold search, waveform cutting and batching into a spike sink that
// only counts) against the filter alone over the same samples, block by block as
// the detection job reads them. The samples are generated in memory per block and
// copied before each run, so both time only the processing.
//
// Then the display data of one default time-slice window (3,600,000 samples):
// filter, signal energy, both peak-height histograms and the spectrum, the stages
// of a time slice without its file read, against filtering the window alone.
//
// Usage: bench_detect [--save PATH]   PATH receives the samples as 16-bit
// little-endian values, for bench/detect_reference.py.

#include "engine/AccumulatorExtractWaveforms.h"
#include "engine/AccumulatorPeakHeights.h"
#include "engine/SignalEnergyTransform.h"
#include "engine/WindowSpectrum.h"
#include "model/NumericHelpers.h"
#include "engine/HighPassFilter.h"
#include "engine/SpikeSink.h"
#include "engine/TimeScan.h"
#include "bench/BenchChannel.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 sampleRate = 30000;
constexpr qint64 totalSamples = 3600 * sampleRate;
constexpr int blockSize = TimeScan::blockSize;
constexpr int threshold = -700;

class CountingSink : public SpikeSink
{
public:
    qint64 spikes = 0;
    qint64 checksum = 0;
    bool appendSpike(const SpikeRecord &, const qint16 *waveform, int byteCount) override
    {
        ++spikes;
        checksum += waveform[byteCount / 4];
        return true;
    }
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void timeSliceWindow(const FilterParameters &parameters)
{
    const int n = 3600000;
    BenchChannel channel(sampleRate);
    std::vector<qint16> source(size_t(n), 0), work;
    channel.next(source.data(), n);

    work = source;
    HighPassFilter alone;
    alone.setup(parameters);
    auto begin = std::chrono::steady_clock::now();
    alone.process(work.data(), n);
    const double filterSeconds = seconds(std::chrono::steady_clock::now() - begin);

    work = source;
    begin = std::chrono::steady_clock::now();
    HighPassFilter filter;
    filter.setup(parameters);
    filter.process(work.data(), n);
    double stage[5] = {};
    auto lap = std::chrono::steady_clock::now();
    auto next = [&](int k) {
        const auto now = std::chrono::steady_clock::now();
        stage[k] = seconds(now - lap);
        lap = now;
    };
    qint16 lo = 0, hi = 0;
    sampleMinMax(work.data(), n, lo, hi);
    AccumulatorPeakHeights<qint16> peaks;
    peaks.setup(makePeakHeightHistogramRange(lo, hi));
    peaks.accumulate(n, work.data());
    const HistogramDataAccum peakHistogram = peaks.statistics();
    next(0);
    SignalEnergyTransform energy;
    energy.setup(EnergyParameters{1, 10});
    std::vector<double> values(size_t(n), 0.0);
    energy.process(n, work.data(), values.data());
    next(1);
    for (double &v : values)
        v = signedLogScale(v);
    next(2);
    AccumulatorPeakHeights<double> energyPeaks;
    energyPeaks.setup(makeEnergyHistogramRange(lo, hi, false));
    energyPeaks.accumulate(n, values.data());
    const HistogramDataAccum energyHistogram = energyPeaks.statistics();
    next(3);
    QVector<qint32> spectrum;
    computeSpectrum(work.data(), n, spectrum);
    next(4);
    const double sliceSeconds = seconds(std::chrono::steady_clock::now() - begin);
    std::printf("time_slice samples=%d seconds=%.4f filter_only seconds=%.4f ratio=%.2f "
                "(peak mean %d, energy mean %d, %d spectrum values)\n",
                n, sliceSeconds, filterSeconds, sliceSeconds / filterSeconds, peakHistogram.statistics()[0],
                energyHistogram.statistics()[0], spectrum.size());
    std::printf("time_slice stages: peaks %.4f energy %.4f log %.4f energy_peaks %.4f spectrum %.4f\n",
                stage[0], stage[1], stage[2], stage[3], stage[4]);
}

} // namespace

int main(int argc, char **argv)
{
    FILE *save = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0)
        save = std::fopen(argv[2], "wb");

    FilterParameters parameters;
    parameters.type = 1;
    parameters.order = 4;
    parameters.cutoff = 250;
    parameters.sampleRate = int(sampleRate);
    HighPassFilter detectFilter, aloneFilter;
    detectFilter.setup(parameters);
    aloneFilter.setup(parameters);

    DetectionParameters detection;
    detection.high = threshold;
    detection.pre = 10;
    detection.post = 37;
    detection.refractory = 30;
    AccumulatorExtractWaveforms extractor;
    extractor.setup(detection);
    CountingSink sink;

    BenchChannel channel(sampleRate);
    std::vector<qint16> source(blockSize), work(blockSize);
    double detectSeconds = 0.0, filterSeconds = 0.0;
    qint64 filterChecksum = 0;
    for (qint64 done = 0; done < totalSamples; done += blockSize) {
        const int n = int(qMin<qint64>(blockSize, totalSamples - done));
        channel.next(source.data(), n);
        if (save)
            std::fwrite(source.data(), sizeof(qint16), size_t(n), save);

        std::memcpy(work.data(), source.data(), size_t(n) * sizeof(qint16));
        auto begin = std::chrono::steady_clock::now();
        detectFilter.process(work.data(), n);
        extractor.accumulate(n, SampleBlock{work.data(), nullptr}, &sink);
        detectSeconds += seconds(std::chrono::steady_clock::now() - begin);

        std::memcpy(work.data(), source.data(), size_t(n) * sizeof(qint16));
        begin = std::chrono::steady_clock::now();
        aloneFilter.process(work.data(), n);
        filterSeconds += seconds(std::chrono::steady_clock::now() - begin);
        filterChecksum += work[size_t(n) - 1];
    }
    auto begin = std::chrono::steady_clock::now();
    extractor.finish(&sink);
    detectSeconds += seconds(std::chrono::steady_clock::now() - begin);
    if (save)
        std::fclose(save);

    std::printf("detect samples=%lld seconds=%.3f samples_per_s=%.1fM spikes=%lld checksum=%lld\n",
                static_cast<long long>(totalSamples), detectSeconds, totalSamples / detectSeconds / 1e6,
                static_cast<long long>(sink.spikes), static_cast<long long>(sink.checksum));
    std::printf("filter_only samples=%lld seconds=%.3f samples_per_s=%.1fM checksum=%lld\n",
                static_cast<long long>(totalSamples), filterSeconds, totalSamples / filterSeconds / 1e6,
                static_cast<long long>(filterChecksum));
    std::printf("detect/filter time ratio=%.2f\n", detectSeconds / filterSeconds);
    timeSliceWindow(parameters);
    return 0;
}

// Throughput of detection over a synthetic one-hour 30 kHz channel (108 M samples)
// with a new channel's settings: Butterworth order 4 at 250 Hz, a single threshold,
// 48-sample waveforms (10 before the crossing), 30 samples refractory. Detection
// (filter, threshold search, waveform cutting and batching into a spike sink that
// only counts) against the filter alone over the same samples, block by block as
// the detection job reads them. The samples are generated in memory per block and
// copied before each run, so both time only the processing.
//
// Then the display data of one default time-slice window (3,600,000 samples):
// filter, signal energy, both peak-height histograms, the spectrum and the automatic
// thresholds, the stages of a time slice without its file read, against filtering
// the window alone: the median of repeated windows, and the process's first window
// apart (it pays for fresh memory, which on a virtual machine can cost more than
// the computation).
//
// Usage: bench_detect [--save PATH]   PATH receives the samples as 16-bit
// little-endian values, for bench/detect_reference.py.
//        bench_detect --slice       the time-slice window only.

#include "engine/AccumulatorExtractWaveforms.h"
#include "engine/AccumulatorPeakHeights.h"
#include "engine/BlockStatistics.h"
#include "engine/SignalEnergyTransform.h"
#include "engine/WindowSpectrum.h"
#include "model/NumericHelpers.h"
#include "engine/HighPassFilter.h"
#include "files/SpikeSink.h"
#include "engine/TimeScan.h"
#include "engine/TraceBufferPool.h"
#include "bench/BenchChannel.h"

#include <algorithm>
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

struct SliceTimes
{
    double filterOnly = 0.0;
    double slice = 0.0;
    double stage[5] = {};
    qint32 peakMean = 0, energyMean = 0;
    int spectrumValues = 0;
};

// One window through the stages of the job, each allocating its results as the job
// does (the energy trace from the dispatcher's pool), so that a first window pays
// for fresh memory and later ones show the steady state of a program that keeps
// showing windows.
SliceTimes timeSliceWindow(const FilterParameters &parameters, const std::vector<qint16> &source,
                           TraceBufferPool &pool)
{
    const qint64 n = qint64(source.size());
    SliceTimes t;
    std::vector<qint16> work = source;
    HighPassFilter alone;
    alone.setup(parameters);
    auto begin = std::chrono::steady_clock::now();
    alone.process(work.data(), n);
    t.filterOnly = seconds(std::chrono::steady_clock::now() - begin);

    work = source;
    begin = std::chrono::steady_clock::now();
    HighPassFilter filter;
    filter.setup(parameters);
    filter.process(work.data(), n);
    auto lap = std::chrono::steady_clock::now();
    auto next = [&](int k) {
        const auto now = std::chrono::steady_clock::now();
        t.stage[k] = seconds(now - lap);
        lap = now;
    };
    qint16 lo = 0, hi = 0, blockLo = 0, blockHi = 0;
    blockMinMax(work.data(), n, blockLo, blockHi);  // the automatic thresholds
    sampleMinMax(work.data(), n, lo, hi);
    AccumulatorPeakHeights<qint16> peaks;
    peaks.setup(makePeakHeightHistogramRange(lo, hi));
    peaks.accumulate(n, work.data());
    const HistogramDataAccum peakHistogram = peaks.statistics();
    next(0);
    SignalEnergyTransform energy;
    energy.setup(EnergyParameters{1, 10});
    EnergyDataAccum trace;
    QVector<double> &values = trace.values();
    values = pool.take(int(n));
    energy.process(n, work.data(), values.data());
    double energyLo = 0, energyHi = 0;
    valuesMinMax(values.constData(), n, energyLo, energyHi);  // the automatic energy threshold
    next(1);
    next(2);  // the log scaling happens in the accumulator
    AccumulatorPeakHeights<double> energyPeaks;
    energyPeaks.setup(makeEnergyHistogramRange(lo, hi, false));
    energyPeaks.accumulateSignedLog(n, values.constData());
    const HistogramDataAccum energyHistogram = energyPeaks.statistics();
    next(3);
    QVector<qint32> spectrum;
    computeSpectrum(work.data(), n, spectrum);
    next(4);
    pool.keep(values);
    t.slice = seconds(std::chrono::steady_clock::now() - begin);
    t.peakMean = peakHistogram.statistics()[0];
    t.energyMean = energyHistogram.statistics()[0];
    t.spectrumValues = spectrum.size();
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The default window (3,600,000 samples), first cold, then repeated.
void timeSlices(const FilterParameters &parameters)
{
    const int n = 3600000;
    const int repeats = 9;
    BenchChannel channel(sampleRate);
    std::vector<qint16> source(size_t(n), 0);
    channel.next(source.data(), n);

    TraceBufferPool pool;
    const SliceTimes first = timeSliceWindow(parameters, source, pool);
    std::vector<SliceTimes> runs;
    for (int r = 0; r < repeats; ++r)
        runs.push_back(timeSliceWindow(parameters, source, pool));
    auto medianOf = [&](auto field) {
        std::vector<double> v;
        for (const SliceTimes &t : runs)
            v.push_back(field(t));
        return median(v);
    };
    const double slice = medianOf([](const SliceTimes &t) { return t.slice; });
    const double filterOnly = medianOf([](const SliceTimes &t) { return t.filterOnly; });
    const double ratio = medianOf([](const SliceTimes &t) { return t.slice / t.filterOnly; });
    std::printf("time_slice samples=%d seconds=%.4f filter_only seconds=%.4f ratio=%.2f "
                "(median of %d windows; peak mean %d, energy mean %d, %d spectrum values)\n",
                n, slice, filterOnly, ratio, repeats, first.peakMean, first.energyMean, first.spectrumValues);
    std::printf("time_slice stages: peaks %.4f energy %.4f log %.4f energy_peaks %.4f spectrum %.4f\n",
                medianOf([](const SliceTimes &t) { return t.stage[0]; }),
                medianOf([](const SliceTimes &t) { return t.stage[1]; }),
                medianOf([](const SliceTimes &t) { return t.stage[2]; }),
                medianOf([](const SliceTimes &t) { return t.stage[3]; }),
                medianOf([](const SliceTimes &t) { return t.stage[4]; }));
    std::printf("time_slice_first seconds=%.4f filter_only seconds=%.4f ratio=%.2f "
                "(first window of the process, fresh memory)\n",
                first.slice, first.filterOnly, first.slice / first.filterOnly);
    std::printf("time_slice_first stages: peaks %.4f energy %.4f log %.4f energy_peaks %.4f spectrum %.4f\n",
                first.stage[0], first.stage[1], first.stage[2], first.stage[3], first.stage[4]);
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
    if (argc == 2 && std::strcmp(argv[1], "--slice") == 0) {
        timeSlices(parameters);
        return 0;
    }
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
    timeSlices(parameters);
    return 0;
}

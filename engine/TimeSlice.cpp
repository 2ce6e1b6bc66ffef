/*
 * Computes the displays of one time-slice window of a channel. readWindow reads the samples of the
 * range given to setRange, with a filter run-in when filtering. doWork delivers the window's
 * peak-height histogram and time series, then the energy trace with its histogram and the spectrum
 * when those operations are requested. Automatic T1, T2 and energy thresholds go into the
 * channel's columns unless locked. The request ends as soon as the samples are delivered, before
 * energy and spectrum.
 */
#include "engine/TimeSlice.h"

#include "engine/AccumulatorPeakHeights.h"
#include "engine/BlockStatistics.h"
#include "engine/TraceBufferPool.h"
#include "files/ChannelFileAccess.h"
#include "engine/WindowSpectrum.h"
#include "model/ChannelConfigModel.h"
#include "model/NumericHelpers.h"

#include <cmath>
#include <limits>
#include <new>

TimeSlice::TimeSlice(int channel)
    : ContinuousBase(WorkerTimeSlice, channel, 3)
{
}

TimeSlice::~TimeSlice() = default;

void TimeSlice::setRange(quint64 first, quint64 count)
{
    m_first = first;
    m_count = count;
}

bool TimeSlice::readWindow(QVector<qint16> &samples)
{
    const bool filtering = needs(KindFiltered) && m_filterActive;
    quint64 start = m_first;
    quint64 count = m_count;
    quint64 runIn = 0;  // samples read before the window
    quint64 pad = 0;    // copies of the first sample before those
    if (filtering) {
        const quint64 settle = quint64(m_filter.settleLength());
        // The run-in is always settle samples long: as many real samples before the window as
        // exist, preceded by copies of the first sample read. With settle 300 and start 100, the
        // read starts at 0 with 100 extra samples, and 200 copies go before them.
        runIn = qMin(start, settle);
        pad = start < settle ? settle - start : 0;
        count += runIn;
        start -= runIn;
    }
    // One read holds at most 2^31 - 1 samples; the preferences bound a window far below.
    count = qMin<quint64>(count, quint64(std::numeric_limits<int>::max()));
    QVector<qint16> read;
    const int n = m_files ? m_files->readContinuous(channel(), this, read, start, int(count)) : 0;
    // A short or empty read fails the window, which doWork ends as unsuccessful.
    if (n < 1 || read.size() < n)
        return false;
    if (!filtering) {
        read.resize(n);
        samples = read;
        return true;
    }
    QVector<qint16> work(int(pad) + n);
    std::fill(work.begin(), work.begin() + int(pad), read.at(0));
    std::copy(read.constBegin(), read.constBegin() + n, work.begin() + int(pad));
    m_filter.process(work.data(), work.size());
    // Skipping the pad and the run-in leaves the window's samples. If the file had fewer samples
    // than the run-in, nothing is left and doWork treats the window as a failed read.
    const int skip = int(pad + qMin<quint64>(runIn, quint64(n)));
    samples = work.mid(skip);
    return true;
}

void TimeSlice::doWork()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int row = channel();
    QVector<qint16> samples;
    if (!readWindow(samples) || samples.isEmpty()) {
        model->requestFinished(row, false, sessionGeneration());
        return;
    }
    const qint64 n = samples.size();

    // T1 and T2 are only written to the columns; the window itself applies no threshold.
    autoThresholds(samples.constData(), n);

    qint16 sampleMin = 0, sampleMax = 0;
    sampleMinMax(samples.constData(), n, sampleMin, sampleMax);
    RawDataAccum raw;
    raw.samples() = samples;

    AccumulatorPeakHeights<qint16> peaks;
    peaks.setup(makePeakHeightHistogramRange(sampleMin, sampleMax));
    peaks.accumulate(n, samples.constData());
    model->deliverHistogram(PeakHeightHistogram, row, peaks.statistics(), sessionGeneration());
    model->deliverTimeseries(row, raw, sessionGeneration());
    model->requestFinished(row, true, sessionGeneration());
    // The channel's next request may start from here on.

    if (isRequested(OpEnergy) && m_energyActive) {
        // The energy is computed straight into the trace that is delivered, in the
        // memory of an earlier window's trace when its receivers have let it go.
        EnergyDataAccum trace;
        QVector<double> &energy = trace.values();
        try {
            // If the allocation fails, energy stays empty, which skips the energy displays instead
            // of ending the job.
            energy = m_tracePool ? m_tracePool->take(int(n)) : QVector<double>(int(n));
        } catch (const std::bad_alloc &) {
            energy.clear();
        }
        if (!energy.isEmpty()) {
            m_energy.process(n, samples.constData(), energy.data());
            const int type = column(ColSe).toInt();
            // The energy threshold is taken from the computed trace before its histogram is built.
            autoEnergyThreshold(energy.constData(), n);
            AccumulatorPeakHeights<double> energyPeaks;
            energyPeaks.setup(makeEnergyHistogramRange(sampleMin, sampleMax, type == 3));
            // The histogram counts the log-scaled energy; 0 becomes minus infinity,
            // which the accumulator puts into its first bin.
            energyPeaks.accumulateSignedLog(n, energy.constData());
            model->deliverEnergy(row, trace, sessionGeneration());
            // The buffer goes back to the pool after delivery, for a later window's trace.
            if (m_tracePool)
                m_tracePool->keep(energy);
            model->deliverHistogram(WaveformEnergyHistogram, row, energyPeaks.statistics(), sessionGeneration());
        }
    }
    if (isRequested(OpSpectrum)) {
        FftDataAccum spectrum;
        // A spectrum that cannot be computed delivers nothing.
        if (computeSpectrum(samples.constData(), n, spectrum.spectrum()))
            model->deliverFft(row, spectrum, sessionGeneration());
    }
}

void TimeSlice::autoThresholds(const qint16 *samples, qint64 count)
{
    if (count < 2)
        return;
    const bool t1Set = column(ColT1Set).toBool();
    const bool t2Set = column(ColT2Set).toBool();
    // Nothing is computed when both columns are locked.
    if (t1Set && t2Set)
        return;
    qint16 min = 0, max = 0;
    blockMinMax(samples, count, min, max);
    // T1 gets the negative span and T2 the positive one, the same placement TimeScan uses for type
    // 1.
    const qint32 e = autoThresholdSpan(min, max);
    if (!t1Set)
        setColumn(ColT1, -e);
    if (!t2Set)
        setColumn(ColT2, e);
}

void TimeSlice::autoEnergyThreshold(const double *energy, qint64 count)
{
    // A locked energy threshold or an empty trace leaves the column as it is.
    if (count < 1 || column(ColTESet).toBool())
        return;
    double min = 0, max = 0;
    valuesMinMax(energy, count, min, max);
    // A quarter of the energy range: min 0 and max 800 give 200. A NaN or infinite result writes
    // nothing.
    const double threshold = (max - min) * 0.25;
    if (std::isfinite(threshold))
        setColumn(ColTEnergy, threshold);
}

/*
 * Runs one channel's spike detection. doWork opens the continuous and spike files, prepares the
 * waveform extractor and calls processBlocks until it reports the last block. Each call reads
 * blocks, filters them, computes their energy, updates the thresholds and passes the blocks on. A
 * yield request closes both files and reopens them at the same sample position. The stream state
 * (first-block flag, progress, filter state) lives in the job's members, so processBlocks
 * continues where it stopped. Finally the outcome goes to the channel model with the request's
 * session generation.
 */
#include "engine/TimeScan.h"

#include "engine/AccumulatorExtractWaveforms.h"
#include "engine/BlockStatistics.h"
#include "files/ChannelFileAccess.h"
#include "model/ChannelConfigModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TimeScan::TimeScan(int channel)
    : ContinuousBase(WorkerTimeScan, channel, 2)
{
}

TimeScan::~TimeScan() = default;

void TimeScan::setDetectionParameters(int operation, const DetectionParameters &parameters)
{
    if (operation == OpDetection)
        m_parameters = parameters;
}

void TimeScan::reportError(const QString &text)
{
    setColumn(ColLastError, text);
}

void TimeScan::doWork()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int row = channel();
    std::unique_ptr<AccumulatorExtractWaveforms> accumulator(makeAccumulator(2));
    const bool detecting = isRequested(OpDetection);
    // This spike length is used when a cancel empties the file, with a negative side counted as 0;
    // for example pre 15 and post 32 give 48.
    const int length = qMax(0, m_parameters.pre) + qMax(0, m_parameters.post) + 1;

    ContinuousReader *continuous = m_files ? m_files->openContinuousFile(row, 1, this) : nullptr;
    SpikeFileWriter *spikes = nullptr;
    // Without a continuous file there is nothing to detect, which is no failure.
    bool ended = continuous == nullptr;
    if (continuous) {
        m_sampleRate = column(ColSampleRate).toInt();
        continuous->seekSample(0);
        if (detecting) {
            accumulator->setup(m_parameters, model->gapMap());
            accumulator->setChannel(row);
            spikes = m_files->openSpikeFileForWriting(row, this);
            // A spike file that cannot be reset or indexed stops the job before any block is read.
            if (spikes && !(spikes->reset(m_sampleRate, accumulator->waveformLength() * 2)
                            && spikes->openIndex(false))) {
                m_failed = true;
                reportError(AccumulatorExtractWaveforms::writeErrorText());
            } else if (spikes) {
                spikes->reportWaveformLength(true);
            }
        }
        // The loop runs again only after processBlocks returned false for a yield or cancel
        // request; a true result, or an error set in the job, ends it.
        while (!m_failed && !(ended = processBlocks(continuous, spikes, detecting ? accumulator.get() : nullptr))) {
            if (isCancelled()) {
                if (spikes) {
                    // A cancel rewrites the spike file empty and finalizes it, so no partial
                    // detection remains. The channel's page column is then set to the detection
                    // page.
                    spikes->reset(m_sampleRate, length * 2);
                    spikes->resetUnits();
                    spikes->finalize();
                }
                setColumn(ColPage, int(PageDetect));
                break;
            }
            // Yield: give the disk to the job that asked, then continue where we were.
            const quint64 position = continuous->samplePosition();
            m_files->closeContinuousFile(row, this);
            continuous = nullptr;
            // Only the first opening resets the spike file, so reopening after a yield keeps the
            // spikes written so far.
            if (spikes) {
                spikes->saveWritePosition();
                m_files->closeSpikeFile(row, this);
                spikes = nullptr;
            }
            continuous = m_files->openContinuousFile(row, 1, this);
            if (!continuous)
                break;  // the service is stopping; the files stay closed
            continuous->seekSample(position);
            if (detecting)
                spikes = m_files->openSpikeFileForWriting(row, this);
        }
    }
    accumulator.reset();
    if (continuous)
        m_files->closeContinuousFile(row, this);
    if (spikes)
        m_files->closeSpikeFile(row, this);
    // isCancelled is checked again here, so a cancel that arrives after the last block still ends
    // the request as unsuccessful.
    model->requestFinished(row, ended && !isCancelled() && !m_failed, sessionGeneration());
}

bool TimeScan::processBlocks(ContinuousReader *continuous, SpikeFileWriter *spikes,
                             AccumulatorExtractWaveforms *accumulator)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const bool filtering = needs(KindFiltered) && m_filterActive;
    const bool energyNeeded = needs(KindEnergy);
    if (!m_started) {
        const quint64 total = continuous->sampleCount();
        // Each block adds m_increment percent. A file of up to 32768 samples reaches 100 with one
        // block; 327680 samples give 10 per block.
        m_increment = total <= 32768 ? 100.0 : 100.0 / double(total / 32768);
        m_progress = m_reported = 0.0;
        m_first = true;
        m_energyBlock.assign(blockSize + 1, 0.0);
        m_started = true;
    }
    for (;;) {
        if (yieldRequested() || isCancelled())
            return false;
        const int n = continuous->readSamples(m_block, blockSize);
        // A failed or empty read gives an empty block, which still counts as the last one, so the
        // extractor is always finished. A file whose length is a multiple of 32767 ends with such
        // an empty read.
        if (n <= 0)
            m_block.clear();
        m_progress += m_increment;
        // Progress goes to the model only after it has grown by more than 2 points since the last
        // report, which limits model updates.
        if (m_progress - m_reported > 2) {
            model->reportProgress(channel(), ColWaveforms, int(m_progress), sessionGeneration());
            m_reported = m_progress;
        }
        const bool last = n < blockSize;
        qint16 *samples = m_block.data();
        const qint64 count = qMax(n, 0);

        if (filtering && count > 0) {
            if (m_first) {
                // A run-in of copies of the first sample, so that the filter has
                // settled when the channel's first sample comes out.
                const qint64 pad = m_filter.settleLength();
                m_padded.assign(size_t(pad), samples[0]);
                m_padded.insert(m_padded.end(), samples, samples + count);
                m_filter.process(m_padded.data(), qint64(m_padded.size()));
                // Only the filtered real samples go back into the block; the output for the run-in
                // is dropped.
                std::memcpy(samples, m_padded.data() + pad, size_t(count) * sizeof(qint16));
            } else {
                // Later blocks get no run-in; the filter continues from its state after the
                // previous block.
                m_filter.process(samples, count);
            }
        }

        const double *energy = nullptr;
        if (energyNeeded) {
            // Energy exists only when the energy operation is active and the block has samples;
            // otherwise the extractor gets null energy.
            if (m_energyActive && count > 0) {
                std::fill(m_energyBlock.begin(), m_energyBlock.begin() + count, 0.0);
                m_energy.process(count, samples, m_energyBlock.data());
                energy = m_energyBlock.data();
            }
        } else if (m_parameters.thresholdType == 2 && count >= 2 && accumulator) {
            // The noise threshold follows each block; it is not written to the model.
            m_parameters.high = qint32(blockStandardDeviation(samples, count) * m_parameters.rmsMultiplier);
            accumulator->setThresholds(m_parameters.high, m_parameters.low);
        }

        if (accumulator) {
            // Automatic thresholds come only from the first block, and only when that block was
            // filtered.
            if (m_first && filtering && autoThresholds(samples, energy, count))
                accumulator->setThresholds(m_parameters.high, m_parameters.low);
            accumulator->accumulate(count, SampleBlock{samples, energy}, spikes);
            if (accumulator->failed()) {
                // Spikes beyond the last storable timestamp: keep those before it.
                m_failed = true;
                reportError(accumulator->errorText());
            }
            // On the last block, or after a failure, the extractor flushes its pending spikes and
            // the spike file is finalized. With no spike file, writing counts as done.
            if (last || m_failed) {
                accumulator->finish(spikes);
                const bool written = !spikes || spikes->finalize();
                // Only the first error is reported: this check runs only when no earlier error was
                // set.
                if (!m_failed && (accumulator->failed() || !written)) {
                    // The last batch or the file's closing pass was not stored.
                    m_failed = true;
                    reportError(accumulator->failed() ? accumulator->errorText()
                                                      : AccumulatorExtractWaveforms::writeErrorText());
                }
            }
        }
        // Cleared after any block, even an empty first one.
        m_first = false;
        if (last || m_failed)
            return true;
    }
}

bool TimeScan::autoThresholds(const qint16 *samples, const double *energy, qint64 count)
{
    if (count < 2)
        return false;
    const bool t1Set = column(ColT1Set).toBool();
    const bool t2Set = column(ColT2Set).toBool();
    const bool teSet = column(ColTESet).toBool();
    qint16 min = 0, max = 0;
    blockMinMax(samples, count, min, max);
    const qint32 e = autoThresholdSpan(min, max);
    // Type 0 sets its single threshold at -e. Type 1 fills each unlocked column and then reads
    // both columns back, so a locked column keeps its value in the job. Type 3 takes the block's
    // largest energy. Any other type, including 2 (which follows the noise in processBlocks), sets
    // nothing here.
    switch (m_parameters.thresholdType) {
    case 0:
        if (t1Set)
            return false;
        m_parameters.high = -e;
        setColumn(ColT1, -e);
        return true;
    case 1:
        if (t1Set && t2Set)
            return false;
        if (!t1Set)
            setColumn(ColT1, -e);
        if (!t2Set)
            setColumn(ColT2, e);
        m_parameters.applyThresholdColumns(column(ColT1).toLongLong(),
                                           column(ColT2).toLongLong());
        return true;
    case 3: {
        if (teSet || !energy)
            return false;
        double lo = 0, hi = 0;
        valuesMinMax(energy, count, lo, hi);
        // An energy maximum that is not finite or lies outside qint32 range leaves the threshold
        // and the column unchanged.
        if (!std::isfinite(hi) || std::fabs(hi) > 2147483647.0)
            return false;
        m_parameters.high = qint32(hi);
        setColumn(ColTEnergy, hi);
        return true;
    }
    default:
        return false;
    }
}

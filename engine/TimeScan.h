#pragma once

#include "engine/ContinuousBase.h"
#include "engine/DetectionParameters.h"

#include <QVector>
#include <memory>
#include <vector>

class AccumulatorExtractWaveforms;
class ContinuousReader;
class SpikeFileWriter;

// The detection job of one channel: reads the channel's continuous samples in blocks
// of 32767, filters them, computes their signal energy when asked, sets the
// thresholds (from the channel's columns, automatically from the first block, or
// from each block's noise level) and hands the blocks to the waveform extractor,
// which writes the spikes into the channel's spike file.
//
// It releases the disk when the disk controller asks it to yield and continues at
// the same positions afterwards; a cancelled detection leaves an empty spike file.
// Ends the channel's request with ChannelConfigModel::requestFinished, successful
// unless cancelled or stopped by an error (which goes into "Last Error").
class TimeScan : public ContinuousBase
{
    Q_OBJECT
public:
    static constexpr int blockSize = 32767;

    explicit TimeScan(int channel);
    ~TimeScan() override;

    // Takes the parameters for operation 5; other operations are ignored.
    void setDetectionParameters(int operation, const DetectionParameters &parameters);
    const DetectionParameters &detectionParameters() const { return m_parameters; }

    void doWork() override;

    // Processes blocks until the last one (true) or a yield or cancel request
    // (false); the stream's state carries over to the next call.
    bool processBlocks(ContinuousReader *continuous, SpikeFileWriter *spikes,
                       AccumulatorExtractWaveforms *accumulator);
    // Sets the automatic thresholds of the threshold type from the first filtered
    // block, unless locked by the channel's T1Set, T2Set or TESet; true when a
    // threshold of the job changed. A block of fewer than 2 samples sets nothing.
    bool autoThresholds(const qint16 *samples, const double *energy, qint64 count);
    // Stopped by an error: a timestamp beyond the last storable one or a spike file
    // that could not be written. The request then ends as failed.
    bool failed() const { return m_failed; }

private:
    void reportError(const QString &text);

    DetectionParameters m_parameters;
    int m_sampleRate = 0;
    bool m_started = false;  // processBlocks has seen the file's size
    bool m_first = true;
    bool m_failed = false;
    double m_increment = 0.0;
    double m_progress = 0.0;
    double m_reported = 0.0;
    QVector<qint16> m_block;
    std::vector<qint16> m_padded;
    std::vector<double> m_energyBlock;
};

#pragma once

#include "engine/AccumulatorBase.h"
#include "engine/DetectionParameters.h"
#include "engine/ThresholdCrossingFinder.h"
#include "model/GapMap.h"

#include <QString>
#include <QVector>
#include <vector>

// Finds the threshold crossings of a channel's stream and cuts a waveform of
// L = pre + post + 1 samples around each one: pre samples before the crossing sample,
// post after it. The crossings are searched in the signal energy when the blocks
// carry it, otherwise in the samples; waveforms are always cut from the samples.
//
// The stream arrives block by block. A crossing whose waveform reaches into the
// next block waits for it; one whose waveform would run past the end of the stream
// is dropped by finish. Before the first sample the stream reads as zeros; a spike
// that starts there gets timestamp position 0. Results, crossings and waveforms
// alike, do not depend on where the block borders fall.
//
// Waveforms are gathered in a batch and handed to the sink in one pass per block,
// or whenever the batch fills. Each spike's timestamp is the recording position
// (pauses included, through the gap map) of its first sample. A position beyond
// 2^32 - 1 cannot be stored: the accumulator then stops storing and reports it.
//
// Not thread-safe: one detection job owns it.
class AccumulatorExtractWaveforms : public AccumulatorBase
{
public:
    static constexpr int maxBatchCapacity = 256;

    // Copies the parameters (a negative pre, post or refractory counts as 0),
    // zeroes the tail and restarts the stream. The gap map converts stream indices
    // to recording positions; a disabled map leaves them equal.
    void setup(const DetectionParameters &parameters, const GapMap &gapMap = GapMap());
    void setThresholds(qint32 high, qint32 low);
    void setChannel(int channel) { m_channel = channel; }
    int channel() const { return m_channel; }

    void accumulate(qint64 count, const SampleBlock &block, SpikeSink *sink) override;
    // Ends the stream: drops the crossings still waiting for samples and stores the
    // batch.
    void finish(SpikeSink *sink);

    int waveformLength() const { return m_length; }
    int batchCapacity() const { return m_batchCapacity; }
    qint64 totalSamples() const { return m_total; }
    qint32 high() const { return m_finder.high(); }
    qint32 low() const { return m_finder.low(); }
    // Spikes handed to the sink so far.
    qint64 storedSpikes() const { return m_stored; }
    // A timestamp overflowed or the sink refused a spike; nothing is stored after that.
    bool failed() const { return m_failed; }
    QString errorText() const { return m_errorText; }
    // The error of a spike the sink could not store.
    static QString writeErrorText();

private:
    struct Entry
    {
        qint64 crossing;  // stream index of the crossing sample
        int slot;         // waveform slot in the batch buffer
    };

    void cut(qint64 crossing, const qint16 *block, SpikeSink *sink);
    void flush(SpikeSink *sink);
    void allocateBatch();

    ThresholdCrossingFinder m_finder;
    int m_channel = -1;
    qint32 m_pre = 0;
    qint32 m_post = 0;
    int m_length = 1;
    int m_batchCapacity = 0;
    std::vector<qint16> m_batchBuffer;
    std::vector<Entry> m_entries;
    qint64 m_total = 0;
    // The last L samples of the stream before the current block, oldest first.
    std::vector<qint16> m_tail;
    QVector<qint64> m_crossings;  // found in the current block
    QVector<qint64> m_waiting;    // crossings whose waveform needs later samples
    GapMap m_gapMap;
    qint64 m_stored = 0;
    bool m_failed = false;
    QString m_errorText;
};

#pragma once

#include <QtGlobal>

class SpikeRecord;

// Where detection stores the spikes it cuts: the channel's spike file, or a test's
// list. Called on the detection job's thread, once per spike, in timestamp order.
class SpikeSink
{
public:
    virtual ~SpikeSink() = default;
    // Stores one spike with its waveform of byteCount bytes (two per sample). The
    // record's own samples are left empty; the waveform travels beside it.
    virtual bool appendSpike(const SpikeRecord &record, const qint16 *waveform, int byteCount) = 0;
};

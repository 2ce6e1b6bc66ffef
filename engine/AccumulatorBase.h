#pragma once

#include <QtGlobal>

class SpikeSink;

// One block of a continuous job's stream: its 16-bit samples and, when the job
// computes signal energy, one energy value per sample.
struct SampleBlock
{
    const qint16 *samples = nullptr;
    const double *energy = nullptr;  // null without signal energy
};

// A stage that consumes a continuous job's blocks in stream order.
class AccumulatorBase
{
public:
    virtual ~AccumulatorBase() = default;
    // Takes the next count samples of the stream; sink may be null.
    virtual void accumulate(qint64 count, const SampleBlock &block, SpikeSink *sink) = 0;
};

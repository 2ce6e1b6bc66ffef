// Waveforms bound for the running statistics of a channel's units, summed
// per unit so that the shared unit set is locked and updated once per batch
// instead of once per spike. Not thread-safe: the spike file that owns it
// uses it on its job's thread.
#pragma once

#include <QtGlobal>

#include <armadillo>
#include <vector>

class UnitSet;

class UnitStatsBatch
{
public:
    // Empties the batch; waveforms then have length samples.
    void setLength(int length);
    int length() const { return m_length; }
    // Adds the waveform's length samples at samples, moved by shift as
    // SpikeRecord::alignedCopy moves them, to the unit's sums.
    void add(int unit, const qint16 *samples, int shift);
    // Waveforms added since the last merge.
    int pending() const { return m_pending; }
    // Adds every unit's sums to the set (when the set has this length) and
    // empties the batch.
    void mergeInto(UnitSet *set);
    void clear();

private:
    struct Sums {
        int unit = 0;
        int count = 0;
        arma::vec sum;
        arma::vec squares;
    };
    Sums &sumsOf(int unit);

    std::vector<Sums> m_units;
    size_t m_last = 0; // the unit added last, the likeliest next
    int m_length = 0;
    int m_pending = 0;
};

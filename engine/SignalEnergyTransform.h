#pragma once

#include "engine/EnergyParameters.h"

#include <QtGlobal>
#include <vector>

// Turns a stream of 16-bit samples into one sliding-window energy value per sample
// (type 1 "SignalEnergy", 2 "NonLinearSignalEnergy", 3 "SignedSignalEnergy"). The last
// samples of each block are kept as history, so a stream processed block by block
// gives the values of one long block; only NonLinearSignalEnergy differs, at each
// block's last sample, whose successor is not yet known. The first block sees zeros
// before its first sample. Energies are in squared sample units.
//
// Not thread-safe: one job owns it and calls it from its own thread.
class SignalEnergyTransform
{
public:
    static constexpr int maxWidth = 32767;

    SignalEnergyTransform() = default;
    SignalEnergyTransform(const SignalEnergyTransform&) = delete;
    SignalEnergyTransform& operator=(const SignalEnergyTransform&) = delete;

    // Stores the type and a zeroed history of the window length: the width (bounded
    // to 0..32767) for types 1 and 3, the width + 1 for type 2.
    void setup(const EnergyParameters& parameters);

    // Writes count energy values into output, one per sample, and moves the history
    // on. Types other than 1 to 3, and windows too short for the type (width 0),
    // write nothing and keep the history. Callers zero the output beforehand.
    void process(qint64 count, const qint16* samples, double* output);

    void clearHistory();
    void release();

    int type() const { return m_type; }
    int windowLength() const { return m_windowLength; }

private:
    void updateHistory(qint64 count, const qint16* samples);

    int m_type = 0;
    int m_windowLength = 0;
    // The last m_windowLength samples before the current block, oldest first.
    std::vector<qint16> m_history;
};

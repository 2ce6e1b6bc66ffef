// Puts hand-made display data of a channel into the real model and lets the
// model emit its signals, as the time and spike slice jobs do: a time slice
// (samples, energy), a spike slice of a few units of known shape, far apart,
// and the unit set that goes with it.
//
// Contract: the channel must be the current one, or the model drops the
// signals as it drops results of other channels. The signals are emitted on
// the calling (GUI) thread; views that connect them queued see them on the
// next event-loop turn (QTRY_* or QSignalSpy::wait).
//
// The spike fixture (threeUnits): units 1, 2 and 3, perUnit spikes each, in
// record order 1, 2, 3, 1, 2, 3, ...; record i has spike id i and timestamp
// 1000 x (i + 1). Waveforms of waveformLength (32) samples: unit 1 a positive
// triangle peaking at 400 at sample 8, unit 2 a negative one reaching -400 at
// sample 12, unit 3 a flat 100 from sample 16 to 23; principal components 1
// and 2 are (100 x unit, -50 x unit) plus the spike's place within its unit,
// so the units lie far apart in every view.
#pragma once

#include "files/SpikeRecord.h"

#include <QVector>

#include <vector>

class SliceInstaller
{
public:
    static constexpr int waveformLength = 32;

    // Sets the channel's time window to [start, start + samples) and delivers
    // the samples (timeseriesReady), as a finished time slice does.
    static void installTimeSlice(int channel, const QVector<qint16> &samples, quint64 start = 0);
    // Delivers one energy value per sample (energyReady).
    static void installEnergy(int channel, const QVector<double> &energy);
    // A trace of n samples: 0 everywhere, with a triangular spike of the
    // amplitude (8 samples up, 8 down) starting at each position.
    static QVector<qint16> traceWithSpikes(int n, const QVector<int> &positions, int amplitude);

    // The spike fixture described above.
    static std::vector<SpikeRecord> threeUnits(int perUnit = 4);
    // The waveform of a fixture unit (1, 2 or 3).
    static QVector<qint16> unitShape(int unit);
    // Installs records as the channel's spike slice (featuresChanged), then a
    // unit set with the mean and deviation of each unit of the records and
    // their correlograms (unitsChanged, correlogramsChanged).
    static void installSpikeSlice(int channel, const std::vector<SpikeRecord> &records);
};

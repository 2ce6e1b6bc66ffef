#pragma once

#include "support/NevFileWriter.h"
#include "support/NsxFileWriter.h"

#include <QVector>

// A many-channel recording with spikes at known sample indices: every unit of
// a channel has its own spike shape, added at random non-overlapping places
// over Gaussian noise. The same seed always gives the same recording. It
// writes itself as NSx (with pauses, or split over several files) and NEV.
class SyntheticRecording
{
public:
    struct Options
    {
        int channels = 4;
        qint64 samples = 30000;
        quint32 seed = 1;
        double noiseSd = 10.0;
        int unitsPerChannel = 2;
        int spikesPerUnit = 20;
        int waveformLength = 48;
    };
    struct Spike
    {
        int channel = 0;
        qint64 sample = 0;      // first sample of the spike's waveform
        int unit = 0;           // from 1
    };

    explicit SyntheticRecording(const Options &options);

    const Options &options() const { return m_options; }
    const QVector<qint16> &channel(int c) const { return m_samples[c]; }
    // Every spike, ordered by sample index (then channel).
    const QVector<Spike> &spikes() const { return m_spikes; }
    // Noise-free waveform of a unit (from 1).
    QVector<qint16> shape(int unit) const;
    // Frames [first, first + count) with the channel values interleaved.
    QVector<qint16> interleaved(qint64 first, qint64 count) const;
    // The waveform of a spike as cut from the noisy samples.
    QVector<qint16> waveform(const Spike &spike) const;

    // All frames as one packet-form file whose packets have the given lengths
    // (summing to the sample count); packet k + 1 starts `pauses[k]` ticks
    // after packet k ends. Period 1.
    NsxFileWriter nsx(quint32 firstTimestamp, const QVector<qint64> &packetLengths,
                      const QVector<quint32> &pauses) const;
    // The frames split into `files` consecutive single-packet files, each
    // starting one minute after the one before.
    QVector<NsxFileWriter> splitNsx(int files) const;
    // Every spike as a NEV spike packet of electrode channel + 1, with a
    // non-neural packet (id 0) after every `eventEvery` spikes.
    NevFileWriter nev(int eventEvery) const;

private:
    Options m_options;
    QVector<QVector<qint16>> m_samples;
    QVector<Spike> m_spikes;
};

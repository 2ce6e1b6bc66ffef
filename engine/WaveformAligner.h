// Computes the alignment shift of each spike waveform so that the waveforms
// of a unit line up on their lowest local minimum or highest local maximum.
//
// The first waveform presented of each group (each unit to align, or all
// waveforms when no unit is named) sets the group's reference position; each
// later one gets the distance of its own extremum from the reference, unless
// that exceeds maxShift. One aligner serves one pass over a channel's spikes,
// on one thread.
#pragma once

#include <QVector>

// Sample positions of the local minima and maxima of a waveform, found with
// full-width differences two samples either side; the first two and the last
// two positions are never extrema.
struct LocalExtrema
{
    QVector<int> minima;
    QVector<int> maxima;
};
LocalExtrema findLocalExtrema(const QVector<qint16> &waveform);

class WaveformAligner
{
public:
    enum Mode { Original = 0, GlobalMin = 1, GlobalMax = 2 };

    // units: the unit numbers to align; empty aligns every waveform as one group.
    WaveformAligner(int channel, int mode, int maxShift, const QVector<int> &units);

    // Sets shift (in samples) for a waveform of unit. A unit outside the
    // aligned ones keeps its shift; so does a waveform whose extremum lies
    // more than maxShift from its group's reference.
    void align(const QVector<qint16> &waveform, qint32 &shift, int unit);
    // The position of the mode's extremum in a waveform of group.
    int pickExtremum(const QVector<qint16> &waveform, const LocalExtrema &extrema, int group) const;

    int channel() const { return m_channel; }

private:
    void alignToReference(const QVector<qint16> &waveform, qint32 &shift, int group) const;

    int m_mode;
    int m_maxShift;
    int m_channel;
    QVector<int> m_units;
    bool m_allUnits;
    QVector<char> m_hasReference;
    QVector<int> m_reference;
};

#pragma once

#include <QLineF>
#include <QVector>
#include <QtGlobal>

// The units of a channel with the cut lines that claim spikes for them: a spike
// belongs to a unit when its waveform crosses every line of that unit.
//
// Lines are in the waveform view's coordinates: x is the sample position (sample
// i at x = i), y the negated sample value (a value v at y = -v).
class ManualSortTemplate
{
public:
    // Line set e belongs to unit number e; -1 (invalid) may be among the units.
    ManualSortTemplate(QVector<int> unitNumbers, QVector<QVector<QLineF>> lineSets);

    // Whether the spike's unit changes; when true, unit holds the new unit (0
    // unsorted, -1 invalid). The first unit in order whose lines the waveform
    // all crosses claims it; a spike of a unit whose lines it no longer crosses
    // falls back to 0. Changes nothing when units and line sets do not pair up.
    bool test(const QVector<qint16> &waveform, int &unit) const;

    // Whether the waveform of n samples crosses the line: the segments between
    // consecutive samples starting at the line's x range (truncated, from sample
    // 0 on) are tested; a crossing point on both counts, so does a touch.
    // The waveform view highlights with this test too, so what a line
    // highlights is what the cut assigns.
    static bool crosses(const QLineF &line, const qint16 *waveform, int n);

    bool isEmpty() const { return m_lineSets.isEmpty(); }

private:
    QVector<int> m_unitNumbers;
    QVector<QVector<QLineF>> m_lineSets;
};

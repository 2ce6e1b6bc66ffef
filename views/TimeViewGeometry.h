// Geometry of the time views apart from any window: the amplitude limits of a
// trace slice, the value limits of an energy slice, the file boundaries of a
// window, the overview strip's rectangles and thumb clamping, and when the
// overview strip is worth showing.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace TimeViewGeometry {

// The limit of a trace whose samples lie in [minValue, maxValue] (both
// already including 0): a = the larger magnitude, the threshold lines may go
// to +-(a + 10 %), the scene reaches a further 10 % beyond that. Both
// truncated towards zero.
struct TraceExtent
{
    int limit = 0;  // the lines' limit rectangle spans [-limit, limit]
    int bounds = 0; // the item spans [-bounds, bounds]
};
TraceExtent traceExtent(int minValue, int maxValue);

// The threshold line's rectangle over an energy slice of the length (in
// samples) whose values lie in [minValue, maxValue]: down to 1 for the
// unsigned energies (the threshold is never 0), down to minValue for the
// signed one.
QRectF energyLimitRect(int minValue, int maxValue, double length, bool signedEnergy);
// The energy item's bounds: the value range widened by 5 % on both sides.
QRectF energyBounds(int minValue, int maxValue, double length);

// The file boundaries among the Separators entries that lie inside the
// window [start, end], relative to start. The last entry (the end of the
// last file), entries at 0 and entries before start are skipped; the first
// entry past end ends the list.
QVector<quint64> separatorsInWindow(const QStringList &entries, quint64 start, quint64 end);
// The label of a boundary at a recording position: its time, without the
// milliseconds (the last four characters) unless withMilliseconds; a rate
// that is not above 0 gives an empty text.
QString separatorText(quint64 position, int sampleRate, bool withMilliseconds);

// The overview strip's scene rectangle and the track its thumb runs along,
// for the recording [start, end] drawn thickness units high (integer
// divisions, truncating).
QRectF stripSceneRect(qint64 start, qint64 end, int thickness);
QRectF stripTrackRect(qint64 start, qint64 end, int thickness);
// The x a dragged thumb of the width may take on the track [left, right]
// when proposed from current: moving right it stops with its right edge on
// right, otherwise with its left edge on left.
double clampThumbX(double proposed, double current, double left, double right, double width);

// Whether the overview strip is shown: on the Detect page (page 0) when the
// recording (end, in samples) is longer than one time window; on the other
// pages when the channel holds more spikes than one spike slice.
bool overviewShown(int page, quint64 waveforms, quint64 spikesPerSlice, quint64 samplesPerWindow, quint64 end);

} // namespace TimeViewGeometry

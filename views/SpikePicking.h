// Hit tests of the spike views as pure functions: which waveform a click in
// time picks, which waveforms a rubber band meets, which point a click in a
// feature plane picks and which points a lasso encloses. The views gather
// the slice's geometry once per slice and call these on every gesture, so
// tests reach them without a window.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

class QPainterPath;

namespace SpikePicking {

// One waveform on the time axis: its scene x, its sample count and its
// smallest and largest sample; visible when its unit is shown.
struct WaveformBox
{
    double x = 0;
    int samples = 0;
    int low = 0;
    int high = 0;
    bool visible = true;
};

// The waveform of starts (ascending scene x) nearer to px than tolerance,
// counting from the end of the one before and the start of the one after;
// a click inside a waveform of length picks it. -1 when none is near.
int waveformAt(const QVector<double> &starts, int length, double px, double tolerance);

// Indices of the visible waveforms whose box (always reaching the zero line)
// meets rect; rect is cut at x 0 first. boxes are in ascending x.
QVector<int> waveformsInRect(const QVector<WaveformBox> &boxes, int length, QRectF rect);

// The visible point strictly nearest to p (the earlier one on a tie) when
// its distance is below limit, else -1.
int nearestPoint(const QVector<QPointF> &points, const QVector<bool> &visible, const QPointF &p,
                 double limit);

// Indices of the visible points inside path, in index order.
QVector<int> pointsInPath(const QVector<QPointF> &points, const QVector<bool> &visible,
                          const QPainterPath &path);

} // namespace SpikePicking

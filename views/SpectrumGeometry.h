// Geometry of the spectrum plot apart from any window: the height of the
// plot, the frequency that a scene x stands for, and where the cutoff line
// runs. The scene's x is the index of a spectrum value and its whole width
// stands for 0 Hz to half the sample rate, so the cutoff line and the
// frequency labels share one axis.
#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

namespace SpectrumGeometry {

// The plot's height: the largest value (at least 0) plus 10 %, truncated.
int plotHeight(const QVector<qint32> &values);

// The frequency in Hz at scene x of a scene width wide that stands for 0 to
// sampleRate / 2 (integer division), held inside that span and truncated;
// 0 when the width or the rate is not above 0.
int frequencyAt(double x, double width, int sampleRate);
// The same as a label: the number and " Hz".
QString frequencyLabel(double x, double width, int sampleRate);

// The rectangle over which the cutoff line runs from lowest to highest Hz on
// the axis above: x = f / (sampleRate / 2) x count for each end, the given
// top and height. Without a rate, or with no values, it has no width at x 0;
// highest below lowest counts as lowest.
QRectF cutoffLimitRect(int count, int sampleRate, double lowest, double highest, double top, double height);

} // namespace SpectrumGeometry

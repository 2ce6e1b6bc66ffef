// Geometry of the plot items apart from any window: the value of a line at a
// scene coordinate and back, how far a dragged line may go, where a value
// label sits beside its line and inside the scene, and the time labels of an
// axis. Scene y grows downwards and a value v lies at y = -v.
#pragma once

#include <QFontMetrics>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

namespace PlotGeometry {

// The value of a horizontal line at scene y: minus y truncated towards zero,
// held inside the int range (so a line dragged at y = -80.6 reads 80).
int lineValue(double y);

// A dragged line's proposed coordinate limited by its range: moving towards
// larger coordinates it stops at high, moving towards smaller ones at low.
double limitDrag(double proposed, double current, double low, double high);

// The x of value v on a vertical line laid out over limit from valueMin to
// valueMin + valueRange, on the signed-log axis when logScale. The position
// is held inside limit in double precision before it is truncated, so
// infinite or NaN values (the log of 0) land on an edge, never on an
// undefined integer; a zero or non-finite range gives the left edge.
int valueToX(double v, const QRectF &limit, double valueMin, double valueRange, bool logScale);

// The value at scene x of the same layout, truncated towards zero and held
// inside the int range; valueMin for a limit without width.
int xToValue(double x, const QRectF &limit, double valueMin, double valueRange, bool logScale);

// Offset of a label from its line at pos that keeps extent of it inside
// [sceneMin, sceneMax]: 0 unless it would pass an edge.
double labelOffset(double pos, double extent, double sceneMin, double sceneMax);

// The part of a span a label may occupy: from 4 % in from the start to 8 %
// in from the end.
void labelSpan(double a, double b, double *first, double *last);

// Baseline origins of a text in a viewport rectangle, inset by a quarter of
// the text height; topLeftTextRect is the text's bounding rectangle with its
// bottom-left corner at topLeftTextPos.
QPoint bottomLeftTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text);
QPoint bottomRightTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text);
QPoint topLeftTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text);
QPoint topRightTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text);
QRect topLeftTextRect(const QFontMetrics &fm, const QRect &viewport, const QString &text);
// Where a right-hand corner text goes beside the left-hand one of its edge:
// at topRightTextPos (bottomRightTextPos), or one text line further in (lower
// at the top, higher at the bottom) when the two would meet in a narrow
// viewport.
QPoint topRightTextPosBeside(const QFontMetrics &fm, const QRect &viewport, const QString &text,
                             const QString &leftText);
QPoint bottomRightTextPosBeside(const QFontMetrics &fm, const QRect &viewport, const QString &text,
                                const QString &leftText);

// The time label of a sample index: index / sampleRate x 1000 with two
// significant digits and " ms"; empty when the rate is not above 0.
QString timeLabel(double sampleIndex, int sampleRate);

// Sample positions of the time labels of the span [left, right] drawn over
// pixelWidth pixels, one every labelPixels pixels at most, starting at left.
// Empty (nothing drawn, nothing divided) when the rate, the width, the label
// spacing or the span is not above 0.
QVector<double> timeTicks(double left, double right, int pixelWidth, int sampleRate, int labelPixels);

} // namespace PlotGeometry

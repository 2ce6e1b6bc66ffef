/*
 * Pure helpers for plot coordinates and text placement: value-to-x mapping in both directions with
 * an optional signed log scale, drag limits, label offsets and spans, corner positions for
 * viewport text, and time-axis ticks. Every conversion to int goes through truncateToInt, so NaN
 * and out-of-range doubles give defined results.
 */
#include "views/PlotGeometry.h"

#include "model/NumericHelpers.h"

#include <QFontMetrics>

#include <cmath>
#include <limits>

namespace PlotGeometry {

namespace {

int truncateToInt(double v)
{
    // NaN gives 0.
    if (std::isnan(v))
        return 0;
    const double lo = double(std::numeric_limits<int>::min());
    const double hi = double(std::numeric_limits<int>::max());
    // Clamping before trunc keeps the cast defined: 3e10 gives the largest int, and -2.7 gives -2.
    return int(std::trunc(qBound(lo, v, hi)));
}

} // namespace

int lineValue(double y)
{
    // Scene y grows downwards, so a line at y -37.6 maps to 37.
    return truncateToInt(-y);
}

double limitDrag(double proposed, double current, double low, double high)
{
    // Only the side the move heads for is bounded: from 0, a proposed -120 with low -100 gives
    // -100, while a move from -150 towards the range, to -130, passes unchanged.
    if (proposed > current)
        return qMin(proposed, high);
    if (proposed < current)
        return qMax(proposed, low);
    return proposed;
}

int valueToX(double v, const QRectF &limit, double valueMin, double valueRange, bool logScale)
{
    const double w = logScale ? signedLogScale(v) : v;
    double x = limit.left();
    // A zero or non-finite range leaves x at the left edge.
    if (valueRange != 0.0 && std::isfinite(valueRange)) {
        const double t = (w - valueMin) / valueRange;
        if (std::isnan(t))
            x = limit.left();
        else if (std::isinf(t))
            x = t > 0 ? limit.right() : limit.left();
        else
            x = limit.left() + t * limit.width();
    }
    x = qBound(limit.left(), x, limit.right());
    return truncateToInt(x);
}

int xToValue(double x, const QRectF &limit, double valueMin, double valueRange, bool logScale)
{
    // A zero-width limit cannot be divided by, so every x maps to valueMin.
    if (limit.width() <= 0.0)
        return truncateToInt(valueMin);
    const double w = valueMin + (x - limit.left()) / limit.width() * valueRange;
    // The log inverse is applied after the linear step, the reverse of the order in valueToX.
    return truncateToInt(logScale ? inverseSignedLogScale(w) : w);
}

double labelOffset(double pos, double extent, double sceneMin, double sceneMax)
{
    // With pos 98, extent 4 and max 100 this gives -2; with pos -98, extent 4 and min -100 the
    // next case gives 2.
    if (pos + extent > sceneMax)
        return sceneMax - pos - extent;
    if (pos - extent < sceneMin)
        return sceneMin - pos + extent;
    return 0.0;
}

void labelSpan(double a, double b, double *first, double *last)
{
    // With a at 0 and b at 100, the span runs from 4 to 92.
    const double length = b - a;
    *first = a + 0.04 * length;
    *last = b - 0.08 * length;
}

namespace {

struct TextBox
{
    int w, h, m;
};

TextBox box(const QFontMetrics &fm, const QString &text)
{
    const QRect r = fm.boundingRect(text);
    // The margin is a quarter of the text height, truncated.
    return {r.width(), r.height(), int(r.height() * 0.25)};
}

} // namespace

QPoint bottomLeftTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text)
{
    const TextBox b = box(fm, text);
    // Positions are text baselines; a bottom baseline sits one margin above the viewport's bottom.
    return QPoint(viewport.left() + b.m, viewport.bottom() - b.m);
}

QPoint bottomRightTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text)
{
    const TextBox b = box(fm, text);
    return QPoint(viewport.right() - b.w - b.m, viewport.bottom() - b.m);
}

QPoint topLeftTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text)
{
    const TextBox b = box(fm, text);
    // A top baseline lies one text height plus one margin below the viewport's top.
    return QPoint(viewport.left() + b.m, viewport.top() + b.h + b.m);
}

QPoint topRightTextPos(const QFontMetrics &fm, const QRect &viewport, const QString &text)
{
    const TextBox b = box(fm, text);
    return QPoint(viewport.right() - b.w - b.m, viewport.top() + b.h + b.m);
}

namespace {

// Whether a text from x on would meet the left-hand text of its edge; a gap
// of one margin keeps the two apart when they only just fit.
bool meetsLeftText(const QFontMetrics &fm, const QRect &viewport, int x, const QString &leftText)
{
    const TextBox left = box(fm, leftText);
    // With the viewport's left at 0 and a left text 50 wide with margin 3, the left text ends at
    // 56, so a text starting at x 40 meets it.
    return viewport.left() + left.m + left.w + left.m > x;
}

} // namespace

QPoint topRightTextPosBeside(const QFontMetrics &fm, const QRect &viewport, const QString &text,
                             const QString &leftText)
{
    QPoint p = topRightTextPos(fm, viewport, text);
    if (meetsLeftText(fm, viewport, p.x(), leftText))
        p.ry() += box(fm, text).h;
    return p;
}

QPoint bottomRightTextPosBeside(const QFontMetrics &fm, const QRect &viewport, const QString &text,
                                const QString &leftText)
{
    QPoint p = bottomRightTextPos(fm, viewport, text);
    // On a clash the right-hand text moves up by one line height.
    if (meetsLeftText(fm, viewport, p.x(), leftText))
        p.ry() -= box(fm, text).h;
    return p;
}

QRect topLeftTextRect(const QFontMetrics &fm, const QRect &viewport, const QString &text)
{
    QRect r = fm.boundingRect(text);
    // The text's rectangle is moved so its bottom-left lies on the baseline point.
    r.moveBottomLeft(topLeftTextPos(fm, viewport, text));
    return r;
}

QString timeLabel(double sampleIndex, int sampleRate)
{
    if (sampleRate <= 0)
        return QString();
    // Sample 1500 at 48000 Hz is 31.25 ms, shown to two significant digits as "31 ms".
    return QString::number(sampleIndex / sampleRate * 1000.0, 'g', 2) + QStringLiteral(" ms");
}

QVector<double> timeTicks(double left, double right, int pixelWidth, int sampleRate, int labelPixels)
{
    QVector<double> ticks;
    if (sampleRate <= 0 || pixelWidth <= 0 || labelPixels <= 0 || !(right > left))
        return ticks;
    // One interval for each labelPixels of width, at least one, with both ends included: 0 to 1000
    // across 400 pixels with 100-pixel labels gives 0, 250, 500, 750 and 1000.
    const int count = qMax(1, pixelWidth / labelPixels);
    const double step = (right - left) / count;
    for (int i = 0; i <= count; ++i)
        ticks.append(left + i * step);
    return ticks;
}

} // namespace PlotGeometry

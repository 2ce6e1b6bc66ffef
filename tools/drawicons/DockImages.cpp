// The dock-view icons of the dock tool bar and the principal-component button,
// 29 x 23. A dock button is grey while its dock is hidden and takes the
// accent look while it is shown, so these icons avoid the accent colour and
// draw in ink, white and unit colours, which read on both. The plot views
// share one left-and-bottom axis pair in ink.
#include "Drawing.h"

namespace {

// These fix where the left axis and the axis baseline lie, so the plot icons line up their
// contents with the axes.
const qreal kAxisLeft = 3.5;
const qreal kAxisBottom = 19.5;

void axes(QPainter &p)
{
    p.setPen(roundPen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    // The path is left open, forming an L from the top of the left axis down to the baseline and
    // right to x 27.
    p.drawPath(polyline({{kAxisLeft, 2}, {kAxisLeft, kAxisBottom}, {27, kAxisBottom}}));
}

void dots(QPainter &p, const QColor &colour, QPointF centre, qreal radius = 1.35)
{
    // Four fixed offsets around `centre` make one small cluster. They are static because they are
    // the same for every call.
    static const QPointF offsets[] = {{-2.3, -1.2}, {0.9, -2.3}, {2.5, 0.9}, {-0.6, 1.9}};
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPointF &o : offsets)
        p.drawEllipse(centre + o, radius, radius);
}

// Bars standing on `base`, `width` wide, one `step` apart from `left`.
void bars(QPainter &p, const QVector<qreal> &heights, qreal left, qreal step, qreal width, qreal base,
          const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < heights.size(); ++i)
        p.drawRect(QRectF(left + i * step, base - heights[i], width, heights[i]));
}

void channels(QPainter &p)
{
    for (int row = 0; row < 3; ++row) {
        const qreal y = 4.5 + 7 * row;
        const QRectF box(2.5, y - 2.5, 5, 5);
        p.setPen(QPen(kInk, 1.2));
        // The middle row's box is drawn hollow and the others filled.
        p.setBrush(row == 1 ? QBrush(Qt::NoBrush) : QBrush(kInk));
        p.drawRoundedRect(box, 1.2, 1.2);
        p.setPen(roundPen(kInk, 1.8));
        // The pen is set again on each row because the box outline pen replaced it.
        p.drawLine(QPointF(11, y), QPointF(row == 2 ? 21 : 26, y));
    }
}

void timeLine(QPainter &p)
{
    p.setPen(roundPen(kInk, 1.0));
    p.drawLine(QPointF(2, 21), QPointF(27, 21));
    for (qreal x : {2.5, 8.75, 15.0, 21.25, 26.5})
        p.drawLine(QPointF(x, 21), QPointF(x, 19));
    p.setPen(roundPen(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    // The three flat noise segments stop at x 7 and 17.5 and start again at 12.5 and 23. The two
    // spikes below fill exactly those gaps, so the trace reads as one line.
    p.drawPath(polyline({{2, 10}, {4, 9}, {5.5, 11}, {7, 10}}));
    p.drawPath(polyline({{12.5, 10}, {14.5, 9}, {16, 11}, {17.5, 10}}));
    p.drawPath(polyline({{23, 10}, {25, 9.5}, {27, 10}}));
    // Two detected spikes, in the colours of the units they were sorted into.
    p.setPen(roundPen(kRed, 1.7));
    p.drawPath(polyline({{7, 10}, {9, 2}, {10.8, 17}, {12.5, 10}}));
    p.setPen(roundPen(kGreen, 1.7));
    p.drawPath(polyline({{17.5, 10}, {19.2, 4.5}, {21, 15}, {23, 10}}));
}

void frequency(QPainter &p)
{
    QPainterPath curve;
    // The curve starts one unit right of the left axis so the axis stroke does not cover it.
    curve.moveTo(kAxisLeft + 1, 3);
    curve.cubicTo(8, 12, 10, 14, 13, 14);
    curve.cubicTo(15, 14, 16, 6, 17.5, 6);
    curve.cubicTo(19, 6, 19.5, 15, 22, 16);
    curve.lineTo(27, 17);
    // The fill is a copy of the curve closed down to the baseline and back. It is drawn first
    // without a pen, then the curve is stroked over it.
    QPainterPath area = curve;
    area.lineTo(27, kAxisBottom);
    area.lineTo(kAxisLeft + 1, kAxisBottom);
    area.closeSubpath();
    QColor fill(Qt::white);
    fill.setAlpha(190);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(area);
    p.setPen(roundPen(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    // The axes come last so they lie on top of the fill, as they do in the peak-height and 2-D
    // cluster icons.
    axes(p);
}

void peakHeights(QPainter &p)
{
    // The bars stand on 18.8, half the 1.4 axis pen above the baseline, so their feet meet the top
    // edge of the axis line. They start at x 6, 3 apart and 2.2 wide.
    bars(p, {3, 7, 12, 15, 11, 6, 3}, 6, 3, 2.2, kAxisBottom - 0.7, kInk);
    p.setPen(roundPen(kRed, 1.4));
    // The red line crosses the second bar, which spans x 9 to 11.2.
    p.drawLine(QPointF(10.4, 2), QPointF(10.4, kAxisBottom - 1));
    axes(p);
}

void clusters2D(QPainter &p)
{
    dots(p, kRed, QPointF(10.5, 7.5));
    dots(p, kAmber, QPointF(21, 6.5));
    dots(p, kGreen, QPointF(16.5, 14));
    axes(p);
}

void clusters3D(QPainter &p)
{
    const QPointF origin(9.5, 15.5);
    p.setPen(roundPen(kInk, 1.3));
    p.drawLine(origin, QPointF(9.5, 1.5));
    p.drawLine(origin, QPointF(27, 15.5));
    // The third axis runs down and left from the origin to suggest depth beside the vertical and
    // horizontal ones.
    p.drawLine(origin, QPointF(3, 21.5));
    dots(p, kRed, QPointF(15, 5), 1.25);
    dots(p, kAmber, QPointF(23, 7.5), 1.25);
    dots(p, kGreen, QPointF(17.5, 12), 1.25);
}

// A spike waveform in a w x h box at `at`.
QPainterPath waveform(QPointF at, qreal w, qreal h, qreal gain = 1.0)
{
    // The line sits at 45% of the box height. At gain 1 the peak rises 0.45h to the box top and
    // the trough falls 0.55h to the box bottom, so the waveform fills its box exactly. Larger
    // gains overshoot the box.
    const qreal mid = at.y() + h * 0.45;
    QPainterPath path;
    path.moveTo(at.x(), mid);
    // Each extremum shares its y with the control points on either side, so the curve is flat at
    // each peak and trough.
    path.cubicTo(at.x() + w * 0.25, mid, at.x() + w * 0.28, mid - h * 0.45 * gain, at.x() + w * 0.38,
                 mid - h * 0.45 * gain);
    path.cubicTo(at.x() + w * 0.48, mid - h * 0.45 * gain, at.x() + w * 0.46, mid + h * 0.55 * gain,
                 at.x() + w * 0.58, mid + h * 0.55 * gain);
    path.cubicTo(at.x() + w * 0.70, mid + h * 0.55 * gain, at.x() + w * 0.72, mid - h * 0.12 * gain,
                 at.x() + w * 0.82, mid - h * 0.12 * gain);
    path.cubicTo(at.x() + w * 0.90, mid - h * 0.12 * gain, at.x() + w * 0.92, mid, at.x() + w, mid);
    return path;
}

void units(QPainter &p)
{
    const QColor colours[] = {kRed, kGreen, kAmber};
    for (int i = 0; i < 3; ++i) {
        // The three frames start at x 1.5, 10.5 and 19.5. Each is 8 wide, so the last ends at 27.5
        // inside the 29-pixel width.
        const qreal x = 1.5 + 9 * i;
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(x, 1.5, 8, 20), 1.8, 1.8);
        p.setPen(roundPen(colours[i], 1.5));
        // The waveform box is inset 0.8 on each side and runs from y 3.5 to 19.5, inside the
        // frame's 1.5 to 21.5.
        p.drawPath(waveform(QPointF(x + 0.8, 3.5), 6.4, 16));
    }
}

// A scatter-plot matrix: histograms on the diagonal, scatters off it.
void features(QPainter &p)
{
    const QRectF cells[] = {{1.5, 1.5, 12, 9.5}, {15.5, 1.5, 12, 9.5}, {1.5, 12, 12, 9.5}, {15.5, 12, 12, 9.5}};
    p.setPen(QPen(kInk, 1.1));
    p.setBrush(Qt::NoBrush);
    for (const QRectF &c : cells)
        p.drawRoundedRect(c, 1.5, 1.5);
    // The histograms sit in the diagonal cells 0 and 3. In cell 0 the bars run from x 3.3, 1.8
    // apart, to 11.9, and stand on 9.8, so the tallest one (7) stays below the cell top.
    bars(p, {2, 5, 7, 4, 2}, cells[0].left() + 1.8, 1.8, 1.4, cells[0].bottom() - 1.2, kInk);
    bars(p, {3, 6, 4, 6, 2}, cells[3].left() + 1.8, 1.8, 1.4, cells[3].bottom() - 1.2, kInk);
    p.setPen(Qt::NoPen);
    // The points fall in the off-diagonal cells 1 and 2, each plot using red and green groups.
    const struct { QPointF at; QColor colour; } pts[] = {
        {{18.5, 4.5}, kRed},   {{20, 5.8}, kRed},     {{19, 7}, kRed},     {{24, 7.5}, kGreen},
        {{25, 5.5}, kGreen},   {{23.5, 4.2}, kGreen}, {{4.5, 15}, kGreen}, {{6, 16.5}, kGreen},
        {{4.8, 17.8}, kGreen}, {{10, 17.5}, kRed},    {{9.5, 15.5}, kRed}, {{11, 16.5}, kRed},
    };
    for (const auto &pt : pts) {
        p.setBrush(pt.colour);
        p.drawEllipse(pt.at, 1.1, 1.1);
    }
}

void waveForms(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(QColor(43, 43, 43, 110), 1.1));
    // The gains 0.72, 0.86 and 1.14 give translucent spread around the mean. At 1.14 the trough
    // reaches about y 22.5, still inside the 23-pixel height.
    for (qreal gain : {0.72, 0.86, 1.14})
        p.drawPath(waveform(QPointF(1.5, 2), 26, 19, gain));
    p.setPen(roundPen(kInk, 1.8));
    // The gain-1 waveform is drawn last, solid and wider, so it reads as the mean over the spread.
    p.drawPath(waveform(QPointF(1.5, 2), 26, 19, 1.0));
}

void crossCorrelograms(QPainter &p)
{
    // Eleven bars from x 2.6, 2.2 apart. The middle bar (index 5) spans 13.6 to 15.3 and is only
    // 2.5 high, a dip at zero lag.
    bars(p, {7, 9, 11, 14, 9, 2.5, 9, 14, 11, 9, 7}, 2.6, 2.2, 1.7, 19.5, kInk);
    p.setPen(QPen(kRed, 1.0, Qt::DashLine));
    // The dashed red line at 14.5 runs through the middle of the dip bar.
    p.drawLine(QPointF(14.5, 2), QPointF(14.5, 15));
    p.setPen(roundPen(kInk, 1.4));
    p.drawLine(QPointF(2, 20.5), QPointF(27, 20.5));
}

// White on the accent look of its button: a tilted cloud of points with its
// two principal axes.
void pcaButton(QPainter &p)
{
    // The painter moves to the centre of the 29 x 23 image and turns 28 degrees counter-clockwise
    // on screen, so the cloud rises to the right. The transform is not undone here.
    p.translate(14.5, 11.5);
    p.rotate(-28);
    QColor soft(Qt::white);
    soft.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    // The points spread along x much more than along y, so the long axis drawn next follows the
    // cloud.
    const QPointF cloud[] = {{-8, 0.5}, {-5, -2}, {-3.5, 2}, {-1, -0.8}, {1.5, 2.2}, {3, -2.2}, {5.5, 0.8}, {8, -0.5}};
    for (const QPointF &c : cloud)
        p.drawEllipse(c, 1.2, 1.2);
    p.setPen(roundPen(Qt::white, 1.6));
    p.drawLine(QPointF(-11.5, 0), QPointF(11.5, 0));
    p.drawLine(QPointF(0, -5.5), QPointF(0, 5.5));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // The arrow heads sit beyond the axis ends: the long axis ends at 11.5 and its tip at 13, the
    // short one ends at -5.5 and its tip at -7.5.
    p.drawPolygon(QPolygonF({QPointF(13, 0), QPointF(9.5, -2.4), QPointF(9.5, 2.4)}));
    p.drawPolygon(QPolygonF({QPointF(0, -7.5), QPointF(-2.2, -4.5), QPointF(2.2, -4.5)}));
}

} // namespace

QVector<Image> dockImages()
{
    const QSize s(29, 23);
    return {
        {"Channels.png", s, channels},
        {"TimeLine.png", s, timeLine},
        {"Frequency.png", s, frequency},
        {"PeakHeightsHistogram.png", s, peakHeights},
        {"2DClusters.png", s, clusters2D},
        {"3DClusters.png", s, clusters3D},
        {"Units.png", s, units},
        {"Features.png", s, features},
        {"WaveForms.png", s, waveForms},
        {"CrossCorrelograms.png", s, crossCorrelograms},
        {"pca_PB.png", s, pcaButton},
    };
}

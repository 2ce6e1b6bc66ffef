// The shared helpers of the image generator.
#include "Drawing.h"

#include <QtMath>

QPen roundPen(const QColor &colour, qreal width)
{
    // Round caps and joins keep stroke ends and corners smooth at every width used.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    for (const QPointF &pt : points) {
        // The first point starts the path and every later one adds a line to it. An empty list
        // gives an empty path, and a single point gives only a move.
        if (path.elementCount() == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QFont boldFont(int pixelSize)
{
    QFont font(kFontFamily);
    // The size is set in pixels, so text size in the images does not depend on the screen
    // resolution. No hinting keeps the glyph outlines as designed.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void arcArrow(QPainter &p, QPointF c, qreal r, qreal startDeg, qreal spanDeg, const QColor &colour, qreal width,
              qreal head)
{
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // arcMoveTo places the path at the arc's start, so the arc does not begin with a line from an
    // earlier point.
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, spanDeg);
    // A flat cap ends the stroke at the tip, where the head takes over.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const qreal end = qDegreesToRadians(startDeg + spanDeg);
    // Qt counts angles counter-clockwise with y pointing down, hence the minus on the sine. For
    // the update icon's first arc (20 plus 135 = 155 degrees, r 21 around (32,32)) the tip is
    // about (12.97,23.13).
    const QPointF tip(c.x() + r * qCos(end), c.y() - r * qSin(end));
    // Direction of travel at the end of the arc, in screen coordinates.
    const qreal sign = spanDeg > 0 ? 1 : -1;
    // This is the derivative of (cos, -sin) along the angle, reversed for a negative span. At 155
    // degrees it is about (-0.42,0.91), heading left and down.
    const QPointF dir(-qSin(end) * sign, -qCos(end) * sign);
    const QPointF normal(-dir.y(), dir.x());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The apex lies `head` ahead of the tip, and the base is centred on the tip, 0.9 * head to
    // each side. For the 155-degree example with a head of 9, the apex is about (9.16,31.29).
    p.drawPolygon(QPolygonF({tip + dir * head, tip + normal * head * 0.9, tip - normal * head * 0.9}));
}

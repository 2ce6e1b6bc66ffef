// Small images of buttons and tool bars: the float button, the add and remove
// buttons, the cancel icon, the point sizes and the 22 x 22 tool icons. Icons
// shown on slider cells stand out on both the grey and the accent cell, so
// they draw in ink, white and unit colours; Reset sits on an accent button and
// is white.
#include "Drawing.h"

namespace {

void floatButton(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 9, 8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 6.5, 9, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(6.1, 7.1, 7.8, 2.4));
}

Drawing plusMinus(bool plus)
{
    return [plus](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
        p.setPen(roundPen(Qt::white, 2.6));
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        if (plus)
            p.drawLine(QPointF(12, 7), QPointF(12, 17));
    };
}

Drawing cancel(const QColor &disc)
{
    return [disc](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QPointF(7, 7), 6.5, 6.5);
        p.setPen(roundPen(Qt::white, 1.7));
        p.drawLine(QPointF(4.6, 4.6), QPointF(9.4, 9.4));
        p.drawLine(QPointF(4.6, 9.4), QPointF(9.4, 4.6));
    };
}

Drawing point(qreal radius)
{
    return [radius](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.0));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(9, 12), radius, radius);
    };
}

// Reset the rotation: one turn back around the centre, white.
void reset(QPainter &p)
{
    arcArrow(p, QPointF(11, 11), 7, 70, 270, Qt::white, 2.2, 4.2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11, 11), 2.2, 2.2);
}

// An orbit around a vertical axis, its front half over the axis.
void rotate(QPainter &p)
{
    const QRectF orbit(2, 8, 18, 8);
    p.setBrush(Qt::NoBrush);
    QPainterPath back;
    back.arcMoveTo(orbit, 0);
    back.arcTo(orbit, 0, 180);
    p.setPen(roundPen(kGrey, 1.6));
    p.drawPath(back);
    // The axis breaks where the front of the orbit crosses it.
    p.setPen(roundPen(kInk, 1.8));
    p.drawLine(QPointF(11, 2), QPointF(11, 13.8));
    p.drawLine(QPointF(11, 18.4), QPointF(11, 20.5));
    QPainterPath front;
    front.arcMoveTo(orbit, 180);
    front.arcTo(orbit, 180, 150);
    p.drawPath(front);
    const QPointF tip = front.currentPosition();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({tip + QPointF(3.4, -2.6), tip + QPointF(-2.2, -2.4), tip + QPointF(0.6, 2.4)}));
}

// A dashed selection frame with the arrow cursor.
void selectPoints(QPainter &p)
{
    p.setPen(QPen(kInk, 1.4, Qt::DashLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 14, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (const QPointF &d : {QPointF(6, 6), QPointF(9, 9), QPointF(12, 6)})
        p.drawEllipse(d, 1.3, 1.3);
    const QPainterPath cursor = polyline({{11, 9}, {11, 20.5}, {13.8, 17.8}, {15.8, 21.5}, {17.6, 20.6},
        {15.8, 17}, {19.5, 16.6}}, true);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kInk);
    p.drawPath(cursor);
}

void pencil(QPainter &p)
{
    p.translate(11, 11);
    p.rotate(45);
    p.setPen(roundPen(kInk, 1.5));
    p.setBrush(Qt::white);
    const QPainterPath body = polyline({{-3, -9}, {3, -9}, {3, 5}, {0, 10.5}, {-3, 5}}, true);
    p.drawPath(body);
    p.setBrush(kInk);
    p.drawRect(QRectF(-3, -9, 6, 3));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(-1.1, 7.5), QPointF(1.1, 7.5), QPointF(0, 10.5)}));
}

// Two waveforms crossed by a cut line with its two end points.
void lines(QPainter &p)
{
    p.setPen(roundPen(kGrey, 1.5));
    p.setBrush(Qt::NoBrush);
    for (qreal gain : {0.7, 1.0}) {
        QPainterPath w;
        w.moveTo(1.5, 11);
        w.cubicTo(6, 11, 6, 11 - 8 * gain, 8.5, 11 - 8 * gain);
        w.cubicTo(11, 11 - 8 * gain, 11, 11 + 9 * gain, 14, 11 + 9 * gain);
        w.cubicTo(17, 11 + 9 * gain, 17, 11, 20.5, 11);
        p.drawPath(w);
    }
    const QPointF a(4, 19), b(18, 3.5);
    p.setPen(roundPen(kInk, 1.8));
    p.drawLine(a, b);
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(a, 2.3, 2.3);
    p.drawEllipse(b, 2.3, 2.3);
}

} // namespace

QVector<Image> toolImages()
{
    const QSize tool(22, 22);
    const QSize cell(18, 24);
    return {
        {"float_16x16.png", QSize(16, 16), floatButton},
        {"Plus.png", QSize(24, 24), plusMinus(true)},
        {"Minus.png", QSize(24, 24), plusMinus(false)},
        {"Cancel.png", QSize(14, 14), cancel(kGrey)},
        {"CancelHover.png", QSize(14, 14), cancel(kRed)},
        {"Point0.png", cell, point(1.5)},
        {"Point1.png", cell, point(2.5)},
        {"Point2.png", cell, point(3.75)},
        {"Point3.png", cell, point(5.5)},
        {"Clusters.png", tool, [](QPainter &p) { clustersGlyph(p, 1.15, QPointF(0.6, 0.4), kAmber); }},
        {"Reset.png", tool, reset},
        {"Rotate.png", tool, rotate},
        {"Select.png", tool, selectPoints},
        {"Edit.png", tool, pencil},
        {"Lines.png", tool, lines},
    };
}

// The channel-state images of the channel table, 18 x 18.
#include "Drawing.h"

void spikeGlyph(QPainter &p, QColor colour, qreal scale, QPointF at)
{
    // The translation comes before the scale, so `at` is in unscaled units while the glyph's own
    // 18-grid points are scaled. With scale 0.45 at (9,9), the end point (17,11) lands at
    // (16.65,13.95), and the pen narrows to 0.81.
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    QPainterPath w;
    w.moveTo(1, 11);
    w.lineTo(5, 11);
    w.lineTo(7.5, 2);
    w.lineTo(10.5, 16);
    w.lineTo(12.5, 9);
    w.lineTo(17, 11);
    // Save and restore return the caller's transform, pen and brush unchanged.
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(w);
    p.restore();
}

// Three overlapping discs: red and green at the top, and the third colour at the bottom, with the
// accent colour by default.
void clustersGlyph(QPainter &p, qreal scale, QPointF at, const QColor &third)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(5, 5.5), 3.4, 3.4);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(13, 6.5), 3.4, 3.4);
    p.setBrush(third);
    p.drawEllipse(QPointF(8.5, 13), 3.4, 3.4);
    p.restore();
}

namespace {

void eye(QPainter &p)
{
    QPainterPath lid;
    lid.moveTo(1.5, 9);
    // The two quadratic curves meet at (1.5,9) and (16.5,9) and form the almond outline of the
    // lid.
    lid.quadTo(9, 1.5, 16.5, 9);
    lid.quadTo(9, 16.5, 1.5, 9);
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(9, 9), 3.2, 3.2);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 9), 1.3, 1.3);
}

void aligned(QPainter &p, qreal scale = 1.0, QPointF at = QPointF(0, 0))
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The three grey lines lie at y 4, 9 and 14, and the accent stroke at x 9 crosses all of them.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 4 + 5 * i;
        p.drawLine(QPointF(2, y), QPointF(16, y));
    }
    p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 1.5), QPointF(9, 16.5));
    p.restore();
}

void tick(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(1.5, 1.5, 15, 15), 3, 3);
    QPainterPath t;
    t.moveTo(4.5, 9.5);
    t.lineTo(7.5, 12.5);
    t.lineTo(13.5, 5.5);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
}

// An eye with a small badge in the lower right corner for the running task.
Drawing viewWith(const Drawing &badge)
{
    // The badge drawing is copied into the returned lambda, so the temporary passed in may go
    // away.
    return [badge](QPainter &p) {
        p.save();
        // Scaled to 0.8, the eye fits into the upper left 14.4 x 14.4.
        p.scale(0.8, 0.8);
        eye(p);
        p.restore();
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(Qt::white);
        // The white box from 8.5 to 17.5 hides the eye's lower right so the badge drawn on it
        // stays readable. A badge glyph scaled 0.45 at (9,9) covers 9 to 17.1 and fits inside the
        // box.
        p.drawRoundedRect(QRectF(8.5, 8.5, 9, 9), 2, 2);
        badge(p);
    };
}

} // namespace

QVector<Image> channelStateImages()
{
    const QSize s(18, 18);
    return {
        {"ChannelBlank.png", s, [](QPainter &) {}},
        {"ChannelView.png", s, eye},
        {"ChannelViewSort.png", s, viewWith([](QPainter &p) { clustersGlyph(p, 0.45, QPointF(9, 9)); })},
        {"ChannelViewDetect.png", s, viewWith([](QPainter &p) { spikeGlyph(p, kAccent, 0.45, QPointF(9, 9)); })},
        {"ChannelViewAlign.png", s, viewWith([](QPainter &p) { aligned(p, 0.45, QPointF(9, 9)); })},
        {"ChannelSelect.png", s, tick},
        {"ChannelDetect.png", s, [](QPainter &p) { spikeGlyph(p, kAccent); }},
        {"ChannelSort.png", s, [](QPainter &p) { clustersGlyph(p); }},
        {"ChannelAlign.png", s, [](QPainter &p) { aligned(p); }},
    };
}

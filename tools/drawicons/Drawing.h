// Shared colours, pens and glyphs of the image generator. All images are one
// family: dark ink outlines, the accent colour for what matters, unit colours
// for clusters, and transparent backgrounds.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <QVector>
#include <functional>
#include <initializer_list>

const QColor kAccent("#009FE3");
const QColor kInk("#2B2B2B");
// Muted ink for secondary strokes (grid lines, back documents).
const QColor kGrey("#8A8A8A");
// The first unit colours, as the cluster glyphs use them.
const QColor kRed("#E53935");
const QColor kGreen("#43A047");
const QColor kAmber("#FB8C00");

// The face of every text in the images; the generator refuses to run without it.
const QString kFontFamily = QStringLiteral("DejaVu Sans");

using Drawing = std::function<void(QPainter &)>;

struct Image
{
    QString name;
    QSize size;
    Drawing draw;
};

// A round-capped, round-joined pen.
QPen roundPen(const QColor &colour, qreal width);
// The path through `points`, closed back to the first when `closed`.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false);
// A bold face of kFontFamily at a pixel size.
QFont boldFont(int pixelSize);

// An arc around `c` of radius `r` from `startDeg` over `spanDeg` (degrees,
// counter-clockwise as in Qt), ending in a filled arrow head `head` long.
void arcArrow(QPainter &p, QPointF c, qreal r, qreal startDeg, qreal spanDeg, const QColor &colour, qreal width,
              qreal head);

// Glyphs on an 18 x 18 grid, placed at `at` and scaled by `scale`.
void spikeGlyph(QPainter &p, QColor colour, qreal scale = 1.0, QPointF at = QPointF(0, 0));
void clustersGlyph(QPainter &p, qreal scale = 1.0, QPointF at = QPointF(0, 0), const QColor &third = kAccent);

// The image families, each with its names and sizes.
QVector<Image> channelStateImages();
QVector<Image> dockImages();
QVector<Image> actionImages();
QVector<Image> toolImages();
QVector<Image> labelImages();

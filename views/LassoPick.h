// The lasso's part of 3-D picking that needs no GL context: the lasso drawn
// once into a mask over its bounding rectangle, and the scan of one pick pass
// read back from GL against that mask.
//
// Coordinates are device pixels with the origin at the top left. A pick pass
// read back with glReadPixels holds rows bottom-up, 4 bytes (RGBA) a pixel.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QVector>

namespace LassoPick {

// The lasso's device pixels that a read-back must cover: its bounding
// rectangle widened to whole pixels and clipped to the viewport.
QRect deviceArea(const QPainterPath &devicePath, QSize viewport);
// One byte a pixel of area (top row first): 255 where the pixel's centre
// lies inside the path (odd-even rule, as QPainterPath::contains), else 0.
QImage mask(const QPainterPath &devicePath, const QRect &area);

// Scans a pick pass over the mask's area: every pixel inside the mask whose
// code is a record below pickable.size() that is pickable and not yet taken
// marks that record in taken and appends it to picks. Returns the number of
// records taken by this pass.
int collect(const uchar *rgbaBottomUp, const QImage &mask, const QVector<char> &pickable, QVector<char> &taken,
            QVector<int> &picks);

} // namespace LassoPick

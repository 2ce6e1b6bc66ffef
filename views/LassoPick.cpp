/*
 * Turns a lasso in device pixels into a pick area clipped to the viewport and an alpha mask over
 * that area, then scans a GL pick read-back through the mask to gather each record once.
 */
#include "views/LassoPick.h"

#include "views/GLGeometry.h"

#include <QPainter>

namespace LassoPick {

QRect deviceArea(const QPainterPath &devicePath, QSize viewport)
{
    // A lasso lying wholly off screen gives an empty rectangle.
    return devicePath.boundingRect().toAlignedRect() & QRect(QPoint(0, 0), viewport);
}

QImage mask(const QPainterPath &devicePath, const QRect &area)
{
    QImage image(area.size(), QImage::Format_Alpha8);
    image.fill(0);
    // An empty area returns the empty image without painting.
    if (area.isEmpty())
        return image;
    QPainter painter(&image);
    // Aliased, a pixel is filled exactly when its centre lies inside.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Shifts the path so that the area's top-left pixel becomes the mask's origin.
    painter.translate(-area.topLeft());
    painter.fillPath(devicePath, Qt::black);
    painter.end();
    return image;
}

int collect(const uchar *rgbaBottomUp, const QImage &mask, const QVector<char> &pickable, QVector<char> &taken,
            QVector<int> &picks)
{
    const int w = mask.width();
    const int h = mask.height();
    const int records = pickable.size();
    if (taken.size() < records)
        taken.resize(records);
    int found = 0;
    for (int row = 0; row < h; ++row) {
        const uchar *pixel = rgbaBottomUp + size_t(row) * size_t(w) * 4;
        // The read-back's first row is the area's bottom row, so it pairs with the mask's last
        // scan line.
        const uchar *inside = mask.constScanLine(h - 1 - row);
        for (int col = 0; col < w; ++col, pixel += 4) {
            if (!inside[col])
                continue;
            const int index = GLGeometry::decodePick(pixel[0], pixel[1], pixel[2]);
            if (index >= records || !pickable[index] || taken[index])
                continue;
            taken[index] = 1;
            picks.append(index);
            ++found;
        }
    }
    return found;
}

} // namespace LassoPick

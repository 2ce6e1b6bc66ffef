/*
 * Captures the viewport once as an image and answers every colour question from that copy. Scene
 * points are mapped to viewport pixels with the view's current transform, and each lookup checks
 * that the pixel lies inside the image, so a point past the edge, or a view that is gone, gives an
 * invalid colour or no match.
 */
#include "tests/gui/support/PixelProbe.h"

#include <QGraphicsView>

#include <cstdlib>

// m_view is a QPointer, so a destroyed view reads as null and grab() then leaves an empty image.
PixelProbe::PixelProbe(QGraphicsView *view) : m_view(view)
{
    grab();
}

void PixelProbe::grab()
{
    m_image = m_view ? m_view->viewport()->grab().toImage() : QImage();
}

QPoint PixelProbe::pixelOf(const QPointF &scenePoint) const
{
    // (-1, -1) lies outside any image, so at() and hasColorNear() find no pixel once the view is
    // gone.
    return m_view ? m_view->mapFromScene(scenePoint) : QPoint(-1, -1);
}

QColor PixelProbe::at(const QPointF &scenePoint) const
{
    const QPoint p = pixelOf(scenePoint);
    return m_image.valid(p) ? m_image.pixelColor(p) : QColor();
}

bool PixelProbe::similar(const QColor &a, const QColor &b, int tolerance)
{
    // An invalid colour never matches, so a probe outside the image fails every comparison; alpha
    // is not compared.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool PixelProbe::hasColorNear(const QPointF &scenePoint, const QColor &color, int radius, int tolerance) const
{
    const QPoint c = pixelOf(scenePoint);
    // Scans a square of (2 x radius + 1) pixels a side, e.g. 5 x 5 for radius 2, skipping pixels
    // outside the image.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(c.x() + dx, c.y() + dy);
            if (m_image.valid(p) && similar(m_image.pixelColor(p), color, tolerance))
                return true;
        }
    return false;
}

int PixelProbe::countColor(const QColor &color, int tolerance) const
{
    int n = 0;
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x)
            if (similar(m_image.pixelColor(x, y), color, tolerance))
                ++n;
    return n;
}

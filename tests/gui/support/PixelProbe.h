// Reads pixels of a graphics view at scene positions: grabs the viewport
// once (rendering the scene as the view draws it) and maps each scene point
// with mapFromScene at grab time, so probes follow zoom and scroll.
//
// Contract: grab after the view is exposed and laid out
// (QTest::qWaitForWindowExposed) and after the change under test; grab again
// after every further change. Colours are compared with a tolerance per
// channel, since antialiasing and composition modes blend edges.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>

class QGraphicsView;

class PixelProbe
{
public:
    explicit PixelProbe(QGraphicsView *view);

    // Grabs the viewport again.
    void grab();
    QImage image() const { return m_image; }
    // The viewport pixel of a scene point under the view's transform.
    QPoint pixelOf(const QPointF &scenePoint) const;
    // The colour at a scene point; invalid outside the viewport.
    QColor at(const QPointF &scenePoint) const;
    // Whether some pixel within radius of the scene point's pixel has the
    // colour (each channel within tolerance).
    bool hasColorNear(const QPointF &scenePoint, const QColor &color, int radius = 2, int tolerance = 40) const;
    // Pixels of the whole viewport with the colour.
    int countColor(const QColor &color, int tolerance = 40) const;

    static bool similar(const QColor &a, const QColor &b, int tolerance);

private:
    QPointer<QGraphicsView> m_view;
    QImage m_image;
};

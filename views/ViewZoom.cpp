/*
 * Pure arithmetic on the values passed in, with no state kept: scale factors for wheel and step
 * zooms, the limit on zooming in, and the visible rectangle after a zoom.
 */
#include "views/ViewZoom.h"

#include <algorithm>
#include <cmath>

namespace ViewZoom {

Scale scaleFor(double factor, bool vertical, bool bothAxes)
{
    Scale s;
    if (bothAxes) {
        s.sx = s.sy = factor;
    } else if (vertical) {
        s.sy = factor;
    } else {
        s.sx = factor;
    }
    return s;
}

double wheelFactor(int delta)
{
    // A delta of 120 gives about 0.707, -120 about 1.414, and -240 gives 2.
    return std::pow(2.0, -double(delta) / 240.0);
}

bool stepZoom(int step, double *factor, bool *vertical)
{
    // Each step scales one axis by the square root of 2, so two steps double or halve it.
    static const double in = std::sqrt(2.0);
    switch (step) {
    case 0: *factor = in; *vertical = true; return true;
    case 1: *factor = 1.0 / in; *vertical = true; return true;
    case 2: *factor = in; *vertical = false; return true;
    case 3: *factor = 1.0 / in; *vertical = false; return true;
    default: return false;
    }
}

double minimumVisible(double sceneUnits)
{
    // A 48-unit scene allows 48 x 0.125 = 6 units, a 4-unit scene max(1, 0.5) = 1, and a 1000-unit
    // scene min(50, 125) = 50.
    return std::min(minimumVisibleUnits, std::max(1.0, sceneUnits * minimumVisibleShare));
}

bool zoomAllowed(QSizeF viewport, QSizeF unit, QSizeF scene, Scale s, bool vertical)
{
    // At 30 px per unit in a 600 px tall viewport, 20 units stay in view: refused when the limit
    // is 50 (600 is not above 1500), passed when it is 6.
    if (vertical)
        return s.sy <= 1.0 || viewport.height() > minimumVisible(scene.height()) * unit.height();
    return s.sx <= 1.0 || viewport.width() > minimumVisible(scene.width()) * unit.width();
}

QRectF zoomedRect(const QRectF &visible, const QRectF &scene, QPointF p0, QPointF p1, bool vertical)
{
    QRectF r = visible;
    if (scene.left() > p0.x())
        r.setLeft(scene.left());
    else if (!vertical)
        r.setLeft(p0.x());
    if (p1.x() > scene.right())
        r.setRight(scene.right());
    else if (!vertical)
        r.setRight(p1.x());
    if (vertical) {
        r.setTop(p0.y());
        r.setBottom(p1.y());
    }
    return r;
}

} // namespace ViewZoom

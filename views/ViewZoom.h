// The arithmetic of the plot views' zooms, apart from any window: scale
// factors of wheel, keys and tool-bar steps, the smallest extent a zoom may
// leave, and the visible rectangle that a zoom leaves.
#pragma once

#include <QPointF>
#include <QRectF>

namespace ViewZoom {

// A zoom that would leave this many scene units or fewer across the viewport
// is refused: below it a sample covers more than a fiftieth of the plot.
constexpr double minimumVisibleUnits = 50.0;

struct Scale
{
    double sx = 1.0;
    double sy = 1.0;
};

// The scale of one zoom step: both axes when bothAxes, else only the
// direction that vertical chooses.
Scale scaleFor(double factor, bool vertical, bool bothAxes);

// 2^(-delta / 240): one notch (120) away from the user zooms out by 2^-0.5.
double wheelFactor(int delta);

// Factor and direction of the zoom steps 0-3 of zoomType; false for the
// scroll and fit steps and for unknown values.
bool stepZoom(int step, double *factor, bool *vertical);

// Whether a zoom whose scene unit maps to unitPixels across a viewport of
// viewportPixels still leaves more than minimumVisibleUnits across.
bool zoomAllowed(double viewportPixels, double unitPixels);

// The visible rectangle after a zoom. p0 and p1 are the scene points of the
// viewport's top-left and bottom-right corners under the new transform. A
// horizontal zoom takes the viewport's extent clamped to the scene; a
// vertical one only clamps the old extent to the scene and takes the
// viewport's top and bottom, unclamped (values may lie outside the scene).
QRectF zoomedRect(const QRectF &visible, const QRectF &scene, QPointF p0, QPointF p1, bool vertical);

} // namespace ViewZoom

// The arithmetic of the plot views' zooms, apart from any window: scale
// factors of wheel, keys and tool-bar steps, the smallest extent a zoom may
// leave, and the visible rectangle that a zoom leaves.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ViewZoom {

// A zoom in that would leave this many scene units or fewer along the
// direction zoomed is refused: below it one sample, or one step of value,
// covers more than a fiftieth of the plot.
constexpr double minimumVisibleUnits = 50.0;
// A narrow scene (one waveform is 32 to 64 samples wide) could never be zoomed
// into under that limit; a scene shorter than minimumVisibleUnits /
// minimumVisibleShare (400 units) along an axis keeps this share of its own
// extent instead, so the limit grows with the scene up to minimumVisibleUnits.
constexpr double minimumVisibleShare = 0.125;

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

// The fewest scene units a zoom may leave along an axis of a scene
// sceneUnits long: minimumVisibleShare of its extent, at most
// minimumVisibleUnits and never less than one unit (the data lie on a grid of
// whole units: sample indices and integer values).
double minimumVisible(double sceneUnits);

// Whether a zoom by s, after which one scene unit maps to unit pixels of a
// viewport of viewport pixels, leaves more than minimumVisible units of a
// scene of the size scene in view. It is judged along the direction zoomed
// (vertical or not) only: a zoom out in that direction (scale at most 1)
// leaves more than there was and always passes.
bool zoomAllowed(QSizeF viewport, QSizeF unit, QSizeF scene, Scale s, bool vertical);

// The visible rectangle after a zoom. p0 and p1 are the scene points of the
// viewport's top-left and bottom-right corners under the new transform. A
// horizontal zoom takes the viewport's extent clamped to the scene; a
// vertical one only clamps the old extent to the scene and takes the
// viewport's top and bottom, unclamped (values may lie outside the scene).
QRectF zoomedRect(const QRectF &visible, const QRectF &scene, QPointF p0, QPointF p1, bool vertical);

} // namespace ViewZoom

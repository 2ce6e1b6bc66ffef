// The arithmetic of the 3-D cluster view without a GL context: rotation
// angles, zoom, the projection and scene matrices that painting loads, where
// a scene point lands on the screen, and the colour code of the pick passes.
//
// Angles are in sixteenths of a degree, kept in 0 ... 5760. Screen positions
// are device pixels with the origin at the top left, as QImage and mouse
// positions times the device pixel ratio give them.
#pragma once

#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QVector3D>
#include <Qt>

namespace GLGeometry {

constexpr int FullTurn = 5760; // sixteenths of a degree
// Sixteenths of a degree per pixel of a drag: half a degree.
constexpr int DragStep = 8;
// The zoom stays above this, so that the scene neither collapses nor mirrors
// and the label offset (1 / scale) stays finite.
constexpr double MinScale = 0.1;
// Scene units per scaled feature unit: scaled features lie mostly within ±1.
constexpr float FeatureSpan = 100.0f;

struct Angles
{
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const Angles &o) const { return x == o.x && y == o.y && z == o.z; }
};

// Adds 5760 while negative, subtracts it while above 5760 (5760 itself stays).
int normalizedAngle(int sixteenths);
// A drag by delta pixels: the left button turns about x (dy) and y (dx), the
// right button about x (dy) and z (dx); other buttons leave the angles.
Angles dragged(const Angles &angles, QPoint delta, Qt::MouseButtons buttons);
// The zoom after a step, held at MinScale or above.
double boundedScale(double scale);

// glOrtho(-s, s, -s, s, 8 s, 30 s) for the half size s of the viewing box.
QMatrix4x4 projection(int sceneHalfSize);
// Translate (0, 0, -20 s), rotate about x, y and z, scale uniformly.
QMatrix4x4 sceneTransform(const Angles &angles, double scale, int sceneHalfSize);
// The frame of the axis labels: the scene's rotation in whole degrees and a
// scale of 0.2 x scale, so that a label pixel is 0.2 scene units.
QMatrix4x4 labelTransform(const Angles &angles, double scale, int sceneHalfSize);
// Where the label's corner sits along each axis, in label units.
double labelOffset(double scale, int sceneHalfSize);

// The device position of a scene point in a viewport of deviceSize pixels
// (top-left origin); the pixel that holds it is (floor x, floor y).
QPointF toDevice(const QVector3D &point, const QMatrix4x4 &projection, const QMatrix4x4 &scene, QSize deviceSize);

// Pick colour codes: record i is drawn with the signed bytes (i & 127,
// (i >> 7) & 127, (i >> 14) & 127), which an 8-bit buffer reads back as
// 2c or 2c + 1 per channel. White is the background, so 2^21 - 1 records
// is the limit of the code.
constexpr int PickBackground = (1 << 21) - 1;
constexpr int MaxPickableRecords = PickBackground;
struct PickCode
{
    signed char r, g, b;
};
PickCode pickCode(int index);
// The record index of a pixel read back; PickBackground for white.
int decodePick(unsigned char r, unsigned char g, unsigned char b);

} // namespace GLGeometry

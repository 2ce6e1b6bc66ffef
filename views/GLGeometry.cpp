/*
 * Pure arithmetic behind the 3-D view: angle wrapping, drag rotation, zoom bounds, the projection,
 * scene and label matrices, mapping scene points to device pixels, and the seven-bits-per-channel
 * pick colour code.
 */
#include "views/GLGeometry.h"

#include <algorithm>

namespace GLGeometry {

int normalizedAngle(int sixteenths)
{
    // -100 becomes 5660 and 5761 becomes 1; 5760 stays.
    while (sixteenths < 0)
        sixteenths += FullTurn;
    while (sixteenths > FullTurn)
        sixteenths -= FullTurn;
    return sixteenths;
}

Angles dragged(const Angles &angles, QPoint delta, Qt::MouseButtons buttons)
{
    Angles out = angles;
    // The left button is tested first, so pressing both buttons turns as the left button does. A
    // 10-pixel horizontal left drag adds 80 sixteenths (5 degrees) to y.
    if (buttons & Qt::LeftButton) {
        out.x = normalizedAngle(angles.x + DragStep * delta.y());
        out.y = normalizedAngle(angles.y + DragStep * delta.x());
    } else if (buttons & Qt::RightButton) {
        out.x = normalizedAngle(angles.x + DragStep * delta.y());
        out.z = normalizedAngle(angles.z + DragStep * delta.x());
    }
    return out;
}

double boundedScale(double scale)
{
    return std::max(scale, MinScale);
}

QMatrix4x4 projection(int sceneHalfSize)
{
    const float s = float(sceneHalfSize);
    QMatrix4x4 m;
    // With s = 100 the scene centre sits at depth 2000, and the planes at 800 and 3000 leave ±1200
    // of depth around it.
    m.ortho(-s, s, -s, s, 8 * s, 30 * s);
    return m;
}

QMatrix4x4 sceneTransform(const Angles &angles, double scale, int sceneHalfSize)
{
    QMatrix4x4 m;
    m.translate(0, 0, -20.0f * float(sceneHalfSize));
    m.rotate(float(angles.x) / 16.0f, 1, 0, 0);
    m.rotate(float(angles.y) / 16.0f, 0, 1, 0);
    m.rotate(float(angles.z) / 16.0f, 0, 0, 1);
    m.scale(float(scale));
    return m;
}

QMatrix4x4 labelTransform(const Angles &angles, double scale, int sceneHalfSize)
{
    QMatrix4x4 m;
    m.translate(0, 0, -20.0f * float(sceneHalfSize));
    // Integer division drops the fraction of a degree: 5000 / 16 gives 312 degrees, while
    // sceneTransform uses 312.5.
    m.rotate(float(angles.x / 16), 1, 0, 0);
    m.rotate(float(angles.y / 16), 0, 1, 0);
    m.rotate(float(angles.z / 16), 0, 0, 1);
    m.scale(float(0.2 * scale));
    return m;
}

double labelOffset(double scale, int sceneHalfSize)
{
    // s = 100 and scale 1 give 351 label units.
    return 3.5 * sceneHalfSize + 1.0 / boundedScale(scale);
}

QPointF toDevice(const QVector3D &point, const QMatrix4x4 &projection, const QMatrix4x4 &scene, QSize deviceSize)
{
    const QVector3D ndc = (projection * scene).map(point); // ortho: w stays 1
    // NDC -1 ... 1 becomes 0 ... width. The y value is flipped to a top-left origin, so NDC (0, 0)
    // in an 800 x 600 viewport maps to (400, 300).
    const double x = (double(ndc.x()) + 1.0) / 2.0 * deviceSize.width();
    const double yUp = (double(ndc.y()) + 1.0) / 2.0 * deviceSize.height();
    return QPointF(x, deviceSize.height() - yUp);
}

PickCode pickCode(int index)
{
    // Seven bits per channel keep each byte non-negative: index 200 gives (72, 1, 0).
    return PickCode{static_cast<signed char>(index & 127), static_cast<signed char>((index >> 7) & 127),
                    static_cast<signed char>((index >> 14) & 127)};
}

int decodePick(unsigned char r, unsigned char g, unsigned char b)
{
    // Shifting by one drops the low bit of 2c or 2c + 1, so 144 and 145 both give 72; white (255)
    // gives 127 in all three, which is PickBackground.
    return (r >> 1) | ((g >> 1) << 7) | ((b >> 1) << 14);
}

} // namespace GLGeometry

// The OpenGL 1.x drawing of the 3-D cluster view: projection, axes, the point
// batches of a FeatureCloud, seed crosses and the pick pass, each on the
// context that is current. The caller owns the context (GUI thread only)
// and sets the model-view matrix to the scene transform first.
#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QRect>
#include <QSize>
#include <QVector3D>
#include <QVector>

class FeatureCloud;

namespace GLScene {

// Viewport over deviceSize and the projection of the viewing box; leaves the
// model-view matrix selected.
void setupProjection(QSize deviceSize, int sceneHalfSize);
// Loads m into the model-view matrix.
void loadModelView(const QMatrix4x4 &m);
// Stippled axes from the origin to ±1.1 s, the positive arm in the axis
// colour, the negative one at half its brightness.
void drawAxes(int sceneHalfSize, const QColor (&axisColour)[3]);
// The unit batches in their colours, then the selection in white on top.
void drawPoints(const FeatureCloud &cloud, float pointSize);
// A cross of arm s / 30 (integer division) at each seed, its arms in the axis
// colours, the negative ones darker.
void drawSeeds(const QVector<QVector3D> &seeds, int sceneHalfSize, const QColor (&axisColour)[3]);
// Clears to white and draws records in their pick colour codes, unblended
// and unsmoothed, so that every covered pixel reads back one record's code.
// A valid area (top-left-origin device pixels of a viewport deviceHeight
// high) limits clearing and drawing to it.
void drawPickPass(const FeatureCloud &cloud, const QVector<quint32> &records, float pointSize,
                  const QRect &area = QRect(), int deviceHeight = 0);
// The pixels of area (top-left-origin device pixels) of a viewport deviceHeight
// high, RGBA, rows bottom-up, into out (area width x height x 4 bytes).
void readPixels(const QRect &area, int deviceHeight, uchar *out);

} // namespace GLScene

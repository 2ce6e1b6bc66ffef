/*
 * Fixed-function OpenGL drawing on the current context. setupProjection loads GLGeometry's
 * projection and leaves the model-view matrix selected. The axis, point and seed drawing use
 * whatever model-view the caller loaded. drawPickPass draws the cloud's records in the colour
 * codes from FeatureCloud::pickCodes so that readPixels can return them; it restores multisampling
 * and the black clear colour on the way out.
 */
#include "views/GLScene.h"

#include "views/FeatureCloud.h"
#include "views/GLGeometry.h"

#include <QtGui/qopengl.h>

namespace GLScene {

namespace {

void setColour(const QColor &c)
{
    // glColor3ub takes 0 ... 255 components, matching QColor's integer channels.
    glColor3ub(GLubyte(c.red()), GLubyte(c.green()), GLubyte(c.blue()));
}

// A line from the origin along one axis to +length and -length.
void axisArms(int axis, float length, const QColor &colour)
{
    // Must be called between glBegin(GL_LINES) and glEnd: it emits two vertex pairs, the negative
    // arm at darker(200), half the brightness.
    float plus[3] = {0, 0, 0};
    float minus[3] = {0, 0, 0};
    plus[axis] = length;
    minus[axis] = -length;
    setColour(colour);
    glVertex3f(0, 0, 0);
    glVertex3fv(plus);
    setColour(colour.darker(200));
    glVertex3f(0, 0, 0);
    glVertex3fv(minus);
}

void drawRecords(const QVector<quint32> &records)
{
    // The indices refer to the vertex array the caller bound; an empty batch issues no call.
    if (!records.isEmpty())
        glDrawElements(GL_POINTS, GLsizei(records.size()), GL_UNSIGNED_INT, records.constData());
}

} // namespace

void setupProjection(QSize deviceSize, int sceneHalfSize)
{
    glViewport(0, 0, deviceSize.width(), deviceSize.height());
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(GLGeometry::projection(sceneHalfSize).constData());
    glMatrixMode(GL_MODELVIEW);
}

void loadModelView(const QMatrix4x4 &m)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m.constData());
}

void drawAxes(int sceneHalfSize, const QColor (&axisColour)[3])
{
    glLineWidth(1);
    glLineStipple(1, 0x0F0F);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis)
        axisArms(axis, 1.1f * float(sceneHalfSize), axisColour[axis]);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

void drawPoints(const FeatureCloud &cloud, float pointSize)
{
    if (cloud.recordCount() == 0)
        return;
    // All batches index one shared positions array.
    glPointSize(pointSize);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, cloud.positions().constData());
    for (const FeatureCloud::Batch &batch : cloud.batches()) {
        setColour(batch.colour);
        drawRecords(batch.records);
    }
    // The selection is drawn last in white. paintEvent turns depth testing off, so drawing order
    // alone puts it on top.
    setColour(Qt::white);
    drawRecords(cloud.selection());
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawSeeds(const QVector<QVector3D> &seeds, int sceneHalfSize, const QColor (&axisColour)[3])
{
    if (seeds.isEmpty())
        return;
    // Integer division before the float conversion: s = 100 gives arms of 3, and s below 30 gives
    // none.
    const float arm = float(sceneHalfSize / 30);
    glLineWidth(2);
    glBegin(GL_LINES);
    for (const QVector3D &c : seeds) {
        for (int axis = 0; axis < 3; ++axis) {
            QVector3D step;
            step[axis] = arm;
            setColour(axisColour[axis]);
            glVertex3f(c.x(), c.y(), c.z());
            glVertex3f(c.x() + step.x(), c.y() + step.y(), c.z() + step.z());
            setColour(axisColour[axis].darker(200));
            glVertex3f(c.x(), c.y(), c.z());
            glVertex3f(c.x() - step.x(), c.y() - step.y(), c.z() - step.z());
        }
    }
    glEnd();
    glLineWidth(1);
}

void drawPickPass(const FeatureCloud &cloud, const QVector<quint32> &records, float pointSize, const QRect &area,
                  int deviceHeight)
{
    if (area.isValid()) {
        glEnable(GL_SCISSOR_TEST);
        // GL windows count y from the bottom: a viewport 600 high and an area at y 20 and 40 high
        // give a scissor y of 600 - 20 - 40 = 540.
        glScissor(area.x(), deviceHeight - area.y() - area.height(), area.width(), area.height());
    }
    // The white clear is the background code that decodePick returns as PickBackground.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Any blending of two codes would read back as a third record.
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_DITHER);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    // With no records the pass still leaves a cleared, all-white buffer.
    if (cloud.recordCount() > 0 && !records.isEmpty()) {
        glPointSize(pointSize);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, cloud.positions().constData());
        glColorPointer(3, GL_BYTE, 0, cloud.pickCodes().constData());
        drawRecords(records);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_MULTISAMPLE);
    glClearColor(0, 0, 0, 1);
}

void readPixels(const QRect &area, int deviceHeight, uchar *out)
{
    // Alignment 1 packs the rows of out with no padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x(), deviceHeight - area.y() - area.height(), area.width(), area.height(), GL_RGBA,
                 GL_UNSIGNED_BYTE, out);
}

} // namespace GLScene

/*
 * The 3-D cluster view shows the current channel's spikes in the three features named by
 * ColThreeDX ... ColThreeDZ. ColThreeDEditState picks what the mouse does: outside GLEdit drags
 * turn the scene, GLEdit draws a lasso, and GLClusters turns a click into a cluster seed. Model
 * signals record what changed with markDirty, and prepareCloud rebuilds only those parts of
 * m_cloud before painting or picking. Picking draws records in colour codes into the back buffer,
 * reads the pixels back and decodes them. Selections are written into the feature accumulator and
 * announced at the release as a waveform selection event.
 */
#include "views/GLWidget.h"

#include "panels/EditMenu.h"

#include "engine/UnitAssignment.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"
#include "views/GLScene.h"
#include "views/LassoPick.h"

#include <QKeyEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

// The cell of the given column for the current channel.
QVariant currentValue(int column)
{
    return model()->value(model()->currentChannel(), column);
}

// Index f names the label image of feature f; the constructor turns each entry into a resource
// path in the same order.
const char *const kLabelImages[WfFeaturesVec::FeatureCount] = {
    "PCA1", "PCA2", "PCA3", "PCA4", "PCA5", "PCA6", "PCA7", "PCA8", "PCA9", "PCA10",
    "PeakValue", "ValleyValue", "TimeToMax", "TimeToMin", "Area", "PeakFWHM", "ValleyFWHM", "Time"};

// Point size of the lasso's pick passes; a click picks with 6-pixel points.
constexpr float kLassoPickPointSize = 1.5f;
// The larger click size lets a press a few pixels beside a point still cover it.
constexpr float kClickPickPointSize = 6.0f;

} // namespace

// Sample buffers enable multisampling for normal frames; the pick pass turns it off.
GLWidget::GLWidget(QWidget *parent) : QGLWidget(QGLFormat(QGL::SampleBuffers), parent)
{
    for (const char *name : kLabelImages)
        m_textureImages.append(QStringLiteral(":/new/Bitmaps/Bitmaps/%1.png").arg(QLatin1String(name)));
    m_axisColor[0] = Qt::red;
    m_axisColor[1] = Qt::green;
    m_axisColor[2] = Qt::blue;
    setWindowTitle(tr("3D Clusters"));
    // These connections exist from construction on. The ones made in initializeGL use
    // UniqueConnection, so running it again does not connect twice.
    connect(model(), &ChannelConfigModel::featuresChanged, this, &GLWidget::slotFeaturesChanged);
    connect(model(), &ChannelConfigModel::waveformSelectionChanged, this, &GLWidget::slotSelectionChanged);
    // The unit set's counts and visibility decide which batches are drawn.
    connect(model(), &ChannelConfigModel::unitsChanged, this, &GLWidget::slotUnitsChanged);
    connect(ConfigModel::instance(), &ConfigModel::pointSizeChanged, this, &GLWidget::slotPointSizeChanged);
    // The drawn size is the configured size plus 0.8: a setting of 3 draws 3.8-pixel points.
    m_pointSize = ConfigModel::instance()->value(ConfigModel::PointSize).toInt() + 0.8;
    setFocusPolicy(Qt::StrongFocus);
    // With auto-fill off, Qt does not paint a background over the GL frame.
    setAutoFillBackground(false);
}

GLWidget::~GLWidget() = default;

QSize GLWidget::sizeHint() const
{
    return size();
}

// GL viewports and read-backs work in device pixels: a 400 x 300 widget at ratio 1.5 gives 600 x
// 450.
QSize GLWidget::deviceSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

// ---- model ------------------------------------------------------------------

FeaturesAccum GLWidget::currentFeatures() const
{
    return currentValue(ColFeatures).value<FeaturesAccum>();
}

void GLWidget::readChannelAxes()
{
    // When the model does not return all four values, the axes and edit state keep their old
    // values. Otherwise each feature is clamped to 0 ... FeatureCount - 1, since it indexes the
    // textures and labels.
    const QVector<QVariant> v =
        model()->values(model()->currentChannel(), {ColThreeDX, ColThreeDY, ColThreeDZ, ColThreeDEditState});
    if (v.size() == 4) {
        for (int a = 0; a < 3; ++a)
            m_axisFeature[size_t(a)] = qBound(0, v[a].toInt(), WfFeaturesVec::FeatureCount - 1);
        m_editState = v[3].toInt();
    }
    // The viewing box is reset to half size 100 on each read.
    m_sceneHalfSize = 100;
    markDirty(DirtyPoints);
}

void GLWidget::markDirty(int what)
{
    // The bits accumulate until the next prepareCloud, and the repaint itself comes later through
    // update.
    m_dirty |= what;
    update();
}

void GLWidget::prepareCloud()
{
    // With nothing marked, the cloud built last time is reused.
    if (!m_dirty)
        return;
    const QVector<QVariant> v = model()->values(model()->currentChannel(), {ColFeatures, ColUnits});
    const FeaturesAccum features = v.size() == 2 ? v[0].value<FeaturesAccum>() : FeaturesAccum();
    const UnitAccum units = v.size() == 2 ? v[1].value<UnitAccum>() : UnitAccum();
    // The order matters: new points are laid out first, then units and the selection are mapped
    // onto them. DirtyPoints therefore redoes all three.
    if (m_dirty & DirtyPoints)
        m_cloud.setFeatures(features, m_axisFeature);
    if (m_dirty & (DirtyPoints | DirtyUnits))
        m_cloud.setUnits(units);
    if (m_dirty & (DirtyPoints | DirtySelection))
        m_cloud.setSelection(features ? features->selectedSpikes() : QVector<int>());
    // Without both features and units, neither points nor seeds are painted.
    m_cloudDrawn = features && units;
    m_dirty = 0;
}

int GLWidget::pickableCount() const
{
    // Codes reach only 2^21 - 1 records; records past that are never pickable.
    return qMin(m_cloud.recordCount(), GLGeometry::MaxPickableRecords);
}

// ---- slots ------------------------------------------------------------------

void GLWidget::slotResetRotation()
{
    // The zoom is kept; only the angles return to zero.
    m_angles = GLGeometry::Angles();
    update();
}

void GLWidget::slotFeaturesChanged(int)
{
    // The records of a new slice are other spikes: earlier picks would name
    // spikes the user never touched.
    m_takenIndices.clear();
    markDirty(DirtyAll);
}

void GLWidget::slotVisibleUnitsChanged(int, QStringList)
{
    markDirty(DirtyUnits);
}

void GLWidget::slotUnitsChanged(int)
{
    markDirty(DirtyUnits);
}

void GLWidget::slotAxisChanged(int, ChannelColumn axis, FeatureID newFeature)
{
    if (axis < ColThreeDX || axis > ColThreeDZ)
        return;
    // The offset from ColThreeDX maps the three axis columns to indices 0, 1 and 2.
    m_axisFeature[size_t(axis - ColThreeDX)] = qBound(0, int(newFeature), WfFeaturesVec::FeatureCount - 1);
    markDirty(DirtyPoints);
}

void GLWidget::slotGlEditStateChanged(int, GLWidgetState editState)
{
    // Entering the cluster state forgets the lasso's earlier takes, so the next lasso starts from
    // nothing.
    if (editState == GLClusters)
        m_takenIndices.clear();
    m_editState = editState;
    update();
}

void GLWidget::slotChannelChanged(int)
{
    // readChannelAxes already marks the points dirty; DirtyAll also covers units and the
    // selection.
    m_takenIndices.clear();
    readChannelAxes();
    markDirty(DirtyAll);
}

void GLWidget::slotSelectionChanged(int)
{
    markDirty(DirtySelection);
}

void GLWidget::slotPointSizeChanged(int size)
{
    m_pointSize = size + 0.8;
    update();
}

// ---- GL ---------------------------------------------------------------------

void GLWidget::initializeGL()
{
    // One texture per feature is bound up front, so changing an axis needs no new upload.
    for (int f = 0; f < WfFeaturesVec::FeatureCount; ++f)
        bindLabelTexture(f);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glDisable(GL_DITHER);
    readChannelAxes();
    ChannelConfigModel *m = model();
    connect(m, &ChannelConfigModel::currentChannelChanged, this, &GLWidget::slotChannelChanged, Qt::UniqueConnection);
    connect(m, &ChannelConfigModel::visibleUnitsChanged, this, &GLWidget::slotVisibleUnitsChanged,
            Qt::UniqueConnection);
    connect(m, &ChannelConfigModel::threeDAxisChanged, this, &GLWidget::slotAxisChanged, Qt::UniqueConnection);
    connect(m, &ChannelConfigModel::glEditStateChanged, this, &GLWidget::slotGlEditStateChanged,
            Qt::UniqueConnection);
}

void GLWidget::bindLabelTexture(int feature)
{
    QImage image;
    // value() gives an empty path for an index past the list, which fails to load and takes the
    // fallback.
    if (!image.load(m_textureImages.value(feature))) {
        // An unreadable label stays invisible rather than failing the view.
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(0);
    }
    // Mipmaps and linear filtering keep the labels readable at small zooms.
    m_textures[size_t(feature)] =
        bindTexture(convertToGLFormat(image), GL_TEXTURE_2D, GL_RGBA,
                    QGLContext::InvertedYBindOption | QGLContext::MipmapBindOption |
                        QGLContext::LinearFilteringBindOption);
}

void GLWidget::resizeGL(int, int)
{
    // The arguments are device pixels on some Qt versions and not on others;
    // the widget's own size times its ratio is right on both.
    GLScene::setupProjection(deviceSize(), m_sceneHalfSize);
}

void GLWidget::paintEvent(QPaintEvent *)
{
    // paintEvent is overridden in place of paintGL, so the context has to be made current here.
    makeCurrent();
    prepareCloud();
    glMatrixMode(GL_MODELVIEW);
    // The push and pop keep the model-view matrix the same across the frame.
    glPushMatrix();
    glEnable(GL_MULTISAMPLE);
    // With depth testing off, drawing order layers the frame: axes, points, selection, seeds, then
    // labels.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    GLScene::setupProjection(deviceSize(), m_sceneHalfSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLScene::loadModelView(GLGeometry::sceneTransform(m_angles, m_scale, m_sceneHalfSize));
    GLScene::drawAxes(m_sceneHalfSize, m_axisColor);
    if (m_cloudDrawn) {
        GLScene::drawPoints(m_cloud, float(m_pointSize));
        // Seed positions are worked out again on each paint from the channel's centroids and the
        // current axes.
        const ClusterDataPtr seeds = currentValue(ColCentroids).value<ClusterDataPtr>();
        if (seeds)
            GLScene::drawSeeds(FeatureCloud::seedPositions(*seeds, currentFeatures(), m_axisFeature),
                               m_sceneHalfSize, m_axisColor);
    }
    drawLabels();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    // With a lasso under way, QPainter draws its outline over the GL frame; otherwise swapBuffers
    // shows the frame.
    if (m_lasso) {
        QPainter painter(this);
        painter.save();
        painter.setPen(Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPath(*m_lasso);
        painter.restore();
        painter.end(); // shows the frame
    } else {
        swapBuffers();
    }
}

void GLWidget::drawLabels()
{
    GLScene::loadModelView(GLGeometry::labelTransform(m_angles, m_scale, m_sceneHalfSize));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Each label sits labelOffset along the x axis of its own frame; the rotations below carry
    // that frame onto y and then z.
    const QPointF at(GLGeometry::labelOffset(m_scale, m_sceneHalfSize), 0);
    const auto draw = [&](int axis) {
        const QColor &c = m_axisColor[axis];
        glColor3ub(GLubyte(c.red()), GLubyte(c.green()), GLubyte(c.blue()));
        drawTexture(at, m_textures[size_t(m_axisFeature[size_t(axis)])]);
    };
    draw(0);
    glRotatef(90, 0, 0, 1);
    draw(1);
    glRotatef(90, 0, 1, 0);
    draw(2);
    // Texturing and blending are switched off again, so later passes draw plain colours.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void GLWidget::renderPickPass(const QVector<quint32> &records, bool single, const QRect &area)
{
    // The cloud and both matrices are set up again, so a pick outside paintEvent sees the frame
    // just painted.
    prepareCloud();
    GLScene::setupProjection(deviceSize(), m_sceneHalfSize);
    GLScene::loadModelView(GLGeometry::sceneTransform(m_angles, m_scale, m_sceneHalfSize));
    GLScene::drawPickPass(m_cloud, records, single ? kClickPickPointSize : kLassoPickPointSize, area,
                          deviceSize().height());
}

// ---- picking ----------------------------------------------------------------

void GLWidget::lassoPick(const QPainterPath &lasso, bool replace)
{
    const FeaturesAccum features = currentFeatures();
    if (!features)
        return;
    makeCurrent();
    prepareCloud();
    // Without replace, earlier takes stay selected and are skipped by the passes, so Ctrl adds to
    // the previous lasso.
    if (replace)
        m_takenIndices.clear();
    QVector<int> selection = m_takenIndices;

    const qreal ratio = devicePixelRatioF();
    // The lasso is in widget coordinates and is scaled by the pixel ratio to match the device
    // pixels read back.
    const QPainterPath devicePath = QTransform::fromScale(ratio, ratio).map(lasso);
    const QSize device = deviceSize();
    const QRect area = LassoPick::deviceArea(devicePath, device);
    const int n = m_cloud.recordCount();
    if (!area.isEmpty() && n > 0) {
        const QImage mask = LassoPick::mask(devicePath, area);
        const UnitAccum units = currentValue(ColUnits).value<UnitAccum>();
        QVector<char> pickable = m_cloud.visibleRecords(units);
        // Records past the code limit become unpickable; this follows from pickableCount.
        pickable.resize(pickableCount());
        QVector<char> taken(n, 0);
        for (int i : qAsConst(m_takenIndices))
            if (i >= 0 && i < n)
                taken[i] = 1;
        // Only points drawn near the area can cover its pixels; the passes
        // draw those alone (codes wrap past the pickable records, which are
        // left out).
        const qreal reach = kLassoPickPointSize;
        QVector<quint32> drawn = m_cloud.recordsWithin(
            QRectF(area).adjusted(-reach, -reach, reach, reach), GLGeometry::projection(m_sceneHalfSize),
            GLGeometry::sceneTransform(m_angles, m_scale, m_sceneHalfSize), device, pickableCount());
        // One RGBA buffer for the area, reused by every pass.
        std::vector<uchar> pixels(size_t(area.width()) * size_t(area.height()) * 4);
        // Taken points are left out of the next pass, which shows the points
        // they covered; each pass takes at least one more or ends the loop.
        for (;;) {
            // With three points stacked on one pixel, each pass reads only the top one, so three
            // passes pick them and a fourth, finding none, ends the loop.
            drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [&](quint32 i) { return taken[int(i)] != 0; }),
                        drawn.end());
            renderPickPass(drawn, false, area);
            GLScene::readPixels(area, device.height(), pixels.data());
            QVector<int> picks;
            if (LassoPick::collect(pixels.data(), mask, pickable, taken, picks) == 0)
                break;
            m_takenIndices += picks;
            selection += picks;
        }
    }
    // The selection is written, but it is announced only by mouseReleaseEvent's waveform selection
    // event.
    features->setSelection(selection);
    markDirty(DirtySelection);
}

void GLWidget::clickPick(QPoint devicePixel, bool replace)
{
    const FeaturesAccum features = currentFeatures();
    if (!features)
        return;
    makeCurrent();
    prepareCloud();
    const QSize device = deviceSize();
    QVector<int> picks;
    // A press outside the device rect picks nothing, but storeClusterSeeds still runs, so replace
    // can clear the seeds.
    if (QRect(QPoint(0, 0), device).contains(devicePixel)) {
        // Only records within four pixels of the click are drawn. Without an area the pass clears
        // and draws the whole buffer, and the one pixel is read back.
        renderPickPass(m_cloud.recordsWithin(QRectF(QRect(devicePixel, QSize(1, 1))).adjusted(-4, -4, 4, 4),
                                             GLGeometry::projection(m_sceneHalfSize),
                                             GLGeometry::sceneTransform(m_angles, m_scale, m_sceneHalfSize),
                                             device, pickableCount()),
                       true);
        // Starts white, so it decodes as background unless the read writes a record's code.
        uchar pixel[4] = {255, 255, 255, 255};
        GLScene::readPixels(QRect(devicePixel, QSize(1, 1)), device.height(), pixel);
        const int index = GLGeometry::decodePick(pixel[0], pixel[1], pixel[2]);
        // PickBackground is never below pickableCount, so a white pixel is rejected. A record of a
        // hidden unit is rejected too.
        if (index < pickableCount() &&
            model()->isUnitVisible(model()->currentChannel(), m_cloud.units().value(index)))
            picks.append(index);
    }
    storeClusterSeeds(picks, replace);
    update();
}

void GLWidget::storeClusterSeeds(const QVector<int> &picks, bool replace)
{
    const ClusterDataPtr seeds = currentValue(ColCentroids).value<ClusterDataPtr>();
    if (!seeds)
        return;
    // Replacing clears the old seed records even when this click picked nothing.
    if (replace)
        seeds->clearRecords();
    // The seed store writes the seed count into the current channel alone. A
    // click beside every point adds nothing and leaves "Nbr Units to Sort" as
    // the user set it.
    if (!picks.isEmpty())
        seeds->keepSpikes(currentFeatures(), picks);
}

// ---- mouse and keys ---------------------------------------------------------

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    // The edit state is read again at each press, so a state set elsewhere applies from the next
    // press.
    m_editState = currentValue(ColThreeDEditState).toInt();
    m_lastPos = event->pos();
    m_moved = false;
    if (event->buttons() & Qt::LeftButton) {
        m_lasso.reset();
        // Ctrl at the press decides the click pick; for the lasso, Ctrl at the release decides.
        m_ctrlAtPress = event->modifiers() & Qt::ControlModifier;
        // A plain left press clears the selection in the edit and cluster states; rotating keeps
        // it.
        if (!m_ctrlAtPress && m_editState != GLRotate) {
            if (const FeaturesAccum features = currentFeatures())
                features->clearSelection();
            markDirty(DirtySelection);
        }
        if (m_editState == GLEdit) {
            m_lasso.reset(new QPainterPath(event->localPos()));
            update();
        } else if (m_editState == GLClusters) {
            update();
        }
    } else if (event->buttons() & Qt::RightButton) {
        m_lasso.reset();
        update();
        // The unit menu is built from the model's state at this click and
        // runs in every edit state.
        EditMenu menu(this, 0);
        if (!menu.isEmpty())
            menu.exec(QCursor::pos());
    }
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Any move marks the gesture as a drag, so a release in the cluster state then makes no pick.
    m_moved = true;
    if (m_editState == GLEdit) {
        if (event->buttons() & Qt::LeftButton) {
            // Points outside the widget are dropped from the lasso, and pressing the right button
            // during the drag cancels it.
            if (m_lasso && rect().contains(event->pos()))
                m_lasso->lineTo(event->localPos());
        } else if (event->buttons() & Qt::RightButton) {
            m_lasso.reset();
        }
        update();
        return;
    }
    // Rotation uses the delta since the last move event: a 10-pixel left drag to the right adds 80
    // sixteenths to y.
    m_angles = GLGeometry::dragged(m_angles, event->pos() - m_lastPos, event->buttons());
    m_lastPos = event->pos();
    update();
}

void GLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_editState == GLEdit) {
        // More than two elements means the start and at least two line segments, enough to enclose
        // an area.
        if (m_lasso && m_lasso->elementCount() > 2) {
            m_lasso->closeSubpath();
            const QPainterPath lasso = *m_lasso;
            m_lasso.reset();
            lassoPick(lasso, !(event->modifiers() & Qt::ControlModifier));
        }
        // The event is emitted on every GLEdit release, even without a lasso.
        model()->emitChannelEvent(model()->currentChannel(), EventWaveformSelection);
    } else if (m_editState == GLClusters && !m_moved) {
        const qreal ratio = devicePixelRatioF();
        // m_lastPos is still the press position because no move came; ratio 2 turns (10, 5) into
        // device pixel (20, 10).
        clickPick(QPoint(int(m_lastPos.x() * ratio), int(m_lastPos.y() * ratio)), !m_ctrlAtPress);
    }
    update();
}

void GLWidget::wheelEvent(QWheelEvent *event)
{
    // Each wheel event steps by 0.01 whatever its size; a delta with y of 0 counts as zooming out.
    m_scale = GLGeometry::boundedScale(m_scale + (event->angleDelta().y() > 0 ? 0.01 : -0.01));
    update();
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    if (!hasFocus() || !isVisible())
        return;
    const FeaturesAccum features = currentFeatures();
    // The selection is captured before the switch, and only a non-empty one lets the digit keys
    // act or the event reach QGLWidget.
    const QVector<int> selected = features ? features->selectedSpikes() : QVector<int>();
    const QModelIndex editState = model()->index(model()->currentChannel(), ColThreeDEditState);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_ZoomIn:
        m_scale = GLGeometry::boundedScale(m_scale + 0.1);
        update();
        break;
    case Qt::Key_Minus:
    case Qt::Key_ZoomOut:
        m_scale = GLGeometry::boundedScale(m_scale - 0.1);
        update();
        break;
    // C, E and R write the edit state into the model; this widget takes it from there at the next
    // press.
    case Qt::Key_C: model()->setData(editState, int(GLClusters), Qt::UserRole); break;
    case Qt::Key_E: model()->setData(editState, int(GLEdit), Qt::UserRole); break;
    case Qt::Key_R: model()->setData(editState, int(GLRotate), Qt::UserRole); break;
    default: break;
    }
    if (selected.isEmpty())
        return;
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        UnitAssignment assignment;
        // The digit becomes the unit number for the selected spikes, and then the selection is
        // cleared.
        assignment.assignUnit(event->key() - Qt::Key_0, 0, UnitAssign, 0);
        features->clearSelection();
        markDirty(DirtySelection);
    }
    QGLWidget::keyPressEvent(event);
}

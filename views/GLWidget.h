// The 3-D cluster view: the current channel's spikes as points in a rotatable
// space of three waveform features, in their units' colours with the
// selection in white, the channel's cluster seeds as crosses, stippled axes
// and a feature label on each axis; in the Edit state a left drag draws a
// lasso that selects spikes, in the Clusters state a click picks a spike as
// a k-means seed.
//
// It keeps no settings of its own: axes (columns 32-34) and edit state
// (column 35) are read from the current channel and followed through the
// model's signals. Points are found by drawing each record's index as a
// colour in an off-screen pick pass and reading the pixels back, in device
// pixels on every screen. GUI thread only; the OpenGL context, the label
// textures and the connections to the channel and axis signals exist from
// the first time the widget is shown.
#pragma once

#include "model/ChannelColumn.h"
#include "model/FeaturesAccum.h"
#include "views/FeatureCloud.h"
#include "views/GLGeometry.h"

#include <QGLWidget>
#include <QPainterPath>
#include <QStringList>

#include <array>
#include <memory>

class GLWidget : public QGLWidget
{
    Q_OBJECT
public:
    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    QSize sizeHint() const override;

    GLGeometry::Angles rotation() const { return m_angles; }
    double zoom() const { return m_scale; }
    int editState() const { return m_editState; }
    std::array<int, 3> axisFeatures() const { return m_axisFeature; }
    // The records that the lassos since the last replacing one have taken.
    const QVector<int> &takenIndices() const { return m_takenIndices; }
    // The widget's size in device pixels, the size of its GL viewport.
    QSize deviceSize() const;

public slots:
    void slotResetRotation();
    void slotFeaturesChanged(int channel);
    void slotVisibleUnitsChanged(int channel, QStringList visibleUnits);
    void slotAxisChanged(int channel, ChannelColumn axis, FeatureID newFeature);
    void slotGlEditStateChanged(int channel, GLWidgetState editState);
    void slotChannelChanged(int channel);
    void slotSelectionChanged(int channel);
    void slotPointSizeChanged(int size);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;

private slots:
    void slotUnitsChanged(int channel);

private:
    // What of the vertex arrays the next paint or pick builds again.
    enum Dirty { DirtyPoints = 1, DirtyUnits = 2, DirtySelection = 4, DirtyAll = 7 };

    void readChannelAxes();
    void bindLabelTexture(int feature);
    void drawLabels();
    // Brings the vertex arrays up to date with the current channel.
    void prepareCloud();
    void markDirty(int what);
    // Draws a pick pass of records, 6-pixel points when single; a valid area
    // limits the pass to those device pixels.
    void renderPickPass(const QVector<quint32> &records, bool single, const QRect &area = QRect());
    // The lasso in widget coordinates; replace drops the earlier lassos' picks.
    void lassoPick(const QPainterPath &lasso, bool replace);
    // Device pixel of the press.
    void clickPick(QPoint devicePixel, bool replace);
    void storeClusterSeeds(const QVector<int> &picks, bool replace);
    FeaturesAccum currentFeatures() const;
    // Records past the pick code's range cannot be picked.
    int pickableCount() const;

    GLGeometry::Angles m_angles;
    double m_pointSize = 0.8;
    double m_scale = 1.0;
    QPoint m_lastPos;
    bool m_moved = false;
    bool m_ctrlAtPress = false;
    QVector<int> m_takenIndices;
    QStringList m_textureImages;
    int m_sceneHalfSize = 0;
    std::array<int, 3> m_axisFeature{{0, 1, 2}};
    QColor m_axisColor[3];
    std::array<GLuint, WfFeaturesVec::FeatureCount> m_textures{};
    int m_editState = 0;
    std::unique_ptr<QPainterPath> m_lasso;

    FeatureCloud m_cloud;
    // Whether the cloud's points are drawn: both the Features and the Units
    // value of the channel exist.
    bool m_cloudDrawn = false;
    int m_dirty = DirtyAll;
};

// Times the 3-D cluster view on Mesa's software renderer: rotation frames of
// a cloud of 100,000 spikes, and a lasso around a dense cluster of 10,000 of
// them that must dig through its piled-up points. Needs an X display with GLX:
//   xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX" bench_glwidget [points] [dense]
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "tests/gui/support/FeatureCloudFixture.h"
#include "views/GLGeometry.h"
#include "views/GLWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QtGui/qopengl.h>

#include <algorithm>
#include <cstdio>

namespace {

// The event carries both the local position and its global one, mapped from the position rounded
// to whole pixels. `sendEvent` delivers it synchronously.
void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One painted and finished frame, in milliseconds.
double frame(GLWidget &view)
{
    QElapsedTimer t;
    t.start();
    // `makeCurrent` binds the widget's context so that `glFinish` waits for that context's
    // commands. The time therefore includes the rendering, not just its submission.
    view.repaint();
    view.makeCurrent();
    glFinish();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Non-numeric arguments make `atoi` return 0, which the clamps raise to 3 and 1. With the
    // defaults, `wide` = (100,000 − 10,000) / 2 = 45,000, and the second unit gets the remaining
    // 45,000.
    const int points = argc > 1 ? std::max(3, atoi(argv[1])) : 100000;
    const int dense = argc > 2 ? std::max(1, atoi(argv[2])) : 10000;
    const int wide = (points - dense) / 2;

    constexpr int Ch = 1;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The model is reset to two rows so that row `Ch` (1) exists.
    FeatureCloudFixture::resetModel(2);
    model->slotRowChanged(Ch);
    FeatureCloudFixture cloud;
    // Unit 3 holds the `dense` records and has 0.02 where the other units have 0.25. The dense
    // unit is the one the lasso below is drawn around.
    cloud.install(Ch, {{1, QVector3D(0.6f, 0.5f, 0.2f), wide, 0.25f},
                       {2, QVector3D(-0.5f, 0.4f, -0.3f), points - dense - wide, 0.25f},
                       {3, QVector3D(0.1f, -0.6f, 0.5f), dense, 0.02f}});

    GLWidget view;
    view.setFixedSize(800, 800);
    view.show();
    // Exits with status 1 when the window never becomes exposed or the widget has no valid GL
    // context.
    if (!QTest::qWaitForWindowExposed(&view) || !view.isValid()) {
        std::fprintf(stderr, "bench_glwidget: no GL window (run under xvfb-run with GLX)\n");
        return 1;
    }
    std::printf("cloud: %d points (%d in the dense cluster), %dx%d device pixels\n", cloud.recordCount(), dense,
                view.deviceSize().width(), view.deviceSize().height());

    std::printf("first frame (builds the vertex arrays): %.1f ms\n", frame(view));
    QVector<double> times;
    // The drag starts at the centre of the 800 × 800 widget and moves (3, 2) per frame for 30
    // frames. After sorting, `times[15]` is the median and the last entry is the slowest frame.
    QPointF at(400, 400);
    sendMouse(&view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 30; ++i) {
        at += QPointF(3, 2);
        sendMouse(&view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        times.append(frame(view));
    }
    sendMouse(&view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    std::sort(times.begin(), times.end());
    std::printf("rotation frame: median %.1f ms, slowest %.1f ms over %d frames\n", times[times.size() / 2],
                times.last(), int(times.size()));

    // The lasso: a rectangle around the dense cluster as drawn now.
    view.slotResetRotation();
    // Sets the channel's 3-D edit state through the model, so the next left-button drag is handled
    // in GLEdit mode rather than as the rotation timed above.
    model->setData(model->index(Ch, ColThreeDEditState), int(GLEdit), Qt::UserRole);
    QPolygonF onScreen;
    const qreal ratio = view.devicePixelRatioF();
    // Each dense record is projected with the view's current rotation and zoom, using the same
    // projection arguments for both calls. The device position is then divided by the pixel ratio
    // to get widget coordinates.
    for (int r : cloud.recordsOfUnit(3))
        onScreen.append(GLGeometry::toDevice(cloud.scenePosition(r), GLGeometry::projection(100),
                                             GLGeometry::sceneTransform(view.rotation(), view.zoom(), 100),
                                             view.deviceSize()) / ratio);
    const QRectF box = onScreen.boundingRect().adjusted(-6, -6, 6, 6);
    // Repeating the top-left corner closes the polygon, giving 5 points: the press goes at the
    // first, moves go through the next four, and the release goes at the last.
    const QPolygonF lasso({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()});
    sendMouse(&view, QEvent::MouseButtonPress, lasso.first(), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < lasso.size(); ++i)
        sendMouse(&view, QEvent::MouseMove, lasso[i], Qt::NoButton, Qt::LeftButton);
    // Only the release is timed, so the figure covers the work the widget does when the lasso
    // ends.
    QElapsedTimer t;
    t.start();
    sendMouse(&view, QEvent::MouseButtonRelease, lasso.last(), Qt::LeftButton, Qt::NoButton);
    const double lassoMs = t.nsecsElapsed() / 1e6;
    const FeaturesAccum features = model->value(Ch, ColFeatures).value<FeaturesAccum>();
    std::printf("lasso around the dense cluster (%.0f x %.0f px): %.1f ms, %d of %d spikes selected\n",
                box.width(), box.height(), lassoMs, features ? features->selectedSpikes().size() : 0, dense);
    return 0;
}

/*
 * Data-driven checks shared by the view tests. addRows and addDirections declare the data columns,
 * and checkRow and zoomToTheLimitAndBack read them with QFETCH, so each check must run inside the
 * test function whose data function called the matching add. checkRow starts from a 2x zoom and
 * measures how one gesture changes the visible rectangle along and across its axis.
 * zoomToTheLimitAndBack steps in until the limit refuses a step, then steps back out.
 */
#include "tests/gui/support/ZoomGestures.h"

#include "model/ChannelConfigModel.h"
#include "tests/gui/support/ViewGesture.h"
#include "views/BaseGraphicsView.h"
#include "views/ViewZoom.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

double extent(const QRectF &r, bool vertical)
{
    return vertical ? r.height() : r.width();
}

QPointF viewportCentre(BaseGraphicsView *view)
{
    return view->mapToScene(view->viewport()->rect().center());
}

void zoomStep(BaseGraphicsView *view, bool vertical, bool in)
{
    // Vertical steps go through applyZoomType; horizontal ones through a wheel notch at the
    // viewport centre, where -120 zooms in.
    if (vertical)
        view->applyZoomType(in ? zoomInVertically : zoomOutVertically);
    else
        ViewGesture::wheel(view, viewportCentre(view), in ? -120 : 120);
}

} // namespace

void ZoomGestures::addRows()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<double>("ratio");
    // Each ratio is the after/before extent: a wheel notch or vertical step scales by sqrt 2
    // (0.707 in, 1.414 out), a double click halves, + gives 1/1.1 (about 0.909) and - gives 1/0.9
    // (about 1.111).
    const double r = std::sqrt(2.0);
    QTest::newRow("wheel notch towards zooms in") << "wheel towards" << false << 1 / r;
    QTest::newRow("wheel notch away zooms out") << "wheel away" << false << r;
    QTest::newRow("double click zooms in twice") << "double click" << false << 0.5;
    QTest::newRow("plus zooms in") << "+" << false << 1 / 1.1;
    QTest::newRow("minus zooms out") << "-" << false << 1 / 0.9;
    QTest::newRow("step zooms in vertically") << "step in" << true << 1 / r;
    QTest::newRow("step zooms out vertically") << "step out" << true << r;
}

void ZoomGestures::checkRow(BaseGraphicsView *view)
{
    QFETCH(QString, gesture);
    QFETCH(bool, vertical);
    QFETCH(double, ratio);
    QVERIFY(view->isSceneSet());
    const QRectF scene = view->sceneRect();
    // The spy covers the whole gesture, so the final check can require that zooming writes no
    // model cell.
    QSignalSpy written(ChannelConfigModel::instance(), &ChannelConfigModel::dataChanged);

    // Starting at half the scene width leaves room to zoom either way; the check allows 3 %.
    view->zoomBy(2.0, false);
    QVERIFY2(qAbs(view->visibleRect().width() - scene.width() / 2) < 0.03 * scene.width(),
             qPrintable(QString::number(view->visibleRect().width())));
    const QRectF before = view->visibleRect();
    const QPointF at = viewportCentre(view);
    if (gesture == QLatin1String("wheel towards")) {
        ViewGesture::wheel(view, at, -120);
    } else if (gesture == QLatin1String("wheel away")) {
        ViewGesture::wheel(view, at, 120);
    } else if (gesture == QLatin1String("double click")) {
        ViewGesture::doubleClick(view, at);
    } else if (gesture == QLatin1String("step in")) {
        view->applyZoomType(zoomInVertically);
    } else if (gesture == QLatin1String("step out")) {
        view->applyZoomType(zoomOutVertically);
    } else {
        // Key gestures need keyboard focus on the view, and QTRY_VERIFY waits until the view has
        // it.
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, gesture == QLatin1String("+") ? Qt::Key_Plus : Qt::Key_Minus);
    }

    const QRectF after = view->visibleRect();
    // For example, a wheel notch towards the view on a width of 500 should leave about 353.6
    // (ratio 0.707), while the height stays within 3 % of its old value.
    const double along = extent(after, vertical) / extent(before, vertical);
    const double across = extent(after, !vertical) / extent(before, !vertical);
    QVERIFY2(qAbs(along - ratio) < 0.03 * ratio, qPrintable(QString::number(along)));
    QVERIFY2(qAbs(across - 1) < 0.03, qPrintable(QString::number(across)));
    // The picture follows: the viewport shows the visible rectangle.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QVERIFY2(qAbs(shown.width() / after.width() - 1) < 0.03, qPrintable(QString::number(shown.width())));
    QVERIFY2(qAbs(shown.height() / after.height() - 1) < 0.03, qPrintable(QString::number(shown.height())));
    // Zero dataChanged emissions: zooming must leave every model cell as it was.
    QCOMPARE(written.count(), 0);
}

void ZoomGestures::addDirections()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontally") << false;
    QTest::newRow("vertically") << true;
}

void ZoomGestures::zoomToTheLimitAndBack(BaseGraphicsView *view)
{
    QFETCH(bool, vertical);
    QVERIFY(view->isSceneSet());
    const QRectF scene = view->sceneRect();
    // minimumVisible gives the smallest extent allowed along the axis; sixteen sqrt-2 steps would
    // shrink the extent 256-fold, and the check below requires the loop to have reached the limit.
    const double limit = ViewZoom::minimumVisible(extent(scene, vertical));
    for (int i = 0; i < 16; ++i)
        zoomStep(view, vertical, true);
    // The last step that went through left more than the limit; the next
    // would have left the limit or less.
    const double deepest = extent(view->visibleRect(), vertical);
    // With a limit of 10, the last accepted extent must lie in (10, 14.14], because one more step
    // would divide it by sqrt 2; the 0.1 % slack absorbs rounding.
    QVERIFY2(deepest > limit && deepest <= limit * std::sqrt(2.0) * 1.001, qPrintable(QString::number(deepest)));
    // A refused vertical step still re-fits the stored rectangle first, which
    // may move the picture by the fit's margin: nothing like a step's 41 %.
    const QTransform transform = view->transform();
    const QRectF visible = view->visibleRect();
    zoomStep(view, vertical, true);
    QCOMPARE(view->visibleRect(), visible);
    // m22 is the view transform's vertical scale and m11 its horizontal one.
    const double scale = vertical ? view->transform().m22() / transform.m22()
                                  : view->transform().m11() / transform.m11();
    QVERIFY2(qAbs(scale - 1) < 0.03, qPrintable(QString::number(scale)));

    for (int i = 0; i < 16; ++i)
        zoomStep(view, vertical, false);
    // After sixteen steps out, the width must equal the scene width exactly, while vertically the
    // view must show more than the scene's height.
    if (vertical)
        QVERIFY(view->visibleRect().height() > scene.height());
    else
        QCOMPARE(view->visibleRect().width(), scene.width());
}

// The 3-D cluster view: its rotation, projection and pick-code arithmetic,
// the lasso mask, and under Xvfb the drawn cloud, colour codes read back
// from GL, lasso selections on a known cloud, cluster seeds and the view's
// keys. The picking tests run a second time at a device pixel ratio of 2
// (QT_SCALE_FACTOR=2, see tests/CMakeLists.txt).
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"
#include "tests/gui/support/FeatureCloudFixture.h"
#include "tests/gui/support/GLDriverLibraries.h"
#include "tests/gui/support/Screenshot.h"
#include "views/GLGeometry.h"
#include "views/GLWidget.h"
#include "views/LassoPick.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtGui/qopengl.h>
#include <QtTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using GLGeometry::Angles;

// Registers Angles with the meta-type system so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Angles)

namespace {

// The channel under test: init makes row 1 current and installs the cloud there, and row 0 serves
// as the other channel.
constexpr int Ch = 1;

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

// Reads through ChannelConfigModel::value; setCell below writes under Qt::UserRole, while a few
// tests write ColUnitsVisible and ColThreeDX under Qt::DisplayRole instead.
QVariant cell(int row, int column)
{
    return model()->value(row, column);
}

void setCell(int row, int column, const QVariant &value)
{
    model()->setData(model()->index(row, column), value, Qt::UserRole);
}

void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event carries the widget position, its global position, the changing button and the
    // buttons held, so a move can be sent with NoButton while LeftButton is held; sendEvent
    // delivers it at once.
    QMouseEvent e(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

// A left drag through the points of a polygon (widget coordinates), released
// with the given modifiers.
void dragLasso(QWidget *w, const QPolygonF &polygon, Qt::KeyboardModifiers release = Qt::NoModifier)
{
    // The cursor is moved to the start first; the press and every move carry no modifiers, and
    // only the release takes them, e.g. Ctrl for a lasso that adds.
    QTest::mouseMove(w, polygon.first().toPoint());
    sendMouse(w, QEvent::MouseButtonPress, polygon.first(), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < polygon.size(); ++i)
        sendMouse(w, QEvent::MouseMove, polygon[i], Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, polygon.last(), Qt::LeftButton, Qt::NoButton, release);
}

void click(QWidget *w, QPointF pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Press and release at one point with no move between them, so the view sees a click rather
    // than a drag.
    QTest::mouseMove(w, pos.toPoint());
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, modifiers);
}

QVector<int> sorted(QVector<int> v)
{
    // Sorts and drops repeats, e.g. {5, 2, 5} gives {2, 5}, so a list gathered unit by unit can be
    // compared with selectedSpikes.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

} // namespace

class TestGLWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Arithmetic without a context.
    void angles_data();
    void angles();
    void projection_data();
    void projection();
    void pickCodes_data();
    void pickCodes();
    void lassoMaskMatchesContains();
    void collectHonoursMaskVisibilityAndTaken();

    // The view under Xvfb.
    void deviceScale();
    void pickColoursReadBack_data();
    void pickColoursReadBack();
    void drawsUnitsSelectionAndScreenshot();
    void lasso_data();
    void lasso();
    void lassoPicksForgottenWithTheirSpikes_data();
    void lassoPicksForgottenWithTheirSpikes();
    void lassoWithoutExtentPicksNothing();
    void seeds();
    void dragRotatesAndCancelsSeedClick();
    void rightClickOpensTheUnitMenu_data();
    void rightClickOpensTheUnitMenu();
    void keysAndWheel();
    void digitAssignsSelection();
    void axesFollowTheModel();

private:
    // Where the view draws a record, in widget coordinates.
    QPointF widgetPosition(int record) const;
    // A rectangle around the records of unit, widened by margin device pixels.
    QPolygonF lassoAround(int unit, int margin = 8) const;

    // Rebuilt in init and destroyed in cleanup, so every test function gets a new widget and GL
    // context.
    std::unique_ptr<GLWidget> m_view;
    // Holds the installed cloud and answers the scene positions and the records of each unit that
    // the lasso and click targets are built from.
    FeatureCloudFixture m_cloud;
};

void TestGLWidget::initTestCase()
{
    // Called once, before init builds any GLWidget.
    GLDriverLibraries::keepLoaded();
    // Points of 3.8 pixels: their centre pixels hold their colour exactly.
    ConfigModel::instance()->setValue(ConfigModel::PointSize, 3);
}

void TestGLWidget::init()
{
    // Each test starts from a two-row model with row Ch current and the three-unit cloud installed
    // there before the view exists.
    FeatureCloudFixture::resetModel(2);
    model()->slotRowChanged(Ch);
    m_cloud.install(Ch, FeatureCloudFixture::threeUnits());
    m_view.reset(new GLWidget);
    // 400 x 400 matches the size in projection_data at a device pixel ratio of 1; at ratio 2 the
    // device area is 800 x 800, as deviceScale checks.
    m_view->setFixedSize(400, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // isValid is false when no GL context could be made, and the tests below need one.
    QVERIFY(m_view->isValid());
}

void TestGLWidget::cleanup()
{
    m_view.reset();
}

QPointF TestGLWidget::widgetPosition(int record) const
{
    // Repeats the view's own mapping, with half size 100 and its rotation and zoom, to device
    // pixels, then divides by the device pixel ratio: at ratio 2, device (400, 400) is widget
    // (200, 200).
    const QPointF device = GLGeometry::toDevice(
        m_cloud.scenePosition(record), GLGeometry::projection(100),
        GLGeometry::sceneTransform(m_view->rotation(), m_view->zoom(), 100), m_view->deviceSize());
    return device / m_view->devicePixelRatioF();
}

QPolygonF TestGLWidget::lassoAround(int unit, int margin) const
{
    QPolygonF points;
    for (int r : m_cloud.recordsOfUnit(unit))
        points.append(widgetPosition(r));
    QRectF box = points.boundingRect();
    // The margin is given in device pixels, so it is divided by the ratio: 8 device pixels are 4
    // widget pixels at ratio 2.
    const qreal m = margin / m_view->devicePixelRatioF();
    box.adjust(-m, -m, m, m);
    // The top-left corner is repeated, so the last drag move returns to where the lasso began.
    return QPolygonF({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()});
}

// ---- arithmetic ---------------------------------------------------------------

void TestGLWidget::angles_data()
{
    QTest::addColumn<Angles>("start");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<Angles>("expected");
    // Angles are in sixteenths of a degree, 5760 to a turn: each pixel of drag adds 8, half a
    // degree, and 1440 is the quarter turn used in projection_data.
    QTest::newRow("one pixel right, left button: half a degree about y")
        << Angles{0, 0, 0} << QPoint(1, 0) << int(Qt::LeftButton) << Angles{0, 8, 0};
    // The left button turns x by the vertical drag and y by the horizontal one: 3 pixels down give
    // x = 24.
    QTest::newRow("left button, down: about x") << Angles{0, 0, 0} << QPoint(0, 3) << int(Qt::LeftButton)
                                                << Angles{24, 0, 0};
    // The right button turns z by the horizontal drag, 2 pixels giving 16, while the vertical
    // pixel still turns x by 8.
    QTest::newRow("right button, right: about z") << Angles{0, 0, 0} << QPoint(2, 1) << int(Qt::RightButton)
                                                  << Angles{8, 0, 16};
    // Wrapping adds or removes whole turns: 0 - 8 gives 5752, 5753 + 8 = 5761 gives 1, and 5752 +
    // 8 stays at 5760 rather than becoming 0.
    QTest::newRow("below zero wraps: -8 becomes 5752") << Angles{0, 0, 0} << QPoint(-1, 0)
                                                       << int(Qt::LeftButton) << Angles{0, 5752, 0};
    QTest::newRow("past a turn wraps: 5761 becomes 1")
        << Angles{0, 5753, 0} << QPoint(1, 0) << int(Qt::LeftButton) << Angles{0, 1, 0};
    QTest::newRow("a full turn stays 5760") << Angles{0, 5752, 0} << QPoint(1, 0) << int(Qt::LeftButton)
                                            << Angles{0, 5760, 0};
    // With no button held the drag changes nothing.
    QTest::newRow("no button: unchanged") << Angles{1, 2, 3} << QPoint(5, 5) << 0 << Angles{1, 2, 3};
}

void TestGLWidget::angles()
{
    QFETCH(Angles, start);
    QFETCH(QPoint, delta);
    QFETCH(int, buttons);
    QFETCH(Angles, expected);
    const Angles got = GLGeometry::dragged(start, delta, Qt::MouseButtons(buttons));
    QCOMPARE(got.x, expected.x);
    QCOMPARE(got.y, expected.y);
    QCOMPARE(got.z, expected.z);
    // These checks hold in every row: normalizedAngle adds whole turns to negative input, -1 +
    // 5760 and -5761 + 2 * 5760 both giving 5759.
    QCOMPARE(GLGeometry::normalizedAngle(-1), 5759);
    QCOMPARE(GLGeometry::normalizedAngle(-5761), 5759);
}

void TestGLWidget::projection_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<Angles>("angles");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("expected");
    // 400 x 400 device pixels, half size 100: 2 pixels per scene unit, y up.
    QTest::newRow("origin in the centre") << QVector3D(0, 0, 0) << Angles{} << 1.0 << QPointF(200, 200);
    QTest::newRow("x to the right") << QVector3D(50, 0, 0) << Angles{} << 1.0 << QPointF(300, 200);
    QTest::newRow("y upwards") << QVector3D(0, 50, 0) << Angles{} << 1.0 << QPointF(200, 100);
    // Depth alone does not move a point on screen.
    QTest::newRow("z towards the viewer stays put") << QVector3D(0, 0, 90) << Angles{} << 1.0 << QPointF(200, 200);
    QTest::newRow("90 degrees about y turns x into depth")
        << QVector3D(50, 0, 0) << Angles{0, 1440, 0} << 1.0 << QPointF(200, 200);
    QTest::newRow("90 degrees about y brings z to the right")
        << QVector3D(0, 0, 50) << Angles{0, 1440, 0} << 1.0 << QPointF(300, 200);
    QTest::newRow("90 degrees about z turns x upwards")
        << QVector3D(50, 0, 0) << Angles{0, 0, 1440} << 1.0 << QPointF(200, 100);
    // At zoom 2 a scene unit spans 4 pixels: (25, -25) lands 100 pixels right of and below the
    // centre, at (300, 300).
    QTest::newRow("zoom 2 doubles the distance") << QVector3D(25, -25, 0) << Angles{} << 2.0 << QPointF(300, 300);
}

void TestGLWidget::projection()
{
    QFETCH(QVector3D, point);
    QFETCH(Angles, angles);
    QFETCH(double, scale);
    QFETCH(QPointF, expected);
    const QPointF got = GLGeometry::toDevice(point, GLGeometry::projection(100),
                                             GLGeometry::sceneTransform(angles, scale, 100), QSize(400, 400));
    // Each coordinate may differ by 1e-3; the message prints the actual point when it fails.
    QVERIFY2(qAbs(got.x() - expected.x()) < 1e-3 && qAbs(got.y() - expected.y()) < 1e-3,
             qPrintable(QStringLiteral("got (%1, %2)").arg(got.x()).arg(got.y())));
}

void TestGLWidget::pickCodes_data()
{
    // The rows sit on the carries of 7-bit fields: 127 and 128 around the first, 16383 and 16384
    // (128 x 128) around the second, then a mixed value and the highest index below
    // PickBackground.
    QTest::addColumn<int>("index");
    QTest::newRow("first record") << 0;
    QTest::newRow("last of the red byte") << 127;
    QTest::newRow("first carry into green") << 128;
    QTest::newRow("last of the green byte") << 16383;
    QTest::newRow("first carry into blue") << 16384;
    QTest::newRow("mixed") << 1234567;
    QTest::newRow("last pickable record") << GLGeometry::PickBackground - 1;
}

void TestGLWidget::pickCodes()
{
    QFETCH(int, index);
    const GLGeometry::PickCode c = GLGeometry::pickCode(index);
    // All three components must be non-negative.
    QVERIFY(c.r >= 0 && c.g >= 0 && c.b >= 0);
    // An 8-bit buffer holds a signed byte c as 2c or 2c + 1, depending on the
    // GL version's rule; both decode to the index.
    QCOMPARE(GLGeometry::decodePick(uchar(2 * c.r), uchar(2 * c.g), uchar(2 * c.b)), index);
    QCOMPARE(GLGeometry::decodePick(uchar(2 * c.r + 1), uchar(2 * c.g + 1), uchar(2 * c.b + 1)), index);
    // All-white, the clear colour used in pickColoursReadBack, decodes to PickBackground rather
    // than a record.
    QCOMPARE(GLGeometry::decodePick(255, 255, 255), GLGeometry::PickBackground);
}

void TestGLWidget::lassoMaskMatchesContains()
{
    QPainterPath path;
    path.moveTo(12.3, 5.5);
    path.lineTo(60.2, 18.7);
    path.lineTo(30.9, 44.1);
    path.lineTo(40.0, 20.0); // a concave corner
    path.lineTo(8.4, 35.6);
    path.closeSubpath();
    // deviceArea widens the path's bounds to whole pixels: x 8.4 to 60.2 becomes 8 up to the clip
    // at 50, width 42, and y 5.5 to 44.1 becomes 5 to 45, height 40.
    const QRect area = LassoPick::deviceArea(path, QSize(50, 100));
    QCOMPARE(area, QRect(8, 5, 42, 40)); // widened to whole pixels, clipped at x = 50
    const QImage mask = LassoPick::mask(path, area);
    int differ = 0;
    int inside = 0;
    // Mask pixel (x, y) stands for device pixel (area.x() + x, area.y() + y), so each is compared
    // with contains at that pixel's centre; inside > 300 keeps an almost empty mask from passing.
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const bool expected = path.contains(QPointF(area.x() + x + 0.5, area.y() + y + 0.5));
            const bool got = mask.constScanLine(y)[x] != 0;
            differ += expected != got;
            inside += got;
        }
    QVERIFY(inside > 300);
    // Pixels whose centres lie on the outline may go either way.
    QVERIFY2(differ <= 8, qPrintable(QString::number(differ)));
}

void TestGLWidget::collectHonoursMaskVisibilityAndTaken()
{
    // A 4 x 2 pass read bottom-up; the mask takes the left three columns.
    QPainterPath path;
    path.addRect(0, 0, 3, 2);
    const QImage mask = LassoPick::mask(path, QRect(0, 0, 4, 2));
    // Encodes a record as read-back bytes, using the 2c form on red and green and 2c + 1 on blue,
    // with alpha 255.
    const auto px = [](int index) {
        const GLGeometry::PickCode c = GLGeometry::pickCode(index);
        return QVector<uchar>{uchar(2 * c.r), uchar(2 * c.g), uchar(2 * c.b + 1), 255};
    };
    const QVector<uchar> white{255, 255, 255, 255};
    QVector<uchar> pixels;
    // Bottom row: 1, white, 2, 3 (outside the mask); top row: 4, 1, 900 (no such record), 0.
    for (const QVector<uchar> &p : {px(1), white, px(2), px(3), px(4), px(1), px(900), px(0)})
        pixels += p;
    const QVector<char> pickable{1, 1, 1, 1, 0}; // record 4 belongs to a hidden unit
    QVector<char> taken{0, 0, 1, 0, 0};          // record 2 was taken by an earlier pass
    QVector<int> picks;
    // Walking the pixels: record 1 is picked and marked taken; white is background; 2 was taken
    // already; 3 and 0 sit in column 3, outside the mask; 4 is not pickable; the second 1 is now
    // taken; 900 lies past the pickable list. So one new pick, and taken gains record 1.
    QCOMPARE(LassoPick::collect(pixels.constData(), mask, pickable, taken, picks), 1);
    QCOMPARE(picks, QVector<int>{1});
    QCOMPARE(taken, (QVector<char>{0, 1, 1, 0, 0}));
}

// ---- the view ------------------------------------------------------------------

void TestGLWidget::deviceScale()
{
    // With QT_SCALE_FACTOR unset the expected ratio is 1; at 2 the device size is 800 x 800.
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double expected = factor.isEmpty() ? 1.0 : factor.toDouble();
    QCOMPARE(m_view->devicePixelRatioF(), expected);
    QCOMPARE(m_view->deviceSize(), QSize(qRound(400 * expected), qRound(400 * expected)));
}

void TestGLWidget::pickColoursReadBack_data()
{
    // Reuses the pickCodes rows.
    pickCodes_data();
}

// The platform's conversion of a signed-byte colour into the read-back bytes,
// on the view's own context and pixel format.
void TestGLWidget::pickColoursReadBack()
{
    QFETCH(int, index);
    // The GL calls below need the view's own context current.
    m_view->makeCurrent();
    // An 8 x 8 viewport with a matching orthographic projection, so the 4-pixel point at (4, 4)
    // covers the pixel read back as the centre while pixel (0, 0) stays clear.
    glViewport(0, 0, 8, 8);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Multisampling and dithering are off, so the centre pixel holds the exact colour and the
    // corner the exact white clear colour.
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_DITHER);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLGeometry::PickCode c = GLGeometry::pickCode(index);
    glPointSize(4);
    glBegin(GL_POINTS);
    // glColor3b takes signed bytes, the form whose conversion pickCodes models as 2c or 2c + 1.
    glColor3b(c.r, c.g, c.b);
    glVertex2f(4, 4);
    glEnd();
    uchar centre[4] = {0, 0, 0, 0};
    uchar corner[4] = {0, 0, 0, 0};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    // Multisampling is turned back on after the reads.
    glEnable(GL_MULTISAMPLE);
    QCOMPARE(GLGeometry::decodePick(centre[0], centre[1], centre[2]), index);
    QCOMPARE(GLGeometry::decodePick(corner[0], corner[1], corner[2]), GLGeometry::PickBackground);
}

void TestGLWidget::drawsUnitsSelectionAndScreenshot()
{
    const FeaturesAccum features = cell(Ch, ColFeatures).value<FeaturesAccum>();
    const QVector<int> unit2 = m_cloud.recordsOfUnit(2);
    // The first unit-2 record is selected and the view told through the channel event; the short
    // wait and repaint let it draw that before the grab.
    features->setSelection(unit2.mid(0, 1));
    model()->emitChannelEvent(Ch, EventWaveformSelection);
    QTest::qWait(50);
    m_view->repaint();
    const QImage screen =
        m_view->windowHandle()->screen()->grabWindow(m_view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), m_view->deviceSize());
    // The screenshot the tests write holds the framebuffer too, not a black area.
    const QString path = GuiTest::saveScreenshot(m_view.get(), QStringLiteral("glwidget_three_units"));
    QVERIFY(!path.isEmpty());
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), m_view->deviceSize());
    for (const QImage &image : {screen, saved}) {
        const auto colourAt = [&](int record) {
            // Widget positions are scaled by the ratio to index the device-pixel images.
            const QPointF p = widgetPosition(record) * m_view->devicePixelRatioF();
            return QColor(image.pixel(int(p.x()), int(p.y())));
        };
        // The last record of each unit lies on top of its own cluster.
        for (int unit : {1, 3})
            QCOMPARE(colourAt(m_cloud.recordsOfUnit(unit).last()).name(),
                     ConfigModel::instance()->unitColor(unit).name());
        // The selected record is drawn white.
        QCOMPARE(colourAt(unit2.first()).name(), QColor(Qt::white).name());
    }

    // Turned by a drag, for people to look at the depth and the z axis.
    sendMouse(m_view.get(), QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseMove, QPointF(160, 140), Qt::NoButton, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, QPointF(160, 140), Qt::LeftButton, Qt::NoButton);
    m_view->repaint();
    QVERIFY(m_view->windowHandle()->screen()->grabWindow(m_view->winId()).save(
        GuiTest::artifactsDir() + QStringLiteral("/glwidget_three_units_turned.png")));
}

void TestGLWidget::lasso_data()
{
    QTest::addColumn<int>("first");     // unit lassoed first
    QTest::addColumn<int>("second");    // unit lassoed next, 0 for none
    QTest::addColumn<bool>("ctrl");     // Ctrl held at the second release
    QTest::addColumn<int>("hidden");    // unit hidden before the lassos, 0 for none
    QTest::addColumn<float>("spread");
    QTest::addColumn<QVector<int>>("expectedUnits");
    QTest::newRow("a pile of points in one place is taken whole")
        << 2 << 0 << false << 0 << 0.0f << QVector<int>{2};
    QTest::newRow("a dense cluster with covered points") << 1 << 0 << false << 0 << 0.01f << QVector<int>{1};
    QTest::newRow("ctrl adds to the earlier lasso") << 1 << 3 << true << 0 << 0.05f << QVector<int>{1, 3};
    QTest::newRow("without ctrl the next lasso replaces") << 1 << 3 << false << 0 << 0.05f << QVector<int>{3};
    QTest::newRow("a hidden unit is not taken") << 2 << 0 << false << 2 << 0.05f << QVector<int>{};
}

void TestGLWidget::lasso()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, ctrl);
    QFETCH(int, hidden);
    QFETCH(float, spread);
    QFETCH(QVector<int>, expectedUnits);
    // The cloud is reinstalled with the row's spread; spread 0 puts every point of a unit on one
    // spot.
    m_cloud.install(Ch, FeatureCloudFixture::threeUnits(300, spread), 7);
    if (hidden) {
        // The hidden unit is dropped from the visible list, e.g. 2 leaves {"1", "3"}, which is
        // written under Qt::DisplayRole.
        QStringList shown{"1", "2", "3"};
        shown.removeAll(QString::number(hidden));
        model()->setData(model()->index(Ch, ColUnitsVisible), shown, Qt::DisplayRole);
    }
    // The lassos are drawn in the Edit state.
    setCell(Ch, ColThreeDEditState, int(GLEdit));
    QSignalSpy selectionSpy(model(), &ChannelConfigModel::waveformSelectionChanged);

    dragLasso(m_view.get(), lassoAround(first));
    // Only the second release may carry Ctrl; it decides whether the second lasso adds to the
    // first or replaces it.
    if (second)
        dragLasso(m_view.get(), lassoAround(second), ctrl ? Qt::ControlModifier : Qt::NoModifier);

    QVector<int> expected;
    // The expected records are gathered unit by unit, then sorted and deduplicated to match
    // selectedSpikes.
    for (int unit : expectedUnits)
        expected += m_cloud.recordsOfUnit(unit);
    const FeaturesAccum features = cell(Ch, ColFeatures).value<FeaturesAccum>();
    QCOMPARE(features->selectedSpikes(), sorted(expected));
    // Each lasso sends one selection event, and the last one names channel Ch.
    QCOMPARE(selectionSpy.count(), second ? 2 : 1);
    QCOMPARE(selectionSpy.last().at(0).toInt(), Ch);
}

void TestGLWidget::lassoPicksForgottenWithTheirSpikes_data()
{
    QTest::addColumn<bool>("otherChannel");
    QTest::newRow("a new spike slice") << false;
    QTest::newRow("another current channel") << true;
}

// Remembered picks are record indices of one slice; kept across a change of
// slice, a Ctrl lasso would select spikes the user never touched.
void TestGLWidget::lassoPicksForgottenWithTheirSpikes()
{
    QFETCH(bool, otherChannel);
    setCell(Ch, ColThreeDEditState, int(GLEdit));
    dragLasso(m_view.get(), lassoAround(1));
    // The first lasso takes all 200 records of unit 1 in the default cloud.
    QCOMPARE(m_view->takenIndices().size(), 200);

    int channel = Ch;
    // Either channel 0 becomes current with its own cloud and Edit state, or Ch gets a new cloud;
    // in both cases the records picked above belong to a slice no longer shown.
    if (otherChannel) {
        channel = 0;
        model()->slotRowChanged(channel);
        m_cloud.install(channel, FeatureCloudFixture::threeUnits(), 3);
        setCell(channel, ColThreeDEditState, int(GLEdit));
    } else {
        m_cloud.install(Ch, FeatureCloudFixture::threeUnits(), 5);
    }
    dragLasso(m_view.get(), lassoAround(3), Qt::ControlModifier);
    const FeaturesAccum features = cell(channel, ColFeatures).value<FeaturesAccum>();
    // The Ctrl lasso selects only unit 3: nothing of the first lasso carries over.
    QCOMPARE(features->selectedSpikes(), m_cloud.recordsOfUnit(3));
}

void TestGLWidget::lassoWithoutExtentPicksNothing()
{
    setCell(Ch, ColThreeDEditState, int(GLEdit));
    const FeaturesAccum features = cell(Ch, ColFeatures).value<FeaturesAccum>();
    features->setSelection({1, 2});
    QSignalSpy selectionSpy(model(), &ChannelConfigModel::waveformSelectionChanged);
    // A click is a lasso with no area: the press empties {1, 2}, nothing is picked, and one
    // selection event is sent.
    click(m_view.get(), widgetPosition(m_cloud.recordsOfUnit(1).first()));
    QVERIFY(features->selectedSpikes().isEmpty()); // the press empties it
    QCOMPARE(selectionSpy.count(), 1);
}

void TestGLWidget::seeds()
{
    // Channel 0 is selected too, so a display-role write would reach it.
    setCell(0, ColState, int(StateSelected));
    // Channel 0 is given a count of 7 so the end of the test can show that the seed clicks on Ch
    // leave it alone.
    setCell(0, ColNbrUnitsToSort, 7);
    setCell(Ch, ColNbrUnitsToSort, 5);
    // In the Clusters state the clicks below set seeds instead of selecting.
    setCell(Ch, ColThreeDEditState, int(GLClusters));
    QCOMPARE(m_view->editState(), int(GLClusters));
    // The seeds object is read once; seedIds reads its spike ids afresh on every call.
    const ClusterDataPtr seeds = cell(Ch, ColCentroids).value<ClusterDataPtr>();
    const int a = m_cloud.recordsOfUnit(1).last();
    const int b = m_cloud.recordsOfUnit(2).last();
    const int c = m_cloud.recordsOfUnit(3).last();
    const auto seedIds = [&] { return seeds->spikeIds(); };

    // A plain click replaces the seeds with a and sets the count to the number of seeds, 1,
    // overriding the 5.
    click(m_view.get(), widgetPosition(a));
    QCOMPARE(seedIds(), QVector<qint32>{a});
    QCOMPARE(cell(Ch, ColNbrUnitsToSort).toInt(), 1);

    // Ctrl adds b, and the count follows to 2.
    click(m_view.get(), widgetPosition(b), Qt::ControlModifier);
    QCOMPARE(seedIds(), (QVector<qint32>{a, b}));
    QCOMPARE(cell(Ch, ColNbrUnitsToSort).toInt(), 2);

    // A miss with Ctrl changes nothing; without Ctrl it clears the seeds but
    // keeps the count the user had.
    const QPointF corner(3, 3);
    click(m_view.get(), corner, Qt::ControlModifier);
    QCOMPARE(seedIds(), (QVector<qint32>{a, b}));
    QCOMPARE(cell(Ch, ColNbrUnitsToSort).toInt(), 2);
    click(m_view.get(), corner);
    QCOMPARE(seeds->recordCount(), 0);
    QCOMPARE(cell(Ch, ColNbrUnitsToSort).toInt(), 2);

    // A spike of a hidden unit is no seed.
    model()->setData(model()->index(Ch, ColUnitsVisible), QStringList{"1", "2"}, Qt::DisplayRole);
    click(m_view.get(), widgetPosition(c), Qt::ControlModifier);
    QCOMPARE(seeds->recordCount(), 0);
    // A plain click on b then replaces the empty seeds with {b} and the count with 1.
    click(m_view.get(), widgetPosition(b));
    QCOMPARE(seedIds(), QVector<qint32>{b});
    QCOMPARE(cell(Ch, ColNbrUnitsToSort).toInt(), 1);

    QCOMPARE(cell(0, ColNbrUnitsToSort).toInt(), 7);
}

void TestGLWidget::rightClickOpensTheUnitMenu_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("rotate") << int(GLRotate);
    QTest::newRow("edit") << int(GLEdit);
    QTest::newRow("clusters") << int(GLClusters);
}

// A right click opens the unit menu in every edit state.
void TestGLWidget::rightClickOpensTheUnitMenu()
{
    QFETCH(int, state);
    setCell(Ch, ColThreeDEditState, state);
    QString opened;
    // The zero-delay timer fires in the next event loop to run; it records the active popup's
    // class and closes it, and opened stays empty if no popup is up.
    QTimer::singleShot(0, [&opened] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = QString::fromLatin1(popup->metaObject()->className());
            popup->close();
        }
    });
    const QPointF at(200, 200);
    sendMouse(m_view.get(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    // EditMenu is expected whatever the state set above.
    QCOMPARE(opened, QStringLiteral("EditMenu"));
}

void TestGLWidget::dragRotatesAndCancelsSeedClick()
{
    setCell(Ch, ColThreeDEditState, int(GLClusters));
    const QPointF at = widgetPosition(m_cloud.recordsOfUnit(1).last());
    sendMouse(m_view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // Moving (10, 4) turns x by 4 x 8 = 32 and y by 10 x 8 = 80, and the drag leaves no seed
    // although the press was on a point in the Clusters state.
    sendMouse(m_view.get(), QEvent::MouseMove, at + QPointF(10, 4), Qt::NoButton, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, at + QPointF(10, 4), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(m_view->rotation(), (Angles{32, 80, 0}));
    QCOMPARE(cell(Ch, ColCentroids).value<ClusterDataPtr>()->recordCount(), 0);
    m_view->slotResetRotation();
    QCOMPARE(m_view->rotation(), Angles{});
}

void TestGLWidget::keysAndWheel()
{
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Plus);
    // From zoom 1, one Plus gives 1.1.
    QCOMPARE(m_view->zoom(), 1.1);
    // The zoom never reaches 0, so the scene neither collapses nor mirrors.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Minus);
    QCOMPARE(m_view->zoom(), GLGeometry::MinScale);
    // One wheel notch down, -120 on the y angle delta.
    QWheelEvent down(QPointF(50, 50), m_view->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view.get(), &down);
    // The wheel also stops at MinScale.
    QCOMPARE(m_view->zoom(), GLGeometry::MinScale);
    m_view->slotResetRotation();
    QCOMPARE(m_view->zoom(), GLGeometry::MinScale); // the reset keeps the zoom

    // E, C and R set the edit state through the model column, which the view then reports.
    QTest::keyClick(m_view.get(), Qt::Key_E);
    QCOMPARE(cell(Ch, ColThreeDEditState).toInt(), int(GLEdit));
    QCOMPARE(m_view->editState(), int(GLEdit));
    setCell(Ch, ColSortMethod, int(SortTDistributionEM));
    QTest::keyClick(m_view.get(), Qt::Key_C); // refused without k-means
    QCOMPARE(cell(Ch, ColThreeDEditState).toInt(), int(GLEdit));
    setCell(Ch, ColSortMethod, int(SortKmeans));
    QTest::keyClick(m_view.get(), Qt::Key_C);
    QCOMPARE(cell(Ch, ColThreeDEditState).toInt(), int(GLClusters));
    QTest::keyClick(m_view.get(), Qt::Key_R);
    QCOMPARE(cell(Ch, ColThreeDEditState).toInt(), int(GLRotate));
}

void TestGLWidget::digitAssignsSelection()
{
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    const FeaturesAccum features = cell(Ch, ColFeatures).value<FeaturesAccum>();
    const UnitAccum units = cell(Ch, ColUnits).value<UnitAccum>();
    QSignalSpy undo(model(), &ChannelConfigModel::setUndoEnabled);

    QTest::keyClick(m_view.get(), Qt::Key_4); // nothing selected: nothing happens
    QVERIFY(!units->find(4));
    QCOMPARE(undo.count(), 0);

    features->setSelection({3, 8});
    QTest::keyClick(m_view.get(), Qt::Key_4);
    QVERIFY(units->find(4)); // the assignment gave the unit a slot
    // The assignment enables undo, the last signal carrying true, and empties the selection.
    QVERIFY(!undo.isEmpty());
    QCOMPARE(undo.last().at(0).toBool(), true);
    QVERIFY(features->selectedSpikes().isEmpty());
}

void TestGLWidget::axesFollowTheModel()
{
    QSignalSpy axis(model(), &ChannelConfigModel::threeDAxisChanged);
    // Written under Qt::DisplayRole as the feature's name; the view's x axis becomes FeatureArea
    // while y and z keep 1 and 2.
    model()->setData(model()->index(Ch, ColThreeDX), featureNames.value(FeatureArea), Qt::DisplayRole);
    QCOMPARE(axis.count(), 1);
    QCOMPARE(m_view->axisFeatures(), (std::array<int, 3>{{FeatureArea, 1, 2}}));
    m_view->slotAxisChanged(Ch, ColThreeDEditState, FeatureTime); // not an axis: ignored
    QCOMPARE(m_view->axisFeatures(), (std::array<int, 3>{{FeatureArea, 1, 2}}));
    // Another channel's axes are read when it becomes current.
    setCell(0, ColThreeDZ, int(FeatureTime));
    model()->slotRowChanged(0);
    QCOMPARE(m_view->axisFeatures(), (std::array<int, 3>{{0, 1, FeatureTime}}));
}

QTEST_MAIN(TestGLWidget)
#include "tst_glwidget.moc"

// The unit views: the mean over its band, captions and counts, the overlay
// form of the mean item, the right-click unit menu whose "Invalidate" names
// the unit and never a waveform selection left in the channel, zooming one
// waveform's width in and out, and a screenshot of the three fixture units.
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/MenuChooser.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "tests/gui/support/UnitAssignmentRecorder.h"
#include "tests/gui/support/ViewGesture.h"
#include "tests/gui/support/ZoomGestures.h"
#include "views/UnitGraphicsItem.h"
#include "views/UnitGraphicsView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QtTest>

namespace {

// Copies the Armadillo vector's elements in order into the QVector form that setUnitData takes.
QVector<double> toVector(const arma::vec &v)
{
    return QVector<double>(v.begin(), v.end());
}

// Channel 0's unit accumulator from the fixture, filled by the slice that init installs.
UnitAccum units()
{
    return ChannelModelFixture::raw(0, ColUnits).value<UnitAccum>();
}

// Gives the view the unit's record as the units splitter does.
void showUnit(UnitGraphicsView *view, int unit, int halfHeight = 440)
{
    // The unit must be one the installed slice holds, such as 1, 2 or 3, since the record found is
    // used directly.
    const UnitRecord r = *units()->find(unit);
    view->setUnitData(toVector(r.mean), toVector(r.deviation), unit, r.waveforms, halfHeight);
}

// Unit 2 in a view shown, exposed and active, as the zoom gestures need it.
bool showForZoom(UnitGraphicsView *view)
{
    // A fixed size gives the zoom gestures known coordinates to work with.
    view->setFixedSize(300, 200);
    showUnit(view, 2);
    view->show();
    if (!QTest::qWaitForWindowExposed(view))
        return false;
    // Activation is awaited only after exposure; a timeout in either wait returns false, and the
    // caller's QVERIFY then fails.
    view->activateWindow();
    return QTest::qWaitForWindowActive(view);
}

} // namespace

class TestUnitGraphicsView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void meanItemGeometry_data();
    void meanItemGeometry();
    void captions_data();
    void captions();
    void bandDrawnWhateverTheVisibility();
    void rightClickMenu_data();
    void rightClickMenu();
    void noRateNoTimeLabels();
    void zoomGestures_data();
    void zoomGestures();
    void zoomToTheLimitAndBack_data();
    void zoomToTheLimitAndBack();
    void threeUnitsScreenshot();
};

// File access is set to null before the first instance() call, so the proxy model is created
// without it.
void TestUnitGraphicsView::initTestCase()
{
    SpikeProxyModel::setFileAccess(nullptr);
    SpikeProxyModel::instance();
}

// Every test starts from a fresh one-channel fixture with the three-unit slice installed on
// channel 0.
void TestUnitGraphicsView::init()
{
    ChannelModelFixture::reset(1);
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(4));
    // A null accumulator here would mean the slice gave channel 0 no units.
    QVERIFY(units());
}

void TestUnitGraphicsView::meanItemGeometry_data()
{
    QTest::addColumn<QVector<double>>("mean");
    QTest::addColumn<bool>("spread");
    QTest::addColumn<QRectF>("rect");
    // Values are truncated: 12.9 spans 12, -30.5 spans 30.
    QTest::newRow("overlay mean spans its larger magnitude") << QVector<double>{12.9, -30.5, 4} << false
                                                             << QRectF(0, -30, 2, 60);
    // Width is the sample count less one and height is twice the larger magnitude, truncated:
    // {12.9, -30.5, 4} gives width 2 and half height 30, so (0, -30, 2, 60); a single sample of 7
    // gives width 0 and (0, -7, 0, 14).
    QTest::newRow("overlay mean of one sample") << QVector<double>{7} << false << QRectF(0, -7, 0, 14);
    // With a spread, the rectangle uses the given half height of 100 instead of the mean's own
    // range.
    QTest::newRow("unit view spans the shared half height") << QVector<double>{12.9, -30.5, 4} << true
                                                            << QRectF(0, -100, 2, 200);
}

void TestUnitGraphicsView::meanItemGeometry()
{
    QFETCH(QVector<double>, mean);
    QFETCH(bool, spread);
    QFETCH(QRectF, rect);
    UnitGraphicsItem item;
    // A deviation of 5 at every sample and a half height of 100, for unit 2.
    if (spread)
        item.setMeanAndSpread(mean, 2, QVector<double>(mean.size(), 5), 100);
    else
        item.setMean(mean, 2);
    QCOMPARE(item.boundingRect(), rect);
    QCOMPARE(item.unit(), 2);
    QCOMPARE(item.withSpread(), spread);
    // The band has three points along the top edge for samples 0 to 2, then three back along the
    // bottom in reverse, so element 3 is sample 2 and element 5 is sample 0.
    if (spread) {
        // The band runs along mean + deviation and back along mean - deviation (y = -value).
        const QPainterPath &band = item.spreadPath();
        QCOMPARE(band.elementAt(0).y, -(12.9 + 5));
        QCOMPARE(band.elementAt(2).y, -(4 + 5.0));
        QCOMPARE(band.elementAt(3).y, -(4 - 5.0));
        QCOMPARE(band.elementAt(5).y, -(12.9 - 5));
    }
}

void TestUnitGraphicsView::captions_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("caption");
    // Unit 0 is captioned "Unsorted"; any other unit is "Unit" followed by its number.
    QTest::newRow("unsorted") << 0 << 5 << "Unsorted";
    QTest::newRow("unit 7") << 7 << 312 << "Unit 7";
}

void TestUnitGraphicsView::captions()
{
    QFETCH(int, unit);
    QFETCH(int, count);
    QFETCH(QString, caption);
    UnitGraphicsView view;
    // Three samples give a scene width of 2, and half height 10 gives the scene rectangle (0, -10,
    // 2, 20).
    view.setUnitData({1, 2, 3}, {0, 0, 0}, unit, count, 10);
    QCOMPARE(UnitGraphicsView::caption(unit), caption);
    QCOMPARE(view.unit(), unit);
    QCOMPARE(view.waveformCount(), count);
    QCOMPARE(view.colour(), ConfigModel::instance()->unitColor(unit));
    QCOMPARE(view.sceneRect(), QRectF(0, -10, 2, 20));
    // A second call replaces the item.
    view.setUnitData({1, 2}, {0, 0}, unit, count, 10);
    // The scene holds one item after the second call, so the earlier item is removed rather than
    // kept beneath the new one.
    QCOMPARE(view.scene()->items().size(), 1);
}

void TestUnitGraphicsView::bandDrawnWhateverTheVisibility()
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    // The visible list leaves out unit 2, yet the unit view below still draws its band.
    m->setData(m->index(0, ColUnitsVisible), QStringList{"1", "3"}, Qt::EditRole);
    QVERIFY(!m->isUnitVisible(0, 2));
    UnitGraphicsView view;
    view.setFixedSize(300, 200);
    showUnit(&view, 2);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PixelProbe probe(&view);
    probe.grab();
    // Unit 2's mean reaches -400 at sample 12: drawn in the unit colour.
    QVERIFY(probe.hasColorNear({12, 400}, view.colour(), 3, 60));

    // The overlay form of the same unit is not drawn while it is hidden.
    QGraphicsScene scene;
    auto *overlayMean = new UnitGraphicsItem;
    overlayMean->setMean(toVector(units()->find(2)->mean), 2);
    scene.addItem(overlayMean);
    // Renders the scene's rectangle x 0 to 31 and y -440 to 440 onto a 64 x 64 black image and
    // counts pixels that are exactly white; since the image starts black, any white comes from the
    // item.
    auto whitePixels = [&] {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 64, 64), QRectF(0, -440, 31, 880));
        painter.end();
        int white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                white += QColor(image.pixel(x, y)) == QColor(Qt::white);
        return white;
    };
    QCOMPARE(whitePixels(), 0);
    m->setData(m->index(0, ColUnitsVisible), QStringList{"1", "2", "3"}, Qt::EditRole);
    // The same item is drawn once unit 2 is visible again, so visibility is read when the scene is
    // painted.
    QVERIFY(whitePixels() > 10);
}

void TestUnitGraphicsView::rightClickMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("deleted");
    // The selection left in the channel (records 0 and 1) takes no part.
    QTest::newRow("invalidate names the unit") << "invalidate" << 2 << int(UnitInvalidate) << 2;
    QTest::newRow("delete names the unit") << "delete" << 0 << int(UnitDelete) << 2;
}

void TestUnitGraphicsView::rightClickMenu()
{
    QFETCH(QString, entry);
    QFETCH(int, unit);
    QFETCH(int, operation);
    QFETCH(int, deleted);
    const FeaturesAccum features = ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
    // Records 0 and 1 are left selected in the channel, the selection the right-click menu must
    // ignore.
    features->setSelection({0, 1});
    UnitGraphicsView view;
    view.setFixedSize(300, 200);
    showUnit(&view, 2);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    UnitAssignmentRecorder recorder;
    ViewGesture::click(&view, {12, 0}); // a left click does nothing
    // The left click leaves that selection unchanged.
    QCOMPARE(features->selectedSpikes(), (QVector<int>{0, 1}));
    {
        // The chooser exists only for the block holding the right click, so the entry has been
        // chosen before the checks that follow.
        MenuChooser chooser(entry);
        ViewGesture::click(&view, {12, 0}, Qt::RightButton);
        QCOMPARE(chooser.menuClass(), QStringLiteral("UnitEditMenu"));
    }
    QCOMPARE(recorder.count(), 1);
    const UnitAssignmentRecorder::Sent s = recorder.sent().first();
    QCOMPARE(s.signal, QStringLiteral("unitUpdated"));
    QCOMPARE(s.unit, unit);
    QCOMPARE(s.operation, operation);
    QCOMPARE(s.deletedUnit, deleted);
    // The menu goes away later through the event loop, so QTRY_VERIFY waits for it to disappear.
    QTRY_VERIFY(view.findChildren<QMenu *>().isEmpty());
}

void TestUnitGraphicsView::noRateNoTimeLabels()
{
    UnitGraphicsView view;
    view.setFixedSize(300, 200);
    showUnit(&view, 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The labels are counted by this colour, once before and once after the channel is cleared.
    const QColor label("#009FE3");
    PixelProbe probe(&view);
    probe.grab();
    QVERIFY(probe.countColor(label, 10) > 20);
    // The recording closed: the channel and its rate are gone (read as 0).
    ChannelConfigModel::instance()->clear();
    view.viewport()->update();
    // update() and processEvents() make the view repaint before the second grab.
    QCoreApplication::processEvents();
    probe.grab();
    QCOMPARE(probe.countColor(label, 10), 0);
}

void TestUnitGraphicsView::zoomGestures_data()
{
    ZoomGestures::addRows();
}

void TestUnitGraphicsView::zoomGestures()
{
    UnitGraphicsView view;
    QVERIFY(showForZoom(&view));
    ZoomGestures::checkRow(&view);
}

void TestUnitGraphicsView::zoomToTheLimitAndBack_data()
{
    ZoomGestures::addDirections();
}

void TestUnitGraphicsView::zoomToTheLimitAndBack()
{
    UnitGraphicsView view;
    QVERIFY(showForZoom(&view));
    // Samples 8 to 16 of one waveform, unit 2's trough at sample 12 in the middle.
    view.setHorizontalRange(8, 16);
    QCoreApplication::processEvents();
    GuiTest::saveScreenshot(&view, QStringLiteral("unitgraphicsview_zoomed_in"));
    ZoomGestures::zoomToTheLimitAndBack(&view);
}

void TestUnitGraphicsView::threeUnitsScreenshot()
{
    // Three views sit side by side in a 720 x 220 row with no margins and 2 pixels between them.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QList<UnitGraphicsView *> views;
    for (int unit : {1, 2, 3}) {
        auto *view = new UnitGraphicsView(&row);
        showUnit(view, unit);
        layout->addWidget(view);
        views << view;
    }
    row.setFixedSize(720, 220);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    for (UnitGraphicsView *view : views) {
        PixelProbe probe(view);
        probe.grab();
        // Each view must show more than 20 pixels counted in its own unit colour, so every unit is
        // drawn in its own view.
        QVERIFY(probe.countColor(view->colour(), 40) > 20);
    }
    GuiTest::saveScreenshot(&row, QStringLiteral("unitgraphicsview_three_units"));
}

KIVO_GUI_TEST_MAIN(TestUnitGraphicsView)
#include "tst_unitgraphicsview.moc"

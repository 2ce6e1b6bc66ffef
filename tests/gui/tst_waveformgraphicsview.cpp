// The waveform overlay in "Select" mode: the scene and means built from a
// spike slice, picking by click, the cut line, the selection announced once
// per gesture, digit keys and the unit menu through UnitAssignment, what is
// drawn (unit colours, white selection, hidden units, time labels) and the
// cached layers a mouse move reuses, and zooming one waveform's width in and
// out.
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
#include "views/WaveformGraphicsView.h"
#include "views/waveformGraphicsItems.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// threeUnits(4): records 0, 3, 6, 9 are unit 1 (peak 400 at sample 8),
// 1, 4, 7, 10 unit 2 (-400 at sample 12), 2, 5, 8, 11 unit 3 (100 over 16-23).
const QVector<int> unit1{0, 3, 6, 9};
const QVector<int> unit2{1, 4, 7, 10};
const QVector<int> unit3{2, 5, 8, 11};

FeaturesAccum features()
{
    return ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
}

QVector<int> selection()
{
    return features()->selectedSpikes();
}

void setVisibleUnits(const QStringList &units)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setData(m->index(0, ColUnitsVisible), units, Qt::EditRole);
}

QVector<int> merged(QVector<int> a, const QVector<int> &b)
{
    a += b;
    std::sort(a.begin(), a.end());
    return a;
}

} // namespace

class TestWaveformGraphicsView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sliceBuildsSceneAndMeans();
    void emptySliceStillGetsAScene();
    void click_data();
    void click();
    void cutLine_data();
    void cutLine();
    void selectionAnnouncedOncePerLeftGesture();
    void digitKeyAssignsSelection();
    void unitMenu_data();
    void unitMenu();
    void drawing();
    void timeLabelsNeedARate();
    void mouseMoveReusesLayers();
    void newChannelSliceIsDrawnOnce();
    void otherChannelsAreIgnored();
    void zoomGestures_data();
    void zoomGestures();
    void zoomToTheLimitAndBack_data();
    void zoomToTheLimitAndBack();

private:
    WaveformGraphicsView *m_view = nullptr;
};

void TestWaveformGraphicsView::initTestCase()
{
    SpikeProxyModel::setFileAccess(nullptr);
    SpikeProxyModel::instance();
}

void TestWaveformGraphicsView::init()
{
    ChannelModelFixture::reset(2);
    m_view = new WaveformGraphicsView;
    m_view->setFixedSize(480, 360);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    ChannelModelFixture::setRaw(0, ColSamplesPerWaveform, SliceInstaller::waveformLength);
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(4));
    QTRY_VERIFY(m_view->isSceneSet());
    QTRY_COMPARE(m_view->unitItems().size(), 3);
}

void TestWaveformGraphicsView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestWaveformGraphicsView::sliceBuildsSceneAndMeans()
{
    // Largest magnitude 400 plus 10 %, symmetric; one waveform wide.
    QCOMPARE(m_view->sceneRect(), QRectF(0, -440, 31, 880));
    QCOMPARE(m_view->waveformItem()->boundingRect(), QRectF(0, -440, 31, 880));
    QVector<int> units;
    for (UnitGraphicsItem *item : m_view->unitItems()) {
        units << item->unit();
        QVERIFY(!item->withSpread());
        QCOMPARE(item->zValue(), 3.0);
    }
    QCOMPARE(units, (QVector<int>{1, 2, 3}));
    // Unit 1's mean is its triangle: the item spans its peak.
    QCOMPARE(m_view->unitItems().first()->boundingRect(), QRectF(0, -400, 31, 800));
}

void TestWaveformGraphicsView::emptySliceStillGetsAScene()
{
    // Without a single sample the range reports nothing: the scene keeps a
    // usable height instead of one sized from the "no sample" sentinels.
    QCOMPARE(WaveformGraphicsView::sceneHalfHeight(2147483647, -2147483647), 100);
    QCOMPARE(WaveformGraphicsView::sceneHalfHeight(0, 0), 1);
    QCOMPARE(WaveformGraphicsView::sceneHalfHeight(-32768, 100), 36044);
    SliceInstaller::installSpikeSlice(0, {});
    QTRY_COMPARE(m_view->sceneRect(), QRectF(0, -100, 31, 200));
}

void TestWaveformGraphicsView::click_data()
{
    QTest::addColumn<QVector<int>>("before");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QVector<int>>("after");
    const QStringList all{"1", "2", "3"};
    // Equally near records of one unit: the first found stays.
    QTest::newRow("waveform picks the first of its unit") << QVector<int>{1} << QPointF(8, -398) << false << all
                                                          << QVector<int>{0};
    QTest::newRow("ctrl adds the waveform") << QVector<int>{1} << QPointF(8, -398) << true << all
                                            << QVector<int>{0, 1};
    QTest::newRow("empty space clears") << QVector<int>{1} << QPointF(28, -300) << false << all << QVector<int>{};
    QTest::newRow("empty space with ctrl keeps") << QVector<int>{1} << QPointF(28, -300) << true << all
                                                 << QVector<int>{1};
    QTest::newRow("hidden unit is not picked") << QVector<int>{} << QPointF(8, -398) << false
                                               << QStringList{"2", "3"} << QVector<int>{};
    QTest::newRow("right of the last sample measures the last segment")
        << QVector<int>{} << QPointF(31, 0) << false << all << QVector<int>{0};
}

void TestWaveformGraphicsView::click()
{
    QFETCH(QVector<int>, before);
    QFETCH(QPointF, at);
    QFETCH(bool, ctrl);
    QFETCH(QStringList, visible);
    QFETCH(QVector<int>, after);
    setVisibleUnits(visible);
    features()->setSelection(before);
    ViewGesture::click(m_view, at, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(selection(), after);
    QVERIFY(!m_view->cutLine()->scene()); // the cut line leaves the scene on release
}

void TestWaveformGraphicsView::cutLine_data()
{
    QTest::addColumn<QVector<QPointF>>("path");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QVector<int>>("after");
    // At y -300 only unit 1's triangle (400 at sample 8, 50 less per sample) reaches.
    QTest::newRow("line through unit 1's peak") << QVector<QPointF>{{2, -300}, {14, -300}} << false << unit1;
    // A line down through sample 8.5 crosses units 1 and 3 (at 0) but stops above unit 2.
    QTest::newRow("line through units 1 and 3") << QVector<QPointF>{{8.5, -420}, {8.5, 100}} << false
                                                << merged(unit1, unit3);
    QTest::newRow("line from right to left") << QVector<QPointF>{{14, -300}, {2, -300}} << false << unit1;
    QTest::newRow("line across nothing selects nothing") << QVector<QPointF>{{26, -300}, {30, -420}} << false
                                                               << QVector<int>{};
    QTest::newRow("ctrl drag changes nothing") << QVector<QPointF>{{2, -300}, {14, -300}} << true
                                               << QVector<int>{1};
}

void TestWaveformGraphicsView::cutLine()
{
    QFETCH(QVector<QPointF>, path);
    QFETCH(bool, ctrl);
    QFETCH(QVector<int>, after);
    features()->setSelection({1});
    ViewGesture::drag(m_view, path, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(selection(), after);
}

void TestWaveformGraphicsView::selectionAnnouncedOncePerLeftGesture()
{
    QSignalSpy spy(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    ViewGesture::drag(m_view, {{2, -300}, {8, -300}, {14, -300}});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    // A right press opens the unit menu and announces nothing.
    {
        MenuChooser close(QStringLiteral("none"));
        ViewGesture::click(m_view, {20, 0}, Qt::RightButton);
    }
    QCOMPARE(spy.count(), 1);
}

void TestWaveformGraphicsView::digitKeyAssignsSelection()
{
    features()->setSelection({0, 3});
    m_view->setFocus();
    UnitAssignmentRecorder recorder;
    QTest::keyClick(m_view, Qt::Key_5);
    QCOMPARE(recorder.count(), 1);
    const UnitAssignmentRecorder::Sent s = recorder.sent().first();
    QCOMPARE(s.signal, QStringLiteral("unitChangedForSelection"));
    QCOMPARE(s.spikes, (QVector<quint32>{0, 3}));
    QCOMPARE(s.unit, 5);
    QCOMPARE(s.operation, int(UnitAssign));
    QVERIFY(selection().isEmpty());
}

void TestWaveformGraphicsView::unitMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("operation");
    QTest::newRow("unit 2 takes the selection") << "unit2" << "unitChangedForSelection" << 2 << int(UnitAssign);
    QTest::newRow("invalidate invalidates the selection") << "invalidate" << "unitChangedForSelection" << -1
                                                          << int(UnitInvalidate);
    QTest::newRow("add unit makes unit 4") << "addunit" << "unitChangedForSelection" << 4 << int(UnitAssign);
}

void TestWaveformGraphicsView::unitMenu()
{
    QFETCH(QString, entry);
    QFETCH(QString, signal);
    QFETCH(int, unit);
    QFETCH(int, operation);
    features()->setSelection({2, 5});
    UnitAssignmentRecorder recorder;
    {
        MenuChooser chooser(entry);
        ViewGesture::click(m_view, {20, 0}, Qt::RightButton);
        QCOMPARE(chooser.menuClass(), QStringLiteral("EditMenu"));
    }
    QCOMPARE(recorder.count(), 1);
    const UnitAssignmentRecorder::Sent s = recorder.sent().first();
    QCOMPARE(s.signal, signal);
    QCOMPARE(s.spikes, (QVector<quint32>{2, 5}));
    QCOMPARE(s.unit, unit);
    QCOMPARE(s.operation, operation);
    QVERIFY(selection().isEmpty());
    QTRY_VERIFY(m_view->findChildren<QMenu *>().isEmpty()); // released after it closed
}

void TestWaveformGraphicsView::drawing()
{
    ConfigModel *config = ConfigModel::instance();
    features()->setSelection({1}); // a unit 2 record, drawn white
    setVisibleUnits({"1", "2"});
    QTRY_VERIFY(!ChannelConfigModel::instance()->isUnitVisible(0, 3));
    m_view->slotSelectionChanged(0);
    QCoreApplication::processEvents();
    PixelProbe probe(m_view);
    probe.grab();
    // Unit 1's mean lies on its waveforms: its colour shows between the dashes.
    QVERIFY(probe.hasColorNear({8, -400}, config->unitColor(1), 6, 40));
    QVERIFY(probe.hasColorNear({12, 400}, Qt::white, 2, 30));
    QVERIFY(!probe.hasColorNear({12, 400}, config->unitColor(2), 1, 30));
    // Unit 3 hidden: neither its waveforms nor its mean are drawn.
    QVERIFY(!probe.hasColorNear({20, -100}, config->unitColor(3), 3, 40));
    QVERIFY(!probe.hasColorNear({20, -100}, Qt::white, 3, 40));
    // The zero line is dashed grey.
    QVERIFY(probe.hasColorNear({28, 0}, Qt::darkGray, 3, 30));

    setVisibleUnits({"1", "2", "3"});
    QTRY_VERIFY(ChannelConfigModel::instance()->isUnitVisible(0, 3));
    features()->setSelection({2});
    m_view->slotSelectionChanged(0);
    QCoreApplication::processEvents();
    probe.grab();
    QVERIFY(probe.hasColorNear({20, -100}, Qt::white, 2, 30));
    QVERIFY(probe.hasColorNear({12, 400}, config->unitColor(2), 6, 40));
    GuiTest::saveScreenshot(m_view, QStringLiteral("waveformgraphicsview_three_units"));
}

void TestWaveformGraphicsView::timeLabelsNeedARate()
{
    const QColor label("#009FE3");
    auto labelPixels = [&] {
        m_view->viewport()->update();
        QCoreApplication::processEvents();
        PixelProbe probe(m_view);
        probe.grab();
        return probe.countColor(label, 10);
    };
    QVERIFY(labelPixels() > 20);
    // Once the recording is closed the channel and its rate are gone (read
    // as 0), while the view still repaints.
    ChannelConfigModel::instance()->clear();
    QCOMPARE(ChannelModelFixture::raw(0, ColSampleRate).toInt(), 0);
    QCOMPARE(labelPixels(), 0);
}

void TestWaveformGraphicsView::mouseMoveReusesLayers()
{
    m_view->viewport()->repaint();
    const waveformGraphicsItems *item = m_view->waveformItem();
    const int units = item->unitLayerDraws();
    const int selections = item->selectionLayerDraws();
    QVERIFY(units >= 3);
    for (int x = 1; x < 30; x += 4) {
        ViewGesture::move(m_view, {double(x), -200}, Qt::NoButton);
        m_view->viewport()->repaint();
    }
    QCOMPARE(item->unitLayerDraws(), units);
    QCOMPARE(item->selectionLayerDraws(), selections);

    // A visibility change composes the layers anew without drawing them again.
    setVisibleUnits({"1", "3"});
    QTRY_VERIFY(!ChannelConfigModel::instance()->isUnitVisible(0, 2));
    m_view->viewport()->repaint();
    QCOMPARE(item->unitLayerDraws(), units);

    // A new slice draws them again.
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(2));
    QTRY_COMPARE(item->unitLayerDraws() > units, true);
}

void TestWaveformGraphicsView::newChannelSliceIsDrawnOnce()
{
    // Channel 1 had a slice on an earlier visit; the model keeps it.
    ChannelConfigModel *m = ChannelConfigModel::instance();
    ChannelModelFixture::setRaw(1, ColSamplesPerWaveform, SliceInstaller::waveformLength);
    m->slotRowChanged(1);
    SliceInstaller::installSpikeSlice(1, SliceInstaller::threeUnits(2));
    QTRY_COMPARE(m_view->unitItems().size(), 3);
    m->slotRowChanged(0);
    QTRY_VERIFY(m_view->unitItems().isEmpty());

    // Back on channel 1, a repaint before its new slice arrives draws
    // nothing: neither the kept slice nor anything under the old scale.
    const waveformGraphicsItems *item = m_view->waveformItem();
    const int before = item->unitLayerDraws();
    m->slotRowChanged(1);
    QCoreApplication::processEvents(); // the view takes the channel change
    m_view->viewport()->repaint();
    QCOMPARE(item->unitLayerDraws(), before);

    // The new slice is drawn once, one layer per unit.
    SliceInstaller::installSpikeSlice(1, SliceInstaller::threeUnits(3));
    QTRY_COMPARE(m_view->unitItems().size(), 3);
    m_view->viewport()->repaint();
    QCOMPARE(item->unitLayerDraws(), before + 3);
}

void TestWaveformGraphicsView::otherChannelsAreIgnored()
{
    // A slice of another channel (never current) leaves the view as it is.
    const QRectF before = m_view->sceneRect();
    ChannelConfigModel *m = ChannelConfigModel::instance();
    emit m->featuresChanged(1);
    emit m->unitsChanged(1);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->sceneRect(), before);
    QCOMPARE(m_view->unitItems().size(), 3);
}

void TestWaveformGraphicsView::zoomGestures_data()
{
    ZoomGestures::addRows();
}

void TestWaveformGraphicsView::zoomGestures()
{
    ZoomGestures::checkRow(m_view);
}

void TestWaveformGraphicsView::zoomToTheLimitAndBack_data()
{
    ZoomGestures::addDirections();
}

void TestWaveformGraphicsView::zoomToTheLimitAndBack()
{
    // Samples 4 to 12 of one waveform, unit 1's peak at sample 8 in the middle.
    m_view->setHorizontalRange(4, 12);
    QCoreApplication::processEvents();
    GuiTest::saveScreenshot(m_view, QStringLiteral("waveformgraphicsview_zoomed_in"));
    ZoomGestures::zoomToTheLimitAndBack(m_view);
}

KIVO_GUI_TEST_MAIN(TestWaveformGraphicsView)
#include "tst_waveformgraphicsview.moc"

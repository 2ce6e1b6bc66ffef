// The waveforms along time: the scene built from a slice, picking by click
// and rubber band, the one selection event per gesture, digit keys, the
// drawing as bars or sample by sample, and the ranges written back.
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "tests/gui/support/UnitAssignmentRecorder.h"
#include "views/TimeWaveformGraphicsView.h"
#include "views/AlignedTextSliderItem.h"
#include "views/verticalGraphicsItem.h"
#include "views/SeparatorsGraphicsItem.h"
#include "views/timeWaveformGraphicsItems.h"

#include <QtTest>

namespace {

// Twelve records (units 1, 2, 3, 1, ...) at 1000, 2000, ..., 12000.
constexpr int perUnit = 4;
// One past the last record's time, 12000, so the slice covers every record. Both slice bounds and
// the visible range are set to it.
constexpr qint64 sliceEnd = 13000;

// Reads the channel-0 features accumulator from the fixture model on each call, so a test always
// sees the one installed with the current slice.
FeaturesAccum features()
{
    return ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
}

} // namespace

// GUI tests of TimeWaveformGraphicsView against a one-channel fixture. init gives each test a
// freshly built, shown and active view. The tests drive it with real or sent mouse and key events
// and check the selection, the model columns and grabbed pixels.
class TestTimeWaveformView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sceneFollowsTheSlice();
    void fileBoundaryMarked();
    void clickPicks_data();
    void clickPicks();
    void clickOnHiddenUnitClears();
    void rubberBandReplacesTheSelection();
    void ctrlDragChangesNothing();
    void pressOutsideTheSceneEmitsNothing();
    void digitKeyAssignsTheSelection();
    void barsWhenZoomedOutSamplesWhenZoomedIn();
    void fitRecomputesTheHeight();
    void verticalZoomWritesTheSharedRange();
    void timeLabelsNeedARate_data();
    void timeLabelsNeedARate();

private:
    // Converts scene coordinates (sample time, amplitude) into viewport pixels for the current
    // zoom, so rows can be written in scene units.
    QPoint pixel(double x, double y) const { return m_view->mapFromScene(QPointF(x, y)); }
    // Moves first so the view has a pointer position, then presses and releases at the same pixel,
    // which makes a click rather than a drag.
    void click(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void setUpChannel(quint32 rate);
    // A move sent straight to the viewport: QTest::mouseMove carries no
    // modifiers and goes through the window system, which may deliver it late.
    void dragTo(double x, double y, Qt::KeyboardModifiers modifiers);

    // Owned by the test; it is deleted both when a channel is set up again and in cleanup.
    TimeWaveformGraphicsView *m_view = nullptr;
};

void TestTimeWaveformView::initTestCase()
{
    // Sets the proxy model's file access to null before the first instance() call.
    SpikeProxyModel::setFileAccess(nullptr);
    SpikeProxyModel::instance();
}

void TestTimeWaveformView::init()
{
    setUpChannel(30000);
}

void TestTimeWaveformView::setUpChannel(quint32 rate)
{
    // Drops any earlier view before the fixture model is reset beneath it.
    delete m_view;
    ChannelModelFixture::reset(1, rate);
    // The slice's time range and the visible range both span 0 to sliceEnd, so the whole slice
    // starts in view.
    ChannelModelFixture::setRaw(0, ColSamplesPerWaveform, SliceInstaller::waveformLength);
    ChannelModelFixture::setRaw(0, ColTimespikeStart, 0);
    ChannelModelFixture::setRaw(0, ColTimespikeEnd, sliceEnd);
    ChannelModelFixture::setRaw(0, ColVisibleSpikeStart, 0);
    ChannelModelFixture::setRaw(0, ColVisibleSpikeEnd, sliceEnd);
    // A zero vertical range leaves the height to the view. sceneFollowsTheSlice expects the view
    // to write back 880 once the slice is in.
    ChannelModelFixture::setRaw(0, ColTimelineVerticalRange, 0.0);
    m_view = new TimeWaveformGraphicsView;
    m_view->setFixedSize(650, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // The slice is installed only after the view is exposed. The wait below lasts until the view
    // has built its scene from it.
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(perUnit));
    QTRY_VERIFY(m_view->isSceneSet());
    // Activated so that the focus and key events used in digitKeyAssignsTheSelection reach the
    // view.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    QCoreApplication::processEvents();
}

void TestTimeWaveformView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestTimeWaveformView::click(double x, double y, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseMove(m_view->viewport(), pixel(x, y));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, modifiers, pixel(x, y));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, modifiers, pixel(x, y));
}

void TestTimeWaveformView::dragTo(double x, double y, Qt::KeyboardModifiers modifiers)
{
    // The changed button is NoButton because a move changes no button. The held-buttons argument
    // keeps the left button down, so the view treats the event as part of a drag.
    QMouseEvent move(QEvent::MouseMove, pixel(x, y), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(m_view->viewport(), &move);
}

void TestTimeWaveformView::sceneFollowsTheSlice()
{
    // Largest magnitude 400, plus a tenth, both ways.
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble(), 880.0);
    // The scene and the visible rect both span the slice's 13000 samples and ±440 in height.
    QCOMPARE(m_view->visibleRect(), QRectF(0, -440, sliceEnd, 880));
    QCOMPARE(m_view->sceneRect(), QRectF(0, -440, sliceEnd, 880));
    GuiTest::saveScreenshot(m_view, QStringLiteral("timewaveformview"));
}

// A file boundary inside the slice's time range gets one marker, placed at its
// offset from the slice's start and labelled with its time.
void TestTimeWaveformView::fileBoundaryMarked()
{
    // 0 and the last entry, 90000, are never marked. 6000 lies within 0..13000.
    ChannelModelFixture::setRaw(0, ColSeparators, QStringList{QStringLiteral("0"), QStringLiteral("6000"),
                                                              QStringLiteral("90000")});
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(perUnit));
    QTRY_COMPARE(m_view->separatorsItem()->markers().size(), 1);
    const verticalGraphicsItem *marker = m_view->separatorsItem()->markers().at(0);
    QCOMPARE(marker->pos().x(), 6000.0);
    // 6000 samples at 30000 per second is 0.2 seconds.
    QCOMPARE(marker->label()->text(), QStringLiteral("00.200"));

    // Boundaries outside the slice's range are not marked.
    ChannelModelFixture::setRaw(0, ColSeparators, QStringList{QStringLiteral("0"), QStringLiteral("90000")});
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(perUnit));
    QTRY_VERIFY(m_view->separatorsItem()->markers().isEmpty());
}

void TestTimeWaveformView::clickPicks_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QVector<int>>("expected");
    // Ten pixels span 200 samples here; record 1 is selected before the click.
    QTest::newRow("inside a waveform") << 3010.0 << -50.0 << false << QVector<int>{2};
    QTest::newRow("at any height") << 3010.0 << 400.0 << false << QVector<int>{2};
    // 100 samples, five pixels, past 3032 still picks record 2. Likewise, 100 samples before
    // record 3 at 4000 picks record 3.
    QTest::newRow("just after the end") << 3032.0 + 100 << 0.0 << false << QVector<int>{2};
    QTest::newRow("just before the next start") << 3900.0 << 0.0 << false << QVector<int>{3};
    QTest::newRow("inside the last") << 12010.0 << 0.0 << false << QVector<int>{11};
    QTest::newRow("just after the last") << 12032.0 + 100 << 0.0 << false << QVector<int>{11};
    // 3500 is 500 samples from both neighbours, so the click clears the selection instead of
    // keeping record 1, with or without Ctrl.
    QTest::newRow("empty time clears") << 3500.0 << 0.0 << false << QVector<int>{};
    QTest::newRow("empty time clears also with ctrl") << 3500.0 << 0.0 << true << QVector<int>{};
    // Ctrl adds record 2 to the preselected record 1.
    QTest::newRow("ctrl adds") << 3010.0 << 0.0 << true << QVector<int>{1, 2};
}

void TestTimeWaveformView::clickPicks()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, ctrl);
    QFETCH(QVector<int>, expected);
    features()->setSelection({1});
    QSignalSpy events(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    click(x, y, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(features()->selectedSpikes(), expected);
    // Every click gives exactly one selection event, even one that clears.
    QCOMPARE(events.count(), 1);
}

void TestTimeWaveformView::clickOnHiddenUnitClears()
{
    const UnitAccum units = ChannelModelFixture::raw(0, ColUnits).value<UnitAccum>();
    // Records carry units 1, 2, 3 in turn, so record 2 belongs to unit 3, which is now hidden.
    QVERIFY(units && units->setVisible(3, false));
    features()->setSelection({1});
    // A Ctrl click on the hidden unit's waveform acts like a click on empty time and clears even
    // the preselected record.
    click(3010, 0, Qt::ControlModifier);
    QCOMPARE(features()->selectedSpikes(), QVector<int>());
    // The rubber band skips it too.
    QTest::mouseMove(m_view->viewport(), pixel(1500, -430));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pixel(1500, -430));
    dragTo(4500, 430, Qt::NoModifier);
    // The band over 1500..4500 covers records 1 to 3, but the hidden record 2 stays out. The
    // selection already changes while dragging, before the release.
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{1, 3}));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pixel(4500, 430));
}

void TestTimeWaveformView::rubberBandReplacesTheSelection()
{
    features()->setSelection({0});
    QSignalSpy events(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    // From empty time left of record 1 across records 1-3, high above the
    // zero line: only the unit-1 waveform (record 3) reaches up there.
    QTest::mouseMove(m_view->viewport(), pixel(1500, -350));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pixel(1500, -350));
    // Pressing in empty time clears the selection at once, before any move.
    QCOMPARE(features()->selectedSpikes(), QVector<int>());
    dragTo(4500, -200, Qt::NoModifier);
    QCOMPARE(features()->selectedSpikes(), QVector<int>{3});
    // Grown down across the zero line it meets all three.
    dragTo(4500, 50, Qt::NoModifier);
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{1, 2, 3}));
    // Moves update the selection without an event; the single event comes on release.
    QCOMPARE(events.count(), 0);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pixel(4500, 50));
    QCOMPARE(events.count(), 1);
    PixelProbe probe(m_view);
    probe.grab();
    QVERIFY(probe.hasColorNear(QPointF(4000, -200), Qt::white)); // selected: drawn white
    QVERIFY(!probe.hasColorNear(QPointF(7000, -200), Qt::white));
    // Record 6 belongs to unit 1 and is not selected, so it keeps the unit colour.
    QVERIFY(probe.hasColorNear(QPointF(7000, -200), ConfigModel::instance()->unitColor(1)));
}

void TestTimeWaveformView::ctrlDragChangesNothing()
{
    features()->setSelection({5});
    QSignalSpy events(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    QTest::mouseMove(m_view->viewport(), pixel(3010, 0));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, pixel(3010, 0));
    // A Ctrl press on record 2 adds it immediately. The drag that follows does not select by band.
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{2, 5}));
    dragTo(9000, 400, Qt::ControlModifier);
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{2, 5}));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, pixel(9000, 400));
    // The whole press, drag and release gesture yields one event.
    QCOMPARE(events.count(), 1);
}

void TestTimeWaveformView::pressOutsideTheSceneEmitsNothing()
{
    // A view whose scene is narrower than the viewport leaves room right of it.
    ChannelModelFixture::setRaw(0, ColVisibleSpikeEnd, sliceEnd * 2);
    // Doubling the visible end to 26000 shows the 13000-wide scene in only part of the viewport.
    m_view->setHorizontalRange(0, sliceEnd * 2);
    QCoreApplication::processEvents();
    features()->setSelection({4});
    QSignalSpy events(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    const QPoint outside(m_view->viewport()->width() - 5, 50);
    // The test is skipped rather than failed if, at this size, the pixel still maps inside the
    // scene.
    if (m_view->mapToScene(outside).x() < sliceEnd)
        QSKIP("the view does not show past the scene");
    QTest::mouseMove(m_view->viewport(), outside);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(events.count(), 0);
    // A press on empty time inside the scene clears the selection, but a press beyond the scene
    // keeps it and sends nothing.
    QCOMPARE(features()->selectedSpikes(), QVector<int>{4});
}

void TestTimeWaveformView::digitKeyAssignsTheSelection()
{
    // A plain click replaces the selection with record 2, and the Ctrl click then adds record 5 at
    // 6000.
    click(3010, 0);
    click(6010, 0, Qt::ControlModifier);
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{2, 5}));
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    UnitAssignmentRecorder recorder;
    // One key press sends one request carrying the selected records, the digit as the unit and the
    // assign operation. The selection is then cleared.
    QTest::keyClick(m_view, Qt::Key_4);
    QCOMPARE(recorder.count(), 1);
    const UnitAssignmentRecorder::Sent s = recorder.sent().first();
    QCOMPARE(s.signal, QStringLiteral("unitChangedForSelection"));
    QCOMPARE(s.spikes, (QVector<quint32>{2, 5}));
    QCOMPARE(s.unit, 4);
    QCOMPARE(s.operation, int(UnitAssign));
    QCOMPARE(features()->selectedSpikes(), QVector<int>());
}

void TestTimeWaveformView::barsWhenZoomedOutSamplesWhenZoomedIn()
{
    const QColor unit1 = ConfigModel::instance()->unitColor(1);
    // Zoomed out: one bar at the record's start from its smallest to its
    // largest sample, nothing at its peak sample.
    QVERIFY(m_view->waveformItem()->drawsBars());
    PixelProbe probe(m_view);
    probe.grab();
    // Record 3 at 4000 belongs to unit 1; the probe allows a tolerance of 1.
    QVERIFY(probe.hasColorNear(QPointF(4000, -380), unit1, 1));
    // Zoomed in, the triangle is drawn sample by sample: its flank lies
    // right of the start, and the start carries no bar.
    // A range written by another view reaches this one through the model.
    ChannelConfigModel::instance()->setVisibleSpikeRange(0, 3990, 4050);
    // A visible range of 60 samples is narrow enough that bars give way to samples.
    QTRY_VERIFY(!m_view->waveformItem()->drawsBars());
    QCOMPARE(m_view->visibleRect().left(), 3990.0);
    probe.grab();
    QVERIFY(probe.hasColorNear(QPointF(4008, -400), unit1, 2));
    QVERIFY(!probe.hasColorNear(QPointF(4000, -300), unit1, 1));
    GuiTest::saveScreenshot(m_view, QStringLiteral("timewaveformview-zoomed"));
}

void TestTimeWaveformView::fitRecomputesTheHeight()
{
    // Height and visible range are first moved away from their fit values, so the fit has to
    // restore both.
    ChannelModelFixture::setRaw(0, ColTimelineVerticalRange, 100.0);
    ChannelConfigModel::instance()->setVisibleSpikeRange(0, 2000, 3000);
    QCoreApplication::processEvents();
    m_view->slotZoomChanged(fitToView);
    // The fit recomputes the 880 height from the slice and restores the full 0..sliceEnd range.
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble(), 880.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColVisibleSpikeStart).toLongLong(), 0);
    QCOMPARE(ChannelModelFixture::raw(0, ColVisibleSpikeEnd).toLongLong(), sliceEnd);
}

void TestTimeWaveformView::verticalZoomWritesTheSharedRange()
{
    QSignalSpy ranges(ChannelConfigModel::instance(), &ChannelConfigModel::verticalRangeChanged);
    m_view->applyZoomType(zoomInVertically);
    const double h = ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble();
    // Zooming in vertically shrinks the shared height below the fitted 880 and announces the
    // change.
    QVERIFY(h > 0 && h < 880);
    QVERIFY(!ranges.isEmpty());
    // A range from the model (the trace view's zoom) comes back as it is.
    ChannelModelFixture::setRaw(0, ColTimelineVerticalRange, 400.0);
    m_view->slotVerticalRangeChanged(0);
    // The view takes the height from the model unchanged.
    QCOMPARE(m_view->visibleRect().height(), 400.0);
}

void TestTimeWaveformView::timeLabelsNeedARate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("expected");
    // Slice start plus the visible offsets gives 60000 to 90000 samples, which at 30 kHz is 2 and
    // 3 seconds.
    QTest::newRow("30 kHz") << 30000.0 << QStringList{QStringLiteral("02.000"), QStringLiteral("03.000")};
    QTest::newRow("no rate gives no time, no division by 0") << 0.0 << QStringList();
    // A rate that is not above zero gives no labels at all.
    QTest::newRow("negative rate") << -1.0 << QStringList();
}

void TestTimeWaveformView::timeLabelsNeedARate()
{
    QFETCH(double, rate);
    QFETCH(QStringList, expected);
    // Slice start 30000 samples, visible 30000 to 60000 samples after it.
    QCOMPARE(TimeWaveformGraphicsView::timeLabels(rate, 30000, 30000, 60000), expected);
    // The view draws them in the label colour.
    PixelProbe probe(m_view);
    probe.grab();
    // At least one pixel within 20 of the label colour shows that labels were drawn.
    QVERIFY(probe.countColor(QColor(QStringLiteral("#009FE3")), 20) > 0);
}

KIVO_GUI_TEST_MAIN(TestTimeWaveformView)
#include "tst_timewaveformview.moc"

// The signal energy view over the real model: the limits and bounds of an
// energy slice, the ranges and the start threshold written on the first
// data (never over a T Energy that is already set), zoom steps, the shared
// time range, busy channels, pixels and a screenshot.
#include "model/ChannelConfigModel.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "views/HorizontalGraphicsItem.h"
#include "views/SignalEnergyGraphicsItem.h"
#include "views/SignalEnergyGraphicsView.h"

#include <QtTest>

#include <cmath>

namespace {

// 1000 values between 0 and 200: two smooth bumps, peaks at 250 and 700.
QVector<double> fixtureEnergy()
{
    // Two Gaussian bumps: 200 at index 250 with width 20 and 120 at index 700 with width 30; each
    // bump is negligible at the other's peak, so the maximum stays 200.
    QVector<double> e(1000, 0.0);
    for (int i = 0; i < e.size(); ++i)
        e[i] = 200.0 * std::exp(-std::pow((i - 250) / 20.0, 2)) + 120.0 * std::exp(-std::pow((i - 700) / 30.0, 2));
    return e;
}

} // namespace

// Each slot runs against a fresh two-channel model and a newly shown view, both built in init and
// freed in cleanup.
class TestSignalEnergyGraphicsView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void limitsAndBounds();
    void firstDataWritesRangesAndStartThreshold_data();
    void firstDataWritesRangesAndStartThreshold();
    void zoomSteps();
    void followsTheSharedTimeRange();
    void busyChannelLocksTheLineAndOtherChannelsAreDropped();
    void tracePixels();
    void screenshot();

private:
    // Delivers an energy slice for channel 0 and returns only once the view's energy item holds
    // that many values.
    void install(const QVector<double> &energy);
    SignalEnergyGraphicsView *m_view = nullptr;
};

void TestSignalEnergyGraphicsView::init()
{
    ChannelConfigModel *model = ChannelModelFixture::reset(2);
    // The timeline and visible range span 0 to 1000, matching the 1000 fixture values, so scene x
    // equals sample index.
    model->setTimelineRange(0, 0, 1000);
    model->setVisibleRange(0, 0, 1000);
    m_view = new SignalEnergyGraphicsView;
    m_view->setFixedSize(600, 200);
    m_view->show();
    // Waits for the window to be exposed before any slot probes pixels or positions.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestSignalEnergyGraphicsView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestSignalEnergyGraphicsView::install(const QVector<double> &energy)
{
    SliceInstaller::installEnergy(0, energy);
    // Polls because the slice reaches the item later, not within the install call.
    QTRY_COMPARE(m_view->energyItem()->valueCount(), energy.size());
}

void TestSignalEnergyGraphicsView::limitsAndBounds()
{
    // With no data yet, the T Energy line is hidden; it appears once the first slice arrives.
    QVERIFY(!m_view->energyItem()->lineTEnergy()->isVisible());
    install(fixtureEnergy());
    // Unsigned energy from 0 to 200: the line from 200 down to 1, the scene
    // 5 % wider on both sides.
    QCOMPARE(m_view->energyItem()->limitRect(), QRectF(0, -200, 1000, 199));
    // The limit spans 200, so 5 % is 10 on each side: top -200 - 10 = -210, height 200 + 20 = 220.
    QCOMPARE(m_view->sceneRect(), QRectF(0, -210, 1000, 220));
    QVERIFY(m_view->energyItem()->lineTEnergy()->isVisible());
}

void TestSignalEnergyGraphicsView::firstDataWritesRangesAndStartThreshold_data()
{
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<int>("expectedTEnergy");
    QTest::addColumn<int>("expectedSliderSignals");
    // Bounds -210 to 10: h = 220, so the start value is 110.
    QTest::newRow("TESet clear: start value half the range") << false << 110 << 1;
    // Setting T Energy also sets TE Set, so the first data keeps 5000 and emits no slider signal.
    QTest::newRow("typed value kept") << true << 5000 << 0;
}

void TestSignalEnergyGraphicsView::firstDataWritesRangesAndStartThreshold()
{
    QFETCH(bool, typedFirst);
    QFETCH(int, expectedTEnergy);
    QFETCH(int, expectedSliderSignals);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    if (typedFirst)
        ChannelModelFixture::setRaw(0, ColTEnergy, 5000);
    // Checks that TE Set is set exactly when T Energy was set first.
    QCOMPARE(ChannelModelFixture::raw(0, ColTESet).toBool(), typedFirst);
    const QVariant otherTEnergy = ChannelModelFixture::raw(1, ColTEnergy);
    QSignalSpy data(model, &ChannelConfigModel::dataChanged);
    QSignalSpy slider(model, &ChannelConfigModel::sliderChanged);
    install(fixtureEnergy());

    QCOMPARE(ChannelModelFixture::raw(0, ColSignalEnergyVerticalRange).toDouble(), 220.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColTEnergy).toInt(), expectedTEnergy);
    // Channel 1 is untouched: its T Energy keeps its old value and its vertical range stays 0.
    QCOMPARE(ChannelModelFixture::raw(1, ColTEnergy), otherTEnergy);
    QCOMPARE(ChannelModelFixture::raw(1, ColSignalEnergyVerticalRange).toDouble(), 0.0);
    QCOMPARE(slider.count(), expectedSliderSignals);
    // Every slider signal must name channel 0 and the T Energy slider.
    for (const QList<QVariant> &s : qAsConst(slider)) {
        QCOMPARE(s.at(0).toInt(), 0);
        QCOMPARE(s.at(1).value<SliderType>(), SliderTEnergy);
    }
    QList<int> columns;
    for (const QList<QVariant> &d : qAsConst(data))
        columns << d.at(0).toModelIndex().column();
    QVERIFY(columns.contains(ColSignalEnergyVerticalRange));
    // A dataChanged on T Energy shows up only when the start threshold was written.
    QCOMPARE(columns.contains(ColTEnergy), !typedFirst);
    // The line sits at minus the threshold but never above the limit's top: 110 puts it at -110,
    // while 5000 is capped at -200.
    QCOMPARE(m_view->energyItem()->lineTEnergy()->pos().y(), -double(expectedTEnergy > 200 ? 200 : expectedTEnergy));

    // Later data rewrite column 56 but never T Energy.
    ChannelModelFixture::setRaw(0, ColTEnergy, 42);
    QVector<double> higher = fixtureEnergy();
    // One value of 400 doubles the peak, so the bounds become -420 to 20 and the range 440.
    higher[10] = 400;
    SliceInstaller::installEnergy(0, higher);
    QTRY_COMPARE(ChannelModelFixture::raw(0, ColSignalEnergyVerticalRange).toDouble(), 440.0);
    // The later slice rewrites the range and leaves the 42 set just before.
    QCOMPARE(ChannelModelFixture::raw(0, ColTEnergy).toInt(), 42);
}

void TestSignalEnergyGraphicsView::zoomSteps()
{
    install(fixtureEnergy());
    const QRectF before = m_view->visibleRect();
    QSignalSpy range(ChannelConfigModel::instance(), &ChannelConfigModel::timeRangeChanged);
    // Horizontal steps reach this view through the time range only.
    for (zoomType step : {zoomInHorizontally, zoomOutHorizontally, scrollLeft, scrollRight})
        m_view->slotZoomChanged(step);
    QCOMPARE(m_view->visibleRect(), before);
    QCOMPARE(range.count(), 0);

    // A vertical zoom changes only channel 0's vertical range and leaves its visible time range at
    // 0 to 1000.
    m_view->slotZoomChanged(zoomInVertically);
    const double height = ChannelModelFixture::raw(0, ColSignalEnergyVerticalRange).toDouble();
    QVERIFY2(height > 150 && height < 160, qPrintable(QString::number(height))); // 220 / sqrt 2
    QCOMPARE(ChannelModelFixture::raw(1, ColSignalEnergyVerticalRange).toDouble(), 0.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColVisibleStart).toULongLong(), quint64(0));
    QCOMPARE(ChannelModelFixture::raw(0, ColVisibleEnd).toULongLong(), quint64(1000));
    range.clear();

    // A wheel or double-click zoom is horizontal and moves the shared range.
    m_view->zoomBy(2.0, false);
    // The zoom by 2 emits one time range change, for channel 0.
    QCOMPARE(range.count(), 1);
    QCOMPARE(range.at(0).at(0).toInt(), 0);
    const quint64 a = ChannelModelFixture::raw(0, ColVisibleStart).toULongLong();
    const quint64 b = ChannelModelFixture::raw(0, ColVisibleEnd).toULongLong();
    // Zooming by 2 halves the 1000-wide range, so about 500 remains; the bounds allow for
    // rounding.
    QVERIFY2(b - a > 450 && b - a < 550, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
}

void TestSignalEnergyGraphicsView::followsTheSharedTimeRange()
{
    install(fixtureEnergy());
    // Channel 0's visible range of 200 to 600 becomes a view rect starting at 200 and 400 wide.
    ChannelConfigModel::instance()->setVisibleRange(0, 200, 600);
    QTRY_COMPARE(m_view->visibleRect().left(), 200.0);
    QCOMPARE(m_view->visibleRect().width(), 400.0);
    // A range of another channel is not this view's.
    emit ChannelConfigModel::instance()->timeRangeChanged(1, 0, 900);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->visibleRect().left(), 200.0);
}

void TestSignalEnergyGraphicsView::busyChannelLocksTheLineAndOtherChannelsAreDropped()
{
    install(fixtureEnergy());
    ChannelConfigModel *model = ChannelConfigModel::instance();
    HorizontalGraphicsItem *line = m_view->energyItem()->lineTEnergy();
    // While channel 0 is detecting, the T Energy line cannot be moved; back in the selected state
    // it can.
    emit model->channelStateChanged(0, StateDetecting);
    QTRY_VERIFY(!(line->flags() & QGraphicsItem::ItemIsMovable));
    emit model->channelStateChanged(0, StateSelected);
    QTRY_VERIFY(line->flags() & QGraphicsItem::ItemIsMovable);

    // Data of channel 0 still queued when channel 1 becomes current.
    EnergyDataAccum late;
    late.values() = QVector<double>(50, 9.0);
    // Energy for channel 0 is handed over just before the switch to channel 1, so it may still be
    // pending.
    model->deliverEnergy(0, late);
    ChannelModelFixture::makeCurrent(1);
    // The switch empties the item; after the pending events are processed, the late channel 0 data
    // still has not been shown.
    QTRY_COMPARE(m_view->energyItem()->valueCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->energyItem()->valueCount(), 0);
}

void TestSignalEnergyGraphicsView::tracePixels()
{
    // Set before the data, this keeps the line at 150 rather than at the start value.
    ChannelModelFixture::setRaw(0, ColTEnergy, 150);
    install(fixtureEnergy());
    PixelProbe probe(m_view);
    // The comma expression grabs again on every poll, so the check waits until the white trace
    // shows at the first peak.
    QTRY_VERIFY((probe.grab(), probe.hasColorNear(QPointF(250, -200), Qt::white, 2, 30)));
    QVERIFY(probe.hasColorNear(QPointF(700, -120), Qt::white, 2, 30));
    // Midway between the bumps the energy is near 0, so no trace passes near height 100.
    QVERIFY(!probe.hasColorNear(QPointF(500, -100), Qt::white, 3, 30));
    // The blue T Energy line crosses the view at height 150, where x 900 is clear of both bumps.
    QVERIFY(probe.hasColorNear(QPointF(900, -150), QColor(QStringLiteral("#009FE3")), 1, 40));
}

void TestSignalEnergyGraphicsView::screenshot()
{
    ChannelModelFixture::setRaw(0, ColTEnergy, 90);
    QVector<double> e = fixtureEnergy();
    for (int i = 0; i < e.size(); ++i)
        e[i] += 6.0 + 5.0 * std::sin(i * 0.7) * std::cos(i * 0.13);
    install(e);
    QTRY_VERIFY(m_view->energyItem()->lineTEnergy()->isVisible());
    // A non-empty result means the screenshot was saved.
    QVERIFY(!GuiTest::saveScreenshot(m_view, QStringLiteral("signalenergygraphicsview")).isEmpty());
}

KIVO_GUI_TEST_MAIN(TestSignalEnergyGraphicsView)
#include "tst_signalenergygraphicsview.moc"

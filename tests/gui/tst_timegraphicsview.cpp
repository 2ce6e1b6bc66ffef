// The continuous trace view over the real model: the geometry of a slice,
// the threshold lines by threshold type, the visible range written back on
// zoom and scroll (which columns, which role, which channels), results of a
// channel that is no longer current, coalesced repaints, spike colouring
// and file boundaries in pixels, and a screenshot.
#include "model/ChannelConfigModel.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "views/AlignedTextSliderItem.h"
#include "views/ContinuousGraphicsItem.h"
#include "views/HorizontalGraphicsItem.h"
#include "views/SeparatorsGraphicsItem.h"
#include "views/TimeGraphicsView.h"
#include "views/verticalGraphicsItem.h"

#include <QtTest>

namespace {

const QColor darkTrace(64, 64, 64);
const QColor lightTrace(Qt::lightGray);

// 3000 samples between -100 and 40: negative spikes at 500 and 1500, a
// positive one at 2500 (each 16 samples, peaking 8 samples in).
QVector<qint16> fixtureTrace()
{
    QVector<qint16> s = SliceInstaller::traceWithSpikes(3000, {500, 1500}, -100);
    const QVector<qint16> up = SliceInstaller::traceWithSpikes(3000, {2500}, 40);
    for (int i = 0; i < s.size(); ++i)
        s[i] = qint16(s[i] + up[i]);
    return s;
}

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestTimeGraphicsView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sliceSetsGeometryAndVerticalRange();
    void sliceKeepsTheModelsHorizontalRange();
    void thresholdLinesByType_data();
    void thresholdLinesByType();
    void dualThresholdKeepsEachLineOnItsSide();
    void zoomAndScrollWriteTheCurrentChannelOnly();
    void resultsOfAnotherChannelAreDropped();
    void repaintsAreCoalesced();
    void detectingDisablesLinesAndSpikeColours();
    void spikePixels_data();
    void spikePixels();
    void fileBoundaryMarker();
    void screenshot();

private:
    void install(const QVector<qint16> &samples);
    TimeGraphicsView *m_view = nullptr;
};

void TestTimeGraphicsView::init()
{
    ChannelConfigModel *model = ChannelModelFixture::reset(2);
    model->setData(model->index(0, ColT1), -60, Qt::UserRole);
    model->setData(model->index(0, ColT2), 30, Qt::UserRole);
    m_view = new TimeGraphicsView;
    m_view->setFixedSize(600, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestTimeGraphicsView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestTimeGraphicsView::install(const QVector<qint16> &samples)
{
    SliceInstaller::installTimeSlice(0, samples);
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), samples.size());
}

void TestTimeGraphicsView::sliceSetsGeometryAndVerticalRange()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble(), 0.0);
    QSignalSpy data(model, &ChannelConfigModel::dataChanged);
    QSignalSpy slider(model, &ChannelConfigModel::sliderChanged);
    SliceInstaller::installTimeSlice(0, fixtureTrace());
    const int before = data.count();
    const int slidersBefore = slider.count();
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), 3000);

    // Samples in [-100, 40]: lines limited to +-110, the scene to +-121.
    QCOMPARE(m_view->continuousItem()->limitRect(), QRectF(0, -110, 3000, 220));
    QCOMPARE(m_view->sceneRect(), QRectF(0, -121, 3000, 242));
    // Column 55 was 0: it takes the slice's height and the whole slice shows.
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble(), 242.0);
    QCOMPARE(ChannelModelFixture::raw(1, ColTimelineVerticalRange).toDouble(), 0.0);
    QCOMPARE(m_view->visibleRect(), QRectF(0, -121, 3000, 242));
    // The view's own write: one dataChanged, on column 55 of channel 0 only.
    QCOMPARE(data.count() - before, 1);
    QCOMPARE(data.at(before).at(0).toModelIndex(), model->index(0, ColTimelineVerticalRange));
    QCOMPARE(data.at(before).at(1).toModelIndex().column(), int(ColTimelineVerticalRange));
    QCOMPARE(slider.count(), slidersBefore);
    // The lines read the model: T 1 at -60, T 2 hidden (threshold type Single).
    QCOMPARE(m_view->continuousItem()->lineT1()->pos().y(), 60.0);
    QVERIFY(m_view->continuousItem()->lineT1()->isVisible());
    QVERIFY(!m_view->continuousItem()->lineT2()->isVisible());
    // The labels show the stored counts as microvolts.
    QCOMPARE(m_view->continuousItem()->lineT1()->label()->text(), QString::fromUtf8("-15 \u03bcV"));
}

void TestTimeGraphicsView::sliceKeepsTheModelsHorizontalRange()
{
    ChannelModelFixture::setRaw(0, ColTimelineVerticalRange, 500);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setTimelineRange(0, 0, 3000);
    RawDataAccum raw;
    raw.samples() = fixtureTrace();
    model->setVisibleRange(0, 1000, 2000);
    model->deliverTimeseries(0, raw);
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), 3000);
    // The model's time range, the slice's whole amplitude; column 55 untouched.
    QCOMPARE(m_view->visibleRect(), QRectF(1000, -121, 1000, 242));
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble(), 500.0);
    QVERIFY(qAbs(m_view->mapToScene(QPoint(0, 0)).x() - 1000.0) < 5.0);
}

void TestTimeGraphicsView::thresholdLinesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("t1Shown");
    QTest::addColumn<bool>("t2Shown");
    QTest::newRow("single: T 1 only") << 0 << true << false;
    QTest::newRow("dual: both") << 1 << true << true;
    QTest::newRow("noise RMS: none") << 2 << false << false;
    QTest::newRow("energy: none") << 3 << false << false;
}

void TestTimeGraphicsView::thresholdLinesByType()
{
    QFETCH(int, type);
    QFETCH(bool, t1Shown);
    QFETCH(bool, t2Shown);
    install(fixtureTrace());
    ChannelModelFixture::setRaw(0, ColThreshold, type);
    QTRY_COMPARE(m_view->continuousItem()->lineT1()->isVisible(), t1Shown);
    QTRY_COMPARE(m_view->continuousItem()->lineT2()->isVisible(), t2Shown);
    QCOMPARE(m_view->continuousItem()->dualThreshold(), type == 1);

    // None (4) leaves the lines as they were.
    ChannelModelFixture::setRaw(0, ColThreshold, 4);
    QCOMPARE(ChannelModelFixture::raw(0, ColThreshold).toInt(), 4);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_view->continuousItem()->lineT1()->isVisible(), t1Shown);
    QCOMPARE(m_view->continuousItem()->lineT2()->isVisible(), t2Shown);
}

void TestTimeGraphicsView::dualThresholdKeepsEachLineOnItsSide()
{
    ChannelModelFixture::setRaw(0, ColThreshold, 1);
    ChannelModelFixture::setRaw(0, ColT1, 50);
    ChannelModelFixture::setRaw(0, ColT2, -70);
    install(fixtureTrace());
    QTRY_VERIFY(m_view->continuousItem()->lineT2()->isVisible());
    HorizontalGraphicsItem *t1 = m_view->continuousItem()->lineT1();
    HorizontalGraphicsItem *t2 = m_view->continuousItem()->lineT2();
    QCOMPARE(t1->pos().y(), -50.0);
    QCOMPARE(t2->pos().y(), 70.0);
    // T 1 (positive) lives in the upper half: between the top (-110) and 0.
    QWidget *vp = m_view->viewport();
    // The labels follow the cursor when the view moves under it: let the
    // last range updates place them at x 300, then grab the line at 2500.
    QTest::mouseMove(vp, m_view->mapFromScene(QPointF(300, 0)));
    QTRY_VERIFY(qAbs(t1->label()->pos().x() - 300.0) < 10.0);
    const double x = 2500;
    const QPoint from = m_view->mapFromScene(QPointF(x, -50));
    QTest::mouseMove(vp, from);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(t1->isDragging());
    const QPoint below = m_view->mapFromScene(QPointF(x, 90));
    QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, below);
    QCOMPARE(t1->pos().y(), 0.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColT1).toInt(), 0);
    QCOMPARE(ChannelModelFixture::raw(0, ColT2).toInt(), -70);
}

void TestTimeGraphicsView::zoomAndScrollWriteTheCurrentChannelOnly()
{
    install(fixtureTrace());
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QVariant other51 = ChannelModelFixture::raw(1, ColVisibleStart);
    const QVariant other52 = ChannelModelFixture::raw(1, ColVisibleEnd);
    QSignalSpy data(model, &ChannelConfigModel::dataChanged);
    QSignalSpy range(model, &ChannelConfigModel::timeRangeChanged);
    QSignalSpy slider(model, &ChannelConfigModel::sliderChanged);

    m_view->slotZoomChanged(zoomInHorizontally);
    const quint64 a = ChannelModelFixture::raw(0, ColVisibleStart).toULongLong();
    const quint64 b = ChannelModelFixture::raw(0, ColVisibleEnd).toULongLong();
    // Zoomed in by the square root of 2 around the centre: about [439, 2561].
    QVERIFY2(qAbs(double(a) - 439) < 10 && qAbs(double(b) - 2561) < 10, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    QCOMPARE(range.count(), 1);
    QCOMPARE(range.at(0).at(0).toInt(), 0);
    QCOMPARE(data.count(), 2); // columns 51 and 52, each once
    for (const QList<QVariant> &d : qAsConst(data))
        QCOMPARE(d.at(0).toModelIndex().row(), 0);
    QCOMPARE(slider.count(), 0);

    // A page step right moves the window by its width, here up to the end.
    m_view->slotZoomChanged(scrollRight);
    QTRY_VERIFY(ChannelModelFixture::raw(0, ColVisibleStart).toULongLong() > a + 400);
    QVERIFY(ChannelModelFixture::raw(0, ColVisibleEnd).toULongLong() >= 2995);

    // A vertical zoom (by the square root of 2: about 171 of 242) writes
    // column 55 (UserRole) of channel 0 only.
    data.clear();
    m_view->slotZoomChanged(zoomInVertically);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(0).toModelIndex(), model->index(0, ColTimelineVerticalRange));
    const double height = ChannelModelFixture::raw(0, ColTimelineVerticalRange).toDouble();
    QVERIFY2(height > 165 && height < 180, qPrintable(QString::number(height)));
    QCOMPARE(ChannelModelFixture::raw(1, ColTimelineVerticalRange).toDouble(), 0.0);
    QCOMPARE(ChannelModelFixture::raw(1, ColVisibleStart), other51);
    QCOMPARE(ChannelModelFixture::raw(1, ColVisibleEnd), other52);
    QCOMPARE(slider.count(), 0);
}

void TestTimeGraphicsView::resultsOfAnotherChannelAreDropped()
{
    install(fixtureTrace());
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // A slice of channel 0 still queued when channel 1 becomes current.
    RawDataAccum raw;
    raw.samples() = QVector<qint16>(500, 7);
    model->deliverTimeseries(0, raw);
    model->deliverTimestamps(0, {600});
    ChannelModelFixture::makeCurrent(1);
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->continuousItem()->sampleCount(), 0);
    QCOMPARE(m_view->continuousItem()->spikeCount(), 0);
}

void TestTimeGraphicsView::repaintsAreCoalesced()
{
    install(fixtureTrace());
    QTRY_VERIFY(m_view->isVisible());
    PaintCounter counter;
    m_view->viewport()->installEventFilter(&counter);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    RawDataAccum raw;
    raw.samples() = fixtureTrace();
    auto burst = [&](int slices) {
        QTest::qWait(50);
        counter.paints = 0;
        for (int i = 0; i < slices; ++i) {
            model->deliverTimeseries(0, raw);
            model->deliverTimestamps(0, {500, 1500});
        }
    };
    burst(1);
    QTRY_VERIFY(counter.paints > 0);
    QTest::qWait(50);
    const int one = counter.paints;
    // Five slices and five timestamp sets arriving in one turn repaint no
    // more often than one of each.
    burst(5);
    QTRY_VERIFY(counter.paints > 0);
    QTest::qWait(50);
    QCOMPARE(counter.paints, one);
    QCOMPARE(m_view->continuousItem()->spikeCount(), 2);
}

void TestTimeGraphicsView::detectingDisablesLinesAndSpikeColours()
{
    install(fixtureTrace());
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->deliverTimestamps(0, {500});
    QTRY_COMPARE(m_view->continuousItem()->spikeCount(), 1);
    QCOMPARE(m_view->continuousItem()->traceColor(), darkTrace);
    QVERIFY(m_view->continuousItem()->lineT1()->flags() & QGraphicsItem::ItemIsMovable);

    emit model->channelStateChanged(0, StateDetecting);
    QTRY_COMPARE(m_view->continuousItem()->spikeCount(), 0);
    QCOMPARE(m_view->continuousItem()->traceColor(), lightTrace);
    QVERIFY(!(m_view->continuousItem()->lineT1()->flags() & QGraphicsItem::ItemIsMovable));
    // The state of another channel changes nothing here.
    emit model->channelStateChanged(1, StateIdle);
    QCoreApplication::processEvents();
    QVERIFY(!(m_view->continuousItem()->lineT1()->flags() & QGraphicsItem::ItemIsMovable));
    emit model->channelStateChanged(0, StateSelected);
    QTRY_VERIFY(m_view->continuousItem()->lineT1()->flags() & QGraphicsItem::ItemIsMovable);
}

void TestTimeGraphicsView::spikePixels_data()
{
    QTest::addColumn<quint64>("visibleStart");
    QTest::addColumn<quint64>("visibleEnd");
    // 3000 samples over 600 pixels: 5 per pixel, one stroke per column.
    QTest::newRow("one stroke per pixel column") << quint64(0) << quint64(3000);
    // 600 samples over 600 pixels: one segment per sample.
    QTest::newRow("one segment per sample") << quint64(200) << quint64(800);
}

void TestTimeGraphicsView::spikePixels()
{
    QFETCH(quint64, visibleStart);
    QFETCH(quint64, visibleEnd);
    ChannelModelFixture::setRaw(0, ColThreshold, 2); // no lines over the trace
    ChannelModelFixture::setRaw(0, ColTimelineVerticalRange, 242);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setTimelineRange(0, 0, 3000);
    model->setVisibleRange(0, visibleStart, visibleEnd);
    RawDataAccum raw;
    raw.samples() = SliceInstaller::traceWithSpikes(3000, {500, 700}, -100);
    model->deliverTimeseries(0, raw);
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), 3000);
    QTRY_COMPARE(m_view->visibleRect().left(), double(visibleStart));
    QVERIFY(m_view->continuousItem()->segmentColor(0, 1) == lightTrace);

    // Before detection the whole trace is light.
    PixelProbe probe(m_view);
    probe.grab();
    QVERIFY(probe.hasColorNear(QPointF(504, 50), lightTrace, 2, 30));
    QVERIFY(probe.hasColorNear(QPointF(300, 0), lightTrace, 2, 30));

    // Only the spike at 500 was detected (Samples per Waveform 0: none
    // coloured at all), then with 16 samples per waveform.
    model->deliverTimestamps(0, {500});
    QTRY_COMPARE(m_view->continuousItem()->spikeCount(), 1);
    probe.grab();
    QVERIFY(!probe.hasColorNear(QPointF(504, 50), lightTrace, 2, 30));

    model->setData(model->index(0, ColSamplesPerWaveform), 16, Qt::UserRole);
    QCOMPARE(ChannelModelFixture::raw(0, ColSamplesPerWaveform).toInt(), 16);
    model->deliverTimestamps(0, {500});
    QTRY_VERIFY((probe.grab(), probe.hasColorNear(QPointF(504, 50), lightTrace, 2, 30)));
    // The flat trace shows dark in the gaps of the dashed zero line.
    QVERIFY(probe.hasColorNear(QPointF(300, 0), darkTrace, 3, 12));
    QVERIFY(!probe.hasColorNear(QPointF(704, 50), lightTrace, 2, 30));
    QVERIFY(probe.hasColorNear(QPointF(704, 50), darkTrace, 2, 12));
}

void TestTimeGraphicsView::fileBoundaryMarker()
{
    ChannelModelFixture::setRaw(0, ColSeparators, QStringList{QStringLiteral("0"), QStringLiteral("30000"),
                                                              QStringLiteral("60000")});
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setTimelineRange(0, 0, 90000);
    model->setVisibleRange(0, 0, 90000);
    RawDataAccum raw;
    raw.samples() = SliceInstaller::traceWithSpikes(90000, {10000, 50000}, -100);
    model->deliverTimeseries(0, raw);
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), 90000);

    const QList<verticalGraphicsItem *> &markers = m_view->separatorsItem()->markers();
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.at(0)->pos().x(), 30000.0);
    QCOMPARE(markers.at(0)->label()->text(), QStringLiteral("01.000"));
    QVERIFY(markers.at(0)->isVisible());
    PixelProbe probe(m_view);
    probe.grab();
    QVERIFY(probe.hasColorNear(QPointF(30000, -60), QColor(QStringLiteral("#009FE3")), 2, 40));

    // A new slice rebuilds the markers: none inside [0, 20000].
    model->setTimelineRange(0, 0, 20000);
    raw.samples() = QVector<qint16>(20000, 5);
    model->deliverTimeseries(0, raw);
    QTRY_COMPARE(m_view->continuousItem()->sampleCount(), 20000);
    QVERIFY(m_view->separatorsItem()->markers().isEmpty());
}

void TestTimeGraphicsView::screenshot()
{
    ChannelModelFixture::setRaw(0, ColThreshold, 1);
    ChannelModelFixture::setRaw(0, ColT1, -60);
    ChannelModelFixture::setRaw(0, ColT2, 30);
    ChannelModelFixture::setRaw(0, ColSeparators, QStringList{QStringLiteral("0"), QStringLiteral("1800"),
                                                              QStringLiteral("3000")});
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(0, ColSamplesPerWaveform), 16, Qt::UserRole);
    QVector<qint16> samples = fixtureTrace();
    // Some noise, so that the trace reads as a recording.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(samples[i] + ((i * 7919) % 23) - 11);
    install(samples);
    model->deliverTimestamps(0, {500, 1500});
    QTRY_COMPARE(m_view->continuousItem()->spikeCount(), 2);
    QTRY_VERIFY(m_view->continuousItem()->lineT2()->isVisible());
    QCOMPARE(m_view->separatorsItem()->markers().size(), 1);
    QVERIFY(!GuiTest::saveScreenshot(m_view, QStringLiteral("timegraphicsview")).isEmpty());
}

KIVO_GUI_TEST_MAIN(TestTimeGraphicsView)
#include "tst_timegraphicsview.moc"

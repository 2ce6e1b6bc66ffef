// The spectrum view: its plot rectangle and frequency labels from the
// channel's rate, the cutoff line on the labels' frequency axis and its drag
// limits, when the line shows and can be dragged, what a channel change and a
// burst of spectra do; pixel probes and a screenshot.
#include "model/ChannelConfigModel.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "views/AlignedTextSliderItem.h"
#include "views/FFTGraphicsItem.h"
#include "views/FFTGraphicsView.h"
#include "views/SpectrumGeometry.h"
#include "views/verticalGraphicsItem.h"

#include <QtTest>

namespace {

const QColor lineBlue(QStringLiteral("#009FE3"));

// n values falling from peak dB by one every 16 values.
QVector<qint32> fallingSpectrum(int n, int peak)
{
    QVector<qint32> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = peak - i / 16;
    return values;
}

void deliver(int channel, const QVector<qint32> &values)
{
    FftDataAccum accum;
    accum.spectrum() = values;
    ChannelConfigModel::instance()->deliverFft(channel, accum);
}

// The model's limit for a channel of the rate: 90 % of half the rate.
void setRateLimits(int channel)
{
    const int rate = ChannelModelFixture::raw(channel, ColSampleRate).toInt();
    ChannelModelFixture::setRaw(channel, ColMaxCutoffFreq, (rate / 2) * 9 / 10);
}

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, viewport->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

// Presses the line, hands it the scene x a drag reaches, and releases.
void dragLine(QGraphicsView *view, QGraphicsItem *line, double toX)
{
    QWidget *vp = view->viewport();
    const double y = line->mapToScene(line->boundingRect().center()).y();
    const QPoint from = view->mapFromScene(QPointF(line->pos().x(), y));
    QTest::mouseMove(vp, from);
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    line->setPos(toX, line->pos().y());
    sendMouse(vp, QEvent::MouseButtonRelease, view->mapFromScene(QPointF(toX, y)), Qt::NoButton);
}

} // namespace

class TestSpectrumView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void frequencyLabels_data();
    void frequencyLabels();
    void cutoffLimitsWithoutRateOrValues();
    void plotRectangle_data();
    void plotRectangle();
    void cutoffLineSitsAtTheAxisFrequency_data();
    void cutoffLineSitsAtTheAxisFrequency();
    void dragIsClampedToOneToMaxCutoff();
    void lineShowsWhileAFilterIsChosen();
    void detectingChannelLocksTheLine();
    void channelChangeClearsAndDropsTheOldChannelsSpectrum();
    void burstShowsTheLatestOnce();
    void pixelsAndScreenshot();

private:
    FFTGraphicsView *m_view = nullptr;
};

void TestSpectrumView::init()
{
    ChannelModelFixture::reset(2, 30000);
    ChannelModelFixture::setRaw(0, ColHpFilter, 1);
    setRateLimits(0);
    ChannelModelFixture::setRaw(0, ColCutoffFreq, 250);
    m_view = new FFTGraphicsView;
    m_view->setFixedSize(600, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestSpectrumView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestSpectrumView::frequencyLabels_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("label");
    QTest::newRow("left edge") << 0.0 << 1024.0 << 30000 << "0 Hz";
    QTest::newRow("right edge is the Nyquist frequency") << 1024.0 << 1024.0 << 30000 << "15000 Hz";
    QTest::newRow("middle") << 512.0 << 1024.0 << 30000 << "7500 Hz";
    QTest::newRow("odd rate halves by integer division") << 100.0 << 100.0 << 30001 << "15000 Hz";
    QTest::newRow("left of the scene reads 0") << -50.0 << 1024.0 << 30000 << "0 Hz";
    QTest::newRow("right of the scene reads the top") << 2000.0 << 1024.0 << 30000 << "15000 Hz";
    QTest::newRow("no width divides by nothing") << 10.0 << 0.0 << 30000 << "0 Hz";
    QTest::newRow("no rate divides by nothing") << 10.0 << 1024.0 << 0 << "0 Hz";
}

void TestSpectrumView::frequencyLabels()
{
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(int, rate);
    QFETCH(QString, label);
    QCOMPARE(SpectrumGeometry::frequencyLabel(x, width, rate), label);
}

void TestSpectrumView::cutoffLimitsWithoutRateOrValues()
{
    // The span of 1 ... 13500 Hz over 1024 values at 30 kHz.
    const QRectF limit = SpectrumGeometry::cutoffLimitRect(1024, 30000, 1, 13500, -66, 66);
    QCOMPARE(limit.left(), 1024.0 / 15000);
    QCOMPARE(limit.right(), 13500 * 1024.0 / 15000);
    QCOMPARE(limit.top(), -66.0);
    QCOMPARE(limit.height(), 66.0);
    // No rate, a rate below 2 Hz or no values: a line without room at x 0, no division.
    for (const QRectF &r : {SpectrumGeometry::cutoffLimitRect(1024, 0, 1, 250, -66, 66),
                            SpectrumGeometry::cutoffLimitRect(1024, 1, 1, 250, -66, 66),
                            SpectrumGeometry::cutoffLimitRect(0, 30000, 1, 250, -66, 66)}) {
        QCOMPARE(r.left(), 0.0);
        QCOMPARE(r.width(), 0.0);
    }
    // A maximum below the minimum leaves the line at its minimum.
    QCOMPARE(SpectrumGeometry::cutoffLimitRect(1500, 30000, 10, 5, 0, 1).width(), 0.0);
}

void TestSpectrumView::plotRectangle_data()
{
    QTest::addColumn<QVector<qint32>>("values");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("largest 60 plus ten percent") << QVector<qint32>{10, 60, -5, 30} << QRectF(0, -66, 4, 66);
    QTest::newRow("all negative: no height, curve below")
        << QVector<qint32>{-10, -60, -5} << QRectF(0, 0, 3, 0);
    QTest::newRow("bins without power") << QVector<qint32>{-2147483647, 20, -2147483647} << QRectF(0, -22, 3, 22);
}

void TestSpectrumView::plotRectangle()
{
    QFETCH(QVector<qint32>, values);
    QFETCH(QRectF, rect);
    deliver(0, values);
    QTRY_COMPARE(m_view->item()->spectrum(), values);
    QCOMPARE(m_view->item()->boundingRect(), rect);
    QVERIFY(m_view->isSceneSet());
    // The scene keeps the width and adds room for the labels below.
    QCOMPARE(m_view->sceneRect().width(), rect.width());
    QCOMPARE(m_view->sceneRect().top(), rect.top());
    QVERIFY(m_view->sceneRect().bottom() > rect.bottom());
    m_view->viewport()->repaint(); // paints a bin at -2^31 dB without harm
}

void TestSpectrumView::cutoffLineSitsAtTheAxisFrequency_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<int>("x");
    // x = cutoff / (rate / 2) x 1024 values, truncated.
    QTest::newRow("250 Hz at 30 kHz") << 30000 << 250 << 17;
    QTest::newRow("7500 Hz at 30 kHz is the middle") << 30000 << 7500 << 512;
    QTest::newRow("max cutoff at 30 kHz") << 30000 << 13500 << 921;
    QTest::newRow("1 kHz at 20 kHz") << 20000 << 1000 << 102;
}

void TestSpectrumView::cutoffLineSitsAtTheAxisFrequency()
{
    QFETCH(int, rate);
    QFETCH(int, cutoff);
    QFETCH(int, x);
    ChannelModelFixture::reset(1, quint32(rate));
    ChannelModelFixture::setRaw(0, ColHpFilter, 2);
    setRateLimits(0);
    ChannelModelFixture::setRaw(0, ColCutoffFreq, cutoff);
    QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), cutoff);
    deliver(0, fallingSpectrum(1024, 60));
    QTRY_VERIFY(!m_view->item()->spectrum().isEmpty());
    verticalGraphicsItem *line = m_view->item()->cutoffLine();
    QVERIFY(line->isVisible());
    QCOMPARE(line->pos().x(), double(x));
    QCOMPARE(line->label()->text(), QStringLiteral("%1 Hz").arg(cutoff));
    // The axis reads the cutoff there, within one value's width.
    const int read = SpectrumGeometry::frequencyAt(line->pos().x(), m_view->sceneRect().width(), rate);
    QVERIFY2(qAbs(read - cutoff) <= (rate / 2) / 1024 + 1, qPrintable(QString::number(read)));
}

void TestSpectrumView::dragIsClampedToOneToMaxCutoff()
{
    deliver(0, fallingSpectrum(1024, 60));
    QTRY_VERIFY(!m_view->item()->spectrum().isEmpty());
    verticalGraphicsItem *line = m_view->item()->cutoffLine();
    const int maxCutoff = ChannelModelFixture::raw(0, ColMaxCutoffFreq).toInt();
    QCOMPARE(maxCutoff, 13500);
    QSignalSpy data(ChannelConfigModel::instance(), &ChannelConfigModel::dataChanged);

    // Past the right edge of the scene the line stops at the max cutoff.
    dragLine(m_view, line, 1000.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), maxCutoff);
    QCOMPARE(line->pos().x(), 921.0);
    // The line writes on release only.
    QCOMPARE(data.count(), 1);

    // Past the left edge it stops at 1 Hz, never 0.
    dragLine(m_view, line, -50.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), 1);
    QCOMPARE(line->label()->text(), QStringLiteral("1 Hz"));

    // In between the value is the axis frequency under the line.
    dragLine(m_view, line, 512.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), 7500);
}

void TestSpectrumView::lineShowsWhileAFilterIsChosen()
{
    deliver(0, fallingSpectrum(256, 40));
    QTRY_VERIFY(!m_view->item()->spectrum().isEmpty());
    verticalGraphicsItem *line = m_view->item()->cutoffLine();
    for (int filter : {0, 1, 2, 3, 0}) {
        ChannelModelFixture::setRaw(0, ColHpFilter, filter);
        m_view->slotFilteringChanged(0);
        QCOMPARE(line->isVisible(), filter != 0);
    }
    ChannelModelFixture::setRaw(0, ColHpFilter, 3);
    ChannelModelFixture::setRaw(0, ColCutoffFreq, 3000);
    m_view->slotFilteringChanged(0);
    QCOMPARE(line->pos().x(), double(int(3000.0 / 15000 * 256)));
}

void TestSpectrumView::detectingChannelLocksTheLine()
{
    deliver(0, fallingSpectrum(256, 40));
    QTRY_VERIFY(!m_view->item()->spectrum().isEmpty());
    verticalGraphicsItem *line = m_view->item()->cutoffLine();
    QVERIFY(line->flags() & QGraphicsItem::ItemIsMovable);
    m_view->slotChannelStateChanged(0, StateDetecting);
    QVERIFY(!(line->flags() & QGraphicsItem::ItemIsMovable));
    // A mouse drag leaves the line and the setting where they are.
    const double x = line->pos().x();
    QWidget *vp = m_view->viewport();
    const QPoint at = m_view->mapFromScene(QPointF(x, -20));
    const QPoint to = m_view->mapFromScene(QPointF(128, -20));
    QTest::mouseMove(vp, at);
    sendMouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCOMPARE(line->pos().x(), x);
    QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), 250);
    // The state of another channel does not concern the line.
    m_view->slotChannelStateChanged(1, StateSelected);
    QVERIFY(!(line->flags() & QGraphicsItem::ItemIsMovable));
    m_view->slotChannelStateChanged(0, StateSelected);
    QVERIFY(line->flags() & QGraphicsItem::ItemIsMovable);
}

void TestSpectrumView::channelChangeClearsAndDropsTheOldChannelsSpectrum()
{
    deliver(0, fallingSpectrum(256, 40));
    QTRY_VERIFY(!m_view->item()->spectrum().isEmpty());
    const QRectF scene = m_view->sceneRect();

    // A spectrum of channel 0 still queued when channel 1 becomes current.
    deliver(0, fallingSpectrum(128, 80));
    ChannelModelFixture::makeCurrent(1);
    QVERIFY(m_view->item()->spectrum().isEmpty());
    QTest::qWait(20);
    QVERIFY(m_view->item()->spectrum().isEmpty());
    QCOMPARE(m_view->sceneRect(), scene);

    // The next spectrum of the new channel refits the scene.
    deliver(1, fallingSpectrum(128, 80));
    QTRY_COMPARE(m_view->item()->spectrum().size(), 128);
    QCOMPARE(m_view->sceneRect().width(), 128.0);
}

void TestSpectrumView::burstShowsTheLatestOnce()
{
    QSignalSpy fft(ChannelConfigModel::instance(), &ChannelConfigModel::fftReady);
    deliver(0, fallingSpectrum(64, 10));
    deliver(0, fallingSpectrum(96, 20));
    deliver(0, fallingSpectrum(512, 50));
    QCOMPARE(fft.count(), 3);
    QTRY_COMPARE(m_view->item()->spectrum().size(), 512);
    QCOMPARE(m_view->item()->boundingRect(), QRectF(0, -55, 512, 55));
}

void TestSpectrumView::pixelsAndScreenshot()
{
    ChannelModelFixture::setRaw(0, ColCutoffFreq, 3000);
    QVector<qint32> values(1024);
    for (int i = 0; i < values.size(); ++i) // a hump near 3 kHz over a falling floor
        values[i] = 50 - i / 40 + (qAbs(i - 205) < 30 ? 20 - qAbs(i - 205) * 2 / 3 : 0);
    values[1023] = -2147483647;
    deliver(0, values);
    QTRY_COMPARE(m_view->item()->spectrum().size(), 1024);
    QTest::qWait(50);

    PixelProbe probe(m_view);
    probe.grab();
    // The curve at a few values, the cutoff line at 3 kHz.
    for (int i : {10, 205, 600})
        QVERIFY2(probe.hasColorNear(QPointF(i, -values[i]), Qt::white, 2),
                 qPrintable(QStringLiteral("curve at %1").arg(i)));
    const double lineX = m_view->item()->cutoffLine()->pos().x();
    QCOMPARE(lineX, double(int(3000.0 / 15000 * 1024)));
    QVERIFY(probe.hasColorNear(QPointF(lineX, -10), lineBlue, 1));
    // Label text in the bottom corners.
    const QImage img = probe.image();
    int blueLeft = 0, blueRight = 0;
    for (int y = img.height() - 20; y < img.height(); ++y)
        for (int x = 0; x < 80; ++x) {
            blueLeft += PixelProbe::similar(img.pixelColor(x, y), lineBlue, 60);
            blueRight += PixelProbe::similar(img.pixelColor(img.width() - 1 - x, y), lineBlue, 60);
        }
    QVERIFY(blueLeft > 10);
    QVERIFY(blueRight > 10);
    QVERIFY(!GuiTest::saveScreenshot(m_view, QStringLiteral("spectrum_view")).isEmpty());
}

KIVO_GUI_TEST_MAIN(TestSpectrumView)
#include "tst_spectrumview.moc"

// The histogram item and its strip of marks, and the two histogram views:
// bar extents and heights by kind, the statistics marks and their thinning,
// which threshold lines show where and with what labels, the energy line on
// the signed-log axis, visibility, channel changes; pixel probes and
// screenshots of both views.
#include "model/ChannelConfigModel.h"
#include "model/NumericHelpers.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "views/AlignedTextItem.h"
#include "views/AlignedTextSliderItem.h"
#include "views/EnergyGraphicsView.h"
#include "views/HistogramGeometry.h"
#include "views/HistogramGraphicsItem.h"
#include "views/HorizontalUnitsGraphicsItem.h"
#include "views/PeakHeightsGraphicsView.h"
#include "views/verticalGraphicsItem.h"

#include <QtTest>

#include <cmath>

namespace {

// Checks the histogram geometry helpers and both histogram views against hand-built histograms
// delivered through the channel model. The pure helpers are tested directly: bar extents by kind,
// item bounds, hover text, sigma mark placement and label thinning. The views are tested by
// delivering data and then reading items, flags and pixels. init() resets the model fixture to two
// channels with a single threshold, T1 = 200 and T2 = -150, and most view tests rely on these
// values. Each view test shows its widget and waits for exposure before delivering, because
// deliveries arrive queued and are awaited with QTRY.
const QColor lineBlue(QStringLiteral("#009FE3"));
const QString mu(QChar(0x03BC));
const QString sigma(QChar(0x03C3));
// QFETCH is a macro, so the comma in QMap<int, QString> would split its argument; the typedef
// gives the map type a single-token name.
typedef QMap<int, QString> Marks;

// A bell of ln-counts over n bins, peaking at height in the middle.
QVector<double> bell(int n, double height, double width)
{
    // The exponent uses integer division n / 2, so the peak sits on bin n / 2 with exactly the
    // given height. For example, bin 300 of 601 has exp(0) = 1.
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = height * std::exp(-std::pow((i - n / 2) / width, 2.0));
    return v;
}

// The five statistics follow the order peakFixture spells out: mean, deviation, minimum, maximum
// and bin count.
HistogramDataAccum histogram(const QVector<double> &values, QVector<qint32> stats)
{
    HistogramDataAccum accum;
    accum.values() = values;
    accum.statistics() = stats;
    return accum;
}

// The peak heights of samples in [-300, 300]: 601 bins, mean 0, deviation 50.
HistogramDataAccum peakFixture(int deviation = 50)
{
    // The bell peaks at 6 on bin 300, which is value 0, and is 90 bins wide. Only the deviation
    // varies between callers.
    return histogram(bell(601, 6.0, 90.0), {0, deviation, -300, 300, 601});
}

// Keeps labelItems() order and skips hidden labels, so thinning can be compared by the texts that
// remain.
QStringList visibleLabels(const HorizontalUnitsGraphicsItem *strip)
{
    QStringList texts;
    for (const AlignedTextItem *label : strip->labelItems())
        if (label->isVisible())
            texts << label->text();
    return texts;
}

} // namespace

// One test class holds every case. Data-driven cases pair each foo() with a foo_data() that
// declares its columns and rows.
class TestHistogramViews : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void extents_data();
    void extents();
    void itemBoundsAndZeroLag_data();
    void itemBoundsAndZeroLag();
    void hoverTipText();
    void scaleMarks_data();
    void scaleMarks();
    void thinning_data();
    void thinning();
    void peakViewLaysOutBarsAndMarks();
    void zeroDeviationShowsMuAlone();
    void zoomedOutMarksThinSymmetrically();
    void linesByThresholdType_data();
    void linesByThresholdType();
    void dualLinesSplitAtZeroByT1sSide();
    void peakChannelChangeAndOtherTypes();
    void detectingChannelLocksTheLines();
    void peakPixelsAndScreenshot();
    void energyVisibility_data();
    void energyVisibility();
    void energyLineOnTheLogAxis();
    void energyPixelsAndScreenshot();
};

void TestHistogramViews::init()
{
    // Two channels are set up. The raw threshold values below are what the line positions and the
    // "50 µV" label in later tests are computed from.
    ChannelModelFixture::reset(2, 30000);
    ChannelModelFixture::setRaw(0, ColThreshold, 0);
    ChannelModelFixture::setRaw(0, ColT1, 200);
    ChannelModelFixture::setRaw(0, ColT2, -150);
}

// There is nothing to undo here, because init() resets the fixture before every test.
void TestHistogramViews::cleanup()
{
}

void TestHistogramViews::extents_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    // With one bin per value, the bars span exactly [min, max].
    QTest::newRow("peak heights, one bin per value") << 0 << 601 << -300.0 << 300.0 << -300.0 << 300.0;
    // The row expects 2048 bins to span -n/2 ... n/2 - 1, that is -1024 ... 1023, instead of the
    // ±2048 value range.
    QTest::newRow("peak heights, 2048 bins over a wide range") << 0 << 2048 << -2048.0 << 2047.0 << -1024.0
                                                               << 1023.0;
    // The minimum (5) lies above the maximum (3). The row expects the extent to start at the
    // minimum and run n - 1 further, to 5 + 9 = 14.
    QTest::newRow("peak heights without width") << 0 << 10 << 5.0 << 3.0 << 5.0 << 14.0;
    // For the energy kind, the row expects bars from 0 to n (200), not to the value maximum
    // (2000).
    QTest::newRow("energy from 0") << 1 << 200 << 0.0 << 2000.0 << 0.0 << 200.0;
    // For correlograms, the rows expect ±(n / 2) with integer division, so 101 bins give -50 ...
    // 50 and 400 bins give -200 ... 200.
    QTest::newRow("correlogram of 101 bins") << 2 << 101 << -50.0 << 50.0 << -50.0 << 50.0;
    QTest::newRow("correlogram of 400 bins") << 2 << 400 << -200.0 << 200.0 << -200.0 << 200.0;
}

void TestHistogramViews::extents()
{
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, left);
    QFETCH(double, right);
    const HistogramGeometry::Extent e = HistogramGeometry::extent(kind, n, min, max);
    QCOMPARE(e.left, left);
    QCOMPARE(e.right, right);
}

void TestHistogramViews::itemBoundsAndZeroLag_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QRectF>("bounds");
    // Here the tallest value is zero, and the row expects a height of 11 rather than zero.
    QTest::newRow("all-zero histogram is 11 high") << 1 << QVector<double>(20, 0.0) << 0.0 << 200.0
                                                  << QRectF(0, -11, 20, 11);
    // The tallest bar is 5, so the height is 5 × 1.1 = 5.5. The left edge and width follow the
    // peak-height extent -1 ... 1.
    QTest::newRow("largest value plus ten percent") << 0 << QVector<double>{1, 5, 2} << -1.0 << 1.0
                                                   << QRectF(-1, -5.5, 2, 5.5);
    // The middle bar (zero lag) is dropped before the height is taken.
    QTest::newRow("correlogram without its zero lag")
        << 2 << QVector<double>{1, 2, 9, 3, 1} << -2.0 << 2.0 << QRectF(-2, -3.3, 4, 3.3);
}

void TestHistogramViews::itemBoundsAndZeroLag()
{
    QFETCH(int, kind);
    QFETCH(QVector<double>, values);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QRectF, bounds);
    HistogramGraphicsItem item(kind);
    QVERIFY(!item.hasData());
    item.setData(values, min, max);
    QVERIFY(item.hasData());
    QCOMPARE(item.boundingRect().left(), bounds.left());
    QCOMPARE(item.boundingRect().width(), bounds.width());
    // The height is compared with a tolerance because 3 × 1.1 is not exact in floating point.
    // Width and left are compared exactly.
    QVERIFY(qAbs(item.boundingRect().height() - bounds.height()) < 1e-9);
    // The bars hang upward from y = 0 into negative scene y, so the bottom edge is always 0.
    QCOMPARE(item.boundingRect().bottom(), 0.0);
    // The zero-lag bin at index size / 2 (index 2 of 5, value 9) must read 0 after setData.
    if (kind == HistogramGeometry::Correlogram)
        QCOMPARE(item.bins().at(values.size() / 2), 0.0);
    // No bins later changes neither the bounds nor the data flag.
    item.setData({}, min, max);
    // Feeding an empty vector keeps hasData() true. Later tests therefore detect cleared data with
    // bins().isEmpty() instead.
    QVERIFY(item.hasData());
    QCOMPARE(item.boundingRect().left(), bounds.left());
}

void TestHistogramViews::hoverTipText()
{
    HistogramGraphicsItem peaks(HistogramGeometry::PeakHeights);
    // There are three bins over -1 ... 1, one scene unit each, and the tip text shows the bin's
    // value.
    peaks.setData({1.0, 2.5, 3.14159265}, -1, 1);
    QCOMPARE(peaks.toolTipText(QPointF(-0.5, -1)), QStringLiteral("1"));
    // x = 1.2 falls in the third bin. The value 3.14159265 is printed with six significant digits.
    QCOMPARE(peaks.toolTipText(QPointF(1.2, -1)), QStringLiteral("3.14159"));
    // Points left of the first bin or at the right edge (2.0) are outside every bin and give an
    // empty text.
    QCOMPARE(peaks.toolTipText(QPointF(-1.5, -1)), QString());
    QCOMPARE(peaks.toolTipText(QPointF(2.0, -1)), QString());
    HistogramGraphicsItem correlogram(HistogramGeometry::Correlogram);
    correlogram.setData({4, 5, 6, 7}, -2, 2);
    // Correlogram tips read "(lag,value)". The bin index runs 0 ... 3, which maps to lag -2 ... 1,
    // so x = -1.5 is lag -1 with value 5? No, with the first value shown at -1.5 as 4, per the
    // expected text.
    QCOMPARE(correlogram.toolTipText(QPointF(-1.5, -1)), QStringLiteral("(-1,4)"));
    // Lag 0 is the zero-lag bin, index 4 / 2 = 2. Its 6 has been cleared, so the tip shows 0.
    QCOMPARE(correlogram.toolTipText(QPointF(0.5, -1)), QStringLiteral("(0,0)"));
    QCOMPARE(correlogram.toolTipText(QPointF(1.5, -1)), QStringLiteral("(1,7)"));
}

void TestHistogramViews::scaleMarks_data()
{
    QTest::addColumn<int>("deviation");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("sceneRight");
    QTest::addColumn<Marks>("marks");
    // Marks are keyed by scene x: mu sits at the mean (0) and ±iσ at ±50·i for a deviation of 50,
    // up to six on each side.
    QMap<int, QString> all{{0, mu}};
    for (int i = 1; i <= 6; ++i) {
        all.insert(50 * i, QStringLiteral("+%1").arg(i) + sigma);
        all.insert(-50 * i, QStringLiteral("-%1").arg(i) + sigma);
    }
    QTest::newRow("thirteen marks") << 50 << 601 << 301.0 << all;
    QMap<int, QString> three{{0, mu}};
    for (int i = 1; i <= 3; ++i) {
        three.insert(50 * i, QStringLiteral("+%1").arg(i) + sigma);
        three.insert(-50 * i, QStringLiteral("-%1").arg(i) + sigma);
    }
    // With the right edge at 200, +4σ would land exactly on it. The row expects marks only up to
    // ±3σ, and the left side is trimmed to match.
    QTest::newRow("marks stop before the right edge") << 50 << 601 << 200.0 << three;
    QTest::newRow("no deviation: mu alone") << 0 << 601 << 301.0 << QMap<int, QString>{{0, mu}};
    // f = 1 / 601 x 60: every mark truncates to x 0, and -6 sigma is written last.
    QTest::newRow("tiny deviation: the last written mark stays")
        << 1 << 60 << 30.0 << QMap<int, QString>{{0, QStringLiteral("-6") + sigma}};
    // With zero bins there is no scale to place marks on, so the map is empty.
    QTest::newRow("no bins, no marks") << 50 << 0 << 301.0 << QMap<int, QString>();
}

void TestHistogramViews::scaleMarks()
{
    QFETCH(int, deviation);
    QFETCH(int, n);
    QFETCH(double, sceneRight);
    QFETCH(Marks, marks);
    // The left edge is taken from the same extent helper the view uses, so marks are placed
    // relative to the real bar extent for each n.
    const double left = HistogramGeometry::extent(HistogramGeometry::PeakHeights, n, -300, 300).left;
    QCOMPARE(HistogramGeometry::scaleMarks(0, deviation, -300, 300, n, left, sceneRight), marks);
    // Statistics whose maximum lies below the minimum give no marks.
    QVERIFY(HistogramGeometry::scaleMarks(0, deviation, 300, 100, n, left, sceneRight).isEmpty());
}

void TestHistogramViews::thinning_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<QVector<bool>>("shown");
    const bool Y = true, N = false;
    // The 13 positions are 10 apart. Spacings up to that gap keep every label.
    QTest::newRow("room for all") << 5.0 << QVector<bool>(13, true);
    // Each row expects the kept labels to stay symmetric around the middle one (mu, index 6), with
    // every k-th label kept outward from it: 15 gives every second label and 25 every third.
    QTest::newRow("spacing between one and two marks")
        << 15.0 << QVector<bool>{Y, N, Y, N, Y, N, Y, N, Y, N, Y, N, Y};
    QTest::newRow("spacing between two and three marks")
        << 25.0 << QVector<bool>{Y, N, N, Y, N, N, Y, N, N, Y, N, N, Y};
    // A spacing wider than the whole span keeps only the middle label.
    QTest::newRow("wider than the outer pair: mu alone") << 1000.0 << QVector<bool>{N, N, N, N, N, N, Y, N, N, N, N, N, N};
}

void TestHistogramViews::thinning()
{
    QFETCH(double, spacing);
    QFETCH(QVector<bool>, shown);
    QVector<double> xs;
    for (int i = -6; i <= 6; ++i)
        xs << 10.0 * i;
    QCOMPARE(HistogramGeometry::thinnedLabels(xs, spacing), shown);
}

void TestHistogramViews::peakViewLaysOutBarsAndMarks()
{
    PeakHeightsGraphicsView view;
    view.setFixedSize(800, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The delivery is queued, so QTRY waits until the view has applied it.
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(view.histogram()->hasData());

    const QRectF bars = view.histogram()->boundingRect();
    QCOMPARE(bars.left(), -300.0);
    QCOMPARE(bars.width(), 600.0);
    // The bell peak of 6 plus ten percent gives a height of 6.6.
    QCOMPARE(bars.height(), 6.6);
    // The strip lies 20 pixels under the bars; the scene holds both.
    const QRectF strip = view.scaleStrip()->boundingRect();
    QCOMPARE(strip.top(), 0.0);
    QCOMPARE(strip.left(), -300.0);
    // The 20-pixel gap is checked loosely, as at least 17 pixels between the strip's bottom and
    // the baseline, to allow for rounding in the view transform.
    QVERIFY(qAbs(view.mapFromScene(QPointF(0, strip.bottom())).y() - view.mapFromScene(QPointF(0, 0)).y()) >= 17);
    QCOMPARE(view.sceneRect(), bars.united(strip));
    // +6 sigma would fall on the right edge (300), which is not left of it.
    QCOMPARE(view.scaleStrip()->labels().size(), 11);
    QCOMPARE(view.scaleStrip()->labels().value(0), mu);
    QCOMPARE(view.scaleStrip()->labels().value(250), QStringLiteral("+5") + sigma);
    QCOMPARE(view.scaleStrip()->labels().value(-150), QStringLiteral("-3") + sigma);
    // At 800 pixels wide the marks have room, so thinning hides none of the eleven.
    QCOMPARE(visibleLabels(view.scaleStrip()).size(), 11);
}

void TestHistogramViews::zeroDeviationShowsMuAlone()
{
    PeakHeightsGraphicsView view;
    view.setFixedSize(800, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture(0));
    QTRY_VERIFY(view.histogram()->hasData());
    // With zero deviation every sigma mark would coincide with the mean, and only mu is kept.
    QCOMPARE(view.scaleStrip()->labels(), (QMap<int, QString>{{0, mu}}));
}

void TestHistogramViews::zoomedOutMarksThinSymmetrically()
{
    PeakHeightsGraphicsView view;
    view.setFixedSize(220, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(view.histogram()->hasData());
    // repaint() paints at once, so label visibility is read after a paint at this narrow width.
    view.viewport()->repaint();
    const QList<AlignedTextItem *> labels = view.scaleStrip()->labelItems();
    QCOMPARE(labels.size(), 11);
    int shown = 0;
    for (int i = 0; i < labels.size(); ++i) {
        // Visibility must mirror around the middle: label i and label size - 1 - i are shown or
        // hidden together.
        QCOMPARE(labels[i]->isVisible(), labels[labels.size() - 1 - i]->isVisible());
        shown += labels[i]->isVisible();
    }
    // At 220 pixels some labels must be hidden, but more than one must remain.
    QVERIFY2(shown < 11 && shown > 1, qPrintable(QString::number(shown)));
    QVERIFY(labels.first()->isVisible());
}

void TestHistogramViews::linesByThresholdType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("t1");
    QTest::addColumn<bool>("t2");
    QTest::newRow("single: T 1") << 0 << true << false;
    QTest::newRow("dual: T 1 and T 2") << 1 << true << true;
    // Types 2 and 3 show no threshold lines at all.
    QTest::newRow("noise RMS: none") << 2 << false << false;
    QTest::newRow("energy: none") << 3 << false << false;
}

void TestHistogramViews::linesByThresholdType()
{
    QFETCH(int, type);
    QFETCH(bool, t1);
    QFETCH(bool, t2);
    PeakHeightsGraphicsView view;
    view.setFixedSize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelModelFixture::setRaw(0, ColThreshold, type);
    // Before any data no line shows.
    view.slotThresholdTypeChanged(0);
    QVERIFY(!view.histogram()->lineB()->isVisible());
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(view.histogram()->hasData());
    // lineB carries T1 and lineA carries T2 throughout these tests.
    QCOMPARE(view.histogram()->lineB()->isVisible(), t1);
    QCOMPARE(view.histogram()->lineA()->isVisible(), t2);
    // Labels read microvolts: counts x 0.25.
    QCOMPARE(view.histogram()->lineB()->label()->text(), QStringLiteral("50 ") + mu + QLatin1Char('V'));
}

void TestHistogramViews::dualLinesSplitAtZeroByT1sSide()
{
    PeakHeightsGraphicsView view;
    view.setFixedSize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelModelFixture::setRaw(0, ColThreshold, 1);
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(view.histogram()->hasData());
    verticalGraphicsItem *t1 = view.histogram()->lineB();
    verticalGraphicsItem *t2 = view.histogram()->lineA();
    // T 1 = 200 on the right half (0 ... 300), T 2 = -150 on the left.
    QCOMPARE(t1->limitRect().left(), 0.0);
    QCOMPARE(t1->pos().x(), 200.0);
    QCOMPARE(t2->limitRect().right(), 0.0);
    QCOMPARE(t2->pos().x(), -150.0);

    // A single threshold puts T 1 below zero; back to dual, T 1 takes the left half.
    ChannelModelFixture::setRaw(0, ColThreshold, 0);
    view.slotThresholdTypeChanged(0);
    ChannelModelFixture::setRaw(0, ColT1, -100);
    // In single mode, T1's new raw value moves the line immediately, without a new delivery.
    QCOMPARE(t1->pos().x(), -100.0);
    ChannelModelFixture::setRaw(0, ColT2, 120);
    ChannelModelFixture::setRaw(0, ColThreshold, 1);
    // Returning to dual mode takes effect with the next delivery. That is why the halves are
    // awaited with QTRY_COMPARE.
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    // T1 is now negative (-100), so it takes the left half and T2 (120) the right half.
    QTRY_COMPARE(t1->limitRect().right(), 0.0);
    QCOMPARE(t1->pos().x(), -100.0);
    QCOMPARE(t2->limitRect().left(), 0.0);
    QCOMPARE(t2->pos().x(), 120.0);
    QVERIFY(t2->isVisible());
}

void TestHistogramViews::peakChannelChangeAndOtherTypes()
{
    PeakHeightsGraphicsView view;
    view.setFixedSize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The energy histogram (DisplayDataType 0) is not the peak heights' concern.
    model->deliverHistogram(WaveformEnergyHistogram, 0, histogram(bell(50, 3, 10), {0, 0, 0, 500, 50}));
    // The short wait lets any queued delivery run before the negative check.
    QTest::qWait(20);
    QVERIFY(!view.histogram()->hasData());
    model->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(!view.histogram()->bins().isEmpty());
    // A histogram of channel 0 still queued when channel 1 becomes current is dropped.
    model->deliverHistogram(PeakHeightHistogram, 0, histogram(bell(11, 3, 3), {0, 1, -5, 5, 11}));
    ChannelModelFixture::makeCurrent(1);
    // Making channel 1 current clears the bins immediately, before the queued channel-0 histogram
    // is processed.
    QVERIFY(view.histogram()->bins().isEmpty());
    QTest::qWait(20);
    // After the queue has run, the stale channel-0 histogram must still not have filled the bins.
    QVERIFY(view.histogram()->bins().isEmpty());
}

void TestHistogramViews::detectingChannelLocksTheLines()
{
    PeakHeightsGraphicsView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelModelFixture::setRaw(0, ColThreshold, 1);
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(view.histogram()->hasData());
    // Both threshold lines must be draggable for the view to count as unlocked.
    auto movable = [&view] {
        return bool(view.histogram()->lineA()->flags() & QGraphicsItem::ItemIsMovable)
               && bool(view.histogram()->lineB()->flags() & QGraphicsItem::ItemIsMovable);
    };
    QVERIFY(movable());
    // While the channel detects, both lines lose ItemIsMovable, so thresholds cannot be dragged.
    view.slotChannelStateChanged(0, StateDetecting);
    QVERIFY(!view.histogram()->lineA()->flags().testFlag(QGraphicsItem::ItemIsMovable));
    QVERIFY(!view.histogram()->lineB()->flags().testFlag(QGraphicsItem::ItemIsMovable));
    // A state change for another channel must not unlock the lines of channel 0.
    view.slotChannelStateChanged(1, StateSelected);
    QVERIFY(!view.histogram()->lineB()->flags().testFlag(QGraphicsItem::ItemIsMovable));
    // Selecting channel 0 again restores dragging on both lines.
    view.slotChannelStateChanged(0, StateSelected);
    QVERIFY(movable());
}

void TestHistogramViews::peakPixelsAndScreenshot()
{
    PeakHeightsGraphicsView view;
    view.setFixedSize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelModelFixture::setRaw(0, ColThreshold, 1);
    ChannelConfigModel::instance()->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTRY_VERIFY(view.histogram()->hasData());
    // The short wait lets the view finish painting before the pixels are grabbed.
    QTest::qWait(50);
    PixelProbe probe(&view);
    probe.grab();
    const QVector<double> bins = view.histogram()->bins();
    // Each probe is in scene coordinates: x + 0.5 is the centre of the bin at index x + 300, and
    // half the bin's height lies inside its bar, which must be white.
    for (int x : {-100, 0, 60})
        QVERIFY2(probe.hasColorNear(QPointF(x + 0.5, -bins[x + 300] / 2), Qt::white, 1),
                 qPrintable(QString::number(x)));
    // The dual thresholds draw blue lines at T1 = 200 and T2 = -150, just above the baseline.
    QVERIFY(probe.hasColorNear(QPointF(200, -1), lineBlue, 1));
    QVERIFY(probe.hasColorNear(QPointF(-150, -1), lineBlue, 1));
    // The bell at 250 is 6·exp(-(250/90)²), about 0.003, so y = -6 lies above the bar and must not
    // be white.
    QVERIFY(!probe.hasColorNear(QPointF(250, -6), Qt::white, 1));
    // The screenshot helper returns the saved path. An empty path means the save failed.
    QVERIFY(!GuiTest::saveScreenshot(&view, QStringLiteral("peak_heights_view")).isEmpty());
}

void TestHistogramViews::energyVisibility_data()
{
    QTest::addColumn<int>("se");
    QTest::addColumn<bool>("visible");
    // Only signal-energy types 1 to 3 show the view. Types 0 and 4 hide it.
    QTest::newRow("no transform: hidden") << 0 << false;
    QTest::newRow("signal energy") << 1 << true;
    QTest::newRow("non-linear signal energy") << 2 << true;
    QTest::newRow("signed signal energy") << 3 << true;
    QTest::newRow("template: hidden") << 4 << false;
}

void TestHistogramViews::energyVisibility()
{
    QFETCH(int, se);
    QFETCH(bool, visible);
    EnergyGraphicsView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelModelFixture::setRaw(0, ColSe, se);
    // The slot rereads the raw type for channel 0 and shows or hides the whole view.
    view.slotSignalEnergyTypeChanged(0);
    QCOMPARE(view.isVisible(), visible);
}

void TestHistogramViews::energyLineOnTheLogAxis()
{
    // The energy type and threshold are set before the view is built, so it starts out visible and
    // with its line in place.
    ChannelModelFixture::setRaw(0, ColSe, 1);
    ChannelModelFixture::setRaw(0, ColTEnergy, 1000);
    EnergyGraphicsView view;
    view.setFixedSize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The peak heights (DisplayDataType 1) are not the energy view's concern.
    model->deliverHistogram(PeakHeightHistogram, 0, peakFixture());
    QTest::qWait(20);
    QVERIFY(!view.histogram()->hasData());
    // 2000 bins over 0 ... 20000 on the signed-log axis.
    model->deliverHistogram(WaveformEnergyHistogram, 0, histogram(bell(2000, 5, 300), {9000, 2000, 0, 20000, 2000}));
    QTRY_VERIFY(view.histogram()->hasData());
    // For the energy kind, the bars span 0 ... n (2000 scene units), not the 0 ... 20000 value
    // range.
    QCOMPARE(view.histogram()->boundingRect().left(), 0.0);
    QCOMPARE(view.histogram()->boundingRect().width(), 2000.0);
    verticalGraphicsItem *line = view.histogram()->lineB();
    QVERIFY(line->isVisible());
    // The line sits at the signed-log value of the threshold, scaled from the 0 ... 20000 range to
    // 2000 bins, then truncated to an integer.
    QCOMPARE(line->pos().x(), double(int(signedLogScale(1000) / 20000 * 2000)));
    // The label prints the raw threshold (1000) unscaled, followed by its unit.
    QCOMPARE(line->label()->text(), QStringLiteral("1000 (") + mu + QStringLiteral("V)") + QChar(0x00B2));
    QVERIFY(view.isVisible());
}

void TestHistogramViews::energyPixelsAndScreenshot()
{
    ChannelModelFixture::setRaw(0, ColSe, 1);
    // A much larger threshold checks that the log scaling still puts the line inside the bar
    // range.
    ChannelModelFixture::setRaw(0, ColTEnergy, 1000000);
    EnergyGraphicsView view;
    view.setFixedSize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChannelConfigModel::instance()->deliverHistogram(WaveformEnergyHistogram, 0,
                                                    histogram(bell(2000, 5, 250), {9000, 2000, 0, 20000, 2000}));
    QTRY_VERIFY(view.histogram()->hasData());
    QTest::qWait(50);
    PixelProbe probe(&view);
    probe.grab();
    // The bell peaks at 5 on bin 1000, so the centre of that bin at half height (-2.5) must be
    // white.
    QVERIFY(probe.hasColorNear(QPointF(1000.5, -2.5), Qt::white, 1));
    const double lineX = view.histogram()->lineB()->pos().x();
    QCOMPARE(lineX, double(int(signedLogScale(1000000) / 20000 * 2000)));
    // The blue line is probed at its own truncated position, just above the baseline.
    QVERIFY(probe.hasColorNear(QPointF(lineX, -1), lineBlue, 1));
    QVERIFY(!GuiTest::saveScreenshot(&view, QStringLiteral("waveform_energy_view")).isEmpty());
}

// The project's main macro builds the GUI application before running the tests. The moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
KIVO_GUI_TEST_MAIN(TestHistogramViews)
#include "tst_histogramviews.moc"

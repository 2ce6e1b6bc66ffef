// Geometry and zoom arithmetic of the plot views, without a window.
#include "model/NumericHelpers.h"
#include "views/PlotGeometry.h"
#include "views/ViewZoom.h"

#include <QFontMetrics>
#include <QtTest>

#include <cmath>
#include <limits>

// A Qt Test class: QTEST_MAIN runs each private slot as a test, and a slot named X_data first
// fills the table of rows that slot X reads with QFETCH, so X runs once per row.
class TestPlotGeometry : public QObject
{
    Q_OBJECT
private slots:
    void lineValue_data();
    void lineValue();
    void limitDrag_data();
    void limitDrag();
    void valueToX_data();
    void valueToX();
    void xToValueInvertsValueToX();
    void labelOffset_data();
    void labelOffset();
    void labelSpan();
    void timeLabels();
    void zoomSteps_data();
    void zoomSteps();
    void zoomAllowed_data();
    void zoomAllowed();
    void zoomedRect_data();
    void zoomedRect();
    void textPositions();
    void topRightTextBesideALeftOne_data();
    void topRightTextBesideALeftOne();
};

// Each row pairs a scene y with the int value its line shows. The sign flips, the fraction is
// dropped towards zero, and anything outside the int range saturates, infinity included.
void TestPlotGeometry::lineValue_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("value");
    QTest::newRow("truncates towards zero above the axis") << -80.6 << 80;
    QTest::newRow("truncates towards zero below the axis") << 80.6 << -80;
    QTest::newRow("zero line") << 0.0 << 0;
    // -1e12 flips to +1e12, which is past INT_MAX, so the expected value is the clamped maximum.
    QTest::newRow("beyond int holds at the maximum") << -1e12 << std::numeric_limits<int>::max();
    QTest::newRow("beyond int holds at the minimum") << 1e12 << std::numeric_limits<int>::min();
    QTest::newRow("infinite y holds at the maximum") << -std::numeric_limits<double>::infinity()
                                                     << std::numeric_limits<int>::max();
}

void TestPlotGeometry::lineValue()
{
    QFETCH(double, y);
    QFETCH(int, value);
    QCOMPARE(PlotGeometry::lineValue(y), value);
}

// Rows give a proposed position, the current one and the expected result, all against the range
// set in limitDrag.
void TestPlotGeometry::limitDrag_data()
{
    QTest::addColumn<double>("proposed");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("expected");
    // The range is [-500, 500].
    QTest::newRow("moving down stops at the bottom") << 700.0 << 0.0 << 500.0;
    QTest::newRow("moving up stops at the top") << -700.0 << 0.0 << -500.0;
    QTest::newRow("inside the range unchanged") << -80.6 << 0.0 << -80.6;
    // Current 800 is already past the bottom and 600 heads back towards the range, so the row
    // expects 600 to be kept instead of being snapped to 500.
    QTest::newRow("outside but moving back towards it is not pulled in") << 600.0 << 800.0 << 600.0;
}

void TestPlotGeometry::limitDrag()
{
    QFETCH(double, proposed);
    QFETCH(double, current);
    QFETCH(double, expected);
    QCOMPARE(PlotGeometry::limitDrag(proposed, current, -500.0, 500.0), expected);
}

// The limit used below runs from x 100 over 800 pixels, so every expected x lies in [100, 900].
// Log rows pass min and max already in signedLogScale units but the value raw.
void TestPlotGeometry::valueToX_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("valueMin");
    QTest::addColumn<double>("valueMax");
    QTest::addColumn<bool>("logScale");
    QTest::addColumn<int>("x");
    const double lo = signedLogScale(1.0);      // 0
    const double hi = signedLogScale(100000.0); // 11512.9
    // Recomputes the expected pixel with the same interpolation on the log scale: 100 plus the
    // value's fraction of the log span times 800, truncated by int().
    const int x1000 = int(100 + (signedLogScale(1000.0) - lo) / (hi - lo) * 800);
    // (50 - 0) / 100 * 800 + 100 = 500.
    QTest::newRow("linear middle") << 50.0 << 0.0 << 100.0 << false << 500;
    QTest::newRow("linear past the right end holds at the edge") << 500.0 << 0.0 << 100.0 << false << 900;
    QTest::newRow("signed-log 1000 at the formula's x") << 1000.0 << lo << hi << true << x1000;
    // Value 0 is expected at x 100, the same pixel as the axis minimum.
    QTest::newRow("T Energy 0 on the log axis lands on the left edge") << 0.0 << lo << hi << true << 100;
    // valueMax - valueMin is 0 here, so the span passed in is zero and the row expects the left
    // edge.
    QTest::newRow("zero range gives the left edge") << 5.0 << 5.0 << 5.0 << false << 100;
    // 1e300 times 800 is far outside int, and the expected pixel is held at 900.
    QTest::newRow("huge value holds at the right edge") << 1e300 << 0.0 << 1.0 << false << 900;
}

void TestPlotGeometry::valueToX()
{
    QFETCH(double, value);
    QFETCH(double, valueMin);
    QFETCH(double, valueMax);
    QFETCH(bool, logScale);
    QFETCH(int, x);
    // Every expected x above follows from this left of 100 and width of 800.
    const QRectF limit(100, 0, 800, 50);
    // The fourth argument is the span, not the maximum, hence valueMax - valueMin.
    QCOMPARE(PlotGeometry::valueToX(value, limit, valueMin, valueMax - valueMin, logScale), x);
}

void TestPlotGeometry::xToValueInvertsValueToX()
{
    const QRectF limit(100, 0, 800, 50);
    // 500 is 400 of 800 pixels in, half of the 0..100 range, so 50. x 100 gives the minimum.
    QCOMPARE(PlotGeometry::xToValue(500, limit, 0, 100, false), 50);
    QCOMPARE(PlotGeometry::xToValue(100, limit, 0, 100, false), 0);
    // The log axis: x of 1000 maps back to about 1000 (truncated pixel).
    const double lo = signedLogScale(1.0), hi = signedLogScale(100000.0);
    const int x = PlotGeometry::valueToX(1000, limit, lo, hi - lo, true);
    const int back = PlotGeometry::xToValue(x, limit, lo, hi - lo, true);
    // valueToX truncates to a whole pixel, so the round trip can land a little below 1000. On this
    // log axis a pixel near 1000 covers several units, hence the window of 951 to 1000 instead of
    // equality.
    QVERIFY2(back > 950 && back <= 1000, qPrintable(QString::number(back)));
    // A limit without width divides by nothing.
    QCOMPARE(PlotGeometry::xToValue(7, QRectF(3, 0, 0, 10), 12, 100, false), 12);
}

// The expected offset moves a label of half extent 4 back inside the scene. 498 + 4 = 502
// overshoots 500 by 2, giving -2. -499 - 4 = -503 undershoots -500 by 3, giving +3.
void TestPlotGeometry::labelOffset_data()
{
    QTest::addColumn<double>("pos");
    QTest::addColumn<double>("offset");
    // Scene [-500, 500], half extent 4.
    QTest::newRow("inside stays on the line") << 0.0 << 0.0;
    QTest::newRow("near the bottom moves up to stay 4 inside") << 498.0 << -2.0;
    QTest::newRow("near the top moves down") << -499.0 << 3.0;
}

void TestPlotGeometry::labelOffset()
{
    QFETCH(double, pos);
    QFETCH(double, offset);
    QCOMPARE(PlotGeometry::labelOffset(pos, 4.0, -500.0, 500.0), offset);
}

// Both results come back through out-pointers that start at 0, so the comparisons below also check
// that each one was written.
void TestPlotGeometry::labelSpan()
{
    double a = 0, b = 0;
    PlotGeometry::labelSpan(0, 1000, &a, &b);
    QCOMPARE(a, 40.0);
    QCOMPARE(b, 920.0);
}

// 300 at a rate of 30000 is 0.01 s, shown as "10 ms". 45 gives 0.0015 s, shown as "1.5 ms".
void TestPlotGeometry::timeLabels()
{
    QCOMPARE(PlotGeometry::timeLabel(300, 30000), QStringLiteral("10 ms"));
    QCOMPARE(PlotGeometry::timeLabel(45, 30000), QStringLiteral("1.5 ms"));
    QVERIFY(PlotGeometry::timeLabel(300, 0).isEmpty());
    QVERIFY(PlotGeometry::timeLabel(300, -5).isEmpty());
    // 400 pixels with 100 for each label allow four gaps, so the 1000-unit span is cut every 250
    // units. That gives five ticks, both ends included. The 250 is not rounded to a round time.
    QCOMPARE(PlotGeometry::timeTicks(0, 1000, 400, 30000, 100), (QVector<double>{0, 250, 500, 750, 1000}));
    // No labels, and nothing divided, for a rate or a width of 0 or an empty span.
    QVERIFY(PlotGeometry::timeTicks(0, 1000, 400, 0, 100).isEmpty());
    // Each of these calls zeroes a different argument, in turn the width, the rate and the label
    // width. The last call instead passes an equal start and end.
    QVERIFY(PlotGeometry::timeTicks(0, 1000, 0, 30000, 100).isEmpty());
    QVERIFY(PlotGeometry::timeTicks(0, 1000, 400, 30000, 0).isEmpty());
    QVERIFY(PlotGeometry::timeTicks(1000, 1000, 400, 30000, 100).isEmpty());
    // A view narrower than one label still gets its two ends.
    QCOMPARE(PlotGeometry::timeTicks(0, 10, 50, 30000, 100), (QVector<double>{0, 10}));
}

// Step codes 0 to 3 zoom in or out by sqrt(2), vertically and then horizontally. 4, 6 and any
// unknown code such as 9 report no zoom.
void TestPlotGeometry::zoomSteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("zooms");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("0 in vertically") << 0 << true << std::sqrt(2.0) << true;
    QTest::newRow("1 out vertically") << 1 << true << 1 / std::sqrt(2.0) << true;
    QTest::newRow("2 in horizontally") << 2 << true << std::sqrt(2.0) << false;
    QTest::newRow("3 out horizontally") << 3 << true << 1 / std::sqrt(2.0) << false;
    QTest::newRow("4 scroll is no zoom") << 4 << false << 0.0 << false;
    QTest::newRow("6 fit is no zoom") << 6 << false << 0.0 << false;
    QTest::newRow("unknown step") << 9 << false << 0.0 << false;
}

void TestPlotGeometry::zoomSteps()
{
    QFETCH(int, step);
    QFETCH(bool, zooms);
    QFETCH(double, factor);
    QFETCH(bool, vertical);
    double f = 0;
    bool v = false;
    QCOMPARE(ViewZoom::stepZoom(step, &f, &v), zooms);
    // The factor and direction are checked only for zooming steps. For the others the test expects
    // nothing of the out-parameters.
    if (zooms) {
        QVERIFY(qFuzzyCompare(f, factor));
        QCOMPARE(v, vertical);
    }
    // One notch away from the user zooms out by 2^-0.5, towards zooms in.
    QVERIFY(qFuzzyCompare(ViewZoom::wheelFactor(120), 1 / std::sqrt(2.0)));
    // Positive and negative deltas of the same size give reciprocal factors, so one notch each way
    // cancels out.
    QVERIFY(qFuzzyCompare(ViewZoom::wheelFactor(-120), std::sqrt(2.0)));
    // With the third flag set, both axes take the factor whatever the direction. Without it only
    // the zoomed axis scales and the other stays 1.
    const ViewZoom::Scale both = ViewZoom::scaleFor(2, false, true);
    QCOMPARE(both.sx, 2.0);
    QCOMPARE(both.sy, 2.0);
    const ViewZoom::Scale vert = ViewZoom::scaleFor(2, true, false);
    QCOMPARE(vert.sx, 1.0);
    QCOMPARE(vert.sy, 2.0);
}

// The rows bear out one rule for a zoom in. Visible units are the viewport extent divided by the
// pixels per unit. The zoom is refused when they would be at or below max(1, min(50, scene extent
// / 8)), measured on the zoomed axis only. Zooming out, or keeping a factor of 1, passes.
void TestPlotGeometry::zoomAllowed_data()
{
    QTest::addColumn<QSizeF>("unit"); // pixels of one scene unit after the zoom
    QTest::addColumn<QSizeF>("scene");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("allowed");
    const double in = std::sqrt(2.0);
    const double out = 1 / in;
    // The viewport is 400 x 300 pixels throughout.
    const QSizeF timeScene(10000, 1000);
    const QSizeF waveformScene(31, 880);
    // 400 / 7.9 is about 50.6 units across, above 50, so this one passes. At 8 pixels it is
    // exactly 50, which is refused, so the limit itself is refused.
    QTest::newRow("time scene: more than 50 units across pass") << QSizeF(7.9, 1) << timeScene << in << false
                                                                << true;
    QTest::newRow("time scene: 50 units across are refused") << QSizeF(8, 1) << timeScene << in << false << false;
    // 400 / 8 is 50, the same as the 50-unit cap, so the cap still applies.
    QTest::newRow("scene 400 wide keeps 50") << QSizeF(8, 1) << QSizeF(400, 1000) << in << false << false;
    // 399 / 8 = 49.875, which drops the limit below 50, so 50 visible units pass.
    QTest::newRow("scene 399 wide: 50 units pass") << QSizeF(8, 1) << QSizeF(399, 1000) << in << false << true;
    // Only 4 units fit across, but for a vertical zoom just 300 / 5.9, about 50.8 units high,
    // counts.
    QTest::newRow("vertical zoom ignores a narrow width") << QSizeF(100, 5.9) << timeScene << in << true << true;
    QTest::newRow("vertical zoom refused at 50 units high") << QSizeF(1, 6) << timeScene << in << true << false;
    // One waveform, 31 units wide: an eighth of it (3.875 units) is the limit.
    QTest::newRow("waveform: 4 samples across pass") << QSizeF(100, 1) << waveformScene << in << false << true;
    // 400 / 104 is about 3.85, under 31 / 8 = 3.875.
    QTest::newRow("waveform: under an eighth across is refused") << QSizeF(104, 1) << waveformScene << in
                                                                 << false << false;
    // A 64-sample waveform, 63 units wide: 7.875 units.
    QTest::newRow("wide waveform: 8 samples across pass") << QSizeF(50, 1) << QSizeF(63, 880) << in << false
                                                          << true;
    // 400 / 51.2 = 7.8125, under 63 / 8 = 7.875.
    QTest::newRow("wide waveform: 7.8 samples across are refused") << QSizeF(51.2, 1) << QSizeF(63, 880) << in
                                                                   << false << false;
    QTest::newRow("scene 50 wide is narrow: 6.4 units pass") << QSizeF(62.5, 1) << QSizeF(50, 1000) << in << false
                                                             << true;
    QTest::newRow("scene 50 wide is narrow: 6.25 units are refused") << QSizeF(64, 1) << QSizeF(50, 1000) << in
                                                                     << false << false;
    // 40 / 8 = 5. 300 / 50 = 6 units pass, while 300 / 60 = 5 is refused.
    QTest::newRow("low scene: vertical limit an eighth of its height") << QSizeF(1, 50) << QSizeF(31, 40) << in
                                                                       << true << true;
    QTest::newRow("low scene: 5 of 40 units high are refused") << QSizeF(1, 60) << QSizeF(31, 40) << in << true
                                                               << false;
    // 4 / 8 = 0.5 is lifted to the floor of one unit, and 400 / 400 = 1 visible unit is refused.
    QTest::newRow("tiny scene keeps one unit") << QSizeF(400, 1) << QSizeF(4, 880) << in << false << false;
    QTest::newRow("tiny scene: more than one unit passes") << QSizeF(399, 1) << QSizeF(4, 880) << in << false
                                                           << true;
    // A zero width gives the same one-unit floor.
    QTest::newRow("scene without width keeps one unit") << QSizeF(400, 1) << QSizeF(0, 880) << in << false
                                                        << false;
    // Only 4 units are visible, far under 50, yet zooming out passes.
    QTest::newRow("zoom out passes below the limit") << QSizeF(100, 1) << timeScene << out << false << true;
    QTest::newRow("zoom out of a narrow scene passes") << QSizeF(30, 1) << waveformScene << out << false << true;
    // With a factor of 1 a single unit of the 31-unit scene is visible, under its 3.875 limit, and
    // the row still expects a pass.
    QTest::newRow("x scale kept on a scene that fits passes") << QSizeF(400, 1) << waveformScene << 1.0 << false
                                                              << true;
    QTest::newRow("vertical zoom out passes below the limit") << QSizeF(1, 100) << timeScene << out << true
                                                              << true;
}

// Each row is checked twice: first with one axis scaled, then with both.
void TestPlotGeometry::zoomAllowed()
{
    QFETCH(QSizeF, unit);
    QFETCH(QSizeF, scene);
    QFETCH(double, factor);
    QFETCH(bool, vertical);
    QFETCH(bool, allowed);
    const ViewZoom::Scale s = ViewZoom::scaleFor(factor, vertical, false);
    QCOMPARE(ViewZoom::zoomAllowed(QSizeF(400, 300), unit, scene, s, vertical), allowed);
    // With both axes scaled only the direction zoomed counts: the other one
    // is shrunk to a single unit here.
    const ViewZoom::Scale both = ViewZoom::scaleFor(factor, vertical, true);
    // The unzoomed axis gets one unit spanning the whole viewport. That would fail the one-unit
    // floor if it were checked, so an unchanged result shows it is ignored.
    const QSizeF squeezed = vertical ? QSizeF(400, unit.height()) : QSizeF(unit.width(), 300);
    QCOMPARE(ViewZoom::zoomAllowed(QSizeF(400, 300), squeezed, scene, both, vertical), allowed);
}

// Each row gives the two corners of a dragged band and the visible rect expected after zooming to
// it.
void TestPlotGeometry::zoomedRect_data()
{
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRectF>("expected");
    // Scene x 0..1000, y -500..500; visible 100..300, -100..100.
    QTest::newRow("horizontal takes the viewport's extent")
        << QPointF(150, -50) << QPointF(250, 50) << false << QRectF(QPointF(150, -100), QPointF(250, 100));
    // The band runs from -50 to 1200 and is clipped to the scene's 0 to 1000. y still comes from
    // the visible -100 to 100, not the band.
    QTest::newRow("horizontal clamps to the scene")
        << QPointF(-50, -50) << QPointF(1200, 50) << false << QRectF(QPointF(0, -100), QPointF(1000, 100));
    // y -900 to 900 lies beyond the scene's -500 to 500 and is kept. x stays the visible 100 to
    // 300.
    QTest::newRow("vertical keeps x and takes y unclamped")
        << QPointF(150, -900) << QPointF(250, 900) << true << QRectF(QPointF(100, -900), QPointF(300, 900));
    // The band reaching x -20 moves the left edge to the scene's 0, not the visible 100.
    QTest::newRow("vertical still clamps x to the scene")
        << QPointF(-20, -50) << QPointF(250, 50) << true << QRectF(QPointF(0, -50), QPointF(300, 50));
}

void TestPlotGeometry::zoomedRect()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(bool, vertical);
    QFETCH(QRectF, expected);
    const QRectF scene(QPointF(0, -500), QPointF(1000, 500));
    const QRectF visible(QPointF(100, -100), QPointF(300, 100));
    QCOMPARE(ViewZoom::zoomedRect(visible, scene, p0, p1, vertical), expected);
}

// Positions are the points each text is drawn from. The later test shifts fm.boundingRect by them
// to get where the text lies.
void TestPlotGeometry::textPositions()
{
    const QFontMetrics fm{QFont()};
    // QRect's right and bottom are inclusive, so a width of 400 ends at 399.
    const QRect viewport(0, 0, 400, 300); // right 399, bottom 299
    const QString text = QStringLiteral("12 ms");
    const QRect r = fm.boundingRect(text);
    // The margin is a quarter of the text height, truncated. A 16-pixel-high text gives m = 4 on
    // every side.
    const int m = int(r.height() * 0.25);
    QCOMPARE(PlotGeometry::bottomLeftTextPos(fm, viewport, text), QPoint(m, 299 - m));
    QCOMPARE(PlotGeometry::bottomRightTextPos(fm, viewport, text), QPoint(399 - r.width() - m, 299 - m));
    QCOMPARE(PlotGeometry::topLeftTextPos(fm, viewport, text), QPoint(m, r.height() + m));
    QCOMPARE(PlotGeometry::topRightTextPos(fm, viewport, text), QPoint(399 - r.width() - m, r.height() + m));
    // The rect's bottom-left corner is the same point topLeftTextPos returns.
    QCOMPARE(PlotGeometry::topLeftTextRect(fm, viewport, text).bottomLeft(), QPoint(m, r.height() + m));
}

// At 400 pixels both labels fit on one line. At 60 they would overlap.
void TestPlotGeometry::topRightTextBesideALeftOne_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("lower");
    QTest::newRow("wide view keeps both on the top line") << 400 << false;
    QTest::newRow("narrow view puts the right text below") << 60 << true;
}

void TestPlotGeometry::topRightTextBesideALeftOne()
{
    QFETCH(int, width);
    QFETCH(bool, lower);
    const QFontMetrics fm{QFont()};
    const QRect viewport(0, 0, width, 300);
    const QString left = QStringLiteral("Unit 3");
    const QString right = QStringLiteral("n = 100");
    const QPoint top = PlotGeometry::topRightTextPos(fm, viewport, right);
    // The x never changes. y moves down by exactly one text height, and only in the narrow view.
    const QPoint p = PlotGeometry::topRightTextPosBeside(fm, viewport, right, left);
    QCOMPARE(p.x(), top.x());
    QCOMPARE(p.y(), top.y() + (lower ? fm.boundingRect(right).height() : 0));
    // Drawn where it lands, the right text never meets the left one.
    const QRect leftBox = fm.boundingRect(left).translated(PlotGeometry::topLeftTextPos(fm, viewport, left));
    const QRect rightBox = fm.boundingRect(right).translated(p);
    // Both boxes are placed as they would be painted, so intersects() checks the visible result.
    QVERIFY(!leftBox.intersects(rightBox));

    // The time labels along the bottom edge move the right one up instead.
    const QString first = QStringLiteral("0 ms");
    const QString last = QStringLiteral("1.6 ms");
    const QPoint bottom = PlotGeometry::bottomRightTextPos(fm, viewport, last);
    // At the bottom edge the right text moves up by one height instead of down.
    const QPoint q = PlotGeometry::bottomRightTextPosBeside(fm, viewport, last, first);
    QCOMPARE(q.x(), bottom.x());
    QCOMPARE(q.y(), bottom.y() - (lower ? fm.boundingRect(last).height() : 0));
    const QRect firstBox = fm.boundingRect(first).translated(PlotGeometry::bottomLeftTextPos(fm, viewport, first));
    QVERIFY(!firstBox.intersects(fm.boundingRect(last).translated(q)));
}

// QTEST_MAIN supplies main(), which runs every slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPlotGeometry)
#include "tst_plotgeometry.moc"

// Geometry of the time views without a window: trace and energy limits,
// file boundaries inside a window and their labels, the overview strip's
// rectangles, thumb clamping and when the strip shows.
#include "views/TimeViewGeometry.h"

#include <QtTest>

using namespace TimeViewGeometry;

// Data-driven checks of the free functions in TimeViewGeometry. Each slot pair is a table of rows
// plus a body that fetches one row and compares the result of a single call, so no widget or event
// loop is involved.
class TestTimeViewGeometry : public QObject
{
    Q_OBJECT
private slots:
    void traceExtents_data();
    void traceExtents();
    void energyRects_data();
    void energyRects();
    void boundariesInWindow_data();
    void boundariesInWindow();
    void boundaryText_data();
    void boundaryText();
    void stripRects_data();
    void stripRects();
    void thumbClamp_data();
    void thumbClamp();
    void stripShown_data();
    void stripShown();
};

void TestTimeViewGeometry::traceExtents_data()
{
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("bounds");
    // The rows expect limit to be the larger magnitude plus a tenth, and bounds the limit plus a
    // further tenth: 100 gives 110, then 121. Here 300 gives 330, then 363.
    QTest::newRow("negative side larger") << -100 << 40 << 110 << 121;
    QTest::newRow("positive side larger") << -5 << 300 << 330 << 363;
    QTest::newRow("flat zero trace") << 0 << 0 << 0 << 0;
    // 7 plus a tenth is 7.7, which is cut to 7. 7 plus a tenth again cuts back to 7, so both
    // values match.
    QTest::newRow("fractions truncated") << -7 << 3 << 7 << 7;
    // These are the extremes of a 16-bit sample. 32768 × 1.1 = 36044.8 is cut to 36044, and 36044
    // × 1.1 = 39648.4 is cut to 39648; both still fit in an int.
    QTest::newRow("full 16-bit range") << -32768 << 32767 << 36044 << 39648;
}

void TestTimeViewGeometry::traceExtents()
{
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(int, limit);
    QFETCH(int, bounds);
    const TraceExtent e = traceExtent(minValue, maxValue);
    QCOMPARE(e.limit, limit);
    QCOMPARE(e.bounds, bounds);
}

void TestTimeViewGeometry::energyRects_data()
{
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<bool>("signedEnergy");
    QTest::addColumn<QRectF>("limit");
    QTest::addColumn<QRectF>("bounds");
    // Unsigned energies: the threshold may go down to 1, never to 0.
    QTest::newRow("unsigned 0 to 200") << 0 << 200 << false << QRectF(0, -200, 1000, 199)
                                       << QRectF(0, -210, 1000, 220);
    // With signed energy the limit rect spans from −max to −min, 300 high. In the unsigned row
    // above it stops one short of zero instead.
    QTest::newRow("signed -100 to 200") << -100 << 200 << true << QRectF(0, -200, 1000, 300)
                                        << QRectF(0, -215, 1000, 330);
    // The bounds add a twentieth of the span above and below: 200 gives 10 in the first row, 300
    // gives 15 in the signed row, and 203 gives 10.15, which is cut to 10.
    QTest::newRow("margins truncated") << 0 << 203 << false << QRectF(0, -203, 1000, 202)
                                       << QRectF(0, -213, 1000, 223);
}

void TestTimeViewGeometry::energyRects()
{
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(bool, signedEnergy);
    QFETCH(QRectF, limit);
    QFETCH(QRectF, bounds);
    QCOMPARE(energyLimitRect(minValue, maxValue, 1000, signedEnergy), limit);
    // energyBounds takes no signed flag, so its result does not depend on the kind of energy.
    QCOMPARE(energyBounds(minValue, maxValue, 1000), bounds);
}

void TestTimeViewGeometry::boundariesInWindow_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<quint64>("start");
    QTest::addColumn<quint64>("end");
    QTest::addColumn<QVector<quint64>>("expected");
    // Boundaries are stored as strings, so an entry that does not parse as a number has to be
    // tolerated, as the "not a number skipped" row checks.
    const QStringList three{QStringLiteral("0"), QStringLiteral("30000"), QStringLiteral("60000")};
    // A boundary at 0 is dropped. So is the last entry, 60000, even though it lies inside the
    // window.
    QTest::newRow("entry 0 and the last entry skipped") << three << quint64(0) << quint64(90000)
                                                        << QVector<quint64>{30000};
    // Results are offsets from the window start: 60000 in a window starting at 40000 comes back as
    // 20000. 30000 lies before the window, and 90000 is the last entry.
    QTest::newRow("relative to the window start")
        << QStringList{QStringLiteral("30000"), QStringLiteral("60000"), QStringLiteral("90000")} << quint64(40000)
        << quint64(70000) << QVector<quint64>{20000};
    QTest::newRow("before the window skipped") << three << quint64(40000) << quint64(90000) << QVector<quint64>{};
    // 30000 already lies past the 20000 end, so the scan stops there and never reaches 5, even
    // though 5 would fit.
    QTest::newRow("first past the end stops") << QStringList{QStringLiteral("30000"), QStringLiteral("5"),
                                                             QStringLiteral("9")}
                                              << quint64(0) << quint64(20000) << QVector<quint64>{};
    // The window end is inclusive: 20000 in a 0..20000 window is kept, while the trailing 1 is
    // dropped as the last entry.
    QTest::newRow("boundary on the window end kept") << QStringList{QStringLiteral("20000"), QStringLiteral("1")}
                                                     << quint64(0) << quint64(20000) << QVector<quint64>{20000};
    QTest::newRow("not a number skipped") << QStringList{QStringLiteral("x"), QStringLiteral("100"),
                                                         QStringLiteral("200")}
                                          << quint64(0) << quint64(1000) << QVector<quint64>{100};
    // An empty list gives an empty vector rather than failing on the absent last entry.
    QTest::newRow("no entries") << QStringList{} << quint64(0) << quint64(1000) << QVector<quint64>{};
}

void TestTimeViewGeometry::boundariesInWindow()
{
    QFETCH(QStringList, entries);
    QFETCH(quint64, start);
    QFETCH(quint64, end);
    QFETCH(QVector<quint64>, expected);
    QCOMPARE(separatorsInWindow(entries, start, end), expected);
}

void TestTimeViewGeometry::boundaryText_data()
{
    QTest::addColumn<quint64>("position");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("withMilliseconds");
    QTest::addColumn<QString>("text");
    // 30000 samples at 30000 per second is one second, written as two-digit seconds and
    // three-digit milliseconds.
    QTest::newRow("one second") << quint64(30000) << 30000 << true << QStringLiteral("01.000");
    QTest::newRow("one second, milliseconds cut") << quint64(30000) << 30000 << false << QStringLiteral("01");
    // 2700000 / 30000 = 90 seconds, which the text splits into one minute and 30 seconds.
    QTest::newRow("minutes, milliseconds cut") << quint64(2700000) << 30000 << false << QStringLiteral("1:30");
    // A rate of zero gives an empty string instead of a division by zero.
    QTest::newRow("no sample rate") << quint64(30000) << 0 << true << QString();
}

void TestTimeViewGeometry::boundaryText()
{
    QFETCH(quint64, position);
    QFETCH(int, rate);
    QFETCH(bool, withMilliseconds);
    QFETCH(QString, text);
    QCOMPARE(separatorText(position, rate, withMilliseconds), text);
}

void TestTimeViewGeometry::stripRects_data()
{
    QTest::addColumn<int>("thickness");
    QTest::addColumn<QRectF>("scene");
    QTest::addColumn<QRectF>("track");
    // The scene rect runs from start 100 to end 1000 and sits above the zero line, with the
    // thickness as its height. The track is a narrower band inside it.
    QTest::newRow("thickness 16") << 16 << QRectF(100, -16, 900, 16) << QRectF(100, -12, 900, 9);
    // Thickness 17 gives the same 9-high track as 16, but one unit higher, so integer division
    // shows in both the height and the offset.
    QTest::newRow("integer divisions truncate") << 17 << QRectF(100, -17, 900, 17) << QRectF(100, -13, 900, 9);
    // A zero thickness still yields a track 1 high.
    QTest::newRow("thickness 0") << 0 << QRectF(100, 0, 900, 0) << QRectF(100, 0, 900, 1);
}

void TestTimeViewGeometry::stripRects()
{
    QFETCH(int, thickness);
    QFETCH(QRectF, scene);
    QFETCH(QRectF, track);
    QCOMPARE(stripSceneRect(100, 1000, thickness), scene);
    QCOMPARE(stripTrackRect(100, 1000, thickness), track);
}

void TestTimeViewGeometry::thumbClamp_data()
{
    QTest::addColumn<double>("proposed");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("expected");
    // Track [0, 1000], thumb 100 wide.
    QTest::newRow("right inside") << 500.0 << 400.0 << 500.0;
    // The thumb's left edge may go no further than the track end minus the thumb width: 1000 − 100
    // = 900.
    QTest::newRow("right past the end") << 950.0 << 400.0 << 900.0;
    QTest::newRow("right edge exactly on the end") << 900.0 << 400.0 << 900.0;
    QTest::newRow("left inside") << 300.0 << 400.0 << 300.0;
    // Moving left, the edge stops at the track start, 0.
    QTest::newRow("left past the start") << -50.0 << 400.0 << 0.0;
    // A proposed position equal to the current one at the start comes back unchanged.
    QTest::newRow("no move at the start") << 0.0 << 0.0 << 0.0;
}

void TestTimeViewGeometry::thumbClamp()
{
    QFETCH(double, proposed);
    QFETCH(double, current);
    QFETCH(double, expected);
    QCOMPARE(clampThumbX(proposed, current, 0, 1000, 100), expected);
}

void TestTimeViewGeometry::stripShown_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<quint64>("waveforms");
    QTest::addColumn<quint64>("end");
    QTest::addColumn<bool>("shown");
    // One time window holds 3,600,000 samples, one spike slice 10,000 spikes.
    QTest::newRow("detect: recording fits one window") << 0 << quint64(99999) << quint64(3600000) << false;
    QTest::newRow("detect: one sample longer") << 0 << quint64(0) << quint64(3600001) << true;
    // On the sort page only the spike count decides: 10000 fits one slice, however long the
    // recording is.
    QTest::newRow("sort: spikes fit one slice") << 1 << quint64(10000) << quint64(99999999) << false;
    QTest::newRow("sort: one spike more") << 1 << quint64(10001) << quint64(0) << true;
    // Page 2 follows the same spike rule as page 1.
    QTest::newRow("publish counts spikes too") << 2 << quint64(10001) << quint64(0) << true;
}

void TestTimeViewGeometry::stripShown()
{
    QFETCH(int, page);
    QFETCH(quint64, waveforms);
    QFETCH(quint64, end);
    QFETCH(bool, shown);
    // The arguments are page, waveform count, slice size 10000, window size 3600000 and recording
    // end.
    QCOMPARE(overviewShown(page, waveforms, 10000, 3600000, end), shown);
}

// Runs without an application object, since none of these tests creates a widget.
QTEST_APPLESS_MAIN(TestTimeViewGeometry)
#include "tst_timeviewgeometry.moc"

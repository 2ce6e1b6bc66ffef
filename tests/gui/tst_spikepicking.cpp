// Hit tests of the spike views without a window: the waveform a click in
// time picks, the waveforms a rubber band meets, the point a click in a
// feature plane picks and the points a lasso encloses.
#include "tests/gui/support/GuiTestMain.h"
#include "views/SpikePicking.h"

#include <QPainterPath>
#include <QtTest>

using SpikePicking::WaveformBox;

// Each slot with a _data twin runs once per row that the twin adds, fetching its columns by name
// with QFETCH.
class TestSpikePicking : public QObject
{
    Q_OBJECT
private slots:
    // px is a click position in samples, and expected is the index of the picked waveform or -1
    // for none.
    void waveformAt_data()
    {
        QTest::addColumn<double>("px");
        QTest::addColumn<int>("expected");
        // Waveforms of length 32 start at 1000, 2000 and 3000; tolerance 100.
        QTest::newRow("inside a waveform") << 1010.0 << 0;
        // 1082 is 50 past the end of waveform 0 (1000 + 32 = 1032), inside the tolerance of 100,
        // so waveform 0 is picked.
        QTest::newRow("just after the end") << 1032.0 + 50 << 0;
        // 1950 is 50 before the start at 2000 but 918 after the end at 1032, so waveform 1 is
        // picked.
        QTest::newRow("just before the next start") << 1950.0 << 1;
        // 1500 is 468 past 1032 and 500 before 2000, both beyond 100, so nothing is picked.
        QTest::newRow("middle of the gap") << 1500.0 << -1;
        // 950 is 50 before the first start, inside the tolerance.
        QTest::newRow("before the first, near") << 950.0 << 0;
        QTest::newRow("before the first, far") << 500.0 << -1;
        QTest::newRow("inside the last") << 3020.0 << 2;
        // 3092 is 60 past the last end at 3032.
        QTest::newRow("just after the last") << 3032.0 + 60 << 2;
        QTest::newRow("far after the last") << 4000.0 << -1;
        // 1090 is 58 past the end at 1032 but 910 before the next start at 2000, so the earlier
        // waveform wins.
        QTest::newRow("nearer the previous end than the next start") << 1090.0 << 0;
    }
    void waveformAt()
    {
        QFETCH(double, px);
        QFETCH(int, expected);
        // The three starts, the waveform length of 32 and the tolerance of 100 are the same for
        // every row.
        QCOMPARE(SpikePicking::waveformAt({1000, 2000, 3000}, 32, px, 100), expected);
    }

    // An empty list of starts picks nothing, whatever the position.
    void waveformAtWithoutWaveforms() { QCOMPARE(SpikePicking::waveformAt({}, 32, 10, 100), -1); }

    void waveformsInRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        // expected holds the indices of the boxes the band meets, in ascending order.
        QTest::addColumn<QVector<int>>("expected");
        // Record 0 above the zero line (samples 0..400), record 1 below it
        // (-400..0), record 2 of a hidden unit, record 3 without samples.
        QTest::newRow("band over both") << QRectF(900, -50, 1200, 100) << QVector<int>{0, 1};
        // The rows treat amplitude as the negated y: this band spans amplitudes 200 to 300, which
        // meets box 0 (0..400) but not box 1 (-400..0).
        QTest::newRow("band above the line meets only the upper one") << QRectF(900, -300, 1200, 100)
                                                                      << QVector<int>{0};
        // Amplitudes -39 to 1 touch box 0 at 0..1, and x 1000..1010 lies inside its samples
        // 1000..1032.
        QTest::newRow("band touching the line under a waveform above it") << QRectF(1000, -1, 10, 40)
                                                                         << QVector<int>{0};
        // x runs from -5000 to 1010 and still reaches the start of box 0 at 1000.
        QTest::newRow("band left of zero is cut at zero") << QRectF(-5000, -10, 6010, 20) << QVector<int>{0};
        QTest::newRow("band entirely left of zero") << QRectF(-5000, -10, 4000, 20) << QVector<int>{};
        // The band covers boxes 2 and 3, but box 2 has a false last field and box 3 has a zero
        // length, so neither is returned.
        QTest::newRow("hidden unit and empty record are skipped") << QRectF(2900, -500, 1200, 1000)
                                                                   << QVector<int>{};
        // x 1100..1600 lies between the end of box 0 at 1032 and the start of box 1 at 2000.
        QTest::newRow("band in a gap") << QRectF(1100, -500, 500, 1000) << QVector<int>{};
    }
    void waveformsInRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(QVector<int>, expected);
        // Box 2 is the one of the hidden unit and box 3 the one without samples, as the row
        // comment above describes.
        QVector<WaveformBox> boxes(4);
        boxes[0] = {1000, 32, 0, 400, true};
        boxes[1] = {2000, 32, -400, 0, true};
        boxes[2] = {3000, 32, -100, 100, false};
        boxes[3] = {4000, 0, 0, 0, true};
        QCOMPARE(SpikePicking::waveformsInRect(boxes, 32, rect), expected);
    }

    void nearestPoint_data()
    {
        // The limit for every row is 15 scene units; expected is a point index or -1.
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<int>("expected");
        // (10, 0) is 10 from point 0 at the origin, inside the limit.
        QTest::newRow("10 units away selects") << QPointF(10, 0) << 0;
        // (-20, 0) is 20 from point 0, beyond the limit.
        QTest::newRow("20 units away selects nothing") << QPointF(-20, 0) << -1;
        // Hidden point 1 at (50, 0) is only 5 away, so visible point 3 at (50, 12), 7 away, is
        // picked instead.
        QTest::newRow("hidden point is skipped for the next visible") << QPointF(50, 5) << 3;
        // The nearest visible points, (0, 0) and (0, 100), are both 50 away.
        QTest::newRow("nothing within the limit") << QPointF(0, 50) << -1;
    }
    void nearestPoint()
    {
        QFETCH(QPointF, p);
        QFETCH(int, expected);
        // Point 1 at (50, 0) belongs to a hidden unit; the limit is 15.
        const QVector<QPointF> points{{0, 0}, {50, 0}, {0, 100}, {50, 12}, {0, 100}};
        const QVector<bool> visible{true, false, true, true, true};
        QCOMPARE(SpikePicking::nearestPoint(points, visible, p, 15), expected);
    }

    void nearestPointTie()
    {
        const QVector<QPointF> points{{10, 0}, {-10, 0}};
        // Both points are 10 from the origin; the tie goes to the lower index.
        QCOMPARE(SpikePicking::nearestPoint(points, {true, true}, QPointF(0, 0), 15), 0);
    }

    void pointsInLasso()
    {
        // The square 0..100 is not closed explicitly; the test expects it to enclose points as a
        // filled square.
        QPainterPath lasso(QPointF(0, 0));
        lasso.lineTo(100, 0);
        lasso.lineTo(100, 100);
        lasso.lineTo(0, 100);
        // (50, 50) and (90, 90) are inside; (10, 10) is inside but hidden; (150, 50) and (-1, 50)
        // are outside, so only 0 and 3 remain.
        const QVector<QPointF> points{{50, 50}, {150, 50}, {10, 10}, {90, 90}, {-1, 50}};
        const QVector<bool> visible{true, true, false, true, true};
        QCOMPARE(SpikePicking::pointsInPath(points, visible, lasso), (QVector<int>{0, 3}));
        // An empty path encloses no point.
        QCOMPARE(SpikePicking::pointsInPath(points, visible, QPainterPath()), (QVector<int>{}));
    }
};

KIVO_GUI_TEST_MAIN(TestSpikePicking)
#include "tst_spikepicking.moc"

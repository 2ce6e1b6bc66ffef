// Hit tests of the waveform overlay on a flattened slice, without a window:
// the distance of a point from a waveform, which of several near waveforms a
// click picks, and which waveforms a cut line crosses.
#include "model/WfFeaturesVec.h"
#include "views/WaveformSnapshot.h"

#include <QtTest>

#include <cmath>

namespace {

WaveformSnapshot snapshotOf(const QVector<QVector<qint16>> &waveforms, const QVector<int> &units = {})
{
    std::vector<SpikeRecord> records;
    for (int i = 0; i < waveforms.size(); ++i) {
        SpikeRecord r;
        r.samples = waveforms.at(i);
        r.unit = units.value(i, 1);
        r.spikeIndex = i;
        records.push_back(r);
    }
    WfFeaturesVec features;
    features.setRecords(std::move(records));
    return WaveformSnapshot(features);
}

const auto allVisible = [](int) { return true; };

} // namespace

class TestWaveformSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void distance_data();
    void distance();
    void nearestKeepsTheFirstUnlessClearlyNearer_data();
    void nearestKeepsTheFirstUnlessClearlyNearer();
    void crossingSkipsHiddenUnits();
};

void TestWaveformSnapshot::distance_data()
{
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    // Samples 0 and 20 lie at y 0 and -20; one sample step counts as 10 units,
    // so the segment runs from (0, 0) to (10, -20).
    QTest::newRow("on the segment") << QVector<qint16>{0, 20} << 0.5 << -10.0 << 0.0;
    // From (5, 0) to the line through (0, 0) and (10, -20): 100 / sqrt(500).
    QTest::newRow("beside the segment") << QVector<qint16>{0, 20} << 0.5 << 0.0 << 100.0 / std::sqrt(500.0);
    QTest::newRow("flat segment measures the height") << QVector<qint16>{7, 7, 7} << 1.5 << -3.0 << 4.0;
    // x 9 counts as 1: the point (10, 0) lies on the last segment, (10, 0) to (20, -50).
    QTest::newRow("right of the last sample uses the last segment") << QVector<qint16>{0, 0, 50} << 9.0 << 0.0
                                                                     << 0.0;
    QTest::newRow("far above is out of reach") << QVector<qint16>{0, 20} << 0.5 << -40.0 << 6.0;
    QTest::newRow("one sample is out of reach") << QVector<qint16>{5} << 0.0 << -5.0 << 6.0;
}

void TestWaveformSnapshot::distance()
{
    QFETCH(QVector<qint16>, samples);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    QVERIFY(std::abs(WaveformSnapshot::distance(samples.constData(), samples.size(), x, y, 5) - expected) < 1e-9);
}

void TestWaveformSnapshot::nearestKeepsTheFirstUnlessClearlyNearer_data()
{
    // Two samples {s0, s0 - 20}: at (0.5, 0) the distance is |10 - s0| x 0.447,
    // so s0 = 2, 3, 4 give 3.58, 3.13 and 2.68.
    QTest::addColumn<QVector<QVector<qint16>>>("waveforms");
    QTest::addColumn<int>("expected");
    QTest::newRow("3.13 after 3.58 keeps the first") << QVector<QVector<qint16>>{{2, -18}, {3, -17}} << 0;
    QTest::newRow("2.68 then replaces it") << QVector<QVector<qint16>>{{2, -18}, {3, -17}, {4, -16}} << 2;
    QTest::newRow("nothing within the tolerance") << QVector<QVector<qint16>>{{100, 120}} << -1;
}

void TestWaveformSnapshot::nearestKeepsTheFirstUnlessClearlyNearer()
{
    QFETCH(QVector<QVector<qint16>>, waveforms);
    QFETCH(int, expected);
    QCOMPARE(snapshotOf(waveforms).nearestWaveform(0.5, 0.0, 10, allVisible), expected);
}

void TestWaveformSnapshot::crossingSkipsHiddenUnits()
{
    const WaveformSnapshot s = snapshotOf({{0, 100, 0}, {0, 100, 0}, {0, -100, 0}, {}}, {1, 2, 1, 1});
    const QLineF line(0, -50, 2, -50);
    QCOMPARE(s.waveformsCrossing(line, allVisible), (QVector<int>{0, 1}));
    QCOMPARE(s.waveformsCrossing(line, [](int unit) { return unit != 1; }), (QVector<int>{1}));
    // Drawn from right to left, and reaching left of the first sample.
    QCOMPARE(s.waveformsCrossing(QLineF(2, -50, -3, -50), allVisible), (QVector<int>{0, 1}));
    // Between samples 1 and 2 only: the rising edge at 0-1 is not looked at.
    QCOMPARE(s.waveformsCrossing(QLineF(1.2, -50, 2, -50), allVisible), (QVector<int>{0, 1}));
    QCOMPARE(s.waveformsCrossing(QLineF(1.2, -150, 1.2, -120), allVisible), QVector<int>{});
}

QTEST_GUILESS_MAIN(TestWaveformSnapshot)
#include "tst_waveformsnapshot.moc"

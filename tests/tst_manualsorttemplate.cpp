// Line cuts over single waveforms: when a line counts as crossed, and how the
// units and their line sets decide a spike's new unit.
#include "engine/ManualSortTemplate.h"

#include <QtTest>

namespace {

// 0, k, 2k, k, 0, -k, -2k, -k: in view coordinates (y = -value) the segment from
// sample 2 to 3 passes y = -1.5k at x = 2.5, the one from 5 to 6 y = +1.5k at 5.5.
QVector<qint16> wave(int k)
{
    return {0, qint16(k), qint16(2 * k), qint16(k), 0, qint16(-k), qint16(-2 * k), qint16(-k)};
}

QLineF vertical(double x, double y1, double y2)
{
    return QLineF(x, y1, x, y2);
}

// Crossed by wave(k) for k in about 16.7 ... 26.7.
const QLineF Hi = vertical(2.5, -40, -25);
// For k in about 6.7 ... 16.
const QLineF Lo = vertical(2.5, -24, -10);
// The second line of a two-line unit, crossed by the same k as Hi.
const QLineF HiNeg = vertical(5.5, 25, 40);
// Never crossed by a wave of positive k.
const QLineF Never = vertical(5.5, -40, -25);
// For k in about 33 ... 66.
const QLineF Big = vertical(2.5, -100, -50);

} // namespace

typedef QVector<QVector<QLineF>> LineSets;

class TestManualSortTemplate : public QObject
{
    Q_OBJECT
private slots:
    void crosses_data();
    void crosses();
    void test_data();
    void test();
};

void TestManualSortTemplate::crosses_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<bool>("expected");
    // wave(10): view y = 0, -10, -20, -10, 0, 10, 20, 10.
    QTest::newRow("vertical through a segment") << vertical(2.5, -30, 0) << true;
    QTest::newRow("vertical ending short of it") << vertical(2.5, -14, 0) << false;
    QTest::newRow("touches a sample point") << QLineF(1, -20, 3, -20) << true;
    QTest::newRow("reaches past the end, crossed before it") << QLineF(6, 15, 20, 15) << true;
    QTest::newRow("reaches past the end, not crossed") << QLineF(6, -5, 20, -5) << false;
    QTest::newRow("starts left of sample 0") << QLineF(-3, -5, 0.9, -5) << true;
    QTest::newRow("wholly left of the waveform") << QLineF(-5, -5, -2, -5) << false;
    QTest::newRow("drawn right to left") << QLineF(3.9, -15, 1.1, -15) << true;
    QTest::newRow("parallel to a segment beside it") << QLineF(0, -5, 1, -15) << false;
}

void TestManualSortTemplate::crosses()
{
    QFETCH(QLineF, line);
    QFETCH(bool, expected);
    const QVector<qint16> w = wave(10);
    QCOMPARE(ManualSortTemplate::crosses(line, w.constData(), w.size()), expected);
}

void TestManualSortTemplate::test_data()
{
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<LineSets>("lines");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("unitIn");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("unitOut");

    QTest::newRow("both lines of a unit crossed") << QVector<int>{3} << LineSets{{Hi, HiNeg}} << 20 << 0 << true << 3;
    QTest::newRow("one of two lines is not enough") << QVector<int>{3} << LineSets{{Hi, Never}} << 20 << 0 << false << 0;
    QTest::newRow("leaves a unit it no longer crosses") << QVector<int>{3} << LineSets{{Hi}} << 10 << 3 << true << 0;
    QTest::newRow("leaves for a later unit") << QVector<int>{3, 4} << LineSets{{Hi}, {Lo}} << 10 << 3 << true << 4;
    QTest::newRow("first unit in order wins") << QVector<int>{5, 4} << LineSets{{Hi}, {Hi, HiNeg}} << 20 << 0 << true
                                              << 5;
    QTest::newRow("invalid unit claims") << QVector<int>{2, -1} << LineSets{{Big}, {Hi}} << 20 << 2 << true << -1;
    QTest::newRow("free slot: sets and units unpaired") << QVector<int>{3} << LineSets{{Hi}, {}} << 20 << 0 << false
                                                        << 0;
    QTest::newRow("unit without lines keeps its spikes") << QVector<int>{3, 4} << LineSets{{}, {Lo}} << 20 << 3 << false
                                                         << 3;
    QTest::newRow("other unit untouched") << QVector<int>{3} << LineSets{{Hi}} << 10 << 7 << false << 7;
}

void TestManualSortTemplate::test()
{
    QFETCH(QVector<int>, units);
    QFETCH(LineSets, lines);
    QFETCH(int, k);
    QFETCH(int, unitIn);
    QFETCH(bool, changed);
    QFETCH(int, unitOut);
    const ManualSortTemplate cut(units, lines);
    int unit = unitIn;
    QCOMPARE(cut.test(wave(k), unit), changed);
    QCOMPARE(unit, unitOut);
}

QTEST_GUILESS_MAIN(TestManualSortTemplate)
#include "tst_manualsorttemplate.moc"

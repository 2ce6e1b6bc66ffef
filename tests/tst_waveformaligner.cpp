/*
 * Checks findLocalExtrema and WaveformAligner on small hand-built waveforms. spikeAt builds
 * 16-sample traces with one extremum at a chosen position, and each alignPass row feeds a sequence
 * of them through one aligner, collecting the shift that align writes back. The rows fix how
 * references are kept per unit or for all units, when a shift is too large to apply, and what
 * modes 0 and unknown do.
 */
#include "engine/WaveformAligner.h"

#include <QtTest>

namespace {

// 16 samples at 0 with a dip (or, for mode 2, a peak) of 100 at position p
// and half of it either side; p < 0 gives a flat waveform.
QVector<qint16> spikeAt(int p, int mode)
{
    // Only the sign differs between modes: the GlobalMax rows get a peak and every other mode a
    // dip.
    QVector<qint16> x(16, 0);
    const qint16 sign = mode == WaveformAligner::GlobalMax ? 1 : -1;
    if (p >= 0) {
        x[p] = qint16(100 * sign);
        // The half-height neighbours are skipped at the edges, so a spike at 0 or 15 stays inside
        // the vector.
        if (p > 0)
            x[p - 1] = qint16(50 * sign);
        if (p < 15)
            x[p + 1] = qint16(50 * sign);
    }
    return x;
}

} // namespace

class TestWaveformAligner : public QObject
{
    Q_OBJECT

private slots:
    void localExtrema_data();
    void localExtrema();
    void alignPass_data();
    void alignPass();
};

void TestWaveformAligner::localExtrema_data()
{
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<QVector<int>>("minima");
    QTest::addColumn<QVector<int>>("maxima");
    // Full-width differences mark two neighbouring samples at each turn.
    QTest::newRow("dip then peak") << QVector<qint16>{0, 0, -5, -10, -5, 0, 5, 10, 5, 0, 0}
                                   << QVector<int>{3, 4} << QVector<int>{6, 7};
    // A steady ramp has no turn, so both lists stay empty.
    QTest::newRow("monotone") << QVector<qint16>{-100, -50, 0, 50, 100} << QVector<int>{} << QVector<int>{};
    // Extremes at the first and last two samples are never found.
    // A dip at position 1 is not found (its rise shows as a maximum at 3),
    // nor one at n - 2.
    QTest::newRow("dip at 1") << QVector<qint16>{0, -100, 0, 0, 0, 0, 0} << QVector<int>{} << QVector<int>{3};
    QTest::newRow("dip at n - 2") << QVector<qint16>{0, 0, 0, 0, 0, -100, 0} << QVector<int>{} << QVector<int>{};
    // Four samples leave no index that is neither among the first two nor the last two, so sign
    // changes at every step still find nothing.
    QTest::newRow("too short") << QVector<qint16>{5, -5, 5, -5} << QVector<int>{} << QVector<int>{};
    QTest::newRow("empty") << QVector<qint16>{} << QVector<int>{} << QVector<int>{};
}

void TestWaveformAligner::localExtrema()
{
    QFETCH(QVector<qint16>, samples);
    const LocalExtrema e = findLocalExtrema(samples);
    QFETCH(QVector<int>, minima);
    QCOMPARE(e.minima, minima);
    // Both lists are compared whole, so order and duplicates matter.
    QFETCH(QVector<int>, maxima);
    QCOMPARE(e.maxima, maxima);
}

void TestWaveformAligner::alignPass_data()
{
    // One pass: waveforms presented in order, each with its extremum position
    // (-1: flat), unit and incoming shift; expected shifts after the pass.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("maxShift");
    QTest::addColumn<QVector<int>>("alignedUnits");
    QTest::addColumn<QVector<int>>("positions");
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<QVector<int>>("shiftsIn");
    QTest::addColumn<QVector<int>>("expected");

    // With no aligned units listed, all units share one reference: the first waveform, at 6, sets
    // it and gets shift 0; 8 and 3 give 2 and -3; 14 would need 8, more than maxShift 5, so its
    // incoming 7 stays.
    QTest::newRow("all units one group, min") << 1 << 5 << QVector<int>{} << QVector<int>{6, 8, 3, 14}
                                              << QVector<int>{1, 2, 3, 1} << QVector<int>{9, 0, 0, 7}
                                              << QVector<int>{0, 2, -3, 7};
    // Listed units each get their own reference (unit 1 at 6, unit 2 at 9, so 5 gives -4); unit 3
    // is not listed and keeps its incoming 4.
    QTest::newRow("reference per unit") << 1 << 10 << QVector<int>{1, 2} << QVector<int>{6, 9, 7, 5, 2}
                                        << QVector<int>{1, 2, 1, 2, 3} << QVector<int>{0, 4, 0, 0, 4}
                                        << QVector<int>{0, 0, 1, -4, 4};
    // A difference of exactly maxShift is applied (9 - 6 = 3), while 2 - 6 = -4 exceeds it and the
    // incoming 5 stays.
    QTest::newRow("exactly max shift") << 1 << 3 << QVector<int>{} << QVector<int>{6, 9, 2}
                                       << QVector<int>{0, 0, 0} << QVector<int>{0, 0, 5}
                                       << QVector<int>{0, 3, 5};
    // Mode 2 looks for the peak: reference 5, then 7 - 5 = 2 and 4 - 5 = -1.
    QTest::newRow("global max") << 2 << 5 << QVector<int>{4} << QVector<int>{5, 7, 4}
                                << QVector<int>{4, 4, 4} << QVector<int>{0, 0, 0} << QVector<int>{0, 2, -1};
    // Mode 0 sets the listed unit's shifts to 0 and leaves unit 2's 8 alone.
    QTest::newRow("original clears shifts") << 0 << 5 << QVector<int>{1} << QVector<int>{6, 9, 2}
                                            << QVector<int>{1, 1, 2} << QVector<int>{3, -2, 8}
                                            << QVector<int>{0, 0, 8};
    // The flat waveform counts as position 0, giving 0 - 6 = -6 against reference 6, within
    // maxShift 10.
    QTest::newRow("no minimum counts as position 0") << 1 << 10 << QVector<int>{} << QVector<int>{6, -1}
                                                     << QVector<int>{1, 1} << QVector<int>{0, 0}
                                                     << QVector<int>{0, -6};
    // An unknown mode clears the shifts, as mode 0 does.
    QTest::newRow("unknown mode") << 7 << 5 << QVector<int>{} << QVector<int>{6, 9}
                                  << QVector<int>{1, 1} << QVector<int>{3, 3} << QVector<int>{0, 0};
}

void TestWaveformAligner::alignPass()
{
    QFETCH(int, mode);
    QFETCH(QVector<int>, positions);
    QFETCH(QVector<int>, units);
    QFETCH(QVector<int>, shiftsIn);
    QFETCH(int, maxShift);
    QFETCH(QVector<int>, alignedUnits);
    // One aligner handles the whole row, so references set by earlier waveforms carry over to
    // later ones.
    WaveformAligner aligner(4, mode, maxShift, alignedUnits);
    QCOMPARE(aligner.channel(), 4);
    QVector<int> shifts;
    for (int i = 0; i < positions.size(); ++i) {
        qint32 shift = shiftsIn[i];
        // align takes the shift by reference and may rewrite it, so the value is collected after
        // the call.
        aligner.align(spikeAt(positions[i], mode), shift, units[i]);
        shifts.append(shift);
    }
    QFETCH(QVector<int>, expected);
    QCOMPARE(shifts, expected);
}

QTEST_GUILESS_MAIN(TestWaveformAligner)
#include "tst_waveformaligner.moc"

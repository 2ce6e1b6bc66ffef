// Unit mean and deviation waveforms, and the unit correlograms of a slice.
#include "model/NumericHelpers.h"
#include "model/WfFeaturesVec.h"

#include <QtTest>

#include <random>

namespace {

// Sets only the timestamp and unit; every other field keeps its default.
SpikeRecord spike(quint32 timestamp, int unit)
{
    SpikeRecord r;
    r.timestamp = timestamp;
    r.unit = unit;
    return r;
}

// Every pair counted one by one, with the lag taken in 32-bit arithmetic.
QVector<double> bruteForce(int rate, const QVector<quint32> &reference, const QVector<quint32> &target)
{
    // 400 one-millisecond bins for lags -200 to 199 ms; bin = lag + 200.
    QVector<double> bins(400, 0.0);
    // Samples per millisecond by integer division: 44100 gives 44, and any rate below 1000 gives 0
    // and leaves all bins empty.
    const qint32 p = rate / 1000;
    if (p == 0)
        return bins;
    for (quint32 r : reference) {
        for (quint32 t : target) {
            // t - r wraps in unsigned arithmetic and the cast recovers the signed difference,
            // which division truncates toward zero: t = 130, r = 190 gives -60, / 30 = -2, bin
            // 198.
            const qint32 lag = qint32(t - r) / p;
            if (lag >= -200 && lag < 200)
                bins[lag + 200] += 1;
        }
    }
    return bins;
}

} // namespace

class TestCorrelograms : public QObject
{
    Q_OBJECT

private slots:
    void meanAndDeviationMatchHandValues();
    void meanAndDeviationRefusals_data();
    void meanAndDeviationRefusals();
    void binEdges_data();
    void binEdges();
    void windowedCountEqualsEveryPair_data();
    void windowedCountEqualsEveryPair();
    void slicePairsInOrder();
    void sliceWithoutUnits();
};

void TestCorrelograms::meanAndDeviationMatchHandValues()
{
    // Six waveforms of two samples each; unit -1 has one waveform, unit 2 has three and unit 7 has
    // two identical ones at the qint16 extremes.
    const std::vector<QVector<qint16>> w{{1, 2}, {3, 2}, {10, -10}, {5, 4}, {-32768, 32767}, {-32768, 32767}};
    const arma::Col<qint32> labels{2, 2, -1, 2, 7, 7};
    arma::mat means, deviations;
    arma::uvec counts;
    arma::Col<qint32> units;
    QVERIFY(unitMeanAndDeviation(w, labels, means, deviations, counts, units));
    // Units come out ascending, with counts in the same order.
    QVERIFY(arma::all(units == arma::Col<qint32>{-1, 2, 7}));
    QVERIFY(arma::all(counts == arma::uvec{1, 3, 2}));
    // One row per sample, one column per unit.
    QCOMPARE(means.n_rows, arma::uword(2));
    QCOMPARE(means.n_cols, arma::uword(3));
    // Unit 2, sample 0: 1, 3, 5 -> mean 3, variance 35/3 - 9 = 8/3.
    // Sample 1: 2, 2, 4 -> mean 8/3, variance 24/3 - 64/9 = 8/9.
    const arma::mat expectedMeans{{10, 3, -32768}, {-10, 8.0 / 3, 32767}};
    const arma::mat expectedDeviations{{0, std::sqrt(8.0 / 3), 0}, {0, std::sqrt(8.0 / 9), 0}};
    QVERIFY(arma::approx_equal(means, expectedMeans, "absdiff", 1e-12));
    QVERIFY(arma::approx_equal(deviations, expectedDeviations, "absdiff", 1e-9));
    // Units whose waveforms are all equal get deviation 0, not NaN.
    QVERIFY(!deviations.has_nan());
}

void TestCorrelograms::meanAndDeviationRefusals_data()
{
    QTest::addColumn<int>("waveformCount");
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<bool>("unequalLengths");
    QTest::newRow("more labels") << 2 << 3 << false;
    QTest::newRow("fewer labels") << 3 << 2 << false;
    QTest::newRow("empty") << 0 << 0 << false;
    QTest::newRow("unequal lengths") << 3 << 3 << true;
}

void TestCorrelograms::meanAndDeviationRefusals()
{
    QFETCH(int, waveformCount);
    QFETCH(int, labelCount);
    QFETCH(bool, unequalLengths);
    std::vector<QVector<qint16>> w(size_t(waveformCount), QVector<qint16>{1, 2, 3});
    if (unequalLengths)
        w.back().append(4); // the longer one last: reading it by the first length would be wrong
    const arma::Col<qint32> labels(arma::uword(labelCount), arma::fill::ones);
    // Outputs start with marker values so the test can see that a refusal leaves them untouched.
    arma::mat means(1, 1, arma::fill::value(5.0)), deviations(1, 1, arma::fill::value(6.0));
    arma::uvec counts{9};
    arma::Col<qint32> units{4};
    QVERIFY(!unitMeanAndDeviation(w, labels, means, deviations, counts, units));
    QCOMPARE(means(0, 0), 5.0);
    QCOMPARE(deviations(0, 0), 6.0);
    QCOMPARE(counts[0], arma::uword(9));
    QCOMPARE(units[0], 4);
}

void TestCorrelograms::binEdges_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("offset"); // target minus reference, in samples
    QTest::addColumn<int>("bin");       // -1: counted nowhere
    QTest::newRow("same time") << 30000 << qint64(0) << 200;
    QTest::newRow("29 samples after") << 30000 << qint64(29) << 200;
    // At 30000 Hz, 30 samples are one millisecond: offset 30 gives lag 1, bin 201, and -29 / 30
    // truncates to 0.
    QTest::newRow("30 samples after") << 30000 << qint64(30) << 201;
    QTest::newRow("29 samples before truncates to 0") << 30000 << qint64(-29) << 200;
    QTest::newRow("30 samples before") << 30000 << qint64(-30) << 199;
    // 5999 / 30 = 199, bin 399; 6000 gives lag 200, outside the range; -6029 / 30 truncates to
    // -200, bin 0.
    QTest::newRow("last bin") << 30000 << qint64(200 * 30 - 1) << 399;
    QTest::newRow("lag 200 is out") << 30000 << qint64(200 * 30) << -1;
    QTest::newRow("first bin") << 30000 << qint64(-201 * 30 + 1) << 0;
    QTest::newRow("lag -201 is out") << 30000 << qint64(-201 * 30) << -1;
    // 44 samples per millisecond, so 88 samples is lag 2, bin 202.
    QTest::newRow("44.1 kHz counts 44 per ms") << 44100 << qint64(88) << 202;
    QTest::newRow("500 Hz counts nothing") << 500 << qint64(0) << -1;
    QTest::newRow("rate 0 counts nothing") << 0 << qint64(0) << -1;
}

void TestCorrelograms::binEdges()
{
    QFETCH(int, rate);
    QFETCH(qint64, offset);
    QFETCH(int, bin);
    // The reference sits at 100000 so that negative offsets down to -6030 stay positive as
    // quint32.
    const quint32 r = 100000;
    Correlogram c;
    // Prefilled with 7 to show that the lag range and bin width are overwritten.
    c.lagMinimum = c.lagMaximum = c.binWidth = 7;
    computeCorrelogram(rate, {r}, {quint32(qint64(r) + offset)}, c);
    QCOMPARE(c.bins.size(), 400);
    QCOMPARE(c.lagMinimum, -200);
    QCOMPARE(c.lagMaximum, 200);
    QCOMPARE(c.binWidth, 1);
    QVector<double> expected(400, 0.0);
    if (bin >= 0)
        expected[bin] = 1;
    QCOMPARE(c.bins, expected);
}

void TestCorrelograms::windowedCountEqualsEveryPair_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("spread"); // timestamps drawn below this many samples
    QTest::newRow("dense 30 kHz") << 30000 << 1 << 200000;
    QTest::newRow("sparse 30 kHz") << 30000 << 2 << 50000000;
    QTest::newRow("1 kHz") << 1000 << 3 << 5000;
    QTest::newRow("44.1 kHz") << 44100 << 4 << 400000;
    QTest::newRow("repeated times") << 2000 << 5 << 300;
}

void TestCorrelograms::windowedCountEqualsEveryPair()
{
    QFETCH(int, rate);
    QFETCH(int, seed);
    QFETCH(int, spread);
    std::mt19937 rng{quint32(seed)};
    auto draw = [&](int n) {
        QVector<quint32> v(n);
        for (quint32 &x : v)
            x = quint32(rng() % quint32(spread));
        std::sort(v.begin(), v.end());
        return v;
    };
    const QVector<quint32> a = draw(700);
    const QVector<quint32> b = draw(500);
    // Checks both orders of a and b and the auto-correlogram of a against the pairwise count.
    for (const auto &pair : {std::make_pair(a, b), std::make_pair(b, a), std::make_pair(a, a)}) {
        Correlogram c;
        computeCorrelogram(rate, pair.first, pair.second, c);
        QCOMPARE(c.bins, bruteForce(rate, pair.first, pair.second));
    }
    // An auto-correlogram counts every spike against itself in bin 200.
    Correlogram self;
    computeCorrelogram(rate, a, a, self);
    // At least one count per spike, since each pairs with itself at lag 0; repeated timestamps add
    // more.
    QVERIFY(self.bins[200] >= a.size());

    // Unsorted input counts the same pairs.
    QVector<quint32> shuffled = b;
    // The shuffled reference list is compared with the count for the sorted one, so order of input
    // does not matter.
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    Correlogram c;
    computeCorrelogram(rate, shuffled, a, c);
    QCOMPARE(c.bins, bruteForce(rate, b, a));
}

void TestCorrelograms::slicePairsInOrder()
{
    // Units 0, 3 and 1: unit 0 takes no part; pairs (1, 1), (3, 1), (3, 3).
    WfFeaturesVec slice;
    slice.setRecords({spike(0, 0), spike(100, 3), spike(130, 1), spike(190, 3), spike(200, 0)});
    // Starts with seven entries to show that the result is resized to the three pairs.
    std::vector<Correlogram> out(7);
    computeCorrelograms(30000, slice, out);
    // Pairs run with reference unit >= target unit, ordered by reference and then target.
    QCOMPARE(int(out.size()), 3);
    const int refs[] = {1, 3, 3};
    const int targets[] = {1, 1, 3};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(out[size_t(i)].referenceUnit, refs[i]);
        QCOMPARE(out[size_t(i)].targetUnit, targets[i]);
    }
    // Unit 1 has the spike at 130; unit 3 has the spikes at 100 and 190.
    QCOMPARE(out[0].bins, bruteForce(30000, {130}, {130}));
    QCOMPARE(out[1].bins, bruteForce(30000, {100, 190}, {130}));
    QCOMPARE(out[2].bins, bruteForce(30000, {100, 190}, {100, 190}));
    QCOMPARE(out[1].bins[201], 1.0); // 130 - 100 = 30 samples: 1 ms
    QCOMPARE(out[1].bins[198], 1.0); // 130 - 190 = -60 samples: -2 ms
}

void TestCorrelograms::sliceWithoutUnits()
{
    WfFeaturesVec slice;
    slice.setRecords({spike(5, 0), spike(9, 0)});
    // Units 0 only: a non-empty output is emptied.
    std::vector<Correlogram> out(2);
    computeCorrelograms(30000, slice, out);
    QVERIFY(out.empty());

    // Invalidated spikes (-1) take part, first in order.
    slice.setRecords({spike(5, 2), spike(9, -1)});
    computeCorrelograms(30000, slice, out);
    // Units -1 and 2 give pairs (-1, -1), (2, -1) and (2, 2).
    QCOMPARE(int(out.size()), 3);
    QCOMPARE(out[0].referenceUnit, -1);
    QCOMPARE(out[1].referenceUnit, 2);
    QCOMPARE(out[1].targetUnit, -1);
}

QTEST_GUILESS_MAIN(TestCorrelograms)
#include "tst_correlograms.moc"

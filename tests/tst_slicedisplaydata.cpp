// The display data of a time-slice window: peak-height histograms, their ranges and
// statistics, and the spectrum, each against a direct computation.

#include "engine/AccumulatorPeakHeights.h"
#include "engine/WindowSpectrum.h"

#include <QtTest>

#include <cmath>
#include <numeric>
#include <random>

namespace {

QVector<qint16> noise(int n, double sd, quint32 seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, sd);
    QVector<qint16> s(n);
    for (qint16 &v : s)
        v = qint16(std::lround(d(rng)));
    return s;
}

} // namespace

class TestSliceDisplayData : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data();
    void ranges();
    void peakHeightsAgainstDirectCount();
    void countsStayExact();
    void degenerateHistograms();
    void energyHistogramTakesInfinities();
    void spectrumLengths_data();
    void spectrumLengths();
    void spectrumAgainstDirectTransform();
    void silentSpectrumIsClamped();
};

void TestSliceDisplayData::ranges_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("energy");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("bins");
    QTest::newRow("peaks below 1024") << -40 << 900 << false << false << -900 << 900 << 1801;
    QTest::newRow("peaks beyond 1024") << -2000 << 2000 << false << false << -2000 << 2000 << 2048;
    QTest::newRow("peaks of zeros") << 0 << 0 << false << false << 0 << 0 << 1;
    // 1000 ln(900^2) = 13604.9; 1000 ln(32768^2) = 20794.4
    QTest::newRow("energy") << -40 << 900 << true << false << 0 << 13604 << 1360;
    QTest::newRow("signed energy") << -32768 << 5 << true << true << -20794 << 20794 << 4158;
    QTest::newRow("energy of zeros") << 0 << 0 << true << false << 0 << 0 << 0;
}

void TestSliceDisplayData::ranges()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, energy);
    QFETCH(bool, isSigned);
    const HistogramRange r = energy ? makeEnergyHistogramRange(min, max, isSigned)
                                    : makePeakHeightHistogramRange(min, max);
    QTEST(r.minimum, "lo");
    QTEST(r.maximum, "hi");
    QTEST(r.binCount, "bins");
}

// Turning points counted directly, binned with the same rule, and the statistics
// of the bin centres computed in long double.
void TestSliceDisplayData::peakHeightsAgainstDirectCount()
{
    const QVector<qint16> s = noise(5000, 300.0, 3);
    const HistogramRange r = makePeakHeightHistogramRange(-1500, 1500);
    QCOMPARE(r.binCount, 2048);
    AccumulatorPeakHeights<qint16> acc;
    acc.setup(r);
    acc.accumulate(s.size(), s.constData());
    const HistogramDataAccum h = acc.statistics();

    const double width = 3001.0 / 2048.0;
    QVector<qint64> counts(2048, 0);
    for (int i = 1; i + 1 < s.size(); ++i) {
        const bool up = s[i + 1] > s[i];
        const bool wasUp = s[i] > s[i - 1];
        if (up != wasUp) {
            const int bin = qBound(0, int(std::ceil((s[i] + 1500) / width)), 2047);
            ++counts[bin];
        }
    }
    QCOMPARE(acc.counts(), counts);
    long double total = 0, sum = 0, sq = 0;
    for (int i = 0; i < 2048; ++i) {
        QCOMPARE(h.values()[i], counts[i] ? std::log(double(counts[i])) : 0.0);
        const long double c = (i + 0.5L) * width - 1500;
        total += counts[i];
        sum += c * counts[i];
        sq += c * c * counts[i];
    }
    const qint32 mean = qint32(sum / total);
    const qint32 deviation = qint32(std::sqrt(double(sq / total - (long double)mean * mean)));
    QCOMPARE(h.statistics(), (QVector<qint32>{mean, deviation, -1500, 1500, 2048}));
    QVERIFY(deviation > 250 && deviation < 400);
}

// One turning point in a bin counts as one, and large counts are not rounded away.
void TestSliceDisplayData::countsStayExact()
{
    QVector<qint16> s;
    for (int i = 0; i < 1001; ++i)
        s << 0 << 10;
    s << 0 << 5 << 0;  // one turning point at 5
    AccumulatorPeakHeights<qint16> acc;
    acc.setup(makePeakHeightHistogramRange(0, 10));  // -10..10, 21 bins of width 1
    acc.accumulate(s.size(), s.constData());
    const HistogramDataAccum h = acc.statistics();
    QCOMPARE(acc.counts()[10], qint64(1001));  // the zeros
    QCOMPARE(acc.counts()[20], qint64(1001));  // the tens
    QCOMPARE(acc.counts()[15], qint64(1));
    QCOMPARE(h.values()[15], 0.0);
    QCOMPARE(h.values()[20], std::log(1001.0));
    // Bin centres 0.5, 5.5 and 10.5: mean (1001 * 0.5 + 5.5 + 1001 * 10.5) / 2003.
    QCOMPARE(h.statistics()[0], qint32((1001 * 0.5 + 5.5 + 1001 * 10.5) / 2003));
}

void TestSliceDisplayData::degenerateHistograms()
{
    const QVector<qint16> flat(100, 7);
    AccumulatorPeakHeights<qint16> acc;
    acc.setup(makePeakHeightHistogramRange(7, 7));
    acc.accumulate(flat.size(), flat.constData());
    HistogramDataAccum h = acc.statistics();
    QCOMPARE(h.values(), QVector<double>(15, 0.0));
    QCOMPARE(h.statistics(), (QVector<qint32>{0, 0, -7, 7, 15}));

    AccumulatorPeakHeights<double> none;
    none.setup(HistogramRange{0, 0, 0});
    const QVector<double> v{0, 5, 0, 5};
    none.accumulate(v.size(), v.constData());
    h = none.statistics();
    QVERIFY(h.values().isEmpty());
    QCOMPARE(h.statistics(), (QVector<qint32>{0, 0, 0, 0, 0}));
}

void TestSliceDisplayData::energyHistogramTakesInfinities()
{
    const double inf = std::numeric_limits<double>::infinity();
    const QVector<double> v{0, -inf, 0, inf, 0, std::nan(""), 0};
    AccumulatorPeakHeights<double> acc;
    acc.setup(HistogramRange{0, 99, 10});
    acc.accumulate(v.size(), v.constData());
    // Turning points at -inf (first bin) and +inf (last bin); the NaN and the zeros
    // beside the jumps are none.
    QCOMPARE(acc.counts()[0], qint64(1));
    QCOMPARE(acc.counts()[9], qint64(1));
    QCOMPARE(std::accumulate(acc.counts().begin(), acc.counts().end(), qint64(0)), qint64(2));
}

void TestSliceDisplayData::spectrumLengths_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("values");
    QTest::newRow("20000 samples") << 20000 << 8192;
    QTest::newRow("16384 samples") << 16384 << 4096;
    QTest::newRow("beyond 32768") << 100000 << 8192;
    QTest::newRow("3 samples") << 3 << 1;
    QTest::newRow("2 samples") << 2 << -1;
    QTest::newRow("none") << 0 << -1;
}

void TestSliceDisplayData::spectrumLengths()
{
    QFETCH(int, n);
    QFETCH(int, values);
    const QVector<qint16> s = noise(n, 100.0, 9);
    QVector<qint32> spectrum{42};
    const bool ok = computeSpectrum(s.constData(), s.size(), spectrum);
    QCOMPARE(ok, values >= 0);
    QCOMPARE(spectrum.size(), ok ? values : 1);
}

// A direct DFT of the Hamming-windowed, zero-padded samples.
void TestSliceDisplayData::spectrumAgainstDirectTransform()
{
    QVector<qint16> s(50);
    for (int i = 0; i < s.size(); ++i)
        s[i] = qint16(std::lround(1000 * std::sin(2 * M_PI * 5 * i / 64.0) + 37 * std::cos(i * 1.3)));
    QVector<qint32> spectrum;
    QVERIFY(computeSpectrum(s.constData(), s.size(), spectrum));
    QCOMPARE(spectrum.size(), 16);
    const int N = 64;
    for (int b = 0; b < 16; ++b) {
        const int k = 2 * b;
        long double re = 0, im = 0;
        for (int j = 0; j < 50; ++j) {
            const long double w = 0.54L - 0.46L * std::cos(2 * M_PI * j / (N - 1));
            re += w * s[j] * std::cos(2 * M_PI * j * k / N);
            im -= w * s[j] * std::sin(2 * M_PI * j * k / N);
        }
        long double power = re * re + im * im;
        if (k == 0) {
            long double nyq = 0;
            for (int j = 0; j < 50; ++j)
                nyq += (0.54L - 0.46L * std::cos(2 * M_PI * j / (N - 1))) * s[j] * ((j % 2) ? -1 : 1);
            power += nyq * nyq;
        }
        QCOMPARE(spectrum[b], qint32(std::floor(10 * std::log10(double(power)))));
    }
}

void TestSliceDisplayData::silentSpectrumIsClamped()
{
    const QVector<qint16> zeros(1000, 0);
    QVector<qint32> spectrum;
    QVERIFY(computeSpectrum(zeros.constData(), zeros.size(), spectrum));
    QCOMPARE(spectrum, QVector<qint32>(256, -2147483647));
}

QTEST_GUILESS_MAIN(TestSliceDisplayData)
#include "tst_slicedisplaydata.moc"

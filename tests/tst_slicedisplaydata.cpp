// The display data of a time-slice window: peak-height histograms, their ranges and
// statistics, and the spectrum, each against a direct computation.

#include "engine/AccumulatorPeakHeights.h"
#include "engine/SignalEnergyTransform.h"
#include "engine/WindowSpectrum.h"
#include "support/PlainHistogram.h"

#include <QtTest>

#include <algorithm>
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

// Every 16-bit value once as a turning point (a valley between two full-scale
// peaks), in a shuffled order, followed by noise.
QVector<qint16> everySampleValue()
{
    QVector<qint16> values(65536);
    std::iota(values.begin(), values.end(), qint16(-32768));
    std::shuffle(values.begin(), values.end(), std::mt19937(17));
    QVector<qint16> s{32767};
    for (qint16 v : values)
        s << v << 32767;
    s << -32768;
    return s + noise(20000, 3000.0, 23);
}

QVector<double> energyOf(const QVector<qint16> &samples, int type, int width)
{
    SignalEnergyTransform transform;
    transform.setup(EnergyParameters{type, width});
    QVector<double> energy(samples.size());
    transform.process(samples.size(), samples.constData(), energy.data());
    return energy;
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
    void everySampleValueBinnedByTheRule_data();
    void everySampleValueBinnedByTheRule();
    void signedLogCountsAsTheScaledValues_data();
    void signedLogCountsAsTheScaledValues();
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

void TestSliceDisplayData::everySampleValueBinnedByTheRule_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("bins");
    QTest::newRow("full scale, 2048 bins") << -32768 << 32768 << 2048;
    QTest::newRow("1500, 2048 bins") << -1500 << 1500 << 2048;
    QTest::newRow("900, one bin per value") << -900 << 900 << 1801;
    QTest::newRow("zeros, one bin") << 0 << 0 << 1;
    QTest::newRow("uneven width") << -100 << 57 << 13;
    QTest::newRow("more bins than values") << 0 << 9 << 25;
    QTest::newRow("beyond 16 bits") << -40000 << 40000 << 7;
}

// The peak heights take each sample's bin from a table; every 16-bit value must
// land where the rule puts it, inside, below and above the range.
void TestSliceDisplayData::everySampleValueBinnedByTheRule()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, bins);
    const HistogramRange r{minimum, maximum, bins};
    const QVector<qint16> s = everySampleValue();
    AccumulatorPeakHeights<qint16> acc;
    acc.setup(r);
    acc.accumulate(s.size(), s.constData());
    QCOMPARE(acc.counts(), plainTurningPointCounts(QVector<double>(s.begin(), s.end()), r));
    // Each value once, plus the noise's turning points.
    QVERIFY(std::accumulate(acc.counts().begin(), acc.counts().end(), qint64(0)) > 65536 + 10000);
}

void TestSliceDisplayData::signedLogCountsAsTheScaledValues_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("isSigned");
    const QVector<qint16> s = noise(30000, 400.0, 31) + everySampleValue().mid(0, 20000);
    QTest::newRow("signal energy") << energyOf(s, 1, 10) << false;
    QTest::newRow("signal energy, width 1") << energyOf(s, 1, 1) << false;
    QTest::newRow("non-linear energy") << energyOf(s, 2, 4) << true;
    QTest::newRow("signed energy") << energyOf(s, 3, 7) << true;

    // Neighbours closer than the logarithm can tell apart, or just far enough; every
    // value also appears negated.
    QVector<double> near;
    for (double x : {1.0 / 3, 1.0, 7.25, 12345.6, 1e9, 4.2e-5}) {
        const double up = std::nextafter(x, 2 * x);
        for (double v : {x, up, x, up, up, x, x * (1 + 1e-10), x, x * (1 + 1e-9), x * (1 + 2e-9), x,
                         x * (1 - 2e-9), x * (1 - 1e-9), x, x * 1.5, x})
            near << v;
    }
    for (int k = 40000000; k < 40000040; ++k)
        near << double(k % 7 ? k : k - 3) / 11.0;  // energies of width 11 at full scale
    QVector<double> mirrored = near;
    for (double v : near)
        mirrored << -v;
    QTest::newRow("near ties") << mirrored << true;

    // Zeros and signs: 1000 ln|x| orders 0.5 above -0.5's mirror image, -1 and 1
    // both scale to 0, zero to minus infinity.
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    QTest::newRow("signs, zeros, extremes")
        << QVector<double>{0.0, 0.5, -0.5, 0.5, -1.0, 1.0, -1.0, 0.0, -0.0, 0.0, 3.0, -0.0, -2.0, 2.0, -3.0,
                           tiny, 2 * tiny, tiny, 1e-300, 9e-301, 1e-300, 1e300, 1.1e300, 1e300, 1e308, inf, 5.0,
                           -inf, 5.0, inf, inf, 2.0, std::nan(""), 2.0, 3.0, std::nan(""), 1.0, 0.25, 1.0, -0.25,
                           0.1, 1e-5}
        << true;

    // Values on, next to and just beyond the margin around the bin edges of the log
    // scale taken back to the linear domain, on both sides of zero; zeros between
    // them make each a turning point.
    QVector<double> edges;
    const HistogramRange full = makeEnergyHistogramRange(-32768, 32767, true);
    const double width = (double(full.maximum) - double(full.minimum) + 1.0) / full.binCount;
    for (int j = 0; j < full.binCount - 1; j += j < 5 || j > full.binCount - 7 ? 1 : 97) {
        const double scaled = full.minimum + j * width;
        for (double e : {std::exp(scaled / 1000.0), -std::exp(-scaled / 1000.0)}) {
            for (double v : {e, std::nextafter(e, 0.0), std::nextafter(e, 2 * e), e * (1 + 1e-9), e * (1 - 1e-9),
                             e * (1 + 2e-9), e * (1 - 2e-9), e * (1 + 1e-6), e * (1 - 1e-6)})
                edges << v << 0.0;
        }
    }
    QTest::newRow("at the bin edges") << edges << true;

    // Magnitudes from 1e-6 to 1e12 with random signs.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> exponent(-6.0, 12.0);
    QVector<double> random(20000);
    for (double &v : random)
        v = (rng() % 3 ? 1.0 : -1.0) * std::pow(10.0, exponent(rng));
    QTest::newRow("random magnitudes") << random << true;
}

// The energy histogram takes logarithms only where the comparison of neighbours or a
// turning point needs them; its counts must equal those of the scaled values.
void TestSliceDisplayData::signedLogCountsAsTheScaledValues()
{
    QFETCH(QVector<double>, values);
    QFETCH(bool, isSigned);
    const HistogramRange r = makeEnergyHistogramRange(-32768, 32767, isSigned);
    AccumulatorPeakHeights<double> acc;
    acc.setup(r);
    acc.accumulateSignedLog(values.size(), values.constData());
    const QVector<qint64> expected = plainTurningPointCounts(plainSignedLogScaled(values), r);
    QCOMPARE(acc.counts(), expected);
    QVERIFY(std::count_if(expected.begin(), expected.end(), [](qint64 k) { return k > 0; }) >= 5);

    // Chunks of the scan end anywhere: the same counts from every start.
    for (int skip : {1, 2, 4095}) {
        if (skip >= values.size())
            continue;
        AccumulatorPeakHeights<double> part;
        part.setup(r);
        part.accumulateSignedLog(values.size() - skip, values.constData() + skip);
        QCOMPARE(part.counts(), plainTurningPointCounts(plainSignedLogScaled(values.mid(skip)), r));
    }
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

/*
 * Checks fft, powerSpectrum and applyWindow against a direct discrete Fourier transform and
 * hand-computed window factors. Random inputs come from fixed seeds, so every run sees the same
 * numbers. The tests also cover first use on several threads at once, a size large enough to leave
 * the table path, transforms in place, refused sizes that must leave the outputs untouched, and
 * the packed layout of the power spectrum.
 */
#include "engine/Fft.h"

#include <QtTest>
#include <cmath>
#include <complex>
#include <random>
#include <thread>

namespace {

using Complex = std::complex<double>;

// Direct evaluation of one bin of the discrete Fourier transform.
Complex dftBin(const QVector<double>& re, const QVector<double>& im, int k, bool inverse)
{
    const int n = re.size();
    Complex sum = 0.0;
    for (int j = 0; j < n; ++j) {
        // Reducing j*k modulo n before scaling keeps the angle within one turn, so precision holds
        // for large n. The qint64 product is needed because for n = 2^17 j*k can reach about
        // 1.7e10, beyond int.
        const double angle = (inverse ? 2.0 : -2.0) * M_PI * double((qint64(j) * k) % n) / n;
        // An empty imaginary vector counts as all zeros, which matches passing nullptr as the
        // imaginary input to fft.
        sum += Complex(re[j], im.isEmpty() ? 0.0 : im[j]) * std::polar(1.0, angle);
    }
    // The inverse is divided by n, so a forward transform followed by an inverse gives back the
    // input, as largeSizeRoundTrip requires.
    return inverse ? sum / double(n) : sum;
}

QVector<double> randomValues(int n, unsigned seed)
{
    // A fixed seed makes each call with the same seed return the same values.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    QVector<double> v(n);
    for (double& x : v)
        x = dist(rng);
    return v;
}

} // namespace

class TestFft : public QObject
{
    Q_OBJECT

private slots:
    void concurrentFirstUse();
    void matchesDirectTransform_data();
    void matchesDirectTransform();
    void largeSizeRoundTrip();
    void impulseGivesOnes();
    void inPlaceTransform();
    void refusedSizes();
    void powerSpectrumMatchesDirectTransform_data();
    void powerSpectrumMatchesDirectTransform();
    void windows_data();
    void windows();
};

// The first transforms of the process run on several threads at once; they must all
// see a complete bit-reversal table.
void TestFft::concurrentFirstUse()
{
    const QVector<double> re = randomValues(4096, 1);
    // std::vector: QVector's shared copies would detach on the threads themselves.
    std::vector<std::vector<double>> results(4, std::vector<double>(2 * re.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < int(results.size()); ++t) {
        threads.emplace_back([&, t] {
            std::vector<double>& out = results[t];
            // Each thread writes real parts to the first half of its own buffer and imaginary
            // parts to the second half, so the threads share only the read-only input.
            fft(re.size(), false, re.constData(), nullptr, out.data(), out.data() + re.size());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Exact equality is required: a thread that saw a half-built table would give different bits.
    for (size_t t = 1; t < results.size(); ++t)
        QVERIFY(results[t] == results[0]);
    const Complex bin = dftBin(re, {}, 17, false);
    // Agreement alone could hide a shared error, so one bin is also checked against the direct
    // transform.
    QVERIFY(std::abs(Complex(results[0][17], results[0][re.size() + 17]) - bin) < 1e-7);
}

void TestFft::matchesDirectTransform_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<bool>("realOnly");
    for (int n : {2, 4, 8, 64, 1024}) {
        QTest::addRow("forward %d", n) << n << false << false;
        QTest::addRow("inverse %d", n) << n << true << false;
    }
    QTest::newRow("forward 16 without imaginary input") << 16 << false << true;
}

void TestFft::matchesDirectTransform()
{
    QFETCH(int, n);
    QFETCH(bool, inverse);
    QFETCH(bool, realOnly);
    const QVector<double> re = randomValues(n, unsigned(n));
    const QVector<double> im = realOnly ? QVector<double>() : randomValues(n, unsigned(n + 1));
    const QVector<double> reCopy = re, imCopy = im;
    // The outputs are prefilled with 99, so any bin that fft never writes fails the comparison.
    QVector<double> outRe(n, 99.0), outIm(n, 99.0);
    QVERIFY(fft(n, inverse, re.constData(), realOnly ? nullptr : im.constData(), outRe.data(),
                outIm.data()));
    // fft must not write to its inputs when the outputs are separate buffers.
    QCOMPARE(re, reCopy);
    QCOMPARE(im, imCopy);
    // The tolerance grows with n and with the input scale of 1000. For n = 1024 it is 1e-10 * 1000
    // * 1024, about 1.0e-4.
    const double tolerance = 1e-10 * 1000.0 * n;
    for (int k = 0; k < n; ++k) {
        const Complex expected = dftBin(re, im, k, inverse);
        QVERIFY2(std::abs(Complex(outRe[k], outIm[k]) - expected) < tolerance,
                 qPrintable(QStringLiteral("bin %1").arg(k)));
    }
}

// Beyond 65536 points the indices are reversed bit by bit instead of by table.
void TestFft::largeSizeRoundTrip()
{
    const int n = 1 << 17;
    const QVector<double> re = randomValues(n, 5), im = randomValues(n, 6);
    QVector<double> fRe(n), fIm(n), bRe(n), bIm(n);
    QVERIFY(fft(n, false, re.constData(), im.constData(), fRe.data(), fIm.data()));
    for (int k : {0, 1, 12345, n / 2, n - 1}) {
        const Complex expected = dftBin(re, im, k, false);
        // The bound is relative, 1e-6 of the bin's size, with an absolute floor of 1e-3 for bins
        // near zero.
        QVERIFY2(std::abs(Complex(fRe[k], fIm[k]) - expected) < 1e-6 * std::abs(expected) + 1e-3,
                 qPrintable(QStringLiteral("bin %1").arg(k)));
    }
    // The twiddle recurrence loses a few digits over 2^16 steps: allow 1e-7 of the
    // input's scale.
    QVERIFY(fft(n, true, fRe.constData(), fIm.constData(), bRe.data(), bIm.data()));
    for (int i = 0; i < n; ++i) {
        if (std::abs(bRe[i] - re[i]) > 1e-4 || std::abs(bIm[i] - im[i]) > 1e-4)
            QFAIL(qPrintable(QStringLiteral("sample %1 after the round trip: %2").arg(i).arg(std::abs(bRe[i] - re[i]) + std::abs(bIm[i] - im[i]))));
    }
}

void TestFft::impulseGivesOnes()
{
    QVector<double> re(32, 0.0), outRe(32), outIm(32);
    re[0] = 1.0;
    QVERIFY(fft(32, false, re.constData(), nullptr, outRe.data(), outIm.data()));
    // QCOMPARE uses exact == on the doubles, so an impulse must give exactly 1 and 0 in every bin.
    QCOMPARE(outRe, QVector<double>(32, 1.0));
    QCOMPARE(outIm, QVector<double>(32, 0.0));
}

void TestFft::inPlaceTransform()
{
    const QVector<double> re = randomValues(256, 9), im = randomValues(256, 10);
    QVector<double> separateRe(256), separateIm(256);
    QVERIFY(fft(256, false, re.constData(), im.constData(), separateRe.data(), separateIm.data()));
    QVector<double> inPlaceRe = re, inPlaceIm = im;
    // The same pointers serve as input and output, so fft must cope with inputs that are
    // overwritten while it runs.
    QVERIFY(fft(256, false, inPlaceRe.constData(), inPlaceIm.constData(), inPlaceRe.data(),
                inPlaceIm.data()));
    QCOMPARE(inPlaceRe, separateRe);
    QCOMPARE(inPlaceIm, separateIm);
}

void TestFft::refusedSizes()
{
    QVector<double> in(64, 1.0), outRe(64, 7.0), outIm(64, 7.0);
    // fft refuses sizes that are not positive, a size of 1, and sizes that are not powers of two.
    // powerSpectrum also refuses 2; the smallest size in its data rows is 4.
    for (int n : {-4, 0, 1, 3, 6, 48}) {
        QVERIFY2(!fft(n, false, in.constData(), nullptr, outRe.data(), outIm.data()),
                 qPrintable(QString::number(n)));
    }
    for (int n : {-8, 0, 1, 2, 3, 12}) {
        QVERIFY2(!powerSpectrum(n, in.constData(), outRe.data()), qPrintable(QString::number(n)));
    }
    // The outputs still hold the sentinel 7.0, so a refused call writes nothing.
    QCOMPARE(outRe, QVector<double>(64, 7.0));
    QCOMPARE(outIm, QVector<double>(64, 7.0));
}

void TestFft::powerSpectrumMatchesDirectTransform_data()
{
    QTest::addColumn<QVector<double>>("samples");
    QTest::newRow("4 random") << randomValues(4, 11);
    QTest::newRow("8 random") << randomValues(8, 12);
    QTest::newRow("64 random") << randomValues(64, 13);
    QTest::newRow("4096 random") << randomValues(4096, 14);
    QTest::newRow("constant") << QVector<double>(16, -3.0);
    QVector<double> alternating(32);
    for (int i = 0; i < alternating.size(); ++i)
        alternating[i] = (i % 2) ? -2.0 : 2.0;
    QTest::newRow("half the rate") << alternating;
}

void TestFft::powerSpectrumMatchesDirectTransform()
{
    QFETCH(QVector<double>, samples);
    const int n = samples.size();
    // The output has n / 2 bins and is prefilled with -1 so that unwritten bins show up.
    QVector<double> out(n / 2, -1.0);
    QVERIFY(powerSpectrum(n, samples.constData(), out.data()));
    QVector<double> expected(n / 2);
    for (int k = 1; k < n / 2; ++k)
        expected[k] = std::norm(dftBin(samples, {}, k, false));
    // Bin 0 packs the DC power and the power at half the rate together. For "half the rate" (32
    // values of ±2), bin n/2 sums to 64, so expected[0] = 0 + 4096 and every other bin is 0.
    expected[0] = std::norm(dftBin(samples, {}, 0, false)) + std::norm(dftBin(samples, {}, n / 2, false));
    double largest = 0.0;
    for (double v : expected)
        largest = std::max(largest, v);
    for (int k = 0; k < n / 2; ++k) {
        // The tolerance is relative to the largest expected bin, because small bins carry rounding
        // error from the large ones.
        QVERIFY2(std::abs(out[k] - expected[k]) <= 1e-10 * largest,
                 qPrintable(QStringLiteral("bin %1: %2, expected %3").arg(k).arg(out[k]).arg(expected[k])));
    }
}

void TestFft::windows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("n");
    QTest::addColumn<QVector<double>>("factors");
    // Type 1 is Bartlett, 2 is Hamming and 3 is Hann; 0 and other codes leave the values
    // unchanged. Both Bartlett rows use the triangle 0, 0.5, 1, 0.5, so with 5 values the fifth
    // keeps factor 1.
    QTest::newRow("Bartlett 5 leaves the last") << 1 << 5 << QVector<double>{0, 0.5, 1, 0.5, 1};
    QTest::newRow("Bartlett 4") << 1 << 4 << QVector<double>{0, 0.5, 1, 0.5};
    QTest::newRow("Hamming 5") << 2 << 5 << QVector<double>{0.08, 0.54, 1, 0.54, 0.08};
    QTest::newRow("Hann 5") << 3 << 5 << QVector<double>{0, 0.5, 1, 0.5, 0};
    QTest::newRow("Hann 2") << 3 << 2 << QVector<double>{0, 0};
    // One value keeps factor 1 for every window, where a symmetric formula over n - 1 would divide
    // by zero.
    QTest::newRow("Bartlett 1") << 1 << 1 << QVector<double>{1};
    QTest::newRow("Hamming 1") << 2 << 1 << QVector<double>{1};
    QTest::newRow("Hann 1") << 3 << 1 << QVector<double>{1};
    QTest::newRow("no window") << 0 << 3 << QVector<double>{1, 1, 1};
    QTest::newRow("unknown window") << 4 << 3 << QVector<double>{1, 1, 1};
}

void TestFft::windows()
{
    QFETCH(int, type);
    QFETCH(int, n);
    QFETCH(QVector<double>, factors);
    QVector<double> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = 10.0 * (i + 1);
    applyWindow(type, n, values.data());
    for (int i = 0; i < n; ++i) {
        // Checked first so that a NaN or infinity from the n = 1 rows gets its own message.
        QVERIFY2(std::isfinite(values[i]), qPrintable(QStringLiteral("value %1").arg(i)));
        QVERIFY2(std::abs(values[i] - factors[i] * 10.0 * (i + 1)) < 1e-12,
                 qPrintable(QStringLiteral("value %1: %2").arg(i).arg(values[i])));
    }
    // A zero length with a null pointer must be accepted without touching memory.
    applyWindow(type, 0, nullptr);
}

QTEST_GUILESS_MAIN(TestFft)
#include "tst_Fft.moc"

// Shared numeric helpers: log scale, distance, sample range, time-span text.
#include "model/NumericHelpers.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Each slot named with a _data suffix fills a table of rows, and QtTest runs the slot of the same
// name once for every row.
class TestNumericHelpers : public QObject
{
    Q_OBJECT
private slots:
    // The expected values follow sign(x) * 1000 * ln|x|. For example, 10 gives 1000 * 2.302585 =
    // 2302.585, and 32767 gives 1000 * ln 32767 = 10397.18.
    void signedLogScale_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("scaled");
        // 1000 * ln(10) = 2302.585092994046
        QTest::newRow("negative") << -10.0 << -2302.585092994046;
        QTest::newRow("positive") << 10.0 << 2302.585092994046;
        QTest::newRow("one") << 1.0 << 0.0;
        // Minus one scales to negative zero, but the check compares absolute differences, so the
        // sign of the zero does not matter here.
        QTest::newRow("minus one") << -1.0 << -0.0;
        QTest::newRow("large") << 32767.0 << 10397.177190355384;
    }
    void signedLogScale()
    {
        QFETCH(double, x);
        QFETCH(double, scaled);
        // The first check uses a fixed absolute tolerance. The inverse check scales its tolerance
        // with |x|, so x = 32767 allows an error of about 3.3e-5.
        QVERIFY(std::abs(::signedLogScale(x) - scaled) < 1e-9);
        QVERIFY(std::abs(inverseSignedLogScale(scaled) - x) < 1e-9 * std::abs(x));
    }

    // Zero has no row in the table because -inf minus -inf is NaN, and the tolerance test would
    // then fail.
    void signedLogScaleOfZeroIsMinusInfinity()
    {
        const double v = ::signedLogScale(0.0);
        QVERIFY(std::isinf(v) && v < 0);
    }

    void euclideanDistance_data()
    {
        QTest::addColumn<QVector<double>>("a");
        QTest::addColumn<QVector<double>>("b");
        QTest::addColumn<double>("distance");
        QTest::newRow("3-4-5") << QVector<double>{0, 0} << QVector<double>{3, 4} << 5.0;
        // The distance is taken over the length of a only, so b's 100 adds nothing: sqrt(0 + 1) =
        // 1.
        QTest::newRow("b longer, extra ignored") << QVector<double>{1, 1} << QVector<double>{1, 2, 100} << 1.0;
        QTest::newRow("empty") << QVector<double>{} << QVector<double>{} << 0.0;
    }
    void euclideanDistance()
    {
        QFETCH(QVector<double>, a);
        QFETCH(QVector<double>, b);
        QFETCH(double, distance);
        // The Qt vectors reach Armadillo through std::vector.
        const arma::vec va(std::vector<double>(a.begin(), a.end()));
        const arma::vec vb(std::vector<double>(b.begin(), b.end()));
        QCOMPARE(::euclideanDistance(va, vb), distance);
    }

    void euclideanDistanceRefusesShorterSecondVector()
    {
        const arma::vec a{1, 2, 3};
        const arma::vec b{1, 2};
        // A second vector shorter than the first yields NaN, not a partial sum.
        QVERIFY(std::isnan(::euclideanDistance(a, b)));
    }

    void sampleMinMax_data()
    {
        QTest::addColumn<QVector<qint16>>("samples");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("three samples") << QVector<qint16>{100, 50, 80} << 50 << 100;
        // The empty input shows the start values are 32767 for min and -32767 for max. They
        // overwrite the caller's zeros in lo and hi.
        QTest::newRow("empty keeps start values") << QVector<qint16>{} << 32767 << -32767;
        QTest::newRow("-32768 lowers min") << QVector<qint16>{-32768, 0} << -32768 << 0;
        // Because max starts at -32767, a lone -32768 never raises it.
        QTest::newRow("only -32768 leaves max at -32767") << QVector<qint16>{-32768} << -32768 << -32767;
        // The extremes sit at positions 3 and 700, away from both ends of the 1001 samples.
        QVector<qint16> many(1001, 12);
        many[700] = -32768;
        many[3] = 31000;
        QTest::newRow("many samples") << many << -32768 << 31000;
        QTest::newRow("many at -32768 leave max at -32767") << QVector<qint16>(1001, -32768) << -32768 << -32767;
        QTest::newRow("extremes") << QVector<qint16>{32767, -5, 7} << -5 << 32767;
    }
    void sampleMinMax()
    {
        QFETCH(QVector<qint16>, samples);
        QFETCH(int, min);
        QFETCH(int, max);
        qint16 lo = 0;
        qint16 hi = 0;
        ::sampleMinMax(samples.constData(), samples.size(), lo, hi);
        QCOMPARE(int(lo), min);
        QCOMPARE(int(hi), max);
    }

    void formatMilliseconds_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        // Seconds always take two digits and milliseconds three. Higher fields are unpadded, and
        // fractions of a millisecond are dropped.
        QTest::newRow("zero") << 0.0 << "00.000";
        QTest::newRow("sub-millisecond truncated") << 999.6 << "00.999";
        QTest::newRow("one minute one second") << 61000.0 << "1:01.000";
        QTest::newRow("hours, zero minutes shown") << 3603000.0 << "1:0:03.000";
        // 3723004 ms is 1 h, 2 min and 3.004 s, so the text is "1:2:03.004".
        QTest::newRow("hours minutes seconds") << 3723004.0 << "1:2:03.004";
        QTest::newRow("days") << 90061001.0 << "1:1:1:01.001";
        QTest::newRow("exactly one day") << 86400000.0 << "1:0:0:00.000";
        // 30 days exceed the 32-bit range of milliseconds.
        QTest::newRow("thirty days") << 2592000000.0 << "30:0:0:00.000";
        // Negative, NaN, infinite and too-large inputs all yield an empty string.
        QTest::newRow("negative gives empty tail") << -5.0 << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("beyond 64 bits") << 1e300 << "";
    }
    void formatMilliseconds()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        QCOMPARE(::formatMilliseconds(ms), text);
    }
};

// This builds a main() that runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestNumericHelpers)
#include "tst_numerichelpers.moc"

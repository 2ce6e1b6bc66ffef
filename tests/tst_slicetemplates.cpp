// The templates that join the clusters of later sorting slices to earlier units.
#include "engine/SliceTemplates.h"

#include <QtTest>

class TestSliceTemplates : public QObject
{
    Q_OBJECT
private slots:
    void band_data();
    void band();
    void laterSlicesJoinOrNumberOn();
};

void TestSliceTemplates::band_data()
{
    QTest::addColumn<int>("inside");
    QTest::addColumn<bool>("expected");
    // Of 10 samples: more than 90 % must lie in the band.
    QTest::newRow("all ten") << 10 << true;
    QTest::newRow("exactly 90 percent") << 9 << false;
    QTest::newRow("none") << 0 << false;
}

void TestSliceTemplates::band()
{
    QFETCH(int, inside);
    const arma::vec bandMean(10, arma::fill::zeros);
    const arma::vec bandSd(10, arma::fill::ones);
    arma::vec mean(10, arma::fill::value(5.0));
    for (int i = 0; i < inside; ++i)
        mean[i] = i % 2 ? 1.0 : -1.0; // the band's edges count as inside
    QTEST(SliceTemplates::withinBand(mean, bandMean, bandSd), "expected");
}

void TestSliceTemplates::laterSlicesJoinOrNumberOn()
{
    SliceTemplates t;
    // First slice: labels 1 and 2 kept as they are.
    const std::vector<QVector<qint16>> first = {{0, 0}, {2, 2}, {100, 100}, {102, 102}};
    arma::Col<qint32> units;
    QVERIFY(t.merge(first, arma::Col<qint32>{1, 1, 2, 2}, units));
    QCOMPARE(QVector<qint32>(units.begin(), units.end()), (QVector<qint32>{1, 1, 2, 2}));

    // Second slice, labels reversed: the cluster at 1 joins unit 1, the one at
    // 500 becomes unit 3 (after the last unit 2).
    const std::vector<QVector<qint16>> second = {{1, 1}, {1, 1}, {500, 500}, {500, 500}};
    QVERIFY(t.merge(second, arma::Col<qint32>{2, 2, 1, 1}, units));
    QCOMPARE(QVector<qint32>(units.begin(), units.end()), (QVector<qint32>{1, 1, 3, 3}));
    QCOMPARE(QVector<qint32>(t.unitNumbers().begin(), t.unitNumbers().end()), (QVector<qint32>{1, 2, 3}));
    // Unit 1: {0, 2} (mean 1, population sd 1) joined by {1, 1} (mean 1, sd 0):
    // N = 4, M = 1, sd = sqrt((1 * 1 + 1 * 0 + 0 + 0) / 3).
    QCOMPARE(t.counts()[0], 4.0);
    QCOMPARE(t.means()(0, 0), 1.0);
    QVERIFY(std::abs(t.deviations()(0, 0) - std::sqrt(1.0 / 3.0)) < 1e-12);
    QCOMPARE(t.means()(1, 2), 500.0);
    QCOMPARE(t.counts()[2], 2.0);

    // Waveforms that cannot form templates leave the labels and templates.
    QVERIFY(!t.merge({{1, 1}, {1}}, arma::Col<qint32>{4, 4}, units));
    QCOMPARE(QVector<qint32>(units.begin(), units.end()), (QVector<qint32>{4, 4}));
    QCOMPARE(t.unitNumbers().n_elem, arma::uword(3));
}

QTEST_GUILESS_MAIN(TestSliceTemplates)
#include "tst_slicetemplates.moc"

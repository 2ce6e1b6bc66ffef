#include "engine/FeatureExtraction.h"
#include "files/SpikeRecord.h"
#include "model/WfFeaturesVec.h"

#include <QtTest>

#include <vector>

class TestFeatureExtraction : public QObject
{
    Q_OBJECT

private slots:
    void shapeFeatures_data();
    void shapeFeatures();
    void onlyShapeFieldsChange();
    void pairDependence_data();
    void pairDependence();
    void clusteringTendencyOfFewSpikes();
    void clusteringTendencyFollowsVaryingFeatures();
};

void TestFeatureExtraction::shapeFeatures_data()
{
    // Expected: PeakValue, ValleyValue, TimeToMax, TimeToMin, Area, PeakFWHM, ValleyFWHM.
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QVector<int>>("expected");

    // Crossings 1/6 sample from each neighbour: 1.667 samples x 33 us = 55.
    QTest::newRow("peak, no bracketing turns") << QVector<qint16>{0, 40, 100, 40, 0} << 30000
                                               << QVector<int>{100, 0, 66, 0, 180, 55, 0};
    // Turning points 0, 1, 3, 5: the peak at 3 is bracketed by 1 and 5, where
    // only the peak itself lies above 50; the minimum at 1 by 0 and 3.
    QTest::newRow("peak bracketed by turns") << QVector<qint16>{10, 0, 40, 100, 40, 0, 10} << 30000
                                             << QVector<int>{100, 0, 99, 33, 200, 56, 0};
    // halfMax 10: crossings at 4.0 and 5.667 (x 50 us = 83); halfMin -50:
    // crossings at 1.375 and 2.714 (66), plus the valley sample below -50
    // between the turns 0 and 5.
    QTest::newRow("negative spike") << QVector<qint16>{0, -20, -100, -30, 10, 20, 5} << 20000
                                    << QVector<int>{20, -100, 250, 100, 185, 83, 67};
    // The first of two equal maxima wins; crossings at 0.5 and 1.625.
    QTest::newRow("repeated maximum") << QVector<qint16>{0, 100, 20, 100, 0} << 10000
                                      << QVector<int>{100, 0, 100, 0, 220, 112, 0};
    QTest::newRow("one side stays above half") << QVector<qint16>{0, 40, 100, 100, 90} << 30000
                                               << QVector<int>{100, 0, 66, 0, 330, 0, 0};
    // The crossing would need the sample after the last one.
    QTest::newRow("negative maximum at the end") << QVector<qint16>{-10, -8, -5} << 30000
                                                 << QVector<int>{-5, -10, 66, 0, 23, 0, 0};
    // ... or the sample before the first one.
    QTest::newRow("negative maximum at the start") << QVector<qint16>{-5, -8, -10} << 30000
                                                   << QVector<int>{-5, -10, 0, 66, 23, 0, 0};
    QTest::newRow("positive minimum at the start") << QVector<qint16>{5, 8, 10} << 30000
                                                   << QVector<int>{10, 5, 66, 0, 23, 0, 0};
    // The crossing left of the flat maximum divides by x(2) - x(1) = 0.
    QTest::newRow("flat negative maximum") << QVector<qint16>{-9, -5, -5, -9} << 30000
                                           << QVector<int>{-5, -9, 33, 0, 28, 0, 0};
    QTest::newRow("rate 0") << QVector<qint16>{0, 40, 100, 40, 0} << 0
                            << QVector<int>{100, 0, 0, 0, 180, 0, 0};
    // Crossings at 0.75 and 1.25: half a sample, 16 us.
    QTest::newRow("full-scale samples") << QVector<qint16>{-32768, 32767, -32768} << 30000
                                        << QVector<int>{32767, -32768, 33, 0, 98303, 16, 0};
    QTest::newRow("no samples") << QVector<qint16>{} << 30000
                                << QVector<int>{-32768, 32767, 0, 0, 0, 0, 0};
}

void TestFeatureExtraction::shapeFeatures()
{
    QFETCH(QVector<qint16>, samples);
    QFETCH(int, rate);
    QFETCH(QVector<int>, expected);
    // An exact-size heap copy, so that a read past either end is caught.
    const std::vector<qint16> x(samples.begin(), samples.end());
    FeatureExtraction fx;
    SpikeRecord r;
    fx.extractFeatures(x.data(), qint64(x.size()) * 2, r, rate);
    const QVector<int> got{r.peakValue, r.valleyValue, r.timeToMax, r.timeToMin, r.area, r.peakFwhm, r.valleyFwhm};
    QCOMPARE(got, expected);

    SpikeRecord again;
    fx.extractFeatures(x.data(), qint64(x.size()) * 2, again, rate);
    QCOMPARE((QVector<int>{again.peakValue, again.valleyValue, again.timeToMax, again.timeToMin, again.area,
                           again.peakFwhm, again.valleyFwhm}),
             got);
}

void TestFeatureExtraction::onlyShapeFieldsChange()
{
    const std::vector<qint16> x{0, 40, 100, 40, 0, 7};
    SpikeRecord r;
    r.timestamp = 77;
    r.pca[9] = 1.5;
    r.alignmentShift = 2;
    r.unit = 3;
    r.spikeIndex = 12;
    FeatureExtraction().extractFeatures(x.data(), 11, r, 30000); // odd byte count: 5 samples
    QCOMPARE(r.area, 180);
    QCOMPARE(r.timestamp, 77u);
    QCOMPARE(r.pca[9], 1.5);
    QCOMPARE(r.alignmentShift, 2);
    QCOMPARE(r.unit, 3);
    QCOMPARE(r.spikeIndex, 12);
    QVERIFY(r.samples.isEmpty());
}

void TestFeatureExtraction::pairDependence_data()
{
    // Expected values computed once with an independent numpy transcription of
    // the measure.
    QTest::addColumn<int>("set");
    QTest::addColumn<double>("expected");
    QTest::newRow("two clusters") << 0 << 0.9723135419077831;
    QTest::newRow("one blob") << 1 << 0.515124426302938;
    QTest::newRow("three clusters") << 2 << 0.5528645145459155;
    QTest::newRow("two clusters on one axis") << 3 << 0.0;
    QTest::newRow("fewer than 20 points") << 4 << 0.0;
    QTest::newRow("all points equal") << 5 << 0.0;
    QTest::newRow("no points") << 6 << 0.0;
    QTest::newRow("lengths differ") << 7 << -2.0;
}

void TestFeatureExtraction::pairDependence()
{
    QFETCH(int, set);
    std::vector<qint32> a, b;
    const int n = set == 4 ? 19 : set == 6 ? 0 : 200;
    for (int j = 0; j < n; ++j) {
        switch (set) {
        case 0:
            a.push_back(1000 * (j % 2) + j * 7 % 13);
            b.push_back(j * 5 % 11);
            break;
        case 1:
            a.push_back(j * 37 % 101);
            b.push_back(j * 53 % 97);
            break;
        case 2:
            a.push_back(500 * (j % 3) + j * 3 % 17);
            b.push_back(400 * ((j / 3) % 2) + j * 11 % 19);
            break;
        case 3:
            a.push_back(1000 * (j % 2) + j * 7 % 13);
            b.push_back(0);
            break;
        case 4:
            a.push_back(1000 * (j % 2));
            b.push_back(0);
            break;
        default:
            a.push_back(42);
            b.push_back(-7);
            break;
        }
    }
    if (set == 7)
        b.pop_back();
    const double got = FeatureExtraction().featurePairDependence(a, b);
    QFETCH(double, expected);
    QVERIFY2(std::abs(got - expected) < 1e-9, qPrintable(QString::number(got, 'g', 17)));
}

void TestFeatureExtraction::clusteringTendencyOfFewSpikes()
{
    FeatureExtraction fx;
    WfFeaturesVec none;
    QCOMPARE(fx.clusteringTendency(none, 0).n_elem, arma::uword(0));

    WfFeaturesVec one;
    SpikeRecord r;
    r.pca[0] = 5;
    r.peakValue = 300;
    one.setRecords({r});
    const arma::mat m = fx.clusteringTendency(one, 0);
    QCOMPARE(m.n_rows, arma::uword(17));
    QCOMPARE(m.n_cols, arma::uword(17));
    QVERIFY(arma::all(arma::vectorise(m) == 0.0));
}

void TestFeatureExtraction::clusteringTendencyFollowsVaryingFeatures()
{
    // Only PCA 1 and PCA 2 vary, in three clusters; every other feature is
    // constant, so every pair of two constant features shows no structure.
    std::vector<SpikeRecord> records(600);
    for (int j = 0; j < 600; ++j) {
        records[size_t(j)].pca[0] = 500 * (j % 3) + j * 3 % 17;
        records[size_t(j)].pca[1] = 400 * ((j / 3) % 2) + j * 11 % 19;
        records[size_t(j)].area = 1234;
    }
    WfFeaturesVec spikes;
    spikes.setRecords(records);
    const arma::mat m = FeatureExtraction().clusteringTendency(spikes, 0);
    QCOMPARE(m.n_rows, arma::uword(17));
    QCOMPARE(m.max(), 1.0);
    QCOMPARE(m.min(), 0.0);
    // The structure lies in the pairs with PCA 1 or PCA 2 (columns 0 and 1).
    QCOMPARE(m.cols(0, 1).max(), 1.0);
    for (arma::uword i = 0; i < 17; ++i) {
        for (arma::uword j = 0; j < 17; ++j) {
            if (j >= i || (i >= 2 && j >= 2))
                QCOMPARE(m(i, j), 0.0);
        }
    }
}

QTEST_GUILESS_MAIN(TestFeatureExtraction)
#include "tst_featureextraction.moc"

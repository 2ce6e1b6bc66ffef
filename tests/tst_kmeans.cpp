// k-means: start partitions, convergence, reseeding and removal of empty clusters.
#include "engine/KMeans.h"

#include <QtTest>

#include <algorithm>
#include <set>

Q_DECLARE_METATYPE(arma::mat)
Q_DECLARE_METATYPE(arma::uvec)

class TestKMeans : public QObject
{
    Q_OBJECT
private slots:
    void evenSpread_data()
    {
        QTest::addColumn<qulonglong>("n");
        QTest::addColumn<qulonglong>("k");
        QTest::addColumn<arma::uvec>("spread");
        QTest::newRow("five over three") << 5ull << 3ull << arma::uvec{0, 0, 1, 1, 2};
        QTest::newRow("single spike takes last") << 1ull << 4ull << arma::uvec{3};
        QTest::newRow("more clusters than spikes") << 4ull << 10ull << arma::uvec{0, 3, 6, 9};
        QTest::newRow("one cluster") << 3ull << 1ull << arma::uvec{0, 0, 0};
    }
    void evenSpread()
    {
        QFETCH(qulonglong, n);
        QFETCH(qulonglong, k);
        QFETCH(arma::uvec, spread);
        const arma::uvec got = evenSpreadLabels(n, k);
        QVERIFY2(arma::all(got == spread), qPrintable(QString::number(got.n_elem)));
    }

    void evenSpreadIn64Bits()
    {
        // i * (k - 1) reaches 1e10 here, beyond 32 bits; the spread is the identity.
        const arma::uword n = 100000;
        const arma::uvec got = evenSpreadLabels(n, n);
        QVERIFY(arma::all(got == arma::regspace<arma::uvec>(0, n - 1)));
    }

    void randomStartIsPermutedSpread()
    {
        arma::arma_rng::set_seed(7);
        const arma::mat X = arma::randu<arma::mat>(2, 7);
        KMeansParameters noIterations;
        noIterations.maxIterations = 0;
        arma::uvec labels;
        arma::mat centres;
        kMeans(noIterations, X, 3, labels, centres, false, false);
        QVERIFY(arma::all(arma::sort(labels) == arma::uvec{0, 0, 0, 1, 1, 1, 2}));
        // The centres are the means of the start partition.
        for (arma::uword c = 0; c < 3; ++c)
            QVERIFY(arma::approx_equal(centres.col(c), arma::mean(X.cols(arma::find(labels == c)), 1), "absdiff",
                                       1e-12));
    }

    void givenStarts_data()
    {
        QTest::addColumn<arma::mat>("X");
        QTest::addColumn<arma::mat>("start");
        QTest::addColumn<bool>("removeEmpty");
        QTest::addColumn<arma::uvec>("labels");
        QTest::addColumn<arma::mat>("centres");

        // Start labels 0,1,1,1; centres 0 and 22/3 move spike 1 over; then 0.5 and 10.5.
        QTest::newRow("settles in two steps") << arma::mat{{0, 1, 10, 11}} << arma::mat{{0, 1}} << false
                                              << arma::uvec{0, 0, 1, 1} << arma::mat{{0.5, 10.5}};

        // All four spikes start in cluster 0 around (20, 20). Their differences
        // from it are (3,3), (-2,1), (1,-3), (-2,-1): (3,3) lies farthest but
        // does not vary; (1,-3) varies most and refills the empty cluster.
        QTest::newRow("reseed takes most varying difference")
            << arma::mat{{23, 18, 21, 18}, {23, 21, 17, 19}} << arma::mat{{20, 100}, {20, 100}} << false
            << arma::uvec{0, 0, 1, 0} << arma::mat{{59.0 / 3, 21}, {21, 17}};

        // Cluster 1 (150, 152; mean distance 1) is looser than cluster 0 (mean
        // distance 2/3); with one feature every variance is 0, so its first
        // spike moves into the empty cluster 2.
        QTest::newRow("one feature reseeds first spike of loosest")
            << arma::mat{{100, 101, 102, 150, 152}} << arma::mat{{101, 151, 500}} << false
            << arma::uvec{0, 0, 0, 2, 1} << arma::mat{{101, 152, 150}};

        // Clusters 1 and 3 never get a spike; the others are renumbered in
        // ascending order of their old numbers.
        QTest::newRow("empty clusters removed, rest renumbered")
            << arma::mat{{0, 10, 20}} << arma::mat{{0, 3, 10, 13, 20}} << true << arma::uvec{0, 1, 2}
            << arma::mat{{0, 10, 20}};
    }
    void givenStarts()
    {
        QFETCH(arma::mat, X);
        QFETCH(arma::mat, start);
        QFETCH(bool, removeEmpty);
        QFETCH(arma::uvec, labels);
        QFETCH(arma::mat, centres);
        arma::uvec gotLabels;
        arma::mat gotCentres = start;
        kMeans(KMeansParameters(), X, start.n_cols, gotLabels, gotCentres, true, removeEmpty);
        QVERIFY2(arma::all(gotLabels == labels), qPrintable(QString::number(gotLabels.n_elem)));
        QCOMPARE(gotCentres.n_cols, centres.n_cols);
        QVERIFY(arma::approx_equal(gotCentres, centres, "absdiff", 1e-12));
    }

    void givenStartsOfWrongShapeChangeNothing_data()
    {
        QTest::addColumn<arma::mat>("start");
        QTest::newRow("fewer centres than k") << arma::mat{{0, 1}};
        QTest::newRow("centres of wrong dimension") << arma::mat{{0, 1, 2}, {0, 1, 2}};
    }
    void givenStartsOfWrongShapeChangeNothing()
    {
        QFETCH(arma::mat, start);
        const arma::mat X{{0, 1, 10, 11}};
        arma::uvec labels{7, 7, 7, 7};
        arma::mat centres = start;
        kMeans(KMeansParameters(), X, 3, labels, centres, true, false);
        QVERIFY(arma::all(labels == 7));
        QVERIFY(arma::approx_equal(centres, start, "absdiff", 0.0));
    }

    void randomStartRemovesSurplusClusters()
    {
        // Two groups of identical spikes: whatever the start, after the first
        // reassignment at most two centres hold spikes, so k' = 2.
        const arma::mat X{{0, 0, 0, 10, 10, 10}};
        for (int seed = 1; seed <= 10; ++seed) {
            arma::arma_rng::set_seed(seed);
            arma::uvec labels;
            arma::mat centres;
            kMeans(KMeansParameters(), X, 4, labels, centres, false, true);
            QCOMPARE(centres.n_cols, arma::uword(2));
            QVERIFY(labels[0] == labels[1] && labels[1] == labels[2]);
            QVERIFY(labels[3] == labels[4] && labels[4] == labels[5]);
            QVERIFY(labels[0] != labels[3]);
            QCOMPARE(centres(0, labels[0]), 0.0);
            QCOMPARE(centres(0, labels[3]), 10.0);
        }
    }

    void neverSettlingRunStopsAtIterationLimit()
    {
        // Two spikes, three clusters, reseeding on: one cluster is always
        // empty, its reseed counts as a change, so only the limit ends the run.
        const arma::mat X{{0, 10}};
        arma::uvec labels;
        arma::mat centres{{0, 10, 20}};
        kMeans(KMeansParameters(), X, 3, labels, centres, true, false);
        QCOMPARE(labels.n_elem, arma::uword(2));
        QVERIFY(arma::all(labels < 3));
        QVERIFY(labels[0] != labels[1]);
        QCOMPARE(centres.n_cols, arma::uword(3));
    }

    void recoversSeparatedBlobs()
    {
        arma::arma_rng::set_seed(11);
        const arma::uword perBlob = 100;
        arma::mat X(3, 3 * perBlob);
        const arma::mat means{{0, 20, 0}, {0, 0, 20}, {0, 20, 20}};
        for (arma::uword b = 0; b < 3; ++b)
            X.cols(b * perBlob, (b + 1) * perBlob - 1) =
                arma::randn<arma::mat>(3, perBlob).each_col() + means.col(b);
        arma::uvec labels;
        arma::mat centres;
        kMeans(KMeansParameters(), X, 3, labels, centres, false, true);
        // Up to permutation: every blob uniform and the three labels distinct.
        std::set<arma::uword> seen;
        for (arma::uword b = 0; b < 3; ++b) {
            const arma::uvec blob = labels.subvec(b * perBlob, (b + 1) * perBlob - 1);
            QVERIFY(arma::all(blob == blob[0]));
            seen.insert(blob[0]);
            QVERIFY(arma::norm(centres.col(blob[0]) - means.col(b)) < 0.5);
        }
        QCOMPARE(seen.size(), size_t(3));
    }
};

QTEST_GUILESS_MAIN(TestKMeans)
#include "tst_kmeans.moc"

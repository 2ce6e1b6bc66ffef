// Automatic sorting runs: feature selection, start counts, the run list and
// the settings a run refuses.
#include "engine/AutoSort.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

// Lets arma::mat be used as a QTest data column, as unusableSettingsRefused_data does.
Q_DECLARE_METATYPE(arma::mat)

namespace {

// Three blobs of 200 spikes around the given centres.
arma::mat threeBlobs(const arma::mat &means, double spread)
{
    // Columns b·200 to b·200 + 199 form blob b. Each column is one spike: normal noise scaled by
    // spread, plus the blob's centre.
    arma::mat X(means.n_rows, 600);
    for (arma::uword b = 0; b < 3; ++b) {
        // This draws from Armadillo's global generator, so callers seed it first.
        X.cols(b * 200, b * 200 + 199) = spread * arma::randn<arma::mat>(means.n_rows, 200);
        X.cols(b * 200, b * 200 + 199).each_col() += means.col(b);
    }
    return X;
}

} // namespace

class TestAutoSort : public QObject
{
    Q_OBJECT
private slots:
    void sortFeatureMatrix_data()
    {
        // Bit r of the mask selects feature row r, and rows come out in ascending bit order.
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QVector<int>>("rows");
        QTest::newRow("first three") << 7u << QVector<int>{0, 1, 2};
        QTest::newRow("ascending bit order") << ((1u << 16) | (1u << 10) | 1u) << QVector<int>{0, 10, 16};
        // Only bits 0 to 16 count; here bits 17 and 31 are ignored and row 4 alone is kept.
        QTest::newRow("bits above 16 select nothing") << ((1u << 17) | (1u << 31) | (1u << 4)) << QVector<int>{4};
        QTest::newRow("empty mask") << 0u << QVector<int>{};
    }
    void sortFeatureMatrix()
    {
        QFETCH(uint, mask);
        QFETCH(QVector<int>, rows);
        // 18 rows as a spike record has them: feature r of spike c is 10 r + c.
        arma::mat features(18, 3);
        for (arma::uword r = 0; r < 18; ++r)
            for (arma::uword c = 0; c < 3; ++c)
                features(r, c) = 10.0 * r + c;
        // The global qualifier reaches the free function rather than this slot of the same name;
        // the same holds for tDistributionStart below.
        const arma::mat X = ::sortFeatureMatrix(features, mask);
        QCOMPARE(int(X.n_rows), rows.size());
        QCOMPARE(X.n_cols, arma::uword(3));
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY(arma::all(X.row(i) == features.row(rows[i])));
    }

    void tDistributionStart_data()
    {
        QTest::addColumn<qulonglong>("spikes");
        QTest::addColumn<qulonglong>("dims");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("f");
        // d = 5 (base 60) and factor 1, at the edges of every start count.
        QTest::newRow("600 -> 10") << 600ull << 5ull << 1.0 << 10 << 60.0;
        QTest::newRow("599 -> 8") << 599ull << 5ull << 1.0 << 8 << 30.0;
        QTest::newRow("240 -> 8") << 240ull << 5ull << 1.0 << 8 << 30.0;
        QTest::newRow("239 -> 6") << 239ull << 5ull << 1.0 << 6 << 15.0;
        QTest::newRow("90 -> 6") << 90ull << 5ull << 1.0 << 6 << 15.0;
        QTest::newRow("89 -> 4") << 89ull << 5ull << 1.0 << 4 << 7.5;
        QTest::newRow("30 -> 4") << 30ull << 5ull << 1.0 << 4 << 7.5;
        QTest::newRow("29 -> 2") << 29ull << 5ull << 1.0 << 2 << 3.75;
        QTest::newRow("8 -> 2") << 8ull << 5ull << 1.0 << 2 << 3.75;
        QTest::newRow("7 -> none") << 7ull << 5ull << 1.0 << 0 << 1.875;
        QTest::newRow("4 -> none") << 4ull << 5ull << 1.0 << 0 << 1.875;
        // Factor 2 halves f and the spikes needed.
        QTest::newRow("factor 2, 300 -> 10") << 300ull << 5ull << 2.0 << 10 << 30.0;
        QTest::newRow("factor 2, 299 -> 8") << 299ull << 5ull << 2.0 << 8 << 15.0;
        // The base value by dimensions.
        QTest::newRow("d 1") << 100000ull << 1ull << 1.0 << 10 << 30.0;
        QTest::newRow("d 2") << 100000ull << 2ull << 1.0 << 10 << 30.0;
        QTest::newRow("d 3") << 100000ull << 3ull << 1.0 << 10 << 45.0;
        QTest::newRow("d 4") << 100000ull << 4ull << 1.0 << 10 << 60.0;
        QTest::newRow("d 6") << 100000ull << 6ull << 1.0 << 10 << 80.0;
        QTest::newRow("d 10") << 100000ull << 10ull << 1.0 << 10 << 80.0;
        QTest::newRow("d 11") << 100000ull << 11ull << 1.0 << 10 << 150.0;
        QTest::newRow("d 20") << 100000ull << 20ull << 1.0 << 10 << 150.0;
        QTest::newRow("d 21") << 100000ull << 21ull << 1.0 << 10 << 325.0;
    }
    void tDistributionStart()
    {
        QFETCH(qulonglong, spikes);
        QFETCH(qulonglong, dims);
        QFETCH(double, factor);
        QFETCH(int, k);
        QFETCH(double, f);
        // penalty is an out parameter that receives f.
        double penalty = 0.0;
        QCOMPARE(::tDistributionStart(spikes, dims, factor, penalty), k);
        QCOMPARE(penalty, f);
    }

    void tooFewSpikesOrOtherMethodGiveNoRun_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("spikes");
        QTest::addColumn<int>("runs");
        // k-means needs at least 4 spikes. The t-distribution method also needs a start count, and
        // 4 spikes in 3 dimensions are too few for any. Methods 1 and 3 give no run, and no error
        // either.
        QTest::newRow("k-means, four spikes sort") << 0 << 4 << 1;
        QTest::newRow("k-means, three do not") << 0 << 3 << 0;
        QTest::newRow("t-distribution, three do not") << 2 << 3 << 0;
        QTest::newRow("t-distribution, too few for a start count") << 2 << 4 << 0;
        QTest::newRow("method 1") << 1 << 50 << 0;
        QTest::newRow("template method") << 3 << 50 << 0;
    }
    void tooFewSpikesOrOtherMethodGiveNoRun()
    {
        QFETCH(int, method);
        QFETCH(int, spikes);
        QFETCH(int, runs);
        arma::arma_rng::set_seed(1);
        const arma::mat X = arma::randu<arma::mat>(3, spikes);
        // An empty centre matrix means no picked centres; the channel number is copied into the
        // list.
        const SortRunListPtr list = buildSortRuns(method, X, 5, arma::mat(), SortSettings());
        QVERIFY(list);
        QCOMPARE(list->channel, 5);
        QCOMPARE(int(list->runs.size()), runs);
        QVERIFY(list->errorText.isEmpty());
        if (runs == 1) {
            const SortRun &run = list->runs.front();
            QCOMPARE(run.labels.n_elem, arma::uword(spikes));
            // Labels count from 1.
            QVERIFY(arma::all(run.labels >= 1 && run.labels <= 2));
        }
    }

    void kMeansFromPickedCentres()
    {
        const arma::mat X{{0, 1, 10, 11, 20, 21}};
        SortSettings settings;
        // Bit 12 selects a single feature, matching X's single row.
        settings.sortFeatures = 1u << 12;
        settings.unitCount = 3;

        // Five picked centres for 3 units give no run.
        const SortRunListPtr five = buildSortRuns(0, X, 0, arma::mat{{0, 5, 10, 15, 20}}, settings);
        QVERIFY(five->runs.empty());

        const SortRunListPtr three = buildSortRuns(0, X, 0, arma::mat{{0, 10, 20}}, settings);
        QCOMPARE(three->runs.size(), size_t(1));
        const SortRun &run = three->runs.front();
        QCOMPARE(run.method, 0);
        QCOMPARE(run.dimensions, qint64(1));
        QCOMPARE(run.spikeCount, qint64(6));
        QCOMPARE(run.unitCount, qint64(3));
        // Each pair of spikes falls to its nearest picked centre, and each centre moves to its
        // pair's mean: 0.5, 10.5 and 20.5.
        QVERIFY(arma::all(run.labels == arma::uvec{1, 1, 2, 2, 3, 3}));
        QVERIFY(arma::approx_equal(run.centres, arma::mat{{0.5, 10.5, 20.5}}, "absdiff", 1e-12));
    }

    void kMeansRunKeepsRequestedUnitCount()
    {
        // Two groups of identical spikes with k = 4: empty clusters go, the run
        // still shows 4.
        const arma::mat X{{0, 0, 0, 10, 10, 10}};
        SortSettings settings;
        settings.sortFeatures = 1;
        settings.unitCount = 4;
        arma::arma_rng::set_seed(2);
        const SortRunListPtr list = buildSortRuns(0, X, 0, arma::mat(), settings);
        QCOMPARE(list->runs.size(), size_t(1));
        const SortRun &run = list->runs.front();
        QCOMPARE(run.unitCount, qint64(4));
        // Only the 2 non-empty centres are kept, while unitCount still reports the 4 requested.
        QCOMPARE(run.centres.n_cols, arma::uword(2));
        QVERIFY(arma::all(run.labels >= 1 && run.labels <= 2));
        QVERIFY(run.labels[0] == run.labels[2] && run.labels[3] == run.labels[5] && run.labels[0] != run.labels[3]);
    }

    void tDistributionRecoversThreeClusters()
    {
        // d = 3, factor 1: f = 45 and 10 start components for 600 spikes;
        // the penalty leaves one component per cluster.
        arma::arma_rng::set_seed(42);
        // Each column is a centre: (0,0,0), (15,0,15) and (0,15,15). At spread 1 the blobs lie far
        // apart.
        const arma::mat means{{0, 15, 0}, {0, 0, 15}, {0, 15, 15}};
        const arma::mat X = threeBlobs(means, 1.0);
        const SortRunListPtr list = buildSortRuns(2, X, 1, arma::mat(), SortSettings());
        QCOMPARE(list->runs.size(), size_t(1));
        const SortRun &run = list->runs.front();
        QCOMPARE(run.method, 2);
        QCOMPARE(run.unitCount, qint64(3));
        std::set<arma::uword> units;
        for (arma::uword b = 0; b < 3; ++b) {
            const arma::uvec blob = run.labels.subvec(b * 200, b * 200 + 199);
            QVERIFY(arma::all(blob == blob[0]));
            units.insert(blob[0]);
        }
        // Each blob gets a single unit, and the three blobs together use labels 1, 2 and 3.
        QCOMPARE(units, (std::set<arma::uword>{1, 2, 3}));
    }

    void overflowingFeaturesThrowFromPseudoInverse()
    {
        // Finite features whose squares overflow make every covariance
        // infinite; the pseudo-inverse fails and the error reaches the caller.
        arma::arma_rng::set_seed(4);
        // Values near 1e200 square to beyond the largest double.
        const arma::mat X = 1e200 * arma::randn<arma::mat>(3, 100);
        try {
            // The exception leaves buildSortRuns instead of ending up in errorText.
            buildSortRuns(2, X, 0, arma::mat(), SortSettings());
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Error in pinv()"));
        }
    }

    void unusableSettingsRefused_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<double>("factor");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<arma::mat>("X");
        QTest::addColumn<arma::mat>("centres");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        arma::arma_rng::set_seed(6);
        const arma::mat X = arma::randu<arma::mat>(3, 20);
        arma::mat withNaN = X;
        withNaN(1, 7) = nan;
        arma::mat withInf = X;
        withInf(2, 3) = -inf;
        // Each row breaks one setting. Every one must give no run and a non-empty errorText, with
        // the channel still set.
        QTest::newRow("no units") << 0 << 0ll << 1.0 << 7u << X << arma::mat();
        QTest::newRow("negative units") << 0 << -3ll << 1.0 << 7u << X << arma::mat();
        // 21 units exceed the 20 spikes.
        QTest::newRow("more units than spikes") << 0 << 21ll << 1.0 << 7u << X << arma::mat();
        QTest::newRow("units beyond 32 bits") << 0 << (1ll << 40) << 1.0 << 7u << X << arma::mat();
        QTest::newRow("penalty 0") << 2 << 2ll << 0.0 << 7u << X << arma::mat();
        QTest::newRow("penalty negative") << 2 << 2ll << -1.0 << 7u << X << arma::mat();
        QTest::newRow("penalty NaN") << 2 << 2ll << nan << 7u << X << arma::mat();
        QTest::newRow("penalty infinite") << 2 << 2ll << inf << 7u << X << arma::mat();
        QTest::newRow("no feature, k-means") << 0 << 2ll << 1.0 << 0u << X << arma::mat();
        QTest::newRow("no feature, t-distribution") << 2 << 2ll << 1.0 << 0u << X << arma::mat();
        // Bits above 16 select no feature, just like an empty mask.
        QTest::newRow("only bits above 16") << 0 << 2ll << 1.0 << (7u << 17) << X << arma::mat();
        // Mask 3 selects 2 rows, but X has 3.
        QTest::newRow("rows differ from mask") << 0 << 2ll << 1.0 << 3u << X << arma::mat();
        QTest::newRow("feature NaN") << 2 << 2ll << 1.0 << 7u << withNaN << arma::mat();
        QTest::newRow("feature infinite") << 0 << 2ll << 1.0 << 7u << withInf << arma::mat();
        // The picked centres have 2 rows, but X has 3 dimensions.
        QTest::newRow("centres of other dimension") << 0 << 2ll << 1.0 << 7u << X << arma::mat(2, 2, arma::fill::ones);
    }
    void unusableSettingsRefused()
    {
        QFETCH(int, method);
        QFETCH(qlonglong, units);
        QFETCH(double, factor);
        QFETCH(uint, mask);
        QFETCH(arma::mat, X);
        QFETCH(arma::mat, centres);
        SortSettings settings;
        settings.unitCount = units;
        settings.penaltyFactor = factor;
        settings.sortFeatures = mask;
        const SortRunListPtr list = buildSortRuns(method, X, 3, centres, settings);
        QVERIFY(list->runs.empty());
        QVERIFY(!list->errorText.isEmpty());
        QCOMPARE(list->channel, 3);
    }

    void boundarySettingsAccepted_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<double>("factor");
        // 1 unit and 200 units (one per spike) are accepted by k-means even with penalty 0. The
        // t-distribution method accepts 0 units with a penalty factor of 1000.
        QTest::newRow("one unit") << 0 << 1ll << 0.0;
        QTest::newRow("one unit per spike") << 0 << 200ll << 0.0;
        QTest::newRow("large penalty factor") << 2 << 0ll << 1e3;
    }
    void boundarySettingsAccepted()
    {
        // A setting that only the other method reads does not matter.
        QFETCH(int, method);
        QFETCH(qlonglong, units);
        QFETCH(double, factor);
        arma::arma_rng::set_seed(8);
        const arma::mat X = arma::randu<arma::mat>(3, 200);
        SortSettings settings;
        settings.unitCount = units;
        settings.penaltyFactor = factor;
        const SortRunListPtr list = buildSortRuns(method, X, 0, arma::mat(), settings);
        QVERIFY2(list->errorText.isEmpty(), qPrintable(list->errorText));
        QCOMPARE(list->runs.size(), size_t(1));
        QCOMPARE(list->runs.front().labels.n_elem, arma::uword(200));
    }
};

QTEST_GUILESS_MAIN(TestAutoSort)
#include "tst_autosort.moc"

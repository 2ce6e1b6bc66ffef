// t-distribution mixture sorter: its steps against an independent reference,
// degrees of freedom, covariance repair, annihilation and the failure paths.
// Reference values come from a direct (not logarithmic) NumPy/SciPy
// implementation of the same EM iteration.
#include "engine/KMeans.h"
#include "engine/TDistributionModel.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

// Lets QTest data columns carry arma::mat by value, as repairCovariance_data does for both its
// input and its expected result.
Q_DECLARE_METATYPE(arma::mat)

namespace {

// Uses a relative tolerance once |b| exceeds 1 and an absolute one below that, so b must be the
// reference value. With b = 21.33 the allowed difference is about 2.1e-9, and with b = 0.5 it
// stays 1e-10.
bool near(double a, double b, double tolerance = 1e-10)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// Twelve spikes in two loose groups and the k-means-like start of the
// reference computation.
const arma::mat kSmallX{{0.0, 1.0, 0.5, 2.0, 1.5, 0.2, 8.0, 9.0, 8.5, 10.0, 9.5, 7.6},
                        {0.0, 0.5, 1.5, 1.0, 0.2, 1.1, 5.0, 6.0, 5.5, 4.8, 6.3, 5.9}};
// One start centre per column: (1, 1) for the first group and (9, 5) for the second.
const arma::mat kSmallStart{{1.0, 9.0}, {1.0, 5.0}};

// Blobs of n spikes around the given centres, one column per spike.
arma::mat blobs(const arma::mat &centres, const std::vector<arma::uword> &sizes, double spread)
{
    // Fills the columns block by block in the order of sizes, so a test can pick out a blob by its
    // column range: sizes {100, 5, 100, 100} put the blobs at 0–99, 100–104, 105–204 and 205–304.
    // Each block is standard normal noise times spread, shifted by its centre, so centres needs
    // one column for every entry of sizes.
    arma::uword total = 0;
    for (arma::uword s : sizes)
        total += s;
    arma::mat X(centres.n_rows, total);
    arma::uword at = 0;
    for (arma::uword b = 0; b < sizes.size(); ++b) {
        X.cols(at, at + sizes[b] - 1) = spread * arma::randn<arma::mat>(centres.n_rows, sizes[b]);
        X.cols(at, at + sizes[b] - 1).each_col() += centres.col(b);
        at += sizes[b];
    }
    return X;
}

} // namespace

class TestTDistributionModel : public QObject
{
    Q_OBJECT
private slots:
    // Worked: d = (2, 1) and the inverse shape is [[2, -1], [-1, 4]] / 7, so d' S^-1 d = (8 - 4 +
    // 4) / 7 = 8/7. tDistributionDensity stores one distance and one log-density per spike column
    // in the component, and mahalanobisDistance must agree with the stored distance.
    void densityMatchesReference()
    {
        // delta = 8/7 and the log-density of the bivariate t with 5 degrees of
        // freedom at (3, 0), location (1, -1), shape [[4, 1], [1, 2]].
        const arma::mat X = arma::vec{3.0, 0.0};
        TDistributionModel model(X);
        TDistributionComponent c;
        c.nu = 5.0;
        c.mean = {1.0, -1.0};
        c.covariance = {{4.0, 1.0}, {1.0, 2.0}};
        model.tDistributionDensity(c);
        QVERIFY(near(c.distance[0], 1.1428571428571435));
        QVERIFY(near(c.logDensity[0], -3.5313143306515227));
        QVERIFY(near(model.mahalanobisDistance(X.col(0), c.mean, c.covariance), 1.1428571428571435));
    }

    void distanceUsesPseudoInverse()
    {
        // [[1, 1], [1, 1]] is singular; its pseudo-inverse is itself / 4.
        const arma::mat X = arma::vec{1.0, 1.0};
        TDistributionModel model(X);
        // With d = (1, 1) and a pseudo-inverse whose entries are all 0.25, d' P d = 4 × 0.25 = 1.
        // The matrix has no ordinary inverse.
        QVERIFY(near(model.mahalanobisDistance(X.col(0), arma::vec{0.0, 0.0}, arma::mat{{1, 1}, {1, 1}}), 1.0));
    }

    // One model carries through both halves. The penalised iteration starts from the state the
    // unpenalised one left, so its expected values hold only after the first block has run.
    // Component order in active is kept, and the two weights sum to one (0.5567 + 0.4433).
    void emIterationsMatchReference()
    {
        TDistributionModel model(kSmallX);
        model.initialiseComponents(0.5, kSmallStart);
        // phase is set by hand. Phase 0 runs the unpenalised update that is checked first.
        model.phase = 0;
        model.expectationStep();
        model.maximisationStep();
        QCOMPARE(model.active.size(), size_t(2));
        QVERIFY(near(model.active[0]->weight, 0.5566745502904832));
        QVERIFY(near(model.active[1]->weight, 0.44332544970951687));
        QVERIFY(near(model.nu, 21.32810674393603));
        QVERIFY(near(model.criterion, -48.15177678298453));
        QVERIFY(arma::approx_equal(model.active[0]->mean, arma::vec{3.31569048502782, 2.3525633294103887}, "reldiff",
                                   1e-10));
        QVERIFY(arma::approx_equal(model.active[1]->covariance,
                                   arma::mat{{13.553182154499616, 7.750932731708674}, {7.750932731708674, 5.036000408413718}},
                                   "reldiff", 1e-10));

        // One penalised iteration: 31 passes of the weight update in the reference.
        model.phase = 1;
        // The weights move further apart here (0.557 → 0.636), and the shared nu rises again, from
        // 21.33 to 22.64.
        model.expectationStep();
        model.maximisationStep();
        QVERIFY(near(model.active[0]->weight, 0.636235331570573));
        QVERIFY(near(model.active[1]->weight, 0.3637646684294269));
        QVERIFY(near(model.nu, 22.642140853939146));
        QVERIFY(near(model.criterion, -48.03063179856591));
        QVERIFY(arma::approx_equal(model.active[1]->mean, arma::vec{6.848285717112347, 4.264084572118628}, "reldiff",
                                   1e-10));
    }

    // For y above 1 there is a solution, and it falls as y grows: 1.05 gives 20.33, 1.5 gives 2.28
    // and 3 gives 0.68. At 1.0001 the solution passes the cap, so 100 comes back. Inputs with no
    // solution, NaN and infinity among them, return the previous value.
    void nextDegreesOfFreedom_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("nu");
        QTest::newRow("y 1.5") << 1.5 << 2.2750183889700835;
        QTest::newRow("y 1.05") << 1.05 << 20.32797149121675;
        QTest::newRow("y 3") << 3.0 << 0.6765877699957094;
        QTest::newRow("close to 1 capped at 100") << 1.0001 << 100.0;
        // No solution for these: the previous value (7) stays.
        QTest::newRow("y exactly 1 keeps previous") << 1.0 << 7.0;
        QTest::newRow("y below 1 keeps previous") << 0.5 << 7.0;
        QTest::newRow("y negative keeps previous") << -2.0 << 7.0;
        QTest::newRow("y NaN keeps previous") << std::numeric_limits<double>::quiet_NaN() << 7.0;
        QTest::newRow("y infinite keeps previous") << std::numeric_limits<double>::infinity() << 7.0;
    }
    void nextDegreesOfFreedom()
    {
        QFETCH(double, y);
        QFETCH(double, nu);
        // The previous value passed in is 7. The rows expecting 7 therefore show that the fallback
        // was taken rather than a computed value.
        QVERIFY(near(TDistributionModel::nextDegreesOfFreedom(y, 7.0), nu));
    }

    // repairCovariance changes S in place and reports whether adding 0.001 to the diagonal reached
    // a positive matrix. A positive matrix takes no step and the zero matrix takes one. An
    // eigenvalue of -0.5005 needs 501 steps, since after 500 steps it is still -0.0005, and the
    // other diagonal entries grow by the same 0.501. At -5 the 5001 steps needed exceed the bound,
    // so the bound lies between these two counts.
    void repairCovariance_data()
    {
        QTest::addColumn<arma::mat>("S");
        QTest::addColumn<bool>("repaired");
        QTest::addColumn<arma::mat>("result");
        QTest::newRow("positive unchanged") << arma::mat{{2, 1}, {1, 2}} << true << arma::mat{{2, 1}, {1, 2}};
        QTest::newRow("zero gets one step") << arma::mat(3, 3, arma::fill::zeros) << true
                                            << arma::mat(0.001 * arma::eye(3, 3));
        // -0.5005 + 501 * 0.001 is the first positive value.
        QTest::newRow("501 steps") << arma::mat(arma::diagmat(arma::vec{-0.5005, 1, 1})) << true
                                   << arma::mat(arma::diagmat(arma::vec{0.0005, 1.501, 1.501}));
        QTest::newRow("beyond the bound fails") << arma::mat(arma::diagmat(arma::vec{-5, 1, 1})) << false
                                                << arma::mat();
    }
    void repairCovariance()
    {
        QFETCH(arma::mat, S);
        QFETCH(bool, repaired);
        QFETCH(arma::mat, result);
        QCOMPARE(TDistributionModel::repairCovariance(S), repaired);
        // Only a successful repair has a defined result to compare, so S is left unchecked after a
        // failure.
        if (repaired)
            QVERIFY(arma::approx_equal(S, result, "absdiff", 1e-9));
    }

    // The three identical spikes carry weight 0.5 each and the other three carry none, so the
    // weighted mean is (1, 2, 3) and the scatter is zero. The repair then gives 0.001 I, the
    // one-step case above. The log-density computed afterwards with that covariance must be finite
    // for all six spikes.
    void identicalSpikesGetRepairedCovariance()
    {
        const arma::mat X{{1, 1, 1, 4, 7, 9}, {2, 2, 2, 0, 5, 1}, {3, 3, 3, 8, 2, 6}};
        TDistributionModel model(X);
        TDistributionComponent c;
        c.weightedResponsibility = {0.5, 0.5, 0.5, 0, 0, 0};
        model.componentMaximisation(c);
        QVERIFY(arma::approx_equal(c.mean, arma::vec{1, 2, 3}, "absdiff", 1e-15));
        QVERIFY(arma::approx_equal(c.covariance, arma::mat(0.001 * arma::eye(3, 3)), "absdiff", 1e-15));
        QVERIFY(c.logDensity.is_finite());
    }

    void covarianceBeyondRepairThrows()
    {
        // A negative weight makes the scatter negative (-44.4): no bounded
        // number of 0.001 steps makes it positive, so the step fails.
        const arma::mat X{{0, 10, 0}};
        TDistributionModel model(X);
        TDistributionComponent c;
        // Worked: the weights sum to 1.5 and the mean is (0 - 5 + 0) / 1.5 = -10/3. The weighted
        // squared deviations are 100/9 - 0.5 × 1600/9 + 100/9 = -600/9, which divided by 1.5 is
        // -44.4. The error text is compared exactly.
        c.weightedResponsibility = {1, -0.5, 1};
        try {
            model.componentMaximisation(c);
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Error in det()"));
        }
    }

    void failingPseudoInverseThrows()
    {
        const arma::mat X = kSmallX;
        std::vector<std::string> lines;
        TDistributionModel model(X, [&lines](const std::string &line) { lines.push_back(line); });
        arma::mat centres = kSmallStart;
        // A NaN in the second start centre must stop runTDistributionEM with the pseudo-inverse
        // error. Before that, the logger passed to the model receives the offending covariance
        // element by element.
        centres(0, 1) = std::numeric_limits<double>::quiet_NaN();
        arma::uvec labels(X.n_cols, arma::fill::zeros);
        try {
            runTDistributionEM(model, 1.0, centres, labels);
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Error in pinv()"));
        }
        // One line per element of the 2 x 2 covariance.
        QCOMPARE(lines.size(), size_t(4));
        QVERIFY(QString::fromStdString(lines[0]).startsWith(QStringLiteral("covariance(0, 0) = ")));
        QVERIFY(QString::fromStdString(lines[0]).contains(QStringLiteral("nan")));
    }

    void weakComponentLeavesByMovingLastIntoItsPlace()
    {
        // Components A, B, C, D; B holds 5 spikes, below f/2 = 10, and is
        // annihilated in the first penalised update. D then takes B's place,
        // so the result lists A, D, C.
        arma::arma_rng::set_seed(3);
        // A fixed seed makes the blobs, and so the order of annihilation, the same on every run. f
        // is the 20 passed to runTDistributionEM.
        const arma::mat centres{{0, 12, 30, 0}, {0, 0, 0, 30}};
        const arma::mat X = blobs(centres, {100, 5, 100, 100}, 1.0);
        TDistributionModel model(X);
        arma::mat result = centres;
        arma::uvec labels(X.n_cols, arma::fill::zeros);
        runTDistributionEM(model, 20.0, result, labels);
        QCOMPARE(result.n_cols, arma::uword(3));
        QVERIFY(arma::norm(result.col(0) - centres.col(0)) < 0.5);
        QVERIFY(arma::norm(result.col(1) - centres.col(3)) < 0.5);
        QVERIFY(arma::norm(result.col(2) - centres.col(2)) < 0.5);
        // Label values follow the final column order: A is 0, D (spikes 205–304) is 1 and C
        // (spikes 105–204) is 2. B's five spikes may go to any of the three.
        QVERIFY(arma::all(labels.subvec(0, 99) == 0));
        QVERIFY(arma::all(labels.subvec(205, 304) == 1));
        QVERIFY(arma::all(labels.subvec(105, 204) == 2));
        QVERIFY(arma::all(labels.subvec(100, 104) <= 2));
    }

    void recoversThreeSeparatedClusters()
    {
        // The sorter's real start: k-means with 10 clusters, reseeded.
        arma::arma_rng::set_seed(42);
        const arma::mat means{{0, 15, 0}, {0, 0, 15}, {0, 15, 15}};
        const arma::mat X = blobs(means, {200, 200, 200}, 1.0);
        arma::uvec labels;
        arma::mat centres;
        // kMeans starts from 10 clusters on the 600 spikes. The EM run with 45 must then prune
        // these to exactly 3 components, one per blob.
        kMeans(KMeansParameters(), X, 10, labels, centres, false, false);
        TDistributionModel model(X);
        runTDistributionEM(model, 45.0, centres, labels);
        QCOMPARE(centres.n_cols, arma::uword(3));
        std::set<arma::uword> seen;
        // Each blob of 200 consecutive spikes must share one label, and the three labels must
        // differ. The centre under that label must lie within 0.3 of the blob's true mean.
        for (arma::uword b = 0; b < 3; ++b) {
            const arma::uvec blob = labels.subvec(b * 200, b * 200 + 199);
            QVERIFY(arma::all(blob == blob[0]));
            seen.insert(blob[0]);
            QVERIFY(arma::norm(centres.col(blob[0]) - means.col(b)) < 0.3);
        }
        QCOMPARE(seen.size(), size_t(3));
        // nu must end positive and no higher than the cap of 100 seen in nextDegreesOfFreedom.
        QVERIFY(model.nu > 0.0 && model.nu <= 100.0);
    }

    void distantSpikeKeepsFiniteResponsibilities()
    {
        // Spike 4 lies so far out that both densities underflow to 0 in
        // doubles; computed directly its responsibilities would be 0/0.
        const arma::mat X{{0.0, 0.05, 10.0, 10.05, 1e6}};
        TDistributionModel model(X);
        // active holds pointers into components, so the vector is resized once, before any pointer
        // is taken; a later resize could move the elements. Each component's density is computed
        // before the expectation step reads it.
        model.components.resize(2);
        for (arma::uword j = 0; j < 2; ++j) {
            TDistributionComponent &c = model.components[j];
            c.weight = 0.5;
            c.nu = 100.0;
            c.mean = arma::vec{10.0 * j};
            c.covariance = arma::mat(1, 1, arma::fill::value(0.01));
            model.tDistributionDensity(c);
            model.active.push_back(&c);
        }
        model.nu = 100.0;
        // At 1e6 with variance 0.01 the squared distance is about 1e14, so the exp of the
        // log-density is exactly 0. The expectation step must still return finite responsibilities
        // that sum to one.
        QCOMPARE(std::exp(model.components[0].logDensity[4]), 0.0);
        model.expectationStep();
        const double tau0 = model.components[0].responsibility[4];
        const double tau1 = model.components[1].responsibility[4];
        QVERIFY(std::isfinite(tau0) && std::isfinite(tau1));
        QVERIFY(near(tau0 + tau1, 1.0));
        QVERIFY(tau1 > tau0); // component 1 lies nearer
        model.maximisationStep();
        // The criterion must also stay finite after the maximisation step uses these
        // responsibilities.
        QVERIFY(std::isfinite(model.criterion));
    }
};

QTEST_GUILESS_MAIN(TestTDistributionModel)
#include "tst_tdistributionmodel.moc"

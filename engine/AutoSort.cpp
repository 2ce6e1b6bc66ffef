/*
 * Sorts one channel's spikes into units. buildSortRuns checks the features, picked centres and
 * settings through refusal, draws a seed from the channel and spike count, then runs either
 * k-means alone or a k-means start refined by t-distribution EM, and returns at most one run.
 * sortFeatureMatrix picks the feature rows that the sort works on. tDistributionStart picks the
 * starting component count and penalty.
 */
#include "engine/AutoSort.h"

#include "engine/KMeans.h"
#include "engine/TDistributionModel.h"
#include "model/DrawSeed.h"

#include <QDebug>

#include <bitset>
#include <cmath>

namespace {

// One bit per feature index, so refusal and sortFeatureMatrix both see bits 0 to 16 only.
constexpr quint32 kSortFeatureBits = 0x1FFFF; // features 0-16

// Why X, the picked centres and the settings cannot be sorted by the method;
// empty when they can.
QString refusal(int method, const arma::mat &X, const arma::mat &givenCentres, const SortSettings &settings)
{
    const quint32 mask = settings.sortFeatures & kSortFeatureBits;
    if (mask == 0)
        return QStringLiteral("No sort feature is selected");
    // X must already hold exactly the selected rows, as sortFeatureMatrix builds it with the same
    // mask; for example, mask 0b101 needs two rows.
    const arma::uword selected = std::bitset<32>(mask).count();
    if (X.n_rows != selected)
        return QStringLiteral("The feature matrix has %1 rows for %2 sort features").arg(X.n_rows).arg(selected);
    if (!X.is_finite())
        return QStringLiteral("The sort features hold values that are not finite");
    if (givenCentres.n_cols != 0 && givenCentres.n_rows != X.n_rows)
        return QStringLiteral("The cluster centres have %1 features, the sort features %2")
            .arg(givenCentres.n_rows)
            .arg(X.n_rows);
    // K-means cannot form more clusters than there are spikes.
    if (method == SortMethodKMeans && (settings.unitCount < 1 || quint64(settings.unitCount) > X.n_cols))
        return QStringLiteral("Nbr Units to Sort (%1) must lie between 1 and the number of spikes (%2)")
            .arg(settings.unitCount)
            .arg(X.n_cols);
    if (method == SortMethodTDistributionEM &&
        !(std::isfinite(settings.penaltyFactor) && settings.penaltyFactor > 0.0))
        return QStringLiteral("Penalty Factor (%1) must be a finite number greater than 0").arg(settings.penaltyFactor);
    return QString();
}

} // namespace

arma::mat sortFeatureMatrix(const arma::mat &features, quint32 sortFeatures)
{
    std::vector<arma::uword> rows;
    // A selected bit at or past features.n_rows is skipped, so the result can have fewer rows than
    // selected bits.
    for (arma::uword bit = 0; bit < 17 && bit < features.n_rows; ++bit)
        if (sortFeatures & (1u << bit))
            rows.push_back(bit);
    return features.rows(arma::uvec(rows));
}

// Returns the component count and sets penalty through the reference. Example: 3 dimensions,
// factor 1 and 300 spikes give penalty 45; 300 / 45 is below 10, so the loop halves the penalty to
// 22.5 and sets k to 8, and 300 / 22.5 = 13.3 ends the loop.
int tDistributionStart(arma::uword spikeCount, arma::uword dimensions, double penaltyFactor, double &penalty)
{
    // Larger feature spaces need more spikes per component.
    double base = 325.0;
    if (dimensions <= 2)
        base = 30.0;
    else if (dimensions == 3)
        base = 45.0;
    else if (dimensions <= 5)
        base = 60.0;
    else if (dimensions <= 10)
        base = 80.0;
    else if (dimensions <= 20)
        base = 150.0;
    penalty = base / penaltyFactor;
    int k = 10;
    const double n = double(spikeCount);
    // With few spikes, k can reach 0 or below. For example, 4 spikes in 30 dimensions reach k = 0
    // after five halvings, and the caller then makes no run.
    if (n / penalty < 10.0) {
        do {
            penalty *= 0.5;
            k -= 2;
        } while (n / penalty < k);
    }
    return k;
}

void runKMeansSort(const arma::mat &X, arma::uword k, bool startFromCentres, bool removeEmpty, arma::uvec &labels,
                   arma::mat &centres, quint64 seed)
{
    KMeansParameters parameters;
    parameters.seed = seed;
    kMeans(parameters, X, k, labels, centres, startFromCentres, removeEmpty);
    // Shifts every label up by one, so cluster numbers start at 1.
    labels += 1;
}

void runTDistributionSort(const arma::mat &X, double penalty, arma::uword k, arma::mat &centres, arma::uvec &labels,
                          quint64 seed)
{
    KMeansParameters parameters;
    parameters.seed = seed;
    // K-means gives the starting centres and labels that the EM then refines.
    kMeans(parameters, X, k, labels, centres, false, false);
    TDistributionModel model(X, [](const std::string &line) { qDebug().noquote() << QString::fromStdString(line); });
    runTDistributionEM(model, penalty, centres, labels);
    // A spike that no component claims carries the largest value, which wraps to 0.
    labels += 1;
}

SortRunListPtr buildSortRuns(int method, const arma::mat &X, int channel, const arma::mat &givenCentres,
                             const SortSettings &settings)
{
    auto list = std::make_shared<SortRunList>();
    list->channel = channel;
    // With three or fewer spikes, or an unknown method, the list has neither a run nor an error
    // text.
    if (X.n_cols <= 3 || (method != SortMethodKMeans && method != SortMethodTDistributionEM))
        return list;
    list->errorText = refusal(method, X, givenCentres, settings);
    if (!list->errorText.isEmpty())
        return list;

    SortRun run;
    run.method = method;
    run.dimensions = qint64(X.n_rows);
    run.spikeCount = qint64(X.n_cols);
    // The seed depends only on the channel and the spike count, so a repeated sort of the same
    // spikes starts the same way.
    const quint64 seed = drawSeed(DrawPurpose::KMeansStart, channel, X.n_cols);
    if (method == SortMethodKMeans) {
        const arma::uword k = arma::uword(settings.unitCount);
        run.unitCount = settings.unitCount;
        const bool fromCentres = givenCentres.n_cols != 0;
        if (fromCentres) {
            // Picked centres whose count differs from unitCount end the sort with no run and no
            // error text.
            if (givenCentres.n_cols != k)
                return list;
            run.centres = givenCentres;
        }
        // Picked centres keep every cluster; a random start drops the ones that empty.
        runKMeansSort(X, k, fromCentres, !fromCentres, run.labels, run.centres, seed);
    } else {
        double penalty = 0.0;
        const int k = tDistributionStart(X.n_cols, X.n_rows, settings.penaltyFactor, penalty);
        if (k <= 0)
            return list;
        runTDistributionSort(X, penalty, arma::uword(k), run.centres, run.labels, seed);
        // The EM may end with fewer components than it started with, so the unit count is read
        // from the centres.
        run.unitCount = qint64(run.centres.n_cols);
    }
    list->runs.push_back(std::move(run));
    return list;
}

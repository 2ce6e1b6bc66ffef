#pragma once

// Automatic sorting of one slice of a channel's spikes: picks the number of
// clusters from the channel's sorting settings and runs k-means alone or
// k-means followed by the t-distribution mixture sorter, recording each run.
//
// Matrices hold one column per spike (or per cluster) and one row per sort
// feature. Runs on the sorting job's pool thread; the caller catches the
// sorters' exceptions ("Error in pinv()", "Error in det()", Armadillo's and
// Boost.Math's errors) and shows their text as the channel's error.

#include <QString>
#include <QtGlobal>

#include <armadillo>

#include <memory>
#include <vector>

// One automatic sorting run.
struct SortRun
{
    int method = 0;          // sort method: 0 k-means, 2 t-distribution EM
    qint64 dimensions = 0;   // rows of the feature matrix
    qint64 unitCount = 0;    // k-means: the requested k; EM: components left at the end
    qint64 spikeCount = 0;   // columns of the feature matrix
    arma::uvec labels;       // 1-based unit of each spike; 0 when no cluster claims it
    arma::mat centres;       // dimensions x clusters
};

// The runs of one slice, shared by reference count; the last holder frees them.
struct SortRunList
{
    int channel = -1;
    std::vector<SortRun> runs;
    // Why the settings refused a run; empty when they did not.
    QString errorText;
};
using SortRunListPtr = std::shared_ptr<SortRunList>;

// The channel's sorting settings as read from its columns.
struct SortSettings
{
    qint64 unitCount = 2;       // "Nbr Units to Sort"
    double penaltyFactor = 1.0; // "Penalty Factor"
    quint32 sortFeatures = 7;   // "Sort Features": bit n selects feature n (0-16)
};

enum : int { SortMethodKMeans = 0, SortMethodTDistributionEM = 2 };

// The rows of features (17 x N, one row per feature 0-16) selected by the
// mask, in ascending bit order. Bits above 16 select nothing.
arma::mat sortFeatureMatrix(const arma::mat &features, quint32 sortFeatures);

// The start of the t-distribution sorter for N spikes of d features: returns
// the start component count (0: too few spikes for any) and sets the penalty
// parameter f. penaltyFactor must be finite and greater than 0.
int tDistributionStart(arma::uword spikeCount, arma::uword dimensions, double penaltyFactor, double &penalty);

// Sorts X (d x N) by method 0 or 2. givenCentres (d x M, may be empty) are
// the picked cluster centres for k-means. Gives no run for fewer than 4
// spikes, other methods, given centres whose count is not the unit count, or
// a start count of 0; settings that cannot be used give no run and an error
// text. Exceptions of the sorters pass through.
SortRunListPtr buildSortRuns(int method, const arma::mat &X, int channel, const arma::mat &givenCentres,
                             const SortSettings &settings);

// k-means with k clusters, then labels made 1-based. `seed` seeds the random
// start (buildSortRuns takes it from the channel and the spike count).
void runKMeansSort(const arma::mat &X, arma::uword k, bool startFromCentres, bool removeEmpty, arma::uvec &labels,
                   arma::mat &centres, quint64 seed);

// k-means with k clusters from a random start (empty clusters reseeded), then
// the t-distribution sorter from its centres with penalty parameter f; labels
// made 1-based.
void runTDistributionSort(const arma::mat &X, double penalty, arma::uword k, arma::mat &centres, arma::uvec &labels,
                          quint64 seed);

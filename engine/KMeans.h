#pragma once

// The program's own k-means on a feature matrix with one column per spike;
// it both sorts on its own and gives the t-distribution sorter its start.
// Nothing here depends on Qt.
//
// Labels are 0-based cluster numbers in a column of 64-bit unsigned integers;
// centres have one column per cluster. The start partition is drawn from a
// generator of its own seeded with KMeansParameters::seed, so the same input
// gives the same clusters on any thread.

#include <QtGlobal>
#include <armadillo>

static_assert(sizeof(arma::uword) == 8, "labels and spike indices are 64-bit");

struct KMeansParameters
{
    // Bounds the run whatever the data; a run never settles when reseeding
    // keeps moving a spike between clusters.
    int maxIterations = 1000;
    // Seed of the start permutation (see model/DrawSeed.h).
    quint64 seed = 0;
};

// Clusters the columns of X into at most k clusters.
// - startFromCentres: start from the k columns of centres (d rows); when their
//   shape differs, nothing is changed. Otherwise start from a random
//   permutation of evenSpreadLabels(N, k).
// - removeEmpty: clusters that empty are deleted and the rest renumbered in
//   ascending order, so fewer than k centres may come back; otherwise an empty
//   cluster is refilled with a spike of the loosest cluster.
// X must have at least one column and k must be at least 1; otherwise nothing
// is changed.
void kMeans(const KMeansParameters &parameters, const arma::mat &X, arma::uword k, arma::uvec &labels,
            arma::mat &centres, bool startFromCentres, bool removeEmpty);

// n labels spread evenly over 0 ... k-1 in ascending order: entry i is
// i * (k - 1) / (n - 1) for i < n - 1 and the last is k - 1 (a single k - 1
// when n < 2). Computed in 64 bits, as n and k may both be large.
arma::uvec evenSpreadLabels(arma::uword n, arma::uword k);

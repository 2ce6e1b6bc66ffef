/*
 * Runs k-means on the columns of X. The start labelling comes either from the given centres or
 * from a seeded shuffle of evenly spread labels. It then alternates centre recomputation with
 * nearest-centre reassignment until no label changes or the iteration cap is reached. Per-cluster
 * counts are kept in step with the labels throughout, and computeCentres, the empty-cluster
 * handling and the final centres all read them. Empty clusters are either dropped, with the labels
 * renumbered, or refilled by reseed, which moves one spike and counts as a change.
 */
#include "engine/KMeans.h"

#include "model/DrawSeed.h"

#include <limits>
#include <vector>

namespace {

// Squared distances compare like distances and skip the square roots; ties
// still go to the first centre.
arma::uword nearestCentre(const arma::mat &X, arma::uword spike, const arma::mat &centres, arma::uword live)
{
    const double *x = X.colptr(spike);
    const arma::uword d = X.n_rows;
    arma::uword best = 0;
    double bestDistance = 0.0;
    for (arma::uword c = 0; c < live; ++c) {
        const double *m = centres.colptr(c);
        double sum = 0.0;
        for (arma::uword r = 0; r < d; ++r) {
            const double diff = x[r] - m[r];
            sum += diff * diff;
        }
        // Cluster 0 always sets the first best distance, so no sentinel value is needed, and only
        // a strictly smaller sum replaces it.
        if (c == 0 || sum < bestDistance) {
            bestDistance = sum;
            best = c;
        }
    }
    return best;
}

// Centres of the first `live` clusters from the labels; empty clusters keep a
// zero centre.
void computeCentres(const arma::mat &X, const arma::uvec &labels, const std::vector<arma::uword> &counts,
                    arma::uword live, arma::mat &centres)
{
    // zeros() also resizes centres to live columns, so clusters dropped by renumbering disappear
    // here; every label is expected to be below live.
    centres.zeros(X.n_rows, live);
    for (arma::uword i = 0; i < X.n_cols; ++i)
        centres.col(labels[i]) += X.col(i);
    for (arma::uword c = 0; c < live; ++c)
        if (counts[c] != 0)
            centres.col(c) /= static_cast<double>(counts[c]);
}

// Moves one spike into the empty cluster `empty`: the spike of the loosest
// cluster (largest mean distance to its centre) whose difference from that
// centre varies most over the features.
void reseed(const arma::mat &X, arma::uvec &labels, std::vector<arma::uword> &counts, const arma::mat &centres,
            arma::uword empty)
{
    const arma::uword k = counts.size();
    std::vector<double> sums(k, 0.0);
    for (arma::uword i = 0; i < X.n_cols; ++i)
        sums[labels[i]] += arma::norm(X.col(i) - centres.col(labels[i]));
    // k stands for "none found yet"; on equal means the lower cluster number stays.
    arma::uword loosest = k;
    double largest = 0.0;
    for (arma::uword c = 0; c < k; ++c) {
        if (counts[c] == 0)
            continue; // its mean would be 0/0 and never win
        // A single spike sits on its centre; the division makes its mean
        // practically 0 without special-casing it.
        const double divisor = counts[c] == 1 ? std::numeric_limits<double>::max() : double(counts[c]);
        const double mean = sums[c] / divisor;
        if (loosest == k || mean > largest) {
            loosest = c;
            largest = mean;
        }
    }
    // Nothing moves when no cluster has spikes.
    if (loosest == k)
        return;

    arma::uword chosen = X.n_cols;
    double largestVariance = 0.0;
    for (arma::uword i = 0; i < X.n_cols; ++i) {
        if (labels[i] != loosest)
            continue;
        // With a single feature the variance is taken as 0, so the first spike of the loosest
        // cluster is the one chosen.
        const double variance = X.n_rows < 2 ? 0.0 : arma::var(arma::vec(X.col(i) - centres.col(loosest)));
        if (chosen == X.n_cols || variance > largestVariance) {
            chosen = i;
            largestVariance = variance;
        }
    }
    // Centres are not updated here; the next computeCentres, or the final one, recomputes them
    // with the moved spike.
    --counts[loosest];
    ++counts[empty];
    labels[chosen] = empty;
}

} // namespace

arma::uvec evenSpreadLabels(arma::uword n, arma::uword k)
{
    if (n < 2)
        return arma::uvec{k - 1};
    arma::uvec spread(n);
    for (arma::uword i = 0; i + 1 < n; ++i)
        spread[i] = i * (k - 1) / (n - 1);
    spread[n - 1] = k - 1;
    return spread;
}

void kMeans(const KMeansParameters &parameters, const arma::mat &X, arma::uword k, arma::uvec &labels,
            arma::mat &centres, bool startFromCentres, bool removeEmpty)
{
    const arma::uword n = X.n_cols;
    if (n == 0 || k == 0)
        return;

    if (startFromCentres) {
        // On a shape mismatch, labels and centres are left as passed in.
        if (centres.n_cols != k || centres.n_rows != X.n_rows)
            return;
        labels.set_size(n);
        for (arma::uword i = 0; i < n; ++i)
            labels[i] = nearestCentre(X, i, centres, k);
    } else {
        const arma::uvec spread = evenSpreadLabels(n, k);
        // Fisher-Yates on the spread labels.
        labels = spread;
        std::mt19937_64 random(parameters.seed);
        // Each position, from the last down to 1, is swapped with a position drawn by drawBelow
        // from the seeded generator, so one seed always gives the same start.
        for (arma::uword i = n - 1; i > 0; --i)
            std::swap(labels[i], labels[arma::uword(drawBelow(random, i + 1))]);
    }

    // When n < k, some clusters start with no spikes; the handling of empty clusters after the
    // first reassignment deals with them.
    std::vector<arma::uword> counts(k, 0);
    for (arma::uword i = 0; i < n; ++i)
        ++counts[labels[i]];
    arma::uword live = k;

    for (int iteration = 0; iteration < parameters.maxIterations; ++iteration) {
        computeCentres(X, labels, counts, live, centres);

        arma::uword changes = 0;
        for (arma::uword i = 0; i < n; ++i) {
            const arma::uword nearest = nearestCentre(X, i, centres, live);
            if (nearest != labels[i]) {
                --counts[labels[i]];
                ++counts[nearest];
                labels[i] = nearest;
                ++changes;
            }
        }

        if (removeEmpty) {
            // renumber maps each old cluster to its compacted index; counts can be compacted in
            // the same pass because kept never exceeds c.
            std::vector<arma::uword> renumber(live);
            arma::uword kept = 0;
            for (arma::uword c = 0; c < live; ++c) {
                renumber[c] = kept;
                if (counts[c] != 0)
                    counts[kept++] = counts[c];
            }
            if (kept != live) {
                for (arma::uword i = 0; i < n; ++i)
                    labels[i] = renumber[labels[i]];
                live = kept;
                counts.resize(live);
            }
        } else {
            // Each refill counts as a change, so the loop runs again and recomputes centres with
            // the moved spike.
            for (arma::uword c = 0; c < k; ++c) {
                if (counts[c] == 0) {
                    reseed(X, labels, counts, centres, c);
                    ++changes;
                }
            }
        }

        if (changes < 1)
            break;
    }
    // Recomputed so that the returned centres match the final labels, after the last reassignment,
    // renumbering or refill.
    computeCentres(X, labels, counts, live, centres);
}

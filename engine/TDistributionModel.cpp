/*
 * Fits a mixture of multivariate Student t distributions, all sharing one degrees-of-freedom value
 * nu, to the columns of X (one spike per column, d features) by expectation-maximisation with a
 * penalty that drives weak components to zero weight. runTDistributionEM seeds one component per
 * centre, then alternates expectationStep, which turns log densities into responsibilities and
 * scale factors, and maximisationStep, which updates weights, drops zero-weight components,
 * re-estimates nu, means and covariances, and scores the penalised likelihood. components owns the
 * data and active points into it, so components must not be resized during a fit.
 */
#include "engine/TDistributionModel.h"

#include <boost/math/special_functions/digamma.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// The products over all spikes are written out column by column. At d <= 17
// and N <= 5000 a threaded BLAS spends more on waking its threads than it
// saves, competes with the other sorting jobs, and the temporaries of the
// matrix expressions cost more than the arithmetic.

// (x_i - mean)' P (x_i - mean) for every column of X, P symmetric (only its
// upper triangle is read).
arma::vec quadraticForms(const arma::mat &X, const arma::vec &mean, const arma::mat &P)
{
    const arma::uword d = X.n_rows;
    arma::vec result(X.n_cols);
    arma::vec diff(d);
    for (arma::uword i = 0; i < X.n_cols; ++i) {
        const double *x = X.colptr(i);
        for (arma::uword r = 0; r < d; ++r)
            diff[r] = x[r] - mean[r];
        double sum = 0.0;
        for (arma::uword c = 0; c < d; ++c) {
            const double *column = P.colptr(c);
            double offDiagonal = 0.0;
            for (arma::uword r = 0; r < c; ++r)
                offDiagonal += column[r] * diff[r];
            // Each off-diagonal pair is counted twice from the upper triangle. For diff = (1, 2)
            // and P = [[2, 1], [1, 3]]: column 0 adds 1 * 2 = 2, column 1 adds 2 * (3 * 2 + 2 * 1)
            // = 16, total 18, the full form.
            sum += diff[c] * (column[c] * diff[c] + 2.0 * offDiagonal);
        }
        result[i] = sum;
    }
    return result;
}

// sum_i w_i x_i.
arma::vec weightedSum(const arma::mat &X, const arma::vec &weights)
{
    arma::vec sum(X.n_rows, arma::fill::zeros);
    for (arma::uword i = 0; i < X.n_cols; ++i) {
        const double *x = X.colptr(i);
        const double w = weights[i];
        for (arma::uword r = 0; r < X.n_rows; ++r)
            sum[r] += w * x[r];
    }
    return sum;
}

// sum_i w_i (x_i - mean)(x_i - mean)'.
arma::mat weightedScatter(const arma::mat &X, const arma::vec &mean, const arma::vec &weights)
{
    const arma::uword d = X.n_rows;
    arma::mat scatter(d, d, arma::fill::zeros);
    arma::vec diff(d);
    for (arma::uword i = 0; i < X.n_cols; ++i) {
        const double *x = X.colptr(i);
        for (arma::uword r = 0; r < d; ++r)
            diff[r] = x[r] - mean[r];
        for (arma::uword c = 0; c < d; ++c) {
            const double a = weights[i] * diff[c];
            double *column = scatter.colptr(c);
            for (arma::uword r = 0; r <= c; ++r)
                column[r] += a * diff[r];
        }
    }
    return arma::symmatu(scatter);
}

// For every spike the largest log w_j + log f_j(x_i) (withWeights) or
// log f_j(x_i) over the components that have weight; NaN when any such term
// is NaN, minus infinity when no component has weight.
arma::vec largestLogTerms(const std::vector<TDistributionComponent *> &active, arma::uword n, bool withWeights)
{
    arma::vec largest(n);
    largest.fill(kMinusInfinity);
    for (const TDistributionComponent *c : active) {
        if (!(c->weight > 0.0))
            continue;
        const double logWeight = withWeights ? std::log(c->weight) : 0.0;
        for (arma::uword i = 0; i < n; ++i) {
            const double term = logWeight + c->logDensity[i];
            // A NaN term replaces the maximum, and a NaN maximum is never replaced again.
            if (std::isnan(term) || term > largest[i])
                largest[i] = std::isnan(largest[i]) ? largest[i] : term;
        }
    }
    return largest;
}

// The weight updates divide w_j f_j(x_i) by p(x_i) many times over. Each
// spike's densities are scaled by the largest one among the components that
// have weight (so at least one scaled density is 1 and p does not underflow);
// the scale cancels in the quotient, and no exponential is needed per pass.
struct ScaledDensities
{
    arma::mat values; // active component x spike

    void rebuild(const std::vector<TDistributionComponent *> &active, arma::uword n)
    {
        const arma::uword k = active.size();
        const arma::vec largest = largestLogTerms(active, n, false);
        values.set_size(k, n);
        for (arma::uword i = 0; i < n; ++i) {
            for (arma::uword j = 0; j < k; ++j) {
                // A spike whose largest term is not finite gets an all-zero column. For log
                // densities -1000 and -1002 the scaled values are 1 and about 0.135, where
                // exponentials of the raw values would underflow to 0.
                const bool used = active[j]->weight > 0.0 && std::isfinite(largest[i]);
                values(j, i) = used ? std::exp(active[j]->logDensity[i] - largest[i]) : 0.0;
            }
        }
    }

    // p(x_i) in the scale of spike i.
    arma::vec mixture(const std::vector<TDistributionComponent *> &active) const
    {
        arma::vec weights(active.size());
        for (arma::uword j = 0; j < active.size(); ++j)
            weights[j] = active[j]->weight;
        arma::vec p(values.n_cols);
        for (arma::uword i = 0; i < values.n_cols; ++i) {
            const double *column = values.colptr(i);
            double sum = 0.0;
            for (arma::uword j = 0; j < values.n_rows; ++j)
                sum += weights[j] * column[j];
            p[i] = sum;
        }
        return p;
    }

    // sum_i w_j f_j(x_i) / p(x_i).
    double share(arma::uword j, double weight, const arma::vec &p) const
    {
        double sum = 0.0;
        for (arma::uword i = 0; i < values.n_cols; ++i)
            sum += values(j, i) / p[i];
        // This is the component's summed responsibility over all spikes.
        return weight * sum;
    }
};

} // namespace

TDistributionModel::TDistributionModel(const arma::mat &X, DebugOutput debugOutput)
    : X(X), N(X.n_cols), d(X.n_rows), m_debugOutput(std::move(debugOutput))
{
}

void TDistributionModel::debug(const std::string &text) const
{
    if (m_debugOutput)
        m_debugOutput(text);
}

void TDistributionModel::initialiseComponents(double f, const arma::mat &centres)
{
    penalty = f;
    nu = 20.0;
    const arma::uword k = centres.n_cols;
    components.assign(k, TDistributionComponent());
    active.clear();
    for (arma::uword j = 0; j < k; ++j) {
        TDistributionComponent &c = components[j];
        c.nu = nu;
        c.mean = centres.col(j);
        c.weight = 1.0 / double(k);
        // Every spike weighs 1/k; the sum of the weights, N/k, cancels it.
        c.covariance = weightedScatter(X, c.mean, arma::ones<arma::vec>(N)) / double(N);
        // The density is computed at once so the first expectation step has log densities to work
        // from.
        tDistributionDensity(c);
        active.push_back(&c);
    }
}

arma::mat TDistributionModel::pseudoInverse(const arma::mat &covariance) const
{
    arma::mat inverse;
    // On failure every covariance cell goes to the debug callback, then a std::runtime_error
    // leaves the fit; runTDistributionEM does not catch it.
    if (!arma::pinv(inverse, covariance, 0.0, "dc")) {
        for (arma::uword c = 0; c < covariance.n_cols; ++c) {
            for (arma::uword r = 0; r < covariance.n_rows; ++r) {
                std::ostringstream line;
                line << "covariance(" << r << ", " << c << ") = " << covariance(r, c);
                debug(line.str());
            }
        }
        throw std::runtime_error("Error in pinv()");
    }
    return inverse;
}

arma::vec TDistributionModel::mahalanobisDistances(const arma::vec &mean, const arma::mat &covariance) const
{
    return quadraticForms(X, mean, pseudoInverse(covariance));
}

double TDistributionModel::mahalanobisDistance(const arma::vec &x, const arma::vec &mean,
                                               const arma::mat &covariance) const
{
    const arma::vec diff = x - mean;
    return arma::dot(diff, pseudoInverse(covariance) * diff);
}

void TDistributionModel::tDistributionDensity(TDistributionComponent &c)
{
    double D = 0.0;
    if (!arma::det(D, c.covariance) || !(D > 0.0)) {
        // A NaN determinant passes on: the pseudo-inverse below then fails.
        if (!std::isnan(D)) {
            debug("determinant fixed");
            // A determinant that fails or is not positive is replaced by 1e-5 so that its
            // logarithm stays finite.
            D = 1e-5;
        }
    }
    c.distance = mahalanobisDistances(c.mean, c.covariance);
    const double v = c.nu;
    const double dd = double(d);
    // Log of the multivariate t density: lgamma((v + d) / 2) - lgamma(v / 2) - d/2 log(pi v) - 1/2
    // log det, then - (v + d)/2 log1p(distance / v) per spike; log1p keeps accuracy for small
    // distances.
    const double logNormaliser = boost::math::lgamma((v + dd) / 2.0) - boost::math::lgamma(v / 2.0) -
                                 dd / 2.0 * std::log(kPi * v) - 0.5 * std::log(D);
    c.logDensity.set_size(N);
    for (arma::uword i = 0; i < N; ++i)
        c.logDensity[i] = logNormaliser - (v + dd) / 2.0 * std::log1p(c.distance[i] / v);
}

arma::vec TDistributionModel::logMixtureDensity() const
{
    // log sum_j w_j f_j, shifted by the largest term so that nothing underflows.
    const arma::vec largest = largestLogTerms(active, N, true);
    arma::vec sum(N, arma::fill::zeros);
    for (const TDistributionComponent *c : active) {
        if (!(c->weight > 0.0))
            continue;
        const double logWeight = std::log(c->weight);
        for (arma::uword i = 0; i < N; ++i)
            if (std::isfinite(largest[i]))
                sum[i] += std::exp(logWeight + c->logDensity[i] - largest[i]);
    }
    arma::vec result(N);
    // Log-sum-exp: terms -1000 and -1001 give largest -1000 and sum 1 + e^-1 ≈ 1.368, so the
    // result is about -999.69. A non-finite largest, such as minus infinity when no component has
    // weight, passes through unchanged.
    for (arma::uword i = 0; i < N; ++i)
        result[i] = std::isfinite(largest[i]) ? largest[i] + std::log(sum[i]) : largest[i];
    return result;
}

void TDistributionModel::componentExpectation(TDistributionComponent &c, const arma::vec &logMixture)
{
    c.logMixtureDensity = logMixture;
    const double logWeight = std::log(c.weight);
    const double dd = double(d);
    c.responsibility.set_size(N);
    c.weightFactor.set_size(N);
    for (arma::uword i = 0; i < N; ++i) {
        // Responsibility w f / p is formed in logs from the shared log mixture, so it never
        // underflows before the division.
        c.responsibility[i] = std::exp(logWeight + c.logDensity[i] - logMixture[i]);
        // The scale factor shrinks far spikes: with d = 2 and nu = 20, distance 0 gives 1.1 and
        // distance 22 gives about 0.52. The M step weights each spike by responsibility times this
        // factor.
        c.weightFactor[i] = (dd + c.nu) / (c.distance[i] + c.nu);
    }
    c.weightedResponsibility = c.responsibility % c.weightFactor;
}

void TDistributionModel::expectationStep()
{
    // All components read one log mixture, computed from the weights before this step.
    const arma::vec logMixture = logMixtureDensity();
    for (TDistributionComponent *c : active)
        componentExpectation(*c, logMixture);
}

void TDistributionModel::updateWeights()
{
    const double n = double(N);
    ScaledDensities densities;
    densities.rebuild(active, N);
    if (phase == 0) {
        // Every weight from the same p.
        const arma::vec p = densities.mixture(active);
        std::vector<double> updated(active.size());
        // The weight becomes the summed responsibility divided by N, with no penalty.
        for (arma::uword j = 0; j < active.size(); ++j)
            updated[j] = densities.share(j, active[j]->weight, p) / n;
        for (arma::uword j = 0; j < active.size(); ++j)
            active[j]->weight = updated[j];
        return;
    }

    double live = double(active.size());
    std::vector<double> old(active.size());
    for (size_t j = 0; j < active.size(); ++j)
        old[j] = active[j]->weight;
    // The fixed-point iteration normally settles in a few passes; the bound
    // keeps weights that became NaN from spinning forever.
    for (int pass = 0; pass < maxWeightPasses; ++pass) {
        arma::vec p = densities.mixture(active);
        bool anyPositive = false;
        for (arma::uword j = 0; j < active.size(); ++j) {
            TDistributionComponent &c = *active[j];
            if (!(c.weight > 0.0))
                continue;
            old[j] = c.weight;
            // Penalised update (share - f/2) / (N - f * live/2), where live counts components not
            // yet dropped. With N = 1000, f = 30 and three live components, a share of 10 goes
            // negative and the component drops; a share of 100 gives 85 / 955 ≈ 0.089.
            c.weight = (densities.share(j, c.weight, p) - penalty / 2.0) / (n - penalty * live / 2.0);
            if (c.weight < 0.0) {
                c.weight = 0.0;
                old[j] = 0.0;
                // A dropped component no longer sets any spike's scale, so the scales and p are
                // rebuilt before the next component updates.
                densities.rebuild(active, N);
                p = densities.mixture(active);
                live -= 1.0;
            } else if (c.weight > 0.0) {
                anyPositive = true;
            }
        }
        double change = 0.0;
        for (size_t j = 0; j < active.size(); ++j)
            change += std::abs(active[j]->weight - old[j]);
        if (!anyPositive || change <= 1e-4)
            break;
    }
}

double TDistributionModel::nextDegreesOfFreedom(double y, double previous)
{
    // log y + y - 1 is positive only for y > 1.
    if (!std::isfinite(y) || !(y > 1.0))
        return previous;
    const double D = 1.0 / (std::log(y) + y - 1.0);
    // With y = 1.1, D = 1 / (log 1.1 + 0.1) ≈ 5.12 and the result is about 10.24 + 0.08 ≈ 10.32;
    // results above 100 are capped.
    double next = 2.0 * D + 0.0416 * (1.0 + boost::math::erf(0.6594 * std::log(2.1971 * D)));
    if (!std::isfinite(next))
        return previous;
    if (next > 100.0)
        next = 100.0;
    return next;
}

void TDistributionModel::updateDegreesOfFreedom()
{
    const double psi = boost::math::digamma((double(d) + nu) / 2.0);
    double numerator = 0.0;
    double denominator = 0.0;
    for (const TDistributionComponent *c : active) {
        for (arma::uword i = 0; i < N; ++i) {
            const double tau = c->responsibility[i];
            // Pooled over every active component: y is minus the responsibility-weighted mean of
            // log(2 / (distance + nu)) + digamma((d + nu) / 2) - scale factor. With no
            // responsibility at all, 0 / 0 gives NaN and nu stays as it was.
            numerator += tau * (std::log(2.0 / (c->distance[i] + nu)) + psi - c->weightFactor[i]);
            denominator += tau;
        }
    }
    nu = nextDegreesOfFreedom(-numerator / denominator, nu);
}

bool TDistributionModel::repairCovariance(arma::mat &S)
{
    // Adds 0.001 to the diagonal until the determinant is positive, at most maxCovarianceRepairs
    // times; a failing det() or a determinant still not positive after that returns false.
    const arma::mat step = 0.001 * arma::eye<arma::mat>(S.n_rows, S.n_cols);
    double D = 0.0;
    for (int repairs = 0;; ++repairs) {
        if (!arma::det(D, S))
            return false;
        if (!(D <= 0.0))
            return true;
        if (repairs == maxCovarianceRepairs)
            return false;
        S += step;
    }
}

void TDistributionModel::componentMaximisation(TDistributionComponent &c)
{
    const arma::vec &weights = c.weightedResponsibility;
    // Mean and covariance weight each spike by responsibility times scale factor from the last
    // expectation step, which must therefore run first; an unrepairable covariance throws out of
    // the fit.
    const double S = arma::accu(weights);
    c.mean = weightedSum(X, weights) / S;
    c.covariance = weightedScatter(X, c.mean, weights) / S;
    if (!repairCovariance(c.covariance))
        throw std::runtime_error("Error in det()");
    tDistributionDensity(c);
}

void TDistributionModel::penalisedLikelihood()
{
    const double n = double(N);
    const double k = double(active.size());
    // Sum of log p over spikes, minus f/2 log(N w / 12) per component and k/2 log(N / 12) + k (f +
    // 1)/2. Every active component holds the same log mixture after maximisationStep, so the first
    // stands for all; an empty set scores minus infinity.
    double value = active.empty() ? kMinusInfinity : arma::accu(active.front()->logMixtureDensity);
    for (const TDistributionComponent *c : active)
        value -= penalty / 2.0 * std::log(n * c->weight / 12.0);
    value -= k / 2.0 * std::log(n / 12.0) + k / 2.0 * (penalty + 1.0);
    criterion = value;
}

bool TDistributionModel::maximisationStep()
{
    updateWeights();
    // Pruning walks backwards and moves the last pointer into the gap, so the moved pointer has
    // already been checked; active loses its order.
    for (size_t j = active.size(); j-- > 0;) {
        if (active[j]->weight == 0.0) {
            active[j] = active.back();
            active.pop_back();
        }
    }
    previousNu = nu;
    // nu is re-estimated before the components so that every covariance and density uses the new
    // value.
    updateDegreesOfFreedom();
    for (TDistributionComponent *c : active) {
        c->nu = nu;
        componentMaximisation(*c);
    }
    const arma::vec logMixture = logMixtureDensity();
    for (TDistributionComponent *c : active)
        c->logMixtureDensity = logMixture;
    previousCriterion = criterion;
    penalisedLikelihood();
    return std::abs(criterion - previousCriterion) < 0.1 && std::abs(nu - previousNu) < 0.01;
}

void runTDistributionEM(TDistributionModel &model, double penalty, arma::mat &centres, arma::uvec &labels)
{
    // Empty data, no centres or centres of the wrong dimension leave centres and labels as they
    // were.
    if (model.N == 0 || model.d == 0 || centres.n_cols == 0 || centres.n_rows != model.d)
        return;
    model.initialiseComponents(penalty, centres);

    // Phase 0 ends early once it has converged.
    model.phase = 0;
    // At most 5 unpenalised iterations, then at most 100 penalised ones.
    for (int iteration = 0; iteration < 5; ++iteration) {
        model.expectationStep();
        if (model.maximisationStep())
            break;
    }
    model.phase = 1;
    for (int iteration = 0; iteration < 100; ++iteration) {
        model.expectationStep();
        if (model.maximisationStep())
            break;
    }

    // A criterion of minus infinity or NaN leaves centres and labels untouched.
    if (!(model.criterion > std::numeric_limits<double>::lowest()))
        return;
    const arma::uword k = model.active.size();
    centres.set_size(model.d, k);
    for (arma::uword j = 0; j < k; ++j)
        centres.col(j) = model.active[j]->mean;
    // Labels index the surviving centres in active's final order, using the responsibilities of
    // the last expectation step; a spike with no positive responsibility gets the largest uword.
    labels.set_size(model.N);
    for (arma::uword i = 0; i < model.N; ++i) {
        arma::uword best = std::numeric_limits<arma::uword>::max();
        double bestResponsibility = 0.0;
        for (arma::uword j = 0; j < k; ++j) {
            const double tau = model.active[j]->responsibility[i];
            if (tau > bestResponsibility) {
                bestResponsibility = tau;
                best = j;
            }
        }
        labels[i] = best;
    }
}

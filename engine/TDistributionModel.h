#pragma once

// A mixture of multivariate Student t-distributions with shared degrees of
// freedom, fitted by expectation-maximisation to the columns of a feature
// matrix (one column per spike) from a k-means start. A penalty on the number
// of components drives weak components to weight 0, after which they leave the
// mixture. Nothing here depends on Qt; debug text goes to a caller-given sink.
//
// Densities are kept as logarithms: far from every component the densities
// themselves underflow to 0, and the responsibilities would become 0/0.
//
// Failures throw: std::runtime_error "Error in pinv()" when a pseudo-inverse
// fails, "Error in det()" when a covariance cannot be made positive, and
// Boost.Math's errors from the digamma, gamma and error functions. The caller
// catches them at the job boundary.

#include <armadillo>

#include <functional>
#include <string>
#include <vector>

struct TDistributionComponent
{
    double weight = 0.0;
    double nu = 20.0; // degrees of freedom, copied from the model before each update
    arma::vec mean;
    arma::mat covariance;
    arma::vec distance;               // delta_ij for the current mean and covariance
    arma::vec logDensity;             // log f_j(x_i)
    arma::vec responsibility;         // tau_ij of the last expectation step
    arma::vec weightFactor;           // u_ij = (d + nu) / (delta_ij + nu)
    arma::vec weightedResponsibility; // tau_ij * u_ij
    arma::vec logMixtureDensity;      // log p(x_i), the same in every component
};

class TDistributionModel
{
public:
    using DebugOutput = std::function<void(const std::string &)>;

    // The model keeps a reference to X, which must outlive it.
    explicit TDistributionModel(const arma::mat &X, DebugOutput debugOutput = DebugOutput());

    // The steps of the fit, public so that each can be checked on its own.
    void initialiseComponents(double penalty, const arma::mat &centres);
    void expectationStep();
    void componentExpectation(TDistributionComponent &component, const arma::vec &logMixture);
    bool maximisationStep(); // true once the fit has converged
    void updateWeights();
    void updateDegreesOfFreedom();
    void componentMaximisation(TDistributionComponent &component);
    void tDistributionDensity(TDistributionComponent &component);
    // delta for every column of X at once: one pseudo-inverse per covariance.
    arma::vec mahalanobisDistances(const arma::vec &mean, const arma::mat &covariance) const;
    double mahalanobisDistance(const arma::vec &x, const arma::vec &mean, const arma::mat &covariance) const;
    void penalisedLikelihood();

    // log p(x_i) over the active components with their current weights.
    arma::vec logMixtureDensity() const;

    // The degrees of freedom from the update's argument y. A y at most 1 or not
    // finite has no solution; the previous value is kept. At most 100.
    static double nextDegreesOfFreedom(double y, double previous);
    // Adds 0.001 I to S while its determinant is not positive, at most
    // maxCovarianceRepairs times; false when S is still not positive then.
    static bool repairCovariance(arma::mat &S);
    static constexpr int maxCovarianceRepairs = 1000;
    // Passes of the penalised weight update before it gives up converging.
    static constexpr int maxWeightPasses = 1000;

    const arma::mat &X;
    const arma::uword N;
    const arma::uword d;
    int phase = 0; // 0: plain weight update; 1: penalised
    double nu = 20.0;
    double previousNu = 20.0;
    double criterion = 0.0;
    double previousCriterion = 0.0;
    double penalty = 0.0; // f
    std::vector<TDistributionComponent> components;
    // The components still in the mixture. A component leaves by having the
    // last entry moved into its place.
    std::vector<TDistributionComponent *> active;

private:
    void debug(const std::string &text) const;
    // Throws "Error in pinv()" after one debug line per element of S.
    arma::mat pseudoInverse(const arma::mat &S) const;

    DebugOutput m_debugOutput;
};

// The whole fit from the k-means centres (d x k) and labels (N entries). When
// the final criterion beats the lowest finite double, centres become the means
// of the remaining components in list order and each label the list position
// of the component most responsible for the spike (the largest arma::uword
// when none is); otherwise both stay as given. Inputs of the wrong shape are
// left unchanged.
void runTDistributionEM(TDistributionModel &model, double penalty, arma::mat &centres, arma::uvec &labels);

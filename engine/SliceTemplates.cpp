/*
 * Keeps unit templates across the slices of one sort, each column holding a mean waveform, its
 * standard deviation and a spike count. merge turns a slice's labels into per-label statistics and
 * adopts them outright on the first slice. On later slices it matches each slice cluster to its
 * nearest template, then pools it in through join or appends it as a new unit.
 */
#include "engine/SliceTemplates.h"

#include "model/NumericHelpers.h"

#include <cmath>

bool SliceTemplates::withinBand(const arma::vec &mean, const arma::vec &bandMean, const arma::vec &bandSd)
{
    if (mean.n_elem == 0 || mean.n_elem != bandMean.n_elem || mean.n_elem != bandSd.n_elem)
        return false;
    arma::uword inside = 0;
    for (arma::uword i = 0; i < mean.n_elem; ++i)
        if (bandMean[i] - bandSd[i] <= mean[i] && mean[i] <= bandMean[i] + bandSd[i])
            ++inside;
    // The share must exceed 0.9. With 10 samples, 9 inside gives exactly 0.9 and fails, so all 10
    // must be inside; with 20 samples, 19 are enough.
    return double(inside) / double(mean.n_elem) > 0.9;
}

// Pools two groups into one: the combined mean is count-weighted, and the variance adds each
// group's spread around the new mean. With na = 2 at mean 1 and nb = 2 at mean 3, m = 2. The clamp
// keeps negative variances out of the square root.
void SliceTemplates::join(arma::uword k, const arma::vec &mb, const arma::vec &sb, double count)
{
    const double na = std::floor(m_counts[k]);
    const double nb = count;
    const double n = na + nb;
    const arma::vec ma = m_means.col(k);
    const arma::vec sa = m_deviations.col(k);
    const arma::vec m = (na * ma + nb * mb) / n;
    const arma::vec var = ((na - 1) * arma::square(sa) + (nb - 1) * arma::square(sb) + na * arma::square(ma - m) +
                           nb * arma::square(mb - m)) /
                          (n - 1);
    m_means.col(k) = m;
    m_deviations.col(k) = arma::sqrt(arma::clamp(var, 0.0, arma::datum::inf));
    m_counts[k] = n;
}

bool SliceTemplates::merge(const std::vector<QVector<qint16>> &waveforms, const arma::Col<qint32> &labels,
                           arma::Col<qint32> &units)
{
    // units starts as the labels, so every early false return leaves units equal to labels.
    units = labels;
    arma::mat means;
    arma::mat deviations;
    arma::uvec counts;
    arma::Col<qint32> sliceLabels;
    if (!unitMeanAndDeviation(waveforms, labels, means, deviations, counts, sliceLabels))
        return false;
    if (m_units.n_elem == 0) {
        m_means = means;
        m_deviations = deviations;
        m_counts = arma::conv_to<arma::vec>::from(counts);
        m_units = sliceLabels;
        return true;
    }
    if (means.n_rows != m_means.n_rows)
        return false;

    qint32 next = m_units[m_units.n_elem - 1] + 1;
    for (arma::uword t = 0; t < means.n_cols; ++t) {
        const arma::vec mean = means.col(t);
        arma::uword nearest = 0;
        double best = arma::datum::inf;
        for (arma::uword k = 0; k < m_means.n_cols; ++k) {
            const double d = arma::norm(m_means.col(k) - mean);
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        qint32 unit;
        if (withinBand(mean, m_means.col(nearest), m_deviations.col(nearest))) {
            unit = m_units[nearest];
            const arma::uvec first = arma::find(m_units == unit, 1);
            join(first[0], mean, deviations.col(t), double(counts[t]));
        } else {
            unit = next++;
            // A template appended here can already be matched by later clusters of the same slice.
            m_means.insert_cols(m_means.n_cols, mean);
            m_deviations.insert_cols(m_deviations.n_cols, deviations.col(t));
            m_counts.resize(m_counts.n_elem + 1);
            m_counts[m_counts.n_elem - 1] = double(counts[t]);
            m_units.resize(m_units.n_elem + 1);
            m_units[m_units.n_elem - 1] = unit;
        }
        units.elem(arma::find(labels == sliceLabels[t])).fill(unit);
    }
    return true;
}

#pragma once

#include <QVector>

#include <armadillo>
#include <vector>

// The unit templates an automatic sort gathers over the slices of one channel, so
// that the clusters of later slices join the units found before them.
//
// A slice cluster joins the nearest template (Euclidean distance of the means)
// when its mean lies within one standard deviation of that template's mean on more
// than 90 % of the samples; otherwise it becomes a new unit numbered after the last
// template. Lives as long as one sort, on the sorting job's thread.
class SliceTemplates
{
public:
    // Gives the spikes of one slice their units from the sorter's labels (one per
    // waveform). The first slice keeps its labels. False, with units = labels and
    // the templates unchanged, when the waveforms cannot form templates (no
    // spike, counts or lengths that differ).
    bool merge(const std::vector<QVector<qint16>> &waveforms, const arma::Col<qint32> &labels,
               arma::Col<qint32> &units);

    // Whether more than 90 % of the samples of mean lie in [bandMean - bandSd, bandMean + bandSd].
    static bool withinBand(const arma::vec &mean, const arma::vec &bandMean, const arma::vec &bandSd);

    // One column per template.
    const arma::mat &means() const { return m_means; }
    const arma::mat &deviations() const { return m_deviations; }
    const arma::vec &counts() const { return m_counts; }
    const arma::Col<qint32> &unitNumbers() const { return m_units; }

private:
    void join(arma::uword k, const arma::vec &mean, const arma::vec &sd, double count);

    arma::mat m_means;
    arma::mat m_deviations;
    arma::vec m_counts;
    arma::Col<qint32> m_units;
};

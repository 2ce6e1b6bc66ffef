// The features of a channel's spike slice (column 72): the slice's spikes as a
// WfFeaturesVec, with the spike file's principal-component variances and
// directions that their component values were computed with.
//
// A FeaturesAccum is an explicitly shared handle: copies share the one
// accumulator, which the last handle deletes. The slice job fills it before
// it shares it; from then on only its selection changes (the views set it).
#pragma once

#include "model/WfFeaturesVec.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

#include <armadillo>

class AccumulatorDataWfs : public WfFeaturesVec, public QSharedData
{
public:
    AccumulatorDataWfs() = default;
    // variances: one per component, largest first; directions: one column of
    // samples per component, as the spike file stores them.
    AccumulatorDataWfs(arma::vec variances, arma::mat directions)
        : m_pcaVariances(std::move(variances)), m_pcaDirections(std::move(directions))
    {
    }

    // Fixed at construction, so any thread may read them.
    const arma::vec &pcaVariances() const { return m_pcaVariances; }
    const arma::mat &pcaDirections() const { return m_pcaDirections; }

private:
    const arma::vec m_pcaVariances;
    const arma::mat m_pcaDirections;
};

Q_DECLARE_METATYPE(FeaturesAccum)

// Stand-in for the features of a spike slice (column 72): an explicitly
// shared feature vector. The spike-slice job's accumulator replaces it.
#pragma once

#include "model/WfFeaturesVec.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

class AccumulatorDataWfs : public QSharedData, public WfFeaturesVec
{
};

Q_DECLARE_METATYPE(FeaturesAccum)

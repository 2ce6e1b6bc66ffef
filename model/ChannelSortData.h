// A channel's shared sorting values: the features of its last spike slice,
// its unit set and its clustering-tendency matrix. Each is an explicitly
// shared handle, empty until a job or the session fills it; replacing one
// releases the old value, which is freed with its last handle.
#pragma once

#include "model/ClusteringTendencyAccum.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"

class ChannelSortData
{
public:
    FeaturesAccum features() const { return m_features; }
    UnitAccum units() const { return m_units; }
    ClusteringTendencyAccum clusteringTendency() const { return m_clusteringTendency; }

    void setFeatures(const FeaturesAccum &features) { m_features = features; }
    void setClusteringTendency(const ClusteringTendencyAccum &matrix) { m_clusteringTendency = matrix; }

    // Makes the unit set fit a waveform length and a number of units: a set
    // that already fits is reset, any other is replaced (or dropped for 0 units).
    void prepareUnits(int waveformLength, int unitCount);

private:
    FeaturesAccum m_features;
    UnitAccum m_units;
    ClusteringTendencyAccum m_clusteringTendency;
};

// Stand-in for the clustering-tendency matrix of a spike slice (column 74):
// an explicitly shared block of values. The spike-slice job's accumulator
// replaces it.
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QSharedData>
#include <QVector>

class ClusteringTendencyData : public QSharedData
{
public:
    QVector<double> values;
};

typedef QExplicitlySharedDataPointer<ClusteringTendencyData> ClusteringTendencyAccum;
Q_DECLARE_METATYPE(ClusteringTendencyAccum)

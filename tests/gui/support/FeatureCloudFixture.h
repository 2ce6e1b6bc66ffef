// A channel whose spike slice holds units in far-apart clusters on the first
// three principal components, put into the channel model the way the spike
// slice job delivers one (Features, then the unit set's refresh), with the
// scene position of every record worked out here, apart from the view's code.
#pragma once

#include "model/FeaturesAccum.h"

#include <QVector3D>
#include <QVector>

class FeatureCloudFixture
{
public:
    struct Cluster
    {
        int unit;
        QVector3D centre; // in scaled feature units (about ±1)
        int count;
        float spread;     // half width of the uniform scatter, scaled units; 0 piles the points up
    };

    // Units 1, 2 and 3 around (0.6, 0.5, 0.2), (-0.5, 0.4, -0.3) and (0.1, -0.6, 0.5).
    // A spread above 0.25 would reach past the anchor spike.
    static QVector<Cluster> threeUnits(int perUnit = 200, float spread = 0.05f);

    // Empties the channel model and gives it channelCount rows.
    static void resetModel(int channelCount);

    // Builds the slice of clusters (records interleaved unit by unit, record i
    // with spike index i and timestamp 100 (i + 1)), followed by one unsorted
    // spike at 1.25 on every axis that sets the scales, so that a cluster
    // centre c is drawn at 100 c / 1.25 in the scene; gives the channel a unit
    // set with those units and their counts and installs the slice. The
    // channel must be the model's current one.
    FeaturesAccum install(int channel, const QVector<Cluster> &clusters, quint32 seed = 1);

    int recordCount() const { return m_units.size(); }
    int unitOf(int record) const { return m_units.value(record); }
    QVector<int> recordsOfUnit(int unit) const;
    // 100 x each of PCA 1-3 divided by its largest magnitude over the slice.
    QVector3D scenePosition(int record) const { return m_scene.value(record); }

private:
    QVector<int> m_units;
    QVector<QVector3D> m_scene;
};

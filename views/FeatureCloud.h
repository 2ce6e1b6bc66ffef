// The vertex arrays of the 3-D cluster view, built from a channel's spike
// slice apart from painting, so that a rotation frame only draws them: one
// scene position and one pick colour code per record, the records of every
// drawn unit in the unit set's order, and the selected records.
//
// A record's position is 100 x its scaled value of each axis feature (Time
// counted from the slice's first spike). Built and read on the GUI thread.
#pragma once

#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"

#include <QColor>
#include <QMatrix4x4>
#include <QRectF>
#include <QVector3D>
#include <QVector>

#include <array>

class FeatureCloud
{
public:
    // The records of one unit, drawn in one colour.
    struct Batch
    {
        int unit = 0;
        QColor colour;
        QVector<quint32> records;
    };

    // Positions, pick codes and units of every record of features on the
    // three axis features (FeatureID each); empties the cloud for null features.
    void setFeatures(const FeaturesAccum &features, const std::array<int, 3> &axes);
    // One batch per unit of units that is visible and has waveforms, in the
    // set's order, in the unit's colour; none without a unit set.
    void setUnits(const UnitAccum &units);
    void setSelection(const QVector<int> &records);
    void clear();

    int recordCount() const { return m_units.size(); }
    // x, y, z of each record in turn.
    const QVector<float> &positions() const { return m_positions; }
    // The three signed bytes of each record's pick colour code in turn.
    const QVector<signed char> &pickCodes() const { return m_pickCodes; }
    const QVector<int> &units() const { return m_units; }
    const QVector<Batch> &batches() const { return m_batches; }
    const QVector<quint32> &selection() const { return m_selection; }
    QVector3D position(int record) const;

    // The records below limit whose device position (see GLGeometry::toDevice)
    // lies inside area, ascending.
    QVector<quint32> recordsWithin(const QRectF &area, const QMatrix4x4 &projection, const QMatrix4x4 &scene,
                                   QSize deviceSize, int limit) const;
    // One entry per record: whether its unit is visible in units.
    QVector<char> visibleRecords(const UnitAccum &units) const;

    // The scene positions of the seed records, placed in the scaled space of
    // features on the three axis features.
    static QVector<QVector3D> seedPositions(const WfFeaturesVec &seeds, const FeaturesAccum &features,
                                            const std::array<int, 3> &axes);

private:
    QVector<float> m_positions;
    QVector<signed char> m_pickCodes;
    QVector<int> m_units;
    QVector<Batch> m_batches;
    QVector<quint32> m_selection;
};

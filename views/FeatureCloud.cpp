/*
 * Builds the flat vertex data of the 3-D cluster view. setFeatures fills interleaved positions,
 * pick codes and per-record units and clears everything else. setUnits then groups record indices
 * into per-unit batches from those units, so it must follow setFeatures. The query methods read
 * this data for picking and area selection.
 */
#include "views/FeatureCloud.h"

#include "model/ConfigModel.h"
#include "views/GLGeometry.h"

#include <QHash>

#include <cmath>

namespace {

// A value that cannot be placed (a scale of 0 gives one) sits at the origin.
float scenePosition(double scaled)
{
    // NaN and infinite scaled values are placed at the origin instead of producing non-finite
    // vertices.
    return std::isfinite(scaled) ? float(scaled) * GLGeometry::FeatureSpan : 0.0f;
}

} // namespace

void FeatureCloud::setFeatures(const FeaturesAccum &features, const std::array<int, 3> &axes)
{
    // Clearing first means null features leave an empty cloud, including no batches and no
    // selection.
    clear();
    if (!features)
        return;
    m_units = features->units();
    const int n = m_units.size();
    m_positions.resize(3 * n);
    m_pickCodes.resize(3 * n);
    for (int i = 0; i < n; ++i) {
        for (int a = 0; a < 3; ++a)
            m_positions[3 * i + a] = scenePosition(features->featureValue(i, axes[size_t(a)], true, true));
        // Each record's pick code comes from its index, split into three bytes stored next to one
        // another like the positions.
        const GLGeometry::PickCode code = GLGeometry::pickCode(i);
        m_pickCodes[3 * i] = code.r;
        m_pickCodes[3 * i + 1] = code.g;
        m_pickCodes[3 * i + 2] = code.b;
    }
}

void FeatureCloud::setUnits(const UnitAccum &units)
{
    // Batches are rebuilt from m_units; calling this before setFeatures, or after it, which clears
    // batches, changes the result.
    m_batches.clear();
    if (!units)
        return;
    // Maps a drawn unit to its batch index, so each record is placed with one lookup.
    QHash<int, int> batchOfUnit;
    const ConfigModel *prefs = ConfigModel::instance();
    for (int unit : units->unitNumbers(false)) {
        if (!units->isVisible(unit) || units->waveformCount(unit) == 0)
            continue;
        batchOfUnit.insert(unit, m_batches.size());
        m_batches.append(Batch{unit, prefs->unitColor(unit), {}});
    }
    // Records are appended in ascending index order; records of a unit without a batch are left
    // out.
    for (int i = 0; i < m_units.size(); ++i) {
        const auto it = batchOfUnit.constFind(m_units[i]);
        if (it != batchOfUnit.constEnd())
            m_batches[it.value()].records.append(quint32(i));
    }
}

void FeatureCloud::setSelection(const QVector<int> &records)
{
    m_selection.clear();
    m_selection.reserve(records.size());
    // Indices outside the cloud are dropped, while duplicates are kept.
    for (int i : records)
        if (i >= 0 && i < recordCount())
            m_selection.append(quint32(i));
}

void FeatureCloud::clear()
{
    m_positions.clear();
    m_pickCodes.clear();
    m_units.clear();
    m_batches.clear();
    m_selection.clear();
}

QVector3D FeatureCloud::position(int record) const
{
    // An out-of-range record gives the zero vector.
    if (record < 0 || record >= recordCount())
        return QVector3D();
    return QVector3D(m_positions[3 * record], m_positions[3 * record + 1], m_positions[3 * record + 2]);
}

QVector<quint32> FeatureCloud::recordsWithin(const QRectF &area, const QMatrix4x4 &projection,
                                             const QMatrix4x4 &scene, QSize deviceSize, int limit) const
{
    QVector<quint32> out;
    // Only records below limit are tested, and a limit of zero or less gives an empty result.
    const int n = qMin(limit, recordCount());
    const QMatrix4x4 combined = projection * scene;
    // A default QMatrix4x4 is the identity, so the combined matrix alone maps positions.
    const QMatrix4x4 none;
    for (int i = 0; i < n; ++i)
        if (area.contains(GLGeometry::toDevice(position(i), combined, none, deviceSize)))
            out.append(quint32(i));
    return out;
}

QVector<char> FeatureCloud::visibleRecords(const UnitAccum &units) const
{
    QVector<char> out(recordCount(), 0);
    if (!units)
        return out;
    // Visibility is asked once per distinct unit and cached, not once per record.
    QHash<int, bool> visible;
    for (int i = 0; i < recordCount(); ++i) {
        const int unit = m_units[i];
        auto it = visible.find(unit);
        if (it == visible.end())
            it = visible.insert(unit, units->isVisible(unit));
        out[i] = it.value() ? 1 : 0;
    }
    return out;
}

QVector<QVector3D> FeatureCloud::seedPositions(const WfFeaturesVec &seeds, const FeaturesAccum &features,
                                               const std::array<int, 3> &axes)
{
    QVector<QVector3D> out;
    if (!features)
        return out;
    // Seed positions are computed from the arguments alone, independent of any cloud's stored
    // data.
    const int n = seeds.recordCount();
    for (int i = 0; i < n; ++i)
        out.append(QVector3D(scenePosition(seeds.scaledFeatureValue(features, i, axes[0])),
                             scenePosition(seeds.scaledFeatureValue(features, i, axes[1])),
                             scenePosition(seeds.scaledFeatureValue(features, i, axes[2]))));
    return out;
}

/*
 * Paints the current channel's spikes as points in the plane of two features. paint reads the
 * features and the unit set from the model on every paint, projects each record with pointOf into
 * a reused buffer and then draws unit by unit in unit colours. Selected records are drawn last in
 * white. Point pen width is kept in pixels through the ten-pixel size that the view sets.
 */
#include "views/FeatureGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"

#include <QPainter>

FeatureGraphicsItem::FeatureGraphicsItem(QGraphicsItem *parent) : QObject(), QGraphicsItem(parent)
{
    setFlags(flags() | QGraphicsItem::ItemUsesExtendedStyleOption);
    // The starting point size comes from the Point Size preference.
    setPointSize(ConfigModel::instance()->value(ConfigModel::PointSize).toInt());
}

QPainterPath FeatureGraphicsItem::shape() const
{
    QPainterPath path;
    // The shape is the whole bounds rectangle, so hit tests cover the full area and not only the
    // points.
    path.addRect(m_bounds);
    return path;
}

void FeatureGraphicsItem::setFeatures(int x, int y)
{
    prepareGeometryChange();
    m_xFeature = x;
    m_yFeature = y;
    m_bounds = QRectF(-100, -100, 200, 200);
    update();
}

void FeatureGraphicsItem::setPointSize(int size)
{
    // For example, a size of 2 gives a factor of 3, and a size of 7 gives 1.
    m_sizeFactor = (size >= 0 && size <= 3) ? size + 1 : 1;
    update(m_bounds);
}

QPointF FeatureGraphicsItem::pointOf(const FeaturesAccum &features, int record, int xFeature, int yFeature)
{
    // The y value is negated so that larger feature values lie higher in the scene.
    return QPointF(100 * features->featureValue(record, xFeature, true, true),
                   -100 * features->featureValue(record, yFeature, true, true));
}

QVector<QPointF> FeatureGraphicsItem::pointsOf(const FeaturesAccum &features) const
{
    QVector<QPointF> points;
    if (!features)
        return points;
    const int n = features->recordCount();
    points.resize(n);
    for (int j = 0; j < n; ++j)
        points[j] = pointOf(features, j, m_xFeature, m_yFeature);
    return points;
}

void FeatureGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int channel = model->currentChannel();
    const auto v = model->values(channel, {ColFeatures, ColUnits});
    const FeaturesAccum features = v.value(0).value<FeaturesAccum>();
    const UnitAccum unitSet = v.value(1).value<UnitAccum>();
    if (!features || !unitSet)
        return;

    // Ten pixels averaged over width and height, divided by 20, gives half the scene size of one
    // pixel, times the factor. For example, ten pixels of 5 by 5 scene units with factor 3 gives a
    // width of 1.5. Before a ten-pixel size is set, the width is 1.
    const double w = m_tenPixel.width() > 0
                         ? (m_tenPixel.width() + m_tenPixel.height()) / 20 * m_sizeFactor
                         : 1;
    const int n = features->recordCount();
    // The buffer is reused across paints and resized only when the record count changes.
    if (n != 0 && m_points.size() != n)
        m_points.resize(n);
    for (int j = 0; j < n && j < m_points.size(); ++j)
        m_points[j] = pointOf(features, j, m_xFeature, m_yFeature);

    const QVector<int> units = features->units();
    ConfigModel *config = ConfigModel::instance();
    for (int unit : unitSet->unitNumbers(false)) {
        // Visibility comes from the channel model, and units without waveforms are skipped.
        if (!model->isUnitVisible(channel, unit) || unitSet->waveformCount(unit) <= 0)
            continue;
        // Every record is scanned once per drawn unit to gather that unit's points.
        m_unitPoints.clear();
        for (int j = 0; j < units.size() && j < m_points.size(); ++j) {
            if (units[j] == unit)
                m_unitPoints.append(m_points[j]);
        }
        if (m_unitPoints.isEmpty())
            continue;
        painter->setPen(QPen(config->unitColor(unit), w));
        painter->drawPoints(m_unitPoints.constData(), m_unitPoints.size());
    }
    m_unitPoints.clear();
    // Selected records are drawn after all units so their white points lie on top, and
    // out-of-range indices are skipped.
    for (int j : features->selectedSpikes()) {
        if (j >= 0 && j < m_points.size())
            m_unitPoints.append(m_points[j]);
    }
    if (!m_unitPoints.isEmpty()) {
        painter->setPen(QPen(Qt::white, w));
        painter->drawPoints(m_unitPoints.constData(), m_unitPoints.size());
    }
}

/*
 * Draws the current channel's waveforms and answers hit tests on them, working from a
 * WaveformSnapshot that is rebuilt only when a different Features object is handed over. paint()
 * builds a LayerKey from the world transform, widget size, pixel ratio, units and colours, redraws
 * every unit layer when that key changes, recomposes the visible units' layers when visibility
 * changes, and redraws the selection layer when the selection changes. It then copies these images
 * onto the viewport untransformed. drawRecords reads m_snapshot directly, so snapshotOf must run
 * first, as paint() does.
 */
#include "views/waveformGraphicsItems.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"

#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

namespace {

UnitAccum currentUnits()
{
    // The result can be null; every caller here checks it before use.
    ChannelConfigModel *m = ChannelConfigModel::instance();
    return m->value(m->currentChannel(), ColUnits).value<UnitAccum>();
}

// Visibility of every unit of the set, read once per hit test instead of once
// per record; a unit missing from the set counts as hidden.
std::function<bool(int)> visibilityOf(const UnitAccum &units)
{
    QHash<int, bool> visible;
    if (units)
        for (int u : units->unitNumbers(true))
            visible.insert(u, units->isVisible(u));
    // The hash is captured by value so the predicate stays valid after return; with null units
    // every unit counts as hidden.
    return [visible](int unit) { return visible.value(unit, false); };
}

} // namespace

waveformGraphicsItems::waveformGraphicsItems()
{
    // This flag makes Qt fill option->exposedRect, which paint() uses as its clip.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

QPainterPath waveformGraphicsItems::shape() const
{
    QPainterPath path;
    path.addRect(m_rect);
    return path;
}

void waveformGraphicsItems::setRange(int m, int n)
{
    // QGraphicsItem requires this call before the bounding rectangle changes.
    prepareGeometryChange();
    // For example, m = 1000 gives a = 1100, and n = 32 gives QRectF(0, -1100, 31, 2200), since
    // samples sit at x = 0 … n - 1.
    const int a = int(m + m * 0.1);
    m_rect = QRectF(0, -a, n - 1, 2 * a);
}

void waveformGraphicsItems::setFeatures(const FeaturesAccum &features)
{
    m_features = features;
    // Only schedules a repaint; the snapshot is rebuilt lazily on next use.
    update();
}

const WaveformSnapshot &waveformGraphicsItems::snapshotOf(const FeaturesAccum &features) const
{
    // Comparing data pointers rebuilds only when a different object is held, not when the same
    // object's contents change.
    if (features.data() != m_snapshotOf.data()) {
        m_snapshot = features ? WaveformSnapshot(*features) : WaveformSnapshot();
        m_snapshotOf = features;
    }
    return m_snapshot;
}

int waveformGraphicsItems::nearestWaveform(double x, double y, int tolerance) const
{
    const FeaturesAccum features = m_features;
    if (!features)
        return -1;
    return snapshotOf(features).nearestWaveform(x, y, tolerance, visibilityOf(currentUnits()));
}

QVector<int> waveformGraphicsItems::waveformsCrossing(const QLineF &line) const
{
    const FeaturesAccum features = m_features;
    if (!features)
        return {};
    return snapshotOf(features).waveformsCrossing(line, visibilityOf(currentUnits()));
}

void waveformGraphicsItems::drawRecords(QPainter *painter, const QVector<int> &records) const
{
    // The view only scales and translates: the points are mapped to pixels
    // here and drawn untransformed, which keeps the painter on its fast path
    // for one-pixel lines (several times faster for a full slice).
    const QTransform t = painter->worldTransform();
    // Identity, translation and scale pass; a rotation or shear keeps the painter's transform and
    // uses unit factors below.
    const bool mapHere = t.type() <= QTransform::TxScale;
    if (mapHere)
        painter->resetTransform();
    const double sx = mapHere ? t.m11() : 1.0, sy = mapHere ? t.m22() : 1.0;
    const double dx = mapHere ? t.dx() : 0.0, dy = mapHere ? t.dy() : 0.0;
    QVector<QPointF> points;
    for (int i : records) {
        // Indices outside the snapshot are skipped rather than read.
        if (i < 0 || i >= m_snapshot.count())
            continue;
        const int n = m_snapshot.sampleCount(i);
        if (n == 0)
            continue;
        const qint16 *s = m_snapshot.samples(i);
        // One buffer is reused for every record.
        points.resize(n);
        for (int k = 0; k < n; ++k)
            points[k] = QPointF(sx * k + dx, sy * -s[k] + dy);
        painter->drawPolyline(points.constData(), n);
    }
    // Hands the painter back with the caller's transform.
    if (mapHere)
        painter->setWorldTransform(t);
}

QImage waveformGraphicsItems::blankLayer() const
{
    // The buffer is in device pixels, so an 800×600 widget at ratio 2 gets 1600×1200; the ratio
    // makes it draw back at logical size.
    QImage image(m_layerKey.size * m_layerKey.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_layerKey.ratio);
    image.fill(Qt::transparent);
    return image;
}

void waveformGraphicsItems::refreshLayers(const LayerKey &key, const QTransform &transform)
{
    m_layerKey = key;
    // Every unit layer is rebuilt, and the composite and selection layers, drawn under the old
    // key, are marked stale.
    m_layers.clear();
    // Records of each unit in record order, gathered in one pass.
    QHash<int, QVector<int>> byUnit;
    for (int i = 0; i < m_snapshot.count(); ++i)
        byUnit[m_snapshot.unitOf(i)].append(i);
    for (int j = 0; j < key.units.size(); ++j) {
        UnitLayer layer{key.units.at(j), QColor::fromRgba(key.colours.at(j)), blankLayer()};
        QPainter p(&layer.image);
        p.setWorldTransform(transform);
        // Width 0 is a cosmetic one-pixel pen.
        p.setPen(QPen(layer.colour, 0));
        drawRecords(&p, byUnit.value(layer.unit));
        p.end();
        m_layers.append(layer);
        ++m_unitLayerDraws;
    }
    m_layersValid = true;
    m_compositeValid = false;
    m_selectionValid = false;
}

void waveformGraphicsItems::drawDirect(QPainter *painter, const UnitSet &units, const QVector<int> &selected) const
{
    QHash<int, QVector<int>> byUnit;
    for (int i = 0; i < m_snapshot.count(); ++i)
        byUnit[m_snapshot.unitOf(i)].append(i);
    // Draws unit by unit, skipping hidden or empty ones, then the selection last so it lies on
    // top.
    for (int u : units.unitNumbers(false)) {
        if (!units.isVisible(u) || units.waveformCount(u) == 0)
            continue;
        painter->setPen(QPen(ConfigModel::instance()->unitColor(u), 0));
        drawRecords(painter, byUnit.value(u));
    }
    painter->setPen(QPen(Qt::white, 0));
    drawRecords(painter, selected);
}

void waveformGraphicsItems::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const FeaturesAccum features = m_features;
    const UnitAccum units = currentUnits();
    if (!features || !units)
        return;
    // Called only to bring m_snapshot up to date before drawing.
    snapshotOf(features);
    const QVector<int> selected = features->selectedSpikes();

    painter->save();
    painter->setClipRect(option->exposedRect, Qt::ReplaceClip);
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!widget) {
        // Rendered outside a view (printing, scene rendering): no layers to reuse.
        drawDirect(painter, *units, selected);
        painter->restore();
        return;
    }

    LayerKey key;
    key.features = features.data();
    key.transform = painter->worldTransform();
    key.size = widget->size();
    key.ratio = widget->devicePixelRatioF();
    QVector<int> visible;
    // Hidden units with waveforms stay in the key, so toggling visibility only recomposes and
    // never redraws unit layers.
    for (int u : units->unitNumbers(false)) {
        if (units->waveformCount(u) == 0)
            continue;
        key.units.append(u);
        key.colours.append(ConfigModel::instance()->unitColor(u).rgba());
        if (units->isVisible(u))
            visible.append(u);
    }
    if (!m_layersValid || !(key == m_layerKey))
        refreshLayers(key, painter->worldTransform());
    if (!m_compositeValid || visible != m_compositeUnits) {
        m_composite = blankLayer();
        QPainter p(&m_composite);
        // Layers are composed in unit order, so later units cover earlier ones.
        for (const UnitLayer &layer : qAsConst(m_layers))
            if (visible.contains(layer.unit))
                p.drawImage(0, 0, layer.image);
        p.end();
        m_compositeUnits = visible;
        m_compositeValid = true;
    }
    if (!m_selectionValid || selected != m_selectionKey) {
        m_selectionLayer = blankLayer();
        if (!selected.isEmpty()) {
            QPainter p(&m_selectionLayer);
            p.setWorldTransform(painter->worldTransform());
            p.setPen(QPen(Qt::white, 0));
            drawRecords(&p, selected);
        }
        m_selectionKey = selected;
        m_selectionValid = true;
        ++m_selectionLayerDraws;
    }

    // The layers already hold device pixels of the viewport, so they are copied at the origin with
    // no transform.
    painter->resetTransform();
    painter->drawImage(0, 0, m_composite);
    if (!selected.isEmpty())
        painter->drawImage(0, 0, m_selectionLayer);
    painter->restore();
}

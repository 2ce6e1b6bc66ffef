/*
 * Draws a spike slice's waveforms from flat copies made once in setSlice: one start x and one
 * sample range per record, every sample in one array, and an offsets table that points into it.
 * paint uses binary searches on the start positions to walk only the records that reach the
 * exposed rectangle. It gathers their lines per unit colour, then draws the selected records in
 * white on top. Hit tests hand the cached boxes and starts to SpikePicking, with visibility read
 * from the model at the time of the test. setGeometry and setTenPixelSize set the area, the
 * waveform length and the bar threshold that painting and hit tests use.
 */
#include "views/timeWaveformGraphicsItems.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"

#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

timeWaveformGraphicsItems::timeWaveformGraphicsItems(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlags(flags() | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemUsesExtendedStyleOption);
}

QPainterPath timeWaveformGraphicsItems::shape() const
{
    QPainterPath path;
    path.addRect(m_rect);
    return path;
}

void timeWaveformGraphicsItems::setGeometry(int h, int width, int length)
{
    prepareGeometryChange();
    m_waveformLength = length;
    // Samples are drawn at minus their value, so the area runs from -h to +h. For example, h = 100
    // and width = 1000 give the rectangle (0,-100) of size 999 x 200.
    m_rect = QRectF(0, -h, width - 1, 2.0 * h);
}

void timeWaveformGraphicsItems::setTenPixelSize(double width, double height)
{
    m_tenPixelWidth = width;
    m_tenPixelHeight = height;
}

void timeWaveformGraphicsItems::setSlice(const FeaturesAccum &features, quint64 spikeStart)
{
    m_features = features;
    // The caches are cleared before the null check, so a null slice leaves nothing to draw or hit.
    m_starts.clear();
    m_boxes.clear();
    m_samples.clear();
    m_offsets.clear();
    if (!features)
        return;
    const QVector<quint32> timestamps = features->timestamps();
    // If the counts differ, the extra records are not cached, and the hit tests then return
    // nothing.
    const int n = std::min(timestamps.size(), features->recordCount());
    m_starts.reserve(n);
    m_boxes.reserve(n);
    m_offsets.reserve(n + 1);
    m_offsets.append(0);
    QVector<qint16> v;
    for (int i = 0; i < n; ++i) {
        features->samples(i, v);
        SpikePicking::WaveformBox box;
        // Subtracting as doubles makes a timestamp before spikeStart negative instead of wrapping.
        // For example, timestamp 1500 with spikeStart 1000 gives x = 500.
        box.x = double(timestamps[i]) - double(spikeStart);
        box.samples = v.size();
        // An empty record keeps the box's default low and high.
        if (!v.isEmpty()) {
            const auto mm = std::minmax_element(v.begin(), v.end());
            box.low = *mm.first;
            box.high = *mm.second;
        }
        m_starts.append(box.x);
        m_boxes.append(box);
        m_samples += v;
        // Records of 3 and 2 samples give the offsets [0, 3, 5].
        m_offsets.append(m_samples.size());
        v.clear();
    }
}

QVector<bool> timeWaveformGraphicsItems::visibleRecords(const QVector<int> &units) const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int channel = model->currentChannel();
    QHash<int, bool> shown;
    QVector<bool> visible(units.size());
    for (int i = 0; i < units.size(); ++i) {
        auto it = shown.find(units[i]);
        if (it == shown.end())
            it = shown.insert(units[i], model->isUnitVisible(channel, units[i]));
        visible[i] = it.value();
    }
    return visible;
}

QVector<int> timeWaveformGraphicsItems::waveformsInRect(const QRectF &rect) const
{
    if (!m_features || m_starts.size() < m_features->recordCount())
        return {};
    const QVector<bool> visible = visibleRecords(m_features->units());
    // The boxes are copied so the visibility flags can be set inside a const method without
    // touching the cache.
    QVector<SpikePicking::WaveformBox> boxes = m_boxes;
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i].visible = i < visible.size() && visible[i];
    return SpikePicking::waveformsInRect(boxes, m_waveformLength, rect);
}

int timeWaveformGraphicsItems::waveformAt(double x) const
{
    if (!m_features || m_starts.size() < m_features->recordCount())
        return -1;
    return SpikePicking::waveformAt(m_starts, m_waveformLength, x, m_tenPixelWidth);
}

void timeWaveformGraphicsItems::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (!m_features || m_starts.isEmpty())
        return;
    const QVector<int> units = m_features->units();
    // A unit list of another length than the cache means the slice changed without setSlice, so
    // nothing is drawn.
    if (units.size() != m_starts.size())
        return;
    painter->setClipRect(option->exposedRect, Qt::ReplaceClip);

    const QRectF exposed = option->exposedRect;
    const double left = std::trunc(std::max(0.0, exposed.x()));
    const double right = std::trunc(std::max(0.0, exposed.x() + exposed.width()));
    // One waveform before the exposed part may still reach into it.
    int first = int(std::upper_bound(m_starts.begin(), m_starts.end(), left) - m_starts.begin()) - 1;
    first = std::max(0, first);
    // Take the first start at or after right; it is still included, since last is inclusive. With
    // right = 80 this gives index 2, and past the end it is clamped to the last record.
    int last = int(std::lower_bound(m_starts.begin(), m_starts.end(), right) - m_starts.begin());
    last = std::min(last, int(m_starts.size()) - 1);

    const QVector<bool> visible = visibleRecords(units);
    QVector<bool> selected(units.size(), false);
    for (int index : m_features->selectedSpikes()) {
        // Selection indexes outside the records are ignored.
        if (index >= 0 && index < selected.size())
            selected[index] = true;
    }
    // m_tenPixelWidth / 5 is the scene width of two pixels. With 400 / 5 = 80 and waveforms of 32
    // samples, each record becomes one bar.
    const bool bars = drawsBars();

    // Lines are gathered per colour and drawn in one call each, selected
    // waveforms last so that they lie on top.
    auto drawRecords = [&](int unit, bool selectedPass) {
        m_lineBuffer.clear();
        for (int i = first; i <= last; ++i) {
            // The unselected pass keeps one unit's records. The selected pass takes every visible
            // selected record, whatever its unit.
            if (!visible[i] || selected[i] != selectedPass || (!selectedPass && units[i] != unit))
                continue;
            const double x = m_starts[i];
            const qint16 *v = m_samples.constData() + m_offsets[i];
            const int n = m_offsets[i + 1] - m_offsets[i];
            if (n == 0)
                continue;
            if (bars) {
                // Negated, so the highest sample is drawn at the top.
                m_lineBuffer.append(QLineF(x, -m_boxes[i].high, x, -m_boxes[i].low));
            } else {
                // n samples give n - 1 segments, so a one-sample record draws nothing in line
                // mode.
                for (int j = 0; j + 1 < n; ++j)
                    m_lineBuffer.append(QLineF(x + j, -v[j], x + j + 1, -v[j + 1]));
            }
        }
        if (!m_lineBuffer.isEmpty())
            painter->drawLines(m_lineBuffer);
    };

    // Units are drawn in the order they first appear in the exposed range, so later units paint
    // over earlier ones.
    QVector<int> unitOrder;
    for (int i = first; i <= last; ++i) {
        if (visible[i] && !selected[i] && !unitOrder.contains(units[i]))
            unitOrder.append(units[i]);
    }
    ConfigModel *config = ConfigModel::instance();
    for (int unit : unitOrder) {
        // A width of 0 is a cosmetic one-pixel pen.
        painter->setPen(QPen(config->unitColor(unit), 0));
        drawRecords(unit, false);
    }
    painter->setPen(QPen(Qt::white, 0));
    // The selected pass does not read the unit argument.
    drawRecords(0, true);
}

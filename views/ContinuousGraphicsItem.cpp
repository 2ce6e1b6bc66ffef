/*
 * Draws one window of a channel's samples as a trace, overlays the samples that fall inside
 * detected spike waveforms in a second colour, and owns the two threshold lines as children.
 * setSamples installs the window, takes a fresh gap map started at the window start, and sizes the
 * item and the lines' limits. setSpikeTimestamps installs spike positions that paint later reads.
 * paint resets the spike cursor m_scanIndex and rewinds the gap map, then calls segmentColor or
 * spikeMinMax in increasing position order. Both helpers share that cursor and only move it
 * forward, so spike timestamps are read as if in increasing order.
 */
#include "views/ContinuousGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "views/AlignedTextSliderItem.h"
#include "views/HorizontalGraphicsItem.h"
#include "views/TimeViewGeometry.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

QColor darkTrace()
{
    return QColor(Qt::darkGray).darker(200);
}

} // namespace

ContinuousGraphicsItem::ContinuousGraphicsItem(QGraphicsItem *parent)
    : QGraphicsObject(parent), m_traceColor(darkTrace())
{
    setFlags(QGraphicsItem::ItemUsesExtendedStyleOption | QGraphicsItem::ItemIsSelectable);
    // Both lines start hidden; T 2 appears only after setThresholdLinesShown(true) in dual mode.
    m_lineT1 = new HorizontalGraphicsItem(this);
    m_lineT1->setSliderType(SliderT1);
    m_lineT1->setColumn(ColT1);
    m_lineT2 = new HorizontalGraphicsItem(this);
    m_lineT2->setSliderType(SliderT2);
    m_lineT2->setColumn(ColT2);
    m_lineT1->setShown(false);
    m_lineT2->setShown(false);
    m_gapMap = ChannelConfigModel::instance()->gapMap();
}

void ContinuousGraphicsItem::setSamples(const QVector<qint16> &samples, qint64 start, qint64 end)
{
    // Old spike timestamps are dropped so they are never drawn against new samples;
    // setSpikeTimestamps must follow for spikes to show.
    m_gapMap = ChannelConfigModel::instance()->gapMap();
    m_gapMap.setStart(int(start));
    m_spikeTimestamps.clear();
    m_samples = samples;
    const QPair<int, int> range = sampleRange();
    const TimeViewGeometry::TraceExtent e = TimeViewGeometry::traceExtent(range.second, range.first);
    // Qt requires this before boundingRect changes. The width is end - start: for example, start
    // 1000 and end 3000 give a 2000-unit-wide item, symmetric about y = 0.
    prepareGeometryChange();
    const double length = double(end - start);
    m_limitRect = QRectF(0, -e.limit, length, 2.0 * e.limit);
    m_bounds = QRectF(0, -e.bounds, length, 2.0 * e.bounds);
    updateThresholdLines();
}

QPair<int, int> ContinuousGraphicsItem::sampleRange() const
{
    // Starting both at 0 keeps max >= 0 and min <= 0, so an empty vector gives (0, 0) and {-5, 3}
    // gives (3, -5).
    int max = 0, min = 0;
    for (qint16 s : m_samples) {
        max = std::max(max, int(s));
        min = std::min(min, int(s));
    }
    return qMakePair(max, min);
}

void ContinuousGraphicsItem::setSpikeTimestamps(int channel, const QVector<quint32> &timestamps)
{
    const QVector<QVariant> v =
        ChannelConfigModel::instance()->values(channel, {ColSamplesPerWaveform, ColTimelineStart});
    // Fewer than two returned values leave both at 0, so each spike covers zero samples.
    m_waveformLength = v.size() == 2 ? v.at(0).toInt() : 0;
    m_timelineStart = v.size() == 2 ? v.at(1).toLongLong() : 0;
    m_spikeTimestamps = timestamps;
    update();
}

void ContinuousGraphicsItem::clearData()
{
    // Geometry and gap map are kept; paint returns at once on empty samples.
    m_samples.clear();
    m_spikeTimestamps.clear();
    update();
}

void ContinuousGraphicsItem::setTraceColor(const QColor &color)
{
    m_traceColor = color;
    update();
}

void ContinuousGraphicsItem::setSpikeColor(const QColor &color)
{
    m_spikeColor = color;
    update();
}

void ContinuousGraphicsItem::setLabelScale(double scale)
{
    m_lineT1->label()->setScale(scale);
    m_lineT2->label()->setScale(scale);
}

void ContinuousGraphicsItem::setDualThreshold(bool dual)
{
    m_dualThreshold = dual;
    updateThresholdLines();
}

void ContinuousGraphicsItem::setThresholdLinesShown(bool shown)
{
    m_linesShown = shown;
    m_lineT1->setShown(shown);
    // Hiding always hides both lines, but T 2 is shown only in dual mode.
    if (!shown || m_dualThreshold)
        m_lineT2->setShown(shown);
}

void ContinuousGraphicsItem::setLineSizes(const QSizeF &size)
{
    m_lineT1->setToolTipOffset(size);
    m_lineT2->setToolTipOffset(size);
}

void ContinuousGraphicsItem::setViewRect(const QRectF &rect)
{
    m_viewRect = rect;
    m_lineT1->setViewRect(rect);
    m_lineT2->setViewRect(rect);
}

void ContinuousGraphicsItem::setLabelsX(double x)
{
    m_lineT1->setLabelX(x);
    m_lineT2->setLabelX(x);
}

void ContinuousGraphicsItem::setLinesInteractive(bool on)
{
    m_lineT1->setInteractive(on);
    m_lineT2->setInteractive(on);
}

void ContinuousGraphicsItem::updateThresholdLines()
{
    m_lineT2->setLimitRect(m_limitRect);
    // In single mode T 1 gets the whole limit rectangle and T 2 stays hidden.
    if (!m_dualThreshold) {
        m_lineT1->setLimitRect(m_limitRect);
        m_lineT2->setShown(false);
        return;
    }
    // Dual thresholds lie on both sides of zero: each line keeps its half.
    const double mid = m_limitRect.center().y();
    // Item y is minus the value, so the upper half holds positive values. With limits -100..100,
    // mid is 0, upper is -100..0 and lower is 0..100.
    const QRectF upper(m_limitRect.left(), m_limitRect.top(), m_limitRect.width(), mid - m_limitRect.top());
    const QRectF lower(m_limitRect.left(), mid, m_limitRect.width(), m_limitRect.bottom() - mid);
    // The sign of the current channel's T 1 picks its half, and T 2 takes the other.
    const int t1 = ChannelConfigModel::instance()->value(ChannelConfigModel::instance()->currentChannel(), ColT1).toInt();
    if (t1 > 0) {
        m_lineT1->setLimitRect(upper);
        m_lineT2->setLimitRect(lower);
    } else {
        m_lineT1->setLimitRect(lower);
        m_lineT2->setLimitRect(upper);
    }
    if (m_linesShown)
        m_lineT2->setShown(true);
}

QColor ContinuousGraphicsItem::segmentColor(qint64 a, qint64 b)
{
    const int n = m_spikeTimestamps.size();
    // No spikes, or a cursor past the last one, gives the trace colour.
    if (m_scanIndex >= n)
        return m_traceColor;
    const qint64 L = m_waveformLength;
    // Skips spikes whose waveform ends before a, but stops on the last one, so it still gets
    // tested.
    while (m_scanIndex + 1 < n && spikeStart(m_scanIndex) + L < a)
        ++m_scanIndex;
    const qint64 s = spikeStart(m_scanIndex);
    // Spike colour when the waveform starts in [a, b), ends in (a, b), or covers it. For example,
    // L = 32 and s = 100 colour [110, 111), because 100 < 110 and 132 > 111.
    if ((s >= a && s < b) || (s + L > a && s + L < b) || (s < a && s + L > b))
        return m_spikeColor;
    return m_traceColor;
}

bool ContinuousGraphicsItem::spikeMinMax(int i, int j, qint64 xa, int *minOut, int *maxOut)
{
    const int n = m_spikeTimestamps.size();
    const qint64 L = m_waveformLength;
    // Unlike segmentColor, this cursor may run past the last spike, which then means no spike
    // samples at all.
    while (m_scanIndex < n && spikeStart(m_scanIndex) + L < xa)
        ++m_scanIndex;
    if (m_scanIndex >= n)
        return false;
    j = std::min(j, m_samples.size());
    if (j <= i)
        return false;
    bool found = false;
    int lo = 0, hi = 0;
    auto take = [&](int m) {
        const int v = m_samples.at(m);
        if (!found) {
            lo = hi = v;
            found = true;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    // Positions grow by one per index unless a pause lies inside the chunk:
    // then each spike's samples form one index range and need no per-sample
    // conversion. The conversions run in non-decreasing order, as the gap map asks.
    const qint64 xb = m_gapMap.indexToPosition(j - 1);
    // Fast path: for i = 200, j = 210 and xa = 1000, xb must be 1009. Each index then sits at xa
    // plus its offset from i.
    if (xb - xa == qint64(j - 1 - i)) {
        int k = m_scanIndex;
        while (k < n) {
            const qint64 s = spikeStart(k);
            if (s + 1 > xb)
                break;
            // Only positions strictly inside (s, s + L) count, mapped back to indexes and clamped
            // to the chunk. For s = 995 and L = 32, first = max(200, 196) = 200 and last =
            // min(209, 226) = 209.
            const qint64 first = std::max<qint64>(i, i + (s + 1 - xa));
            const qint64 last = std::min<qint64>(j - 1, i + (s + L - 1 - xa));
            for (qint64 m = first; m <= last; ++m)
                take(int(m));
            // A waveform that reaches past the chunk stays under the cursor for the next chunk.
            if (s + L > xb)
                break;
            ++k;
        }
        // The cursor stops on the first spike not fully used, or on the last spike.
        m_scanIndex = k < n ? k : n - 1;
    } else {
        // Rare: a pause inside one pixel column. Walk it sample by sample;
        // a fresh copy converts from i again without disturbing the paint's series.
        GapMap map = m_gapMap;
        map.rewind();
        int k = m_scanIndex;
        for (int m = i; m < j && k < n; ++m) {
            const qint64 p = map.indexToPosition(m);
            const qint64 s = spikeStart(k);
            // A sample past the current waveform's end moves to the next spike. This path leaves
            // m_scanIndex unchanged.
            if (p > s && p < s + L)
                take(m);
            else if (p > s + L && ++k >= n)
                break;
        }
    }
    // The outputs are written only when a sample was found.
    if (found) {
        *minOut = lo;
        *maxOut = hi;
    }
    return found;
}

void ContinuousGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (m_samples.isEmpty())
        return;
    // The spike cursor must restart for every paint, because each paint walks positions from the
    // left again.
    m_scanIndex = 0;
    const QRectF E = option->exposedRect;
    QPen pen(m_traceColor);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter->setPen(pen);
    painter->setClipRect(E);

    // `pixels` is the exposed width in device pixels. k is the number of sample positions per
    // pixel column: 4000 exposed units over 800 pixels give k = 5.
    const double pixels = painter->worldTransform().mapRect(E).width();
    if (!(pixels > 0))
        return;
    const int k = int(int(E.width()) / pixels);
    // Positions start at 0, so a negative exposed edge is clamped.
    const int x0 = int(std::max(E.left(), 0.0));
    const int x1 = int(std::max(E.right(), 0.0));
    // Each lookup starts from a rewound map, since conversions must not go backwards. The final
    // rewind readies it for the ascending indexToPosition calls below.
    m_gapMap.rewind();
    int i = m_gapMap.positionToIndex(x0);
    m_gapMap.rewind();
    const qint64 endIndex = m_gapMap.positionToIndexAtGapEnd(x1);
    // n is capped at the sample count, since the gap-end index can exceed it.
    const int n = int(std::min<qint64>(endIndex, m_samples.size()));
    m_gapMap.rewind();
    const qint16 *s = m_samples.constData();
    const int count = m_samples.size();

    // Below five positions per pixel, each sample gets its own segment.
    if (k < 5) {
        // One segment per sample, batched while the colour stays the same.
        QVector<QLineF> batch;
        QColor batchColor = m_traceColor;
        // Each run of one colour becomes a single drawLines call.
        auto flush = [&]() {
            if (batch.isEmpty())
                return;
            pen.setColor(batchColor);
            painter->setPen(pen);
            painter->drawLines(batch);
            batch.clear();
        };
        for (; i < n; ++i) {
            const qint64 x = m_gapMap.indexToPosition(i);
            const QColor c = segmentColor(x, x + 1);
            if (c != batchColor) {
                flush();
                batchColor = c;
            }
            // The last sample has no successor, so it draws no segment.
            if (i + 1 < count)
                batch.append(QLineF(x, -s[i], x + 1, -s[i + 1]));
        }
        flush();
        return;
    }

    QVector<QLineF> trace;
    QVector<QLineF> spikes;
    trace.reserve(int(pixels) + 2);
    const bool haveSpikes = !m_spikeTimestamps.isEmpty();
    while (i < n) {
        // Chunks hold up to k samples and end at n - 1, after which one-sample chunks finish the
        // range. With k = 5 and n = 12, this gives [0,5), [5,10), [10,11), [11,12).
        const int j = std::max(i + 1, std::min(i + k, n - 1));
        const qint64 xa = m_gapMap.indexToPosition(i);
        int lo = i < count ? s[i] : 0;
        int hi = lo;
        for (int m = i + 1; m < j && m < count; ++m) {
            lo = std::min(lo, int(s[m]));
            hi = std::max(hi, int(s[m]));
        }
        // One vertical stroke from min to max at the chunk's first position.
        trace.append(QLineF(xa, -lo, xa, -hi));
        int slo = 0, shi = 0;
        if (haveSpikes && spikeMinMax(i, j, xa, &slo, &shi))
            spikes.append(QLineF(xa, -slo, xa, -shi));
        i = j;
    }
    // Spike strokes are drawn after the trace, so they lie on top of it.
    painter->drawLines(trace);
    if (!spikes.isEmpty()) {
        pen.setColor(m_spikeColor);
        painter->setPen(pen);
        painter->drawLines(spikes);
    }
}

/*
 * Draws a window's signal energy per sample and carries the T Energy threshold line as a child
 * item bound to ColTEnergy. setEnergy stores the values, takes a fresh gap map counted from the
 * window's start, and derives the line's limit rectangle and the item's bounds from the truncated
 * value range through TimeViewGeometry. paint maps sample indices to positions through the gap
 * map: a polyline when few samples fall on a pixel, otherwise one vertical stroke from minimum to
 * maximum per group of samples. Values are negated on drawing because a value v lies at y = -v.
 */
#include "views/SignalEnergyGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "views/AlignedTextSliderItem.h"
#include "views/HorizontalGraphicsItem.h"
#include "views/TimeViewGeometry.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

// Energies may be huge or not finite; hold them inside int before truncating.
int truncated(double v)
{
    // Only NaN compares unequal to itself, and it becomes 0; other values are clamped, so 3e9
    // gives 2147483647 and minus infinity gives -2147483647.
    if (!(v == v))
        return 0;
    return int(std::max(-2147483647.0, std::min(2147483647.0, v)));
}

} // namespace

SignalEnergyGraphicsItem::SignalEnergyGraphicsItem(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    setFlags(QGraphicsItem::ItemUsesExtendedStyleOption | QGraphicsItem::ItemIsSelectable);
    m_lineTEnergy = new HorizontalGraphicsItem(this);
    m_lineTEnergy->setSliderType(SliderTEnergy);
    m_lineTEnergy->setColumn(ColTEnergy);
    m_lineTEnergy->label()->setSuffix(QStringLiteral("(") + QChar(0x03BC) + QStringLiteral("V)") + QChar(0x00B2));
    m_lineTEnergy->setShown(false);
    // A copy taken now is replaced by a fresh one on every setEnergy.
    m_gapMap = ChannelConfigModel::instance()->gapMap();
}

void SignalEnergyGraphicsItem::setEnergy(const QVector<double> &values, qint64 start, qint64 end)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    m_gapMap = model->gapMap();
    // Gap map positions now count from the window's start, matching item x.
    m_gapMap.setStart(int(start));
    // A ColSe of 3 selects the other limit rectangle in energyLimitRect.
    const int type = model->value(model->currentChannel(), ColSe).toInt();
    // Qt requires this before boundingRect changes, which it does below through m_bounds.
    prepareGeometryChange();
    m_values = values;
    const QPair<int, int> range = valueRange();
    m_maxValue = range.first;
    m_minValue = range.second;
    const double length = double(end - start);
    m_limitRect = TimeViewGeometry::energyLimitRect(m_minValue, m_maxValue, length, type == 3);
    m_lineTEnergy->setLimitRect(m_limitRect);
    m_bounds = TimeViewGeometry::energyBounds(m_minValue, m_maxValue, length);
    // Bounds use y = -value, so a top of -450 makes a maximum of 450; the bounds replace the range
    // found in the values.
    m_maxValue = truncated(-m_bounds.top());
    m_minValue = truncated(-m_bounds.bottom());
    m_hasData = true;
    update();
}

QPair<int, int> SignalEnergyGraphicsItem::valueRange() const
{
    // Both start at 0, so values {5, 12.7, 3} give (12, 0): the minimum never rises above 0 and
    // the maximum never falls below it.
    int max = 0, min = 0;
    for (double v : m_values) {
        max = std::max(max, truncated(v));
        min = std::min(min, truncated(v));
    }
    return qMakePair(max, min);
}

void SignalEnergyGraphicsItem::clearData()
{
    m_values.clear();
    update();
}

void SignalEnergyGraphicsItem::setLineShown(bool shown)
{
    // Ignored until the first setEnergy; clearData does not reset m_hasData.
    if (!m_hasData)
        return;
    m_lineShown = shown;
    m_lineTEnergy->setShown(shown);
}

void SignalEnergyGraphicsItem::setLineSize(const QSizeF &size)
{
    m_lineTEnergy->setToolTipOffset(size);
}

void SignalEnergyGraphicsItem::setViewRect(const QRectF &rect)
{
    m_viewRect = rect;
    m_lineTEnergy->setViewRect(rect);
}

void SignalEnergyGraphicsItem::setLabelX(double x)
{
    m_lineTEnergy->setLabelX(x);
}

void SignalEnergyGraphicsItem::setLineInteractive(bool on)
{
    m_lineTEnergy->setInteractive(on);
}

void SignalEnergyGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (m_values.isEmpty())
        return;
    // With ItemUsesExtendedStyleOption, set in the constructor, the exposed rectangle is the part
    // actually being repainted, in item coordinates.
    const QRectF E = option->exposedRect;
    QPen pen(m_traceColor);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter->setPen(pen);
    painter->setClipRect(E);

    // The exposed width in device pixels; zero or NaN leaves nothing to draw.
    const double pixels = painter->worldTransform().mapRect(E).width();
    if (!(pixels > 0))
        return;
    const int x0 = int(std::max(E.left(), 0.0));
    const int x1 = int(std::max(E.right(), 0.0));
    // Item units per device pixel, truncated: 10000 units exposed over 500 pixels give 20, so each
    // stroke merges 20 samples.
    const int k = int(int(E.width()) / pixels);
    // Each index lookup starts from a rewound map, and the last rewind leaves it so for
    // indexToPosition below.
    m_gapMap.rewind();
    const int i0 = m_gapMap.positionToIndex(x0);
    m_gapMap.rewind();
    // The index is also capped at the number of values, so the loops never read past them.
    const int n = int(std::min<qint64>(m_gapMap.positionToIndexAtGapEnd(x1), m_values.size()));
    m_gapMap.rewind();
    if (i0 >= n)
        return;
    const double *v = m_values.constData();

    QVector<QLineF> lines;
    if (k < 5) {
        // A polyline: pauses are bridged, unlike in the continuous trace.
        QPointF previous(x0, -truncated(v[i0]));
        for (int i = i0; i < n; ++i) {
            const QPointF next(m_gapMap.indexToPosition(i), -truncated(v[i]));
            lines.append(QLineF(previous, next));
            previous = next;
        }
    } else {
        // With k = 20, the samples from i = 0 up to 20 become one vertical stroke from their
        // lowest to their highest value at the position of sample 0.
        for (int i = i0; i < n; i += k) {
            const int end = std::min(i + k, n - 1);
            int lo = truncated(v[i]);
            int hi = lo;
            for (int m = i + 1; m < end; ++m) {
                const int t = truncated(v[m]);
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
            const double x = m_gapMap.indexToPosition(i);
            // Negated because larger energies are drawn higher.
            lines.append(QLineF(x, -lo, x, -hi));
        }
    }
    painter->drawLines(lines);
}

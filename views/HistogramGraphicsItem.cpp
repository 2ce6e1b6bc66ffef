/*
 * A graphics item that draws the bins given to setData as bars, with optional threshold lines that
 * are child items. setData derives the bounds from HistogramGeometry and then calls placeLines,
 * which gives each line its scene rectangle and value range. setVisibleRect, setDual and
 * setToolTipOffset rerun placeLines. m_hasData gates painting, showing the lines and placing them
 * until the first non-empty data arrives.
 */
#include "views/HistogramGraphicsItem.h"

#include "model/ChannelColumn.h"
#include "views/AlignedTextSliderItem.h"
#include "views/HistogramGeometry.h"
#include "views/verticalGraphicsItem.h"

#include <QPainter>

using HistogramGeometry::Correlogram;
using HistogramGeometry::PeakHeights;
using HistogramGeometry::WaveformEnergy;

// m_lineMode picks the branch in placeLines: 2 for two lines, 1 for one, 0 for none. The
// correlogram creates no line, so both pointers stay null.
HistogramGraphicsItem::HistogramGraphicsItem(int histogramType, QGraphicsItem *parent)
    : ToolTipGraphicsItem(parent), m_histogramType(histogramType),
      m_lineMode(histogramType == PeakHeights ? 2 : histogramType == WaveformEnergy ? 1 : 0)
{
    if (histogramType == PeakHeights) {
        m_lineA = makeLine(ColT2, SliderT2);
        m_lineB = makeLine(ColT1, SliderT1);
    } else if (histogramType == WaveformEnergy) {
        m_lineB = makeLine(ColTEnergy, SliderTEnergy);
    }
}

// The line is a child of this item, which owns it and carries it into the same scene. It starts
// hidden until showLines is called after data.
verticalGraphicsItem *HistogramGraphicsItem::makeLine(int column, int sliderType)
{
    auto *line = new verticalGraphicsItem(this);
    line->setSliderType(sliderType);
    line->bindColumn(column, true);
    line->setShown(false);
    return line;
}

void HistogramGraphicsItem::setData(const QVector<double> &values, double min, double max)
{
    setTipEnabled(true);
    m_minValue = min;
    m_maxValue = max;
    m_bins = values;
    const int n = m_bins.size();
    // Empty data returns without touching the bounds, m_hasData or the lines, so the earlier
    // geometry stays in place.
    if (n == 0) {
        update();
        return;
    }
    const HistogramGeometry::Extent e = HistogramGeometry::extent(m_histogramType, n, min, max);
    // The middle index matches the extent: with n 101 the left edge is -50, and bin 50 stands at x
    // 0.
    if (m_histogramType == Correlogram)
        m_bins[n / 2] = 0.0; // zero lag: a spike with itself
    m_left = e.left;
    // The height is taken after zeroing, so the zero-lag bar cannot set the scale.
    const double g = HistogramGeometry::barHeight(m_bins);
    // QGraphicsItem requires this call before boundingRect changes. Without it the scene keeps
    // stale indexing and repaint areas.
    prepareGeometryChange();
    // Bars grow towards negative y, so the rectangle runs from -g up to 0.
    m_bounds = QRectF(e.left, -g, e.right - e.left, g);
    m_hasData = true;
    placeLines();
    update();
}

void HistogramGraphicsItem::clearData()
{
    // Only the bins go. The bounds, m_hasData and the lines stay, so paint draws just the dashed
    // zero line.
    m_bins.clear();
    update();
}

void HistogramGraphicsItem::setVisibleRect(const QRectF &rect)
{
    for (verticalGraphicsItem *line : {m_lineA, m_lineB})
        if (line)
            line->setViewRect(rect);
    placeLines();
}

void HistogramGraphicsItem::setToolTipOffset(const QSizeF &size)
{
    m_tenPixel = size;
    for (verticalGraphicsItem *line : {m_lineA, m_lineB})
        if (line)
            line->setToolTipOffset(size);
    ToolTipGraphicsItem::setToolTipOffset(size);
}

void HistogramGraphicsItem::showLines(bool shown)
{
    // Before the first data the call is ignored, and m_linesShown keeps its earlier value.
    if (!m_hasData)
        return;
    m_linesShown = shown;
    if (m_lineB)
        m_lineB->setShown(shown);
    if (m_lineA)
        m_lineA->setShown(m_dual && shown);
}

void HistogramGraphicsItem::setDual(bool dual)
{
    m_dual = dual;
    placeLines();
}

void HistogramGraphicsItem::setLinesInteractive(bool interactive)
{
    for (verticalGraphicsItem *line : {m_lineA, m_lineB})
        if (line)
            line->setInteractive(interactive, true);
}

void HistogramGraphicsItem::setLabelScale(double factor)
{
    for (verticalGraphicsItem *line : {m_lineA, m_lineB})
        if (line)
            line->label()->setScale(factor);
}

void HistogramGraphicsItem::setUnit(const QString &unit)
{
    for (verticalGraphicsItem *line : {m_lineA, m_lineB})
        if (line)
            line->setSuffix(unit);
}

void HistogramGraphicsItem::installLineFilters()
{
    for (verticalGraphicsItem *line : {m_lineA, m_lineB}) {
        // Scene event filters work only between items in the same scene, so lines not yet added
        // are skipped until a later call.
        if (!line || line->scene() != scene() || !scene())
            continue;
        // Once per item: a second install would run the filter twice.
        for (QGraphicsItem *watched : {static_cast<QGraphicsItem *>(line),
                                       static_cast<QGraphicsItem *>(line->label())}) {
            watched->removeSceneEventFilter(this);
            watched->installSceneEventFilter(this);
        }
    }
}

void HistogramGraphicsItem::placeLines()
{
    if (!m_hasData)
        return;
    // The lines stop 20 pixels below the top of the bars; labels at 20 %.
    QRectF r = m_bounds;
    // The top is negative, so adding twice the ten-pixel height moves it 20 pixels down.
    r.setTop(r.top() + 2.0 * m_tenPixel.height());
    if (m_lineMode == 2) {
        m_lineA->setRange(r, m_minValue, m_maxValue, 20);
        if (m_dual) {
            const QRectF right(r.center().x(), r.top(), r.width() / 2.0, r.height());
            const QRectF left(r.left(), r.top(), r.width() / 2.0, r.height());
            // T 1 keeps the side of zero it lies on; T 2 takes the other.
            if (m_lineB->pos().x() >= 0) {
                m_lineB->setRange(right, 0, m_maxValue, 20);
                m_lineA->setRange(left, m_minValue, 0, 20);
            } else {
                m_lineA->setRange(right, 0, m_maxValue, 20);
                m_lineB->setRange(left, m_minValue, 0, 20);
            }
            if (m_linesShown)
                m_lineA->setShown(true);
        } else {
            m_lineB->setRange(r, m_minValue, m_maxValue, 20);
            m_lineA->setShown(false);
        }
        // The refresh runs after the ranges are set, so each line recomputes its position from its
        // column value within the new range.
        m_lineB->refreshFromModel();
        m_lineA->refreshFromModel();
    } else if (m_lineMode == 1) {
        m_lineB->setRange(r, m_minValue, m_maxValue, 20);
        m_lineB->refreshFromModel();
    }
}

QRectF HistogramGraphicsItem::boundingRect() const
{
    return m_bounds;
}

void HistogramGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_hasData)
        return;
    // Bars are one scene unit wide, often less than a pixel: the cosmetic
    // outline keeps each one at least a pixel wide so none drops out.
    QPen outline(m_barColor);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(m_barColor);
    QVector<QRectF> bars;
    bars.reserve(m_bins.size());
    for (int i = 0; i < m_bins.size(); ++i)
        if (m_bins[i] != 0.0)
            bars.append(QRectF(m_left + i, 0.0, 1.0, -m_bins[i]).normalized());
    painter->drawRects(bars);
    painter->setBrush(Qt::NoBrush);
    QPen dash(Qt::darkGray);
    dash.setStyle(Qt::DashLine);
    dash.setCosmetic(true);
    painter->setPen(dash);
    painter->drawLine(QLineF(0.0, m_bounds.top(), 0.0, 0.0));
}

QString HistogramGraphicsItem::toolTipText(const QPointF &pos) const
{
    const double offset = pos.x() - m_left;
    // The negated test also rejects NaN. Example: with m_left -50, x -47.3 gives offset 2.7, bin
    // 2; a correlogram shows "(-47,value)", because int() truncates towards zero.
    if (!(offset >= 0.0) || offset >= m_bins.size())
        return QString();
    const QString value = QString::number(m_bins[int(offset)], 'g', 6);
    if (m_histogramType != Correlogram)
        return value;
    return QStringLiteral("(%1,%2)").arg(int(pos.x())).arg(value);
}

/*
 * Holds one unit's mean waveform and draws it as a polyline of sample index against negated value.
 * setMean and setMeanAndSpread both load the data through takeMean and then set the bounding
 * rectangle; the spread form also builds a closed band path. paint reads the channel model only in
 * the form without spread, to skip units hidden in the current channel.
 */
#include "views/UnitGraphicsItem.h"

#include "model/ChannelConfigModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

UnitGraphicsItem::UnitGraphicsItem(int unit) : m_unit(unit)
{
    setFlags(flags() | QGraphicsItem::ItemUsesExtendedStyleOption);
}

QPainterPath UnitGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(m_rect);
    return path;
}

void UnitGraphicsItem::setColor(const QColor &colour)
{
    m_colour = colour;
    update();
}

void UnitGraphicsItem::takeMean(const QVector<double> &mean, int unit)
{
    m_unit = unit;
    m_mean = mean;
    m_sampleCount = mean.size();
    m_minimum = 0;
    m_maximum = 0;
    for (double v : mean) {
        // Values are truncated toward zero and both bounds start at 0, so the range always
        // includes zero: means of 3.7 and 8.2 give minimum 0 and maximum 8.
        m_minimum = std::min(m_minimum, int(v));
        m_maximum = std::max(m_maximum, int(v));
    }
}

void UnitGraphicsItem::setMean(const QVector<double> &mean, int unit)
{
    m_withSpread = false;
    // prepareGeometryChange has to come before the rectangle changes, so that the scene updates
    // its index of the old bounds.
    prepareGeometryChange();
    takeMean(mean, unit);
    const int a = std::max(std::abs(m_minimum), std::abs(m_maximum));
    // A mean from -30 to 12 gives a = 30, so the rectangle spans y from -30 to 30.
    m_rect = QRectF(0, -a, m_sampleCount - 1, 2 * a);
    update();
}

void UnitGraphicsItem::setMeanAndSpread(const QVector<double> &mean, int unit, const QVector<double> &deviation,
                                        int halfHeight)
{
    m_withSpread = true;
    prepareGeometryChange();
    takeMean(mean, unit);
    const int n = m_sampleCount;
    m_upper.resize(n);
    m_lower.resize(n);
    for (int i = 0; i < n; ++i) {
        const double d = deviation.value(i);
        // y is negated, as in the overlay scene: a mean of 5 with deviation 2 gives upper -7 and
        // lower -3. deviation.value gives 0 past its end, so missing deviations give a zero-width
        // band.
        m_upper[i] = -(mean[i] + d);
        m_lower[i] = -(mean[i] - d);
    }
    m_spreadPath = QPainterPath();
    if (n > 0) {
        m_spreadPath.moveTo(0, m_upper[0]);
        for (int i = 1; i < n; ++i)
            m_spreadPath.lineTo(i, m_upper[i]);
        // The outline runs along the upper edge from left to right, then back along the lower
        // edge, so one closed path encloses the band.
        for (int i = n - 1; i >= 1; --i)
            m_spreadPath.lineTo(i, m_lower[i]);
        m_spreadPath.lineTo(0, m_lower[0]);
        m_spreadPath.closeSubpath();
    }
    m_rect = QRectF(0, -halfHeight, n - 1, 2 * halfHeight);
    update();
}

void UnitGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_mean.isEmpty())
        return;
    if (!m_withSpread) {
        ChannelConfigModel *model = ChannelConfigModel::instance();
        if (!model->isUnitVisible(model->currentChannel(), m_unit))
            return;
    }
    painter->save();
    if (m_withSpread) {
        painter->setPen(QPen(m_colour, 0));
        painter->fillPath(m_spreadPath, QBrush(m_colour.darker(360), Qt::SolidPattern));
    } else {
        painter->setPen(QPen(QBrush(Qt::white), 0, Qt::DashLine));
    }
    for (int i = 1; i < m_sampleCount; ++i)
        painter->drawLine(QPoint(i - 1, -int(m_mean[i - 1])), QPoint(i, -int(m_mean[i])));
    painter->restore();
}

/*
 * Draws a spectrum in decibels as a polyline and owns the cutoff line as a child item. setSpectrum
 * stores the values, sizes the bounding rectangle from SpectrumGeometry::plotHeight, confines the
 * line to SpectrumGeometry's limit rectangle for the given rate and re-reads the line's value from
 * the model. clearSpectrum only empties the values, so paint draws nothing.
 */
#include "views/FFTGraphicsItem.h"

#include "model/ChannelColumn.h"
#include "views/SpectrumGeometry.h"
#include "views/verticalGraphicsItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

FFTGraphicsItem::FFTGraphicsItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlags(QGraphicsItem::ItemUsesExtendedStyleOption | QGraphicsItem::ItemIsSelectable);
    m_cutoffLine = new verticalGraphicsItem(this);
    m_cutoffLine->setSliderType(5);
    m_cutoffLine->bindColumn(ColCutoffFreq, false);
    m_cutoffLine->setSuffix(QStringLiteral("Hz"));
}

void FFTGraphicsItem::setSpectrum(const QVector<qint32> &values, double lowest, double highest, int sampleRate)
{
    m_spectrum = values;
    m_lowest = lowest;
    m_highest = highest;
    const int a = SpectrumGeometry::plotHeight(values);
    const int n = values.size();
    // QGraphicsItem requires this call before the bounding rectangle changes, so the scene's index
    // stays correct.
    prepareGeometryChange();
    m_rect = QRectF(0, -a, n, a);
    prepareGeometryChange();
    m_cutoffLine->setRange(SpectrumGeometry::cutoffLimitRect(n, sampleRate, lowest, highest, -a, a), lowest,
                           std::max(lowest, highest), 0);
    m_cutoffLine->refreshFromModel();
    update();
}

void FFTGraphicsItem::clearSpectrum()
{
    m_spectrum.clear();
    update();
}

void FFTGraphicsItem::setCutoffEnabled(bool enabled)
{
    m_cutoffLine->setInteractive(enabled, true);
}

void FFTGraphicsItem::setCutoffShown(bool shown)
{
    m_cutoffLine->setShown(shown);
    m_cutoffLine->refreshFromModel();
}

QRectF FFTGraphicsItem::boundingRect() const
{
    return m_rect;
}

void FFTGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const int n = m_spectrum.size();
    if (n == 0)
        return;
    QPen pen(m_color);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // A bin without power holds about -2^31 dB; drawing that far below the
    // plot overflows the rasterizer, so such points stop a little below it.
    const double floorY = m_rect.bottom() + 10.0 * std::max(1.0, m_rect.height());
    QVector<QPointF> points(n);
    for (int i = 0; i < n; ++i)
        points[i] = QPointF(i, std::min(-double(m_spectrum[i]), floorY));
    painter->drawPolyline(points.constData(), n);
}

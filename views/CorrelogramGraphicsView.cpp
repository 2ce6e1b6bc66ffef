/*
 * Shows one cell of the correlogram grid: a histogram item and an axis item in the scene, with a
 * legend drawn in viewport pixels. loadCounts reads the channel's unit set, picks the correlogram
 * of the unit pair, hands its bins and lag range to the histogram, and refits the scene. Loads
 * happen directly on show, or through a zero-interval single-shot timer after the queued
 * correlogramsChanged signal. Many signals in one event-loop turn therefore cause one load, for
 * the last channel reported.
 */
#include "views/CorrelogramGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"
#include "views/HistogramGeometry.h"
#include "views/HistogramGraphicsItem.h"
#include "views/HorizontalUnitsGraphicsItem.h"

#include <QPainter>

CorrelogramGraphicsView::CorrelogramGraphicsView(qint32 firstUnit, qint32 secondUnit, qint32 gridRow,
                                                 qint32 gridColumn, QWidget *parent)
    : BaseGraphicsView(parent), m_firstUnit(firstUnit), m_secondUnit(secondUnit), m_gridRow(gridRow),
      m_gridColumn(gridColumn)
{
    m_histogram = new HistogramGraphicsItem(HistogramGeometry::Correlogram);
    scene()->addItem(m_histogram);
    m_axis = new HorizontalUnitsGraphicsItem;
    scene()->addItem(m_axis);
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, [this] { loadCounts(m_loadChannel); });
    // Correlograms are stored by the spike dispatcher's thread.
    connect(ChannelConfigModel::instance(), &ChannelConfigModel::correlogramsChanged, this,
            &CorrelogramGraphicsView::slotDataAvailable, Qt::QueuedConnection);
    // The base uses NoViewportUpdate, so this view picks full updates to repaint without doing it
    // by hand.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setFocusPolicy(Qt::ClickFocus);
}

void CorrelogramGraphicsView::setUnits(qint32 firstUnit, qint32 secondUnit)
{
    m_firstUnit = firstUnit;
    m_secondUnit = secondUnit;
    viewport()->update();
}

void CorrelogramGraphicsView::slotDataAvailable(int channel)
{
    // Only the latest channel is kept; an active timer is not restarted.
    m_loadChannel = channel;
    if (!m_loadTimer.isActive())
        m_loadTimer.start();
}

void CorrelogramGraphicsView::loadCounts(int channel)
{
    const UnitAccum units = ChannelConfigModel::instance()->value(channel, ColUnits).value<UnitAccum>();
    const std::vector<Correlogram> list = units ? units->correlograms() : std::vector<Correlogram>();
    // With no unit set or no correlograms, the axis falls back to -200..200 ms and the histogram
    // keeps its earlier bins.
    if (list.empty()) {
        m_lagStart = -200;
        m_lagEnd = 200;
    } else {
        const auto match = std::find_if(list.cbegin(), list.cend(), [this](const Correlogram &c) {
            return c.referenceUnit == m_firstUnit && c.targetUnit == m_secondUnit && !c.bins.isEmpty();
        });
        // When the pair has no non-empty bins, nothing changes and the last counts stay shown.
        if (match == list.cend())
            return;
        m_lagStart = match->lagMinimum;
        m_lagEnd = match->lagMaximum;
        m_histogram->setData(match->bins, m_lagStart, m_lagEnd);
    }
    fitHistogram();
    m_axis->setLabels(HistogramGeometry::lagTicks(m_lagStart, m_lagEnd));
    viewport()->update();
}

void CorrelogramGraphicsView::fitHistogram()
{
    const QRectF b = m_histogram->boundingRect();
    // The base ignores range setters until the first call to setSceneAndVisibleRect, so that call
    // must come first. Fitting the bars alone first makes tenPixelSize measure that scale for the
    // strip's height.
    setSceneAndVisibleRect(b, b);
    setHorizontalRange(b.left(), b.right());
    // The axis strip: 20 pixels under the bars.
    m_axis->setRect(QRectF(b.left(), b.bottom(), b.width(), 2.0 * tenPixelSize().height()));
    const QRectF u = b.united(m_axis->boundingRect());
    // A second fit takes in the axis strip below the bars.
    setSceneAndVisibleRect(u, u);
    setHorizontalRange(u.left(), u.right());
    m_histogram->setToolTipOffset(tenPixelSize());
}

void CorrelogramGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Skips BaseGraphicsView's key handling entirely.
    QGraphicsView::keyPressEvent(event);
}

void CorrelogramGraphicsView::resizeEvent(QResizeEvent *event)
{
    // Refits before the base handling, so the strip height is recomputed for the new size.
    fitHistogram();
    BaseGraphicsView::resizeEvent(event);
}

void CorrelogramGraphicsView::showEvent(QShowEvent *event)
{
    BaseGraphicsView::showEvent(event);
    // Loads synchronously, so a newly shown cell needs no signal.
    loadCounts(ChannelConfigModel::instance()->currentChannel());
}

void CorrelogramGraphicsView::viewRectChanged(const QRectF &visible)
{
    // Tool-tip offsets follow the zoom, so they are updated on every visible-rectangle change.
    m_histogram->setToolTipOffset(tenPixelSize());
    m_histogram->setVisibleRect(visible);
}

void CorrelogramGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    const QString mark = QStringLiteral("(r)");
    const QString versus = QStringLiteral(" v");
    // The text box of "(r)" sizes both circles. The box of "(r) v" is the offset from the first
    // circle to the second.
    const QRect p = topLeftTextRect(painter, mark);
    const int rWidth = painter->fontMetrics().horizontalAdvance(QStringLiteral("R"));
    const QRect q = topLeftTextRect(painter, mark + versus);
    const QColor first = ConfigModel::instance()->unitColor(m_firstUnit);
    const QColor second = ConfigModel::instance()->unitColor(m_secondUnit);

    // Save and restore keep the world matrix, pen and brush changes out of later drawing.
    painter->save();
    painter->setWorldMatrixEnabled(false);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(first);
    painter->setBrush(first);
    painter->drawEllipse(p);
    // "R" marks the reference unit, centred in its circle on the text's baseline.
    painter->setPen(Qt::black);
    painter->drawText(QPoint(p.left() + (p.width() - rWidth) / 2, p.bottom()), QStringLiteral("R"));
    painter->setPen(Qt::white);
    painter->drawText(QPoint(p.right(), p.bottom()), versus);
    painter->setPen(second);
    painter->setBrush(second);
    painter->drawEllipse(p.translated(q.width(), 0));
    painter->restore();
}

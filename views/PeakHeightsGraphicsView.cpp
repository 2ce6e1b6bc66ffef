/*
 * Shows the peak-height histogram of the current channel. Results from histogramReady are filtered
 * by type and passed through m_latest, whose callback showResult loads the bars and refits the
 * view with the scale strip below. It then places the statistics marks and sets up the threshold
 * lines. Channel and state signals decide whether the lines can be dragged, depending on whether
 * the channel is detecting, and a channel change drops both pending and shown data.
 */
#include "views/PeakHeightsGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "views/HistogramGeometry.h"
#include "views/HistogramGraphicsItem.h"
#include "views/HorizontalUnitsGraphicsItem.h"

#include <QPainter>

PeakHeightsGraphicsView::PeakHeightsGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    m_histogram = new HistogramGraphicsItem(HistogramGeometry::PeakHeights);
    m_histogram->setUnit(QString(QChar(0x03BC)) + QLatin1Char('V'));
    scene()->addItem(m_histogram);
    m_histogram->setLabelScale(0.25);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_scaleStrip = new HorizontalUnitsGraphicsItem;
    scene()->addItem(m_scaleStrip);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::thresholdTypeChanged, this,
            &PeakHeightsGraphicsView::slotThresholdTypeChanged);
    // Histograms and state changes come from job threads.
    connect(model, &ChannelConfigModel::histogramReady, this, &PeakHeightsGraphicsView::slotDataAvailable,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::channelStateChanged, this,
            &PeakHeightsGraphicsView::slotChannelStateChanged, Qt::QueuedConnection);
    // This connection is direct, so a pending result is cleared as soon as the channel changes.
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &PeakHeightsGraphicsView::slotChannelChanged);
    setFocusPolicy(Qt::ClickFocus);
}

void PeakHeightsGraphicsView::slotDataAvailable(DisplayDataType type, uint channel, HistogramDataAccum accum)
{
    if (type != PeakHeightHistogram)
        return;
    // A burst of results is reduced to the last one before any repaint.
    m_latest.offer(int(channel), accum);
}

void PeakHeightsGraphicsView::showResult(int channel, const HistogramDataAccum &accum)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QVector<qint32> &stats = accum.statistics();
    // A statistic missing from the vector reads as 0 through QVector::value.
    m_histogram->setData(accum.values(), stats.value(HistogramDataAccum::Minimum),
                         stats.value(HistogramDataAccum::Maximum));
    // refit must come before placeScaleMarks, which reads the scene rectangle that refit sets.
    refit();
    placeScaleMarks(accum);
    m_histogram->setLinesInteractive(model->value(channel, ColState).toInt() != StateDetecting);
    slotThresholdTypeChanged(channel);
}

void PeakHeightsGraphicsView::refit()
{
    const QRectF r = m_histogram->boundingRect();
    // The view is first fitted to the bars alone, and tenPixelSize is read after that fit; it is
    // then fitted again to the bars plus the strip.
    setSceneAndVisibleRect(r, r);
    setHorizontalRange(r.left(), r.right());
    // The strip sits 20 pixels high under the bars.
    m_scaleStrip->setRect(QRectF(r.left(), r.bottom(), r.width(), 2.0 * tenPixelSize().height()));
    const QRectF u = r.united(m_scaleStrip->boundingRect());
    setSceneAndVisibleRect(u, u);
    setHorizontalRange(u.left(), u.right());
    m_histogram->setToolTipOffset(tenPixelSize());
}

void PeakHeightsGraphicsView::placeScaleMarks(const HistogramDataAccum &accum)
{
    const QVector<qint32> &stats = accum.statistics();
    const QRectF s = sceneRect();
    m_scaleStrip->setLabels(HistogramGeometry::scaleMarks(
        stats.value(HistogramDataAccum::Mean), stats.value(HistogramDataAccum::Deviation),
        stats.value(HistogramDataAccum::Minimum), stats.value(HistogramDataAccum::Maximum),
        accum.values().size(), s.left(), s.right()));
}

void PeakHeightsGraphicsView::slotThresholdTypeChanged(int channel)
{
    // ColThreshold 0 shows T 1 alone, 1 shows both lines, and 2 and 3 hide them; any other value
    // leaves the lines as they are. setDual is left untouched when the lines are hidden.
    switch (ChannelConfigModel::instance()->value(channel, ColThreshold).toInt()) {
    case 0:
        m_histogram->showLines(true);
        m_histogram->setDual(false);
        break;
    case 1:
        m_histogram->showLines(true);
        m_histogram->setDual(true);
        break;
    case 2:
    case 3:
        m_histogram->showLines(false);
        break;
    default:
        break;
    }
}

void PeakHeightsGraphicsView::slotChannelChanged(int channel)
{
    // Drops a result not yet shown, so the previous channel's histogram cannot appear after the
    // switch.
    m_latest.clear();
    m_histogram->clearData();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    if (channel == model->currentChannel())
        m_histogram->setLinesInteractive(model->value(channel, ColState).toInt() != StateDetecting);
}

void PeakHeightsGraphicsView::slotChannelStateChanged(int channel, ChannelState state)
{
    if (channel == ChannelConfigModel::instance()->currentChannel())
        m_histogram->setLinesInteractive(state != StateDetecting);
}

void PeakHeightsGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Goes straight to QGraphicsView, skipping any key handling that BaseGraphicsView adds.
    QGraphicsView::keyPressEvent(event);
}

void PeakHeightsGraphicsView::showEvent(QShowEvent *event)
{
    m_histogram->installLineFilters();
    BaseGraphicsView::showEvent(event);
}

void PeakHeightsGraphicsView::resizeEvent(QResizeEvent *event)
{
    // Refits before the base handler runs, using the viewport's new size.
    refit();
    BaseGraphicsView::resizeEvent(event);
}

void PeakHeightsGraphicsView::viewRectChanged(const QRectF &visible)
{
    // tenPixelSize changes with the zoom, so the histogram's offsets are refreshed on every change
    // of the visible rectangle.
    m_histogram->setToolTipOffset(tenPixelSize());
    m_histogram->setVisibleRect(visible);
}

void PeakHeightsGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    QPen pen(QColor(QStringLiteral("#009FE3")));
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QString title = QStringLiteral("Peak Heights");
    // With the world matrix off, the title is placed in viewport pixels and is unaffected by the
    // scene's scale.
    painter->setWorldMatrixEnabled(false);
    painter->drawText(topLeftTextPos(painter, title), title);
    painter->setWorldMatrixEnabled(true);
}

/*
 * Shows the current channel's waveform energy histogram with its threshold lines. Histograms from
 * the model's histogramReady are filtered by type and offered to m_latest, which later calls
 * showResult. showResult loads the data, fits the scene to the histogram's bounding rectangle,
 * updates visibility and decides whether the lines can be dragged. A channel change drops any
 * pending result. A state change only toggles line dragging for the current channel.
 */
#include "views/EnergyGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "views/HistogramGeometry.h"
#include "views/HistogramGraphicsItem.h"

#include <QPainter>

EnergyGraphicsView::EnergyGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    m_histogram = new HistogramGraphicsItem(HistogramGeometry::WaveformEnergy);
    // The unit label reads "(µV)²", built from the Greek mu and the superscript-two characters.
    m_histogram->setUnit(QStringLiteral("(") + QChar(0x03BC) + QStringLiteral("V)") + QChar(0x00B2));
    scene()->addItem(m_histogram);
    // Every change repaints the whole viewport, so the title drawn in drawBackground is redrawn
    // together with the items.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::signalEnergyTypeChanged, this,
            &EnergyGraphicsView::slotSignalEnergyTypeChanged);
    // Histograms and state changes come from job threads.
    connect(model, &ChannelConfigModel::histogramReady, this, &EnergyGraphicsView::slotDataAvailable,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &EnergyGraphicsView::slotChannelStateChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &EnergyGraphicsView::slotChannelChanged);
    setFocusPolicy(Qt::ClickFocus);
}

void EnergyGraphicsView::updateVisibility(int channel)
{
    // Any SE value outside 1 to 3, including 0 or a missing value read as 0, hides the view.
    const int type = ChannelConfigModel::instance()->value(channel, ColSe).toInt();
    setVisible(type >= 1 && type <= 3);
}

void EnergyGraphicsView::slotDataAvailable(DisplayDataType type, uint channel, HistogramDataAccum accum)
{
    if (type != WaveformEnergyHistogram)
        return;
    // Only results of the matching type reach the coalescing buffer, and showResult runs from
    // there.
    m_latest.offer(int(channel), accum);
}

void EnergyGraphicsView::showResult(int channel, const HistogramDataAccum &accum)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QVector<qint32> &stats = accum.statistics();
    // QVector::value returns 0 for an index past the end, so a histogram without statistics gets 0
    // as both minimum and maximum.
    m_histogram->setData(accum.values(), stats.value(HistogramDataAccum::Minimum),
                         stats.value(HistogramDataAccum::Maximum));
    const QRectF r = m_histogram->boundingRect();
    // Scene and visible rectangle are both set to the histogram's bounds, so the whole histogram
    // fits the view.
    setSceneAndVisibleRect(r, r);
    setHorizontalRange(r.left(), r.right());
    updateVisibility(channel);
    m_histogram->showLines(true);
    m_histogram->setLinesInteractive(model->value(channel, ColState).toInt() != StateDetecting);
}

void EnergyGraphicsView::slotSignalEnergyTypeChanged(int channel)
{
    updateVisibility(channel);
}

void EnergyGraphicsView::slotChannelChanged(int channel)
{
    // Dropping the pending result keeps a histogram of the previous channel from being drawn after
    // the switch.
    m_latest.clear();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    if (channel == model->currentChannel())
        m_histogram->setLinesInteractive(model->value(channel, ColState).toInt() != StateDetecting);
}

void EnergyGraphicsView::slotChannelStateChanged(int channel, ChannelState state)
{
    if (channel == ChannelConfigModel::instance()->currentChannel())
        m_histogram->setLinesInteractive(state != StateDetecting);
}

void EnergyGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Key presses go straight to QGraphicsView's handler, past any BaseGraphicsView handling.
    QGraphicsView::keyPressEvent(event);
}

void EnergyGraphicsView::showEvent(QShowEvent *event)
{
    // The line filters are installed again and the lines are shown each time the view becomes
    // visible.
    m_histogram->installLineFilters();
    m_histogram->showLines(true);
    BaseGraphicsView::showEvent(event);
}

void EnergyGraphicsView::viewRectChanged(const QRectF &visible)
{
    // The tooltip offset is re-read from tenPixelSize on every view change, so it stays ten pixels
    // on screen at any zoom.
    m_histogram->setToolTipOffset(tenPixelSize());
    m_histogram->setVisibleRect(visible);
}

void EnergyGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    QPen pen(QColor(QStringLiteral("#009FE3")));
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QString title = QStringLiteral("Waveform Energy");
    // With the world matrix off, the title is placed in pixel coordinates and keeps its size
    // whatever the zoom.
    painter->setWorldMatrixEnabled(false);
    painter->drawText(topLeftTextPos(painter, title), title);
    painter->setWorldMatrixEnabled(true);
}

/*
 * Shows the current channel's spectrum with frequency labels and the cutoff line. Spectra from
 * fftReady are offered to m_latest, which later calls showResult. showResult reads the maximum
 * cutoff and the sample rate, loads the item, fits the view twice to make room for the labels and
 * re-applies the filter choice. Channel and state changes decide whether the cutoff line can be
 * dragged. drawBackground paints the labels from the visible scene range.
 */
#include "views/FFTGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "views/FFTGraphicsItem.h"
#include "views/SpectrumGeometry.h"
#include "views/verticalGraphicsItem.h"

#include <QFont>
#include <QPainter>

FFTGraphicsView::FFTGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    m_item = new FFTGraphicsItem;
    scene()->addItem(m_item);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::filteringChanged, this, &FFTGraphicsView::slotFilteringChanged);
    // Spectra and state changes come from job threads.
    connect(model, &ChannelConfigModel::fftReady, this, &FFTGraphicsView::slotDataReady, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &FFTGraphicsView::slotChannelStateChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &FFTGraphicsView::slotChannelChanged);
    setFocusPolicy(Qt::ClickFocus);
}

void FFTGraphicsView::slotDataReady(uint channel, FftDataAccum accum)
{
    m_latest.offer(int(channel), accum);
}

void FFTGraphicsView::showResult(int channel, const FftDataAccum &accum)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // If the model returns fewer than both values, nothing is shown and the previous curve stays.
    const QVector<QVariant> v = model->values(channel, {ColMaxCutoffFreq, ColSampleRate});
    if (v.size() < 2)
        return;
    // The draggable range always starts at 1 Hz and ends at the channel's maximum cutoff
    // frequency.
    m_item->setSpectrum(accum.spectrum(), 1.0, double(v[0].toULongLong()), v[1].toInt());
    QRectF r = m_item->boundingRect();
    // A spectrum without any positive value has no height; one scene unit
    // keeps the fit finite.
    if (r.height() <= 0.0)
        r.setHeight(1.0);
    // This first fit sets the new scale, so that mapToScene below measures the text height in the
    // new scene units.
    setSceneAndVisibleRect(r, r);

    // Room for the frequency labels below the curve: one text height, twice.
    const QFont font;
    // pixelSize is -1 for a font set in points; the point size is then used as an approximate
    // pixel height.
    const int s = font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
    // A 4 by s pixel rectangle mapped to the scene gives the text height in scene units at the
    // current fit.
    const double h = mapToScene(QRect(QPoint(0, 0), QPoint(4, s - 1))).boundingRect().height();
    // setHeight keeps the top and moves the bottom down, so the extra room lies below the curve.
    r.setHeight(r.height() + 2.0 * h);
    setSceneAndVisibleRect(r, r);
    // The cutoff line's visibility is re-applied for the channel just shown.
    slotFilteringChanged(channel);
    setHorizontalRange(r.left(), r.right());
}

void FFTGraphicsView::slotFilteringChanged(int channel)
{
    const uint type = ChannelConfigModel::instance()->value(channel, ColHpFilter).toUInt();
    // Filter types above 3 leave the line's visibility as it was.
    if (type == 0)
        m_item->setCutoffShown(false);
    else if (type <= 3)
        m_item->setCutoffShown(true);
}

void FFTGraphicsView::slotChannelChanged(int channel)
{
    m_latest.clear();
    m_item->clearSpectrum();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int state = model->value(channel, ColState).toInt();
    if (channel == model->currentChannel())
        m_item->setCutoffEnabled(state != StateDetecting);
    // The whole viewport is repainted so the background labels follow the new channel at once.
    viewport()->update();
}

void FFTGraphicsView::slotChannelStateChanged(int channel, ChannelState state)
{
    if (channel == ChannelConfigModel::instance()->currentChannel())
        m_item->setCutoffEnabled(state != StateDetecting);
}

void FFTGraphicsView::viewRectChanged(const QRectF &visible)
{
    // The line's grab area and label gap stay ten pixels at any zoom.
    m_item->cutoffLine()->setToolTipOffset(tenPixelSize());
    m_item->cutoffLine()->setViewRect(visible);
}

void FFTGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    // The labels use the sample rate of the current channel, read at paint time.
    const int rate = ChannelConfigModel::instance()->value(ChannelConfigModel::instance()->currentChannel(),
                                                           ColSampleRate).toInt();
    painter->fillRect(rect, Qt::black);
    QPen pen(QColor(QStringLiteral("#009FE3")));
    pen.setCosmetic(true);
    painter->setPen(pen);
    const double width = sceneRect().width();
    // The left label comes from the left edge of the exposed rectangle, the right label from its
    // right edge, each measured against the full scene width.
    const QString left = SpectrumGeometry::frequencyLabel(rect.x(), width, rate);
    const QString right = SpectrumGeometry::frequencyLabel(rect.x() + rect.width(), width, rate);
    painter->setWorldMatrixEnabled(false);
    painter->drawText(bottomLeftTextPos(painter, left), left);
    painter->drawText(bottomRightTextPos(painter, right), right);
    painter->setWorldMatrixEnabled(true);
}

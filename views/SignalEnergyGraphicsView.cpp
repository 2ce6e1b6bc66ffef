/*
 * Shows the current channel's signal energy with its T Energy line and keeps the model informed of
 * the visible range. Queued model signals drive it, and each one naming a channel other than the
 * current one is ignored except the channel change itself. When energyReady arrives, the energy
 * item is given the values and the window's timeline start and end; the scene is then fitted to
 * its bounds, and the threshold line is shown. The view*Changed handlers write the vertical height
 * and horizontal range back to the model. The threshold line can be dragged except while the
 * channel is detecting.
 */
#include "views/SignalEnergyGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "views/SignalEnergyGraphicsItem.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>

namespace {

bool isCurrent(int channel)
{
    return channel == ChannelConfigModel::instance()->currentChannel();
}

} // namespace

SignalEnergyGraphicsView::SignalEnergyGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    setShiftZoomsVertically(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_energyItem = new SignalEnergyGraphicsItem;
    scene()->addItem(m_energyItem);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::channelStateChanged, this,
            &SignalEnergyGraphicsView::slotChannelStateChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &SignalEnergyGraphicsView::slotChannelChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::timeRangeChanged, this, &SignalEnergyGraphicsView::slotTimeRangeChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::energyReady, this, &SignalEnergyGraphicsView::slotDataAvailable,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::signalEnergyTypeChanged, this,
            &SignalEnergyGraphicsView::slotFilteringChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::filteringChanged, this, &SignalEnergyGraphicsView::slotFilteringChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::verticalRangeChanged, this,
            &SignalEnergyGraphicsView::slotVerticalRangeChanged, Qt::QueuedConnection);
    setFocusPolicy(Qt::ClickFocus);
}

void SignalEnergyGraphicsView::slotChannelChanged(int channel)
{
    // The threshold line cannot be dragged while the channel is detecting.
    if (isCurrent(channel))
        m_energyItem->setLineInteractive(ChannelConfigModel::instance()->value(channel, ColState).toInt() !=
                                         StateDetecting);
    // Old values are dropped on every channel change, whether the named channel is current or not,
    // until new energy arrives.
    m_energyItem->clearData();
}

void SignalEnergyGraphicsView::slotChannelStateChanged(int channel, ChannelState state)
{
    if (isCurrent(channel))
        m_energyItem->setLineInteractive(state != StateDetecting);
}

void SignalEnergyGraphicsView::slotTimeRangeChanged(int channel, qulonglong start, qulonglong end)
{
    if (isCurrent(channel))
        setHorizontalRange(double(start), double(end));
}

void SignalEnergyGraphicsView::slotDataAvailable(uint channel, EnergyDataAccum accum)
{
    if (!isCurrent(int(channel)))
        return;
    // The window's start and end come from the model's timeline columns, not from the accumulated
    // data.
    const QVector<QVariant> v =
        ChannelConfigModel::instance()->values(int(channel), {ColTimelineStart, ColTimelineEnd});
    if (v.size() != 2)
        return;
    // setEnergy must run first: updateSceneGeometry reads the bounds it computes, and setLineShown
    // ignores calls made before any data.
    m_energyItem->setEnergy(accum.values(), v.at(0).toLongLong(), v.at(1).toLongLong());
    updateSceneGeometry(int(channel));
    m_energyItem->setLineShown(true);
}

void SignalEnergyGraphicsView::slotZoomChanged(zoomType step)
{
    // Horizontal steps reach this view through the shared time range.
    if (isVisible() && (step == zoomInVertically || step == zoomOutVertically || step == fitToView))
        applyZoomType(step);
}

void SignalEnergyGraphicsView::slotFilteringChanged(int)
{
}

void SignalEnergyGraphicsView::slotVerticalRangeChanged(int)
{
}

void SignalEnergyGraphicsView::updateSceneGeometry(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QRectF B = m_energyItem->boundingRect();
    const QVector<QVariant> v =
        model->values(channel, {ColVisibleStart, ColVisibleEnd, ColSignalEnergyVerticalRange, ColTESet});
    if (v.size() != 4)
        return;
    const qint64 a = v.at(0).toLongLong();
    const qint64 b = v.at(1).toLongLong();
    // A stored vertical range of 0 marks a channel whose range was never set.
    const bool first = v.at(2).toDouble() == 0.0;
    // The height is stored each time, so later calls no longer see the first case unless the
    // bounds have no height.
    model->setData(model->index(channel, ColSignalEnergyVerticalRange), B.height(), Qt::UserRole);
    // With a top of -450 and a bottom of 0, h is 450 and an unset T Energy starts at 225.
    const int h = int(B.bottom()) - int(B.top());
    // A start value for T Energy, only while nothing (user, parameter file or
    // the automatic threshold) has set it; the model's rule keeps it valid.
    if (first && !v.at(3).toBool())
        model->setData(model->index(channel, ColTEnergy), h / 2, Qt::UserRole);
    // The first time, the visible part spans the visible start to end and the whole energy height;
    // afterwards the whole bounds are passed.
    const QRectF visible = first ? QRectF(double(a), int(B.top()), double(b - a), h) : B;
    setSceneAndVisibleRect(B, visible);
    setHorizontalRange(double(a), double(b));
}

void SignalEnergyGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Calls QGraphicsView's handler directly, not BaseGraphicsView's.
    QGraphicsView::keyPressEvent(event);
}

void SignalEnergyGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    QPen pen(QColor(QStringLiteral("#009FE3")));
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    // With the world matrix off the caption is placed in viewport pixels; save and restore put
    // back the pen and the matrix state.
    painter->setWorldMatrixEnabled(false);
    const QString caption = QStringLiteral("Signal Energy");
    painter->drawText(topLeftTextPos(painter, caption), caption);
    painter->restore();
}

void SignalEnergyGraphicsView::viewVerticalRangeChanged(double height)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(model->currentChannel(), ColSignalEnergyVerticalRange), height, Qt::UserRole);
}

void SignalEnergyGraphicsView::viewHorizontalRangeChanged(double left, double right)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Negative edges become 0 before conversion, so a left of -12.5 is stored as 0.
    model->setVisibleRange(model->currentChannel(), quint64(std::max(0.0, left)), quint64(std::max(0.0, right)));
}

void SignalEnergyGraphicsView::viewRectChanged(const QRectF &visible)
{
    // Ten pixels cover a different scene size after each zoom, so the line's grab size is renewed
    // with every view rectangle.
    m_energyItem->setLineSize(tenPixelSize());
    m_energyItem->setViewRect(visible);
    const QPointF cursor = mapToScene(viewport()->mapFromGlobal(QCursor::pos()));
    // The value label follows the mouse only while the cursor is inside the visible rectangle;
    // otherwise it keeps its last x.
    if (visible.contains(cursor))
        m_energyItem->setLabelX(cursor.x());
}

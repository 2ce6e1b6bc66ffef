/*
 * Keeps the trace and separator items in step with the channel model singleton. Slots read the
 * columns they need and push them into the items, and the zoom and scroll hooks write the new
 * ranges back for the current channel. On data arrival the order is: the samples, then the scene
 * and window, then the threshold kind and lines, then the separators. Each background paint
 * rereads the sample rate and window columns to label the times at the window's edges.
 */
#include "views/TimeGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "model/NumericHelpers.h"
#include "views/ContinuousGraphicsItem.h"
#include "views/SeparatorsGraphicsItem.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>

namespace {

const QColor captionColor(QStringLiteral("#009FE3"));

// The check runs when the queued slot executes, not when the signal was sent, so a channel that
// stopped being current in between is dropped.
bool isCurrent(int channel)
{
    return channel == ChannelConfigModel::instance()->currentChannel();
}

} // namespace

TimeGraphicsView::TimeGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    setShiftZoomsVertically(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_continuousItem = new ContinuousGraphicsItem;
    scene()->addItem(m_continuousItem);
    m_separatorsItem = new SeparatorsGraphicsItem;
    scene()->addItem(m_separatorsItem);
    m_separatorsItem->setColumns(ColTimelineStart, ColTimelineEnd);
    setDragMode(QGraphicsView::ScrollHandDrag);
    m_continuousItem->setSpikeColor(Qt::lightGray);
    m_continuousItem->setTraceColor(Qt::lightGray);
    // The stored thresholds are ADC counts; the labels show microvolts.
    m_continuousItem->setLabelScale(0.25);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &TimeGraphicsView::slotChannelChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &TimeGraphicsView::slotChannelStateChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::thresholdTypeChanged, this, &TimeGraphicsView::slotThresholdTypeChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::timeRangeChanged, this, &TimeGraphicsView::slotTimeRangeChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::timeseriesReady, this, &TimeGraphicsView::slotDataAvailable,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::timestampsReady, this, &TimeGraphicsView::slottimestampsReady,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::verticalRangeChanged, this, &TimeGraphicsView::slotVerticalRangeChanged,
            Qt::QueuedConnection);
    setFocusPolicy(Qt::ClickFocus);
}

void TimeGraphicsView::slotChannelChanged(int channel)
{
    const int state = ChannelConfigModel::instance()->value(channel, ColState).toInt();
    // Reapplies the new channel's state and threshold type, then resets both colours and empties
    // the trace until slotDataAvailable brings that channel's samples.
    slotChannelStateChanged(channel, ChannelState(state));
    slotThresholdTypeChanged(channel);
    m_continuousItem->setSpikeColor(Qt::lightGray);
    m_continuousItem->setTraceColor(Qt::lightGray);
    m_continuousItem->clearData();
}

void TimeGraphicsView::slotChannelStateChanged(int channel, ChannelState state)
{
    if (!isCurrent(channel))
        return;
    m_continuousItem->setLinesInteractive(state != StateDetecting);
    if (state == StateDetecting) {
        // The old spikes are no longer those of the coming detection.
        m_continuousItem->setTraceColor(Qt::lightGray);
        m_continuousItem->setSpikeTimestamps(channel, QVector<quint32>());
    }
}

void TimeGraphicsView::slotThresholdTypeChanged(int channel)
{
    if (!isCurrent(channel))
        return;
    bool shown = false;
    // Threshold column: 0 shows a single line, 1 shows a pair of lines, and 2 or 3 hide them. The
    // shown flag is applied only after one of these cases.
    switch (ChannelConfigModel::instance()->value(channel, ColThreshold).toInt()) {
    case 0:
        m_continuousItem->setDualThreshold(false);
        shown = true;
        break;
    case 1:
        m_continuousItem->setDualThreshold(true);
        shown = true;
        break;
    case 2:
    case 3:
        break;
    default:
        return; // None leaves the lines as they are
    }
    m_continuousItem->setThresholdLinesShown(shown);
}

void TimeGraphicsView::slotTimeRangeChanged(int channel, qulonglong start, qulonglong end)
{
    if (!isCurrent(channel))
        return;
    setHorizontalRange(double(start), double(end));
}

void TimeGraphicsView::slotVerticalRangeChanged(int channel)
{
    if (!isCurrent(channel))
        return;
    const double r = ChannelConfigModel::instance()->value(channel, ColTimelineVerticalRange).toDouble();
    // The stored range is a full height, so it is split evenly about the zero line: a range of 800
    // gives -400 to 400.
    setVerticalRange(-r / 2.0, r / 2.0);
}

void TimeGraphicsView::slotDataAvailable(uint channel, RawDataAccum accum)
{
    if (!isCurrent(int(channel)))
        return;
    show();
    const QVector<QVariant> v =
        ChannelConfigModel::instance()->values(int(channel), {ColTimelineStart, ColTimelineEnd});
    // Without both Timeline columns the samples cannot be placed, so the item is left untouched.
    if (v.size() != 2)
        return;
    m_continuousItem->setSamples(accum.samples(), v.at(0).toLongLong(), v.at(1).toLongLong());
    // The geometry is set after setSamples because updateSceneGeometry reads the continuous item's
    // bounding rectangle.
    updateSceneGeometry(int(channel));
    updateThresholdKind();
    // A view made after its channel became current has seen no threshold
    // type yet: without this its lines would stay hidden.
    slotThresholdTypeChanged(int(channel));
    m_separatorsItem->rebuild(int(channel), 10, true, true);
}

void TimeGraphicsView::slottimestampsReady(uint channel, QVector<quint32> timestamps)
{
    if (!isCurrent(int(channel)))
        return;
    // The trace turns from light grey to dark grey once the channel's spikes are known.
    // slotChannelStateChanged turns it back when detection starts again.
    m_continuousItem->setTraceColor(QColor(Qt::darkGray).darker(200));
    m_continuousItem->setSpikeTimestamps(int(channel), timestamps);
    viewport()->update();
}

void TimeGraphicsView::slotZoomChanged(zoomType step)
{
    // A hidden view ignores zoom steps, so only the view on screen changes its range.
    if (isVisible())
        applyZoomType(step);
}

void TimeGraphicsView::updateSceneGeometry(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QRectF B = m_continuousItem->boundingRect();
    const QVector<QVariant> v = model->values(channel, {ColVisibleStart, ColVisibleEnd, ColTimelineVerticalRange});
    if (v.size() != 3)
        return;
    const qint64 a = v.at(0).toLongLong();
    const qint64 b = v.at(1).toLongLong();
    QRectF visible = B;
    // A stored vertical range of 0 means none is set yet. In that case the whole item is shown and
    // its height becomes the stored range. Otherwise the stored visible start and end choose the
    // window over the item's full height: a start of 1000 and an end of 3000 give x 1000 with a
    // width of 2000.
    if (v.at(2).toDouble() == 0.0)
        model->setData(model->index(channel, ColTimelineVerticalRange), B.height(), Qt::UserRole);
    else
        visible = QRectF(double(a), B.top(), double(b - a), B.height());
    setSceneAndVisibleRect(B, visible);
    // The vertical range is set to the item's full height here, whichever branch chose the window.
    setVerticalRange(B.top(), B.bottom());
    m_separatorsItem->setTenPixelSize(tenPixelSize());
    m_separatorsItem->setSceneRect(B);
}

void TimeGraphicsView::updateThresholdKind()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The threshold is dual only when the current channel's Threshold column is 1, matching case 1
    // of slotThresholdTypeChanged.
    m_continuousItem->setDualThreshold(model->value(model->currentChannel(), ColThreshold).toInt() == 1);
}

void TimeGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Neither zoom keys nor unit digits here: the trace has no spikes to assign.
    QGraphicsView::keyPressEvent(event);
}

void TimeGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QVector<QVariant> v = model->values(model->currentChannel(),
                                              {ColSampleRate, ColTimelineStart, ColVisibleStart, ColVisibleEnd});
    QPen pen(captionColor);
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    painter->setWorldMatrixEnabled(false);
    if (v.size() == 4) {
        // Example: rate 20000, Timeline Start 40000 and Visible Start 10000 give 50000 x 0.05 =
        // 2500 ms for the left label.
        const double r = v.at(0).toDouble();
        const double s = v.at(1).toDouble();
        // A rate of 0 gives an infinite time, which formats as no text.
        const QString left = r > 0 ? formatMilliseconds((s + v.at(2).toDouble()) * (1000.0 / r)) : QString();
        const QString right = r > 0 ? formatMilliseconds((s + v.at(3).toDouble()) * (1000.0 / r)) : QString();
        painter->drawText(bottomLeftTextPos(painter, left), left);
        painter->drawText(bottomRightTextPos(painter, right), right);
    }
    const QString caption = QStringLiteral("Continuous Data");
    painter->drawText(topLeftTextPos(painter, caption), caption);
    painter->restore();
}

void TimeGraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QPen pen(Qt::darkGray);
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    // A dashed cosmetic line marks y 0 across the exposed rectangle and stays one pixel wide at
    // any zoom.
    painter->drawLine(QLineF(int(rect.left()), 0.0, int(rect.right()), 0.0));
}

void TimeGraphicsView::viewVerticalRangeChanged(double height)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The height is written with UserRole, the same role updateSceneGeometry uses when it stores
    // the first height.
    model->setData(model->index(model->currentChannel(), ColTimelineVerticalRange), height, Qt::UserRole);
}

void TimeGraphicsView::viewHorizontalRangeChanged(double left, double right)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Negative scene edges are clamped to 0 before the cast, since converting a negative double to
    // quint64 has no defined result.
    model->setVisibleRange(model->currentChannel(), quint64(std::max(0.0, left)), quint64(std::max(0.0, right)));
}

void TimeGraphicsView::viewRectChanged(const QRectF &visible)
{
    m_continuousItem->setLineSizes(tenPixelSize());
    m_continuousItem->setViewRect(visible);
    // The labels follow the cursor's scene x only while the cursor lies inside the window.
    // Otherwise they stay where they were.
    const QPointF cursor = mapToScene(viewport()->mapFromGlobal(QCursor::pos()));
    if (visible.contains(cursor))
        m_continuousItem->setLabelsX(cursor.x());
}

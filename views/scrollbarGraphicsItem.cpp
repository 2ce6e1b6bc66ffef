/*
 * Keeps the overview thumb in step with the window stored in ChannelConfigModel and sends drags
 * and steps back to it. refresh reads the window's start and end from the columns the page
 * selects, sizes the thumb to the window and places it at the start. Pressing sets m_dragging,
 * itemChange clamps x while it is set, and releasing asks the model to move the slice to the
 * dropped x. Moves are only requests: the thumb jumps to the window the model took when
 * sliderChanged arrives.
 */
#include "views/scrollbarGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "views/TimeViewGeometry.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

scrollbarGraphicsItem::scrollbarGraphicsItem(QGraphicsItem *parent) : CursorShapeGraphicsItem(parent)
{
    // Not selectable: hovering the thumb keeps the cursor as it is.
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);
    connect(ChannelConfigModel::instance(), &ChannelConfigModel::sliderChanged, this,
            &scrollbarGraphicsItem::slotSliderChanged, Qt::QueuedConnection);
}

void scrollbarGraphicsItem::slotSliderChanged(int channel, SliderType type)
{
    // Other slider types are ignored; the channel is passed through unchecked.
    if (type == SliderWindows)
        refresh(channel);
}

void scrollbarGraphicsItem::refresh(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // A ColPage above zero selects the spike-slice columns, otherwise the time-slice columns.
    const bool spikes = model->value(channel, ColPage).toInt() > 0;
    const QVector<QVariant> v = spikes ? model->values(channel, {ColTimespikeStart, ColTimespikeEnd})
                                       : model->values(channel, {ColTimelineStart, ColTimelineEnd});
    // Without exactly two values the thumb keeps its previous window.
    if (v.size() != 2)
        return;
    m_windowStart = v.at(0).toInt();
    m_windowEnd = v.at(1).toInt();
    prepareGeometryChange();
    // The thumb is as wide as the window, but never narrower than the minimum: 1000 to 1003 with a
    // minimum of 4 gives width 4, while 1000 to 5000 gives 4000.
    m_thumbRect = QRectF(0, 0, std::max(m_minThumbSize.width(), double(m_windowEnd) - m_windowStart),
                         m_trackRect.height());
    setPos(m_windowStart, m_trackRect.top());
    // The first view's viewport is updated as well as the item, since the thumb's size and
    // position changed.
    if (scene() && !scene()->views().isEmpty())
        scene()->views().first()->viewport()->update();
    update();
}

void scrollbarGraphicsItem::stepBack()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int page = model->value(model->currentChannel(), ColPage).toInt();
    // A negative start is clamped to 0 before the unsigned conversion.
    model->moveCurrentSlice(quint64(std::max(0, m_windowStart)), page != 0 ? 1 : 3);
}

void scrollbarGraphicsItem::stepForward()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int page = model->value(model->currentChannel(), ColPage).toInt();
    model->moveCurrentSlice(quint64(std::max(0, m_windowEnd)), page == 0 ? 2 : 0);
}

void scrollbarGraphicsItem::moveWindowTo(qint64 x)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int page = model->value(model->currentChannel(), ColPage).toInt();
    // Clamped in 64 bits, so positions left of the recording start request 0.
    model->moveCurrentSlice(quint64(std::max<qint64>(0, x)), page == 0 ? 2 : 0);
}

void scrollbarGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QLinearGradient gradient(QPointF(0, m_thumbRect.top()), QPointF(0, m_thumbRect.top() + m_thumbRect.height()));
    // While dragging, the resting colours are reversed; hovering uses the lighter pair.
    if (m_dragging) {
        gradient.setColorAt(0, m_bottomColor);
        gradient.setColorAt(1, m_topColor);
    } else if (isUnderMouse()) {
        gradient.setColorAt(0, m_hoverTopColor);
        gradient.setColorAt(1, m_hoverBottomColor);
    } else {
        gradient.setColorAt(0, m_topColor);
        gradient.setColorAt(1, m_bottomColor);
    }
    QPen pen(QColor(QStringLiteral("#009FE3")));
    // A cosmetic pen keeps the outline one pixel wide at any zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(gradient);
    painter->drawRect(m_thumbRect);
}

void scrollbarGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = true;
    // Accepting makes the thumb the mouse grabber, so it receives the moves and the release.
    event->accept();
    QGraphicsItem::mousePressEvent(event);
}

void scrollbarGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Cleared first so that later position changes, such as the snap done by refresh, pass
    // unclamped.
    m_dragging = false;
    QGraphicsItem::mouseReleaseEvent(event);
    // The dropped x goes to the model; the thumb stays there until the model reports the window it
    // took.
    moveWindowTo(qint64(pos().x()));
}

QVariant scrollbarGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Only drags are constrained: y stays fixed, x is limited by the track ends and the thumb
    // width, and the returned point replaces the proposed one.
    if (m_dragging && change == QGraphicsItem::ItemPositionChange) {
        const QPointF p = pos();
        const double x = TimeViewGeometry::clampThumbX(value.toPointF().x(), p.x(), m_trackRect.left(),
                                                        m_trackRect.right(), m_thumbRect.width());
        return QPointF(x, p.y());
    }
    return QGraphicsItem::itemChange(change, value);
}

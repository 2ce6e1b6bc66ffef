/*
 * Shows the current channel's whole recording as a strip stretched to the widget, with the
 * boundary markers and the thumb as scene items over a black background. setRange lays the scene
 * out through TimeViewGeometry from the recording's start to its end, stores the track rectangle
 * that drawBackground outlines, and refits the view. The thumb is refreshed both there and on each
 * queued timeRangeChanged. A left click that no item accepts steps the thumb towards the clicked
 * side.
 */
#include "views/ScrollRangeGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "views/SeparatorsGraphicsItem.h"
#include "views/TimeViewGeometry.h"
#include "views/scrollbarGraphicsItem.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ScrollRangeGraphicsView::ScrollRangeGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    // Parented to the view, so the scene, and with it the items added below, is deleted with the
    // view.
    auto *scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
    setScene(scene);
    // Mouse tracking on both the widget and its viewport, so move events reach the view and its
    // items without a button held.
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setAttribute(Qt::WA_MouseTracking);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setStyleSheet(QStringLiteral("QGraphicsView { border-style: none; }"));
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    m_thumb = new scrollbarGraphicsItem;
    scene->addItem(m_thumb);
    m_separatorsItem = new SeparatorsGraphicsItem;
    // Boundaries are placed relative to the recording's Start and End.
    m_separatorsItem->setColumns(ColStart, ColEnd);
    scene->addItem(m_separatorsItem);
    connect(ChannelConfigModel::instance(), &ChannelConfigModel::timeRangeChanged, this,
            &ScrollRangeGraphicsView::slotTimeRangeChanged, Qt::QueuedConnection);
}

void ScrollRangeGraphicsView::setRange(qint64 start, qint64 end, int thickness)
{
    m_rangeStart = start;
    m_rangeEnd = end;
    m_thickness = thickness;
    // Scene and track rectangle come from the same start, end and thickness, so the track outline
    // always lies inside the scene.
    const QRectF sceneRect = TimeViewGeometry::stripSceneRect(start, end, thickness);
    m_trackRect = TimeViewGeometry::stripTrackRect(start, end, thickness);
    scene()->setSceneRect(sceneRect);
    // Five pixels under the transform before the fit below: the thumb's minimum size.
    const QPointF a = mapToScene(QPoint(0, 0));
    const QPointF b = mapToScene(QPoint(5, 5));
    // Absolute values keep both sizes positive whatever direction the transform maps each axis.
    m_thumb->setToolTipOffset(QSizeF(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    m_thumb->setTrackRect(m_trackRect);
    m_thumb->refresh(ChannelConfigModel::instance()->currentChannel());
    // IgnoreAspectRatio scales each axis on its own: the whole recording fills the width and the
    // thickness fills the height.
    fitInView(sceneRect, Qt::IgnoreAspectRatio);
}

void ScrollRangeGraphicsView::updateSeparators()
{
    m_separatorsItem->setSceneRect(sceneRect());
    m_separatorsItem->rebuild(ChannelConfigModel::instance()->currentChannel(), 25, false, false);
}

void ScrollRangeGraphicsView::slotTimeRangeChanged(int channel, qulonglong, qulonglong)
{
    m_thumb->refresh(channel);
}

void ScrollRangeGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // Refit after every resize so the strip stays stretched over the new viewport.
    fitInView(sceneRect(), Qt::IgnoreAspectRatio);
}

void ScrollRangeGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    QPen pen(QColor(QStringLiteral("#009FE3")));
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The cosmetic pen keeps the outline one pixel wide however strongly the scene is stretched.
    painter->drawRect(m_trackRect);
}

void ScrollRangeGraphicsView::mousePressEvent(QMouseEvent *event)
{
    // The base class passes the press to the scene first; if an item such as the thumb takes it,
    // the event comes back accepted and no step is made.
    QGraphicsView::mousePressEvent(event);
    const Qt::MouseButtons buttons = event->buttons();
    if (!(buttons & Qt::LeftButton) || (buttons & Qt::RightButton) || event->isAccepted())
        return;
    const double x = mapToScene(event->pos()).x();
    // Strictly right of the thumb's position steps forward; a click exactly at it steps back.
    if (x > m_thumb->pos().x())
        m_thumb->stepForward();
    else
        m_thumb->stepBack();
}

void ScrollRangeGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
}

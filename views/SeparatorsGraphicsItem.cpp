/*
 * Owns one labelled vertical marker per file boundary inside a window, as child items of an item
 * that paints nothing. rebuild discards the old markers, reads the channel's Separators and the
 * two window columns, and creates a marker at each offset TimeViewGeometry::separatorsInWindow
 * yields, labelled with its absolute position offset plus start. Markers are laid out over the
 * stored scene rectangle, so setSceneRect must come before rebuild. setSceneRect also lays out
 * existing markers again, keeping their x.
 */
#include "views/SeparatorsGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "views/TimeViewGeometry.h"
#include "views/verticalGraphicsItem.h"

#include <QGraphicsScene>

SeparatorsGraphicsItem::SeparatorsGraphicsItem(QGraphicsItem *parent)
    : QGraphicsItem(parent), m_separatorsColumn(ColSeparators), m_startColumn(ColTimelineStart),
      m_endColumn(ColTimelineEnd)
{
    // With ItemHasNoContents Qt never calls paint; only the child markers are drawn.
    setFlag(QGraphicsItem::ItemHasNoContents);
}

SeparatorsGraphicsItem::~SeparatorsGraphicsItem()
{
    removeMarkers();
}

void SeparatorsGraphicsItem::setColumns(int startColumn, int endColumn)
{
    m_startColumn = startColumn;
    m_endColumn = endColumn;
}

void SeparatorsGraphicsItem::removeMarkers()
{
    for (verticalGraphicsItem *marker : qAsConst(m_markers)) {
        // A marker is taken out of its scene first, if it has one, and then deleted.
        if (marker->scene())
            marker->scene()->removeItem(marker);
        delete marker;
    }
    // The list is emptied so that no deleted pointer is visited again.
    m_markers.clear();
}

void SeparatorsGraphicsItem::rebuild(int channel, int percent, bool withMilliseconds, bool labelsDraggable)
{
    removeMarkers();
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(
        channel, {m_separatorsColumn, m_startColumn, m_endColumn, ColSampleRate});
    // On an unexpected result the old markers are already gone, so the window shows none.
    if (v.size() != 4)
        return;
    m_positions = v.at(0).toStringList();
    const quint64 start = v.at(1).toULongLong();
    const quint64 end = v.at(2).toULongLong();
    const int rate = v.at(3).toInt();
    for (quint64 offset : TimeViewGeometry::separatorsInWindow(m_positions, start, end)) {
        auto *marker = new verticalGraphicsItem(this);
        marker->setSliderType(0);
        marker->setInteractive(false, labelsDraggable);
        marker->setShown(false);
        marker->setTipMode(false);
        // Uses the rectangle from the last setSceneRect, an empty rectangle if none was given yet.
        marker->setRange(m_sceneRect, m_sceneRect.left(), m_sceneRect.right(), percent);
        marker->setSuffix(QString());
        // The label is the absolute recording position, offset + start, while the marker itself
        // sits at the offset within the window.
        marker->setMarker(offset, TimeViewGeometry::separatorText(offset + start, rate, withMilliseconds));
        marker->setZValue(7);
        marker->setDifferenceLabel();
        marker->setShown(true);
        m_markers.append(marker);
    }
    update();
}

void SeparatorsGraphicsItem::setSceneRect(const QRectF &rect)
{
    m_sceneRect = rect;
    m_sceneRectSet = true;
    relayoutMarkers();
}

void SeparatorsGraphicsItem::relayoutMarkers()
{
    // Before the first setSceneRect there is no rectangle to lay out against.
    if (!m_sceneRectSet)
        return;
    for (verticalGraphicsItem *marker : qAsConst(m_markers)) {
        // The x is read before setRange and written back after it, so only the marker's y can
        // change here.
        const double x = marker->pos().x();
        marker->setRange(m_sceneRect, m_sceneRect.top(), m_sceneRect.bottom(), 20);
        marker->setPos(x, marker->pos().y());
    }
}

void SeparatorsGraphicsItem::setTenPixelSize(const QSizeF &size)
{
    // Ten pixels to each side: the markers' grab area is 20 pixels wide.
    for (verticalGraphicsItem *marker : qAsConst(m_markers))
        marker->setToolTipOffset(size);
}

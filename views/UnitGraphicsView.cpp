/*
 * Shows one unit handed in by setUnitData. Each call clears the scene, builds a fresh spread item
 * in the unit's configured colour, and fits both the scene and the visible rectangle to its
 * bounds. drawBackground writes the visible start and end times, the caption and the waveform
 * count over a black fill, and drawForeground draws the zero line.
 */
#include "views/UnitGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/UnitEditMenu.h"
#include "views/PlotGeometry.h"
#include "views/UnitGraphicsItem.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

UnitGraphicsView::UnitGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString UnitGraphicsView::caption(int unit)
{
    return unit == 0 ? tr("Unsorted") : tr("Unit ") + QString::number(unit);
}

void UnitGraphicsView::setUnitData(const QVector<double> &mean, const QVector<double> &deviation, int unit,
                                   int count, int halfHeight)
{
    // clear deletes the previous item, and m_item is replaced right after, so it never keeps a
    // deleted item.
    scene()->clear();
    m_colour = ConfigModel::instance()->unitColor(unit);
    // setMeanAndSpread overwrites this unit number with unit.
    m_item = new UnitGraphicsItem(0);
    m_item->setColor(m_colour);
    m_item->setMeanAndSpread(mean, unit, deviation, halfHeight);
    scene()->addItem(m_item);
    m_unit = unit;
    m_waveformCount = count;
    const QRectF r = m_item->boundingRect();
    // Scene and visible rectangle are the same, so the band fills the view from -halfHeight to
    // +halfHeight.
    setSceneAndVisibleRect(r, r);
    viewport()->update();
}

void UnitGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons().testFlag(Qt::RightButton)) {
        auto *menu = new UnitEditMenu(this, m_unit);
        menu->exec(QCursor::pos());
        menu->deleteLater();
    }
    // Every press is accepted and the base's press handling is never called, so buttons other than
    // the right one do nothing.
    event->accept();
}

void UnitGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    if (!isSceneSet())
        return;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int rate = model->value(model->currentChannel(), ColSampleRate).toInt();
    // Without a rate the times are unknown: no time labels rather than "inf ms".
    const QString left = PlotGeometry::timeLabel(qMax(0.0, rect.x()), rate);
    // The right label gives the time at the visible right edge and is placed beside the left
    // label.
    const QString right = PlotGeometry::timeLabel(rect.x() + rect.width(), rate);
    const QString count = tr("n = ") + QString::number(m_waveformCount);
    const QString title = caption(m_unit);

    painter->save();
    painter->setWorldMatrixEnabled(false);
    painter->setPen(QPen(QColor("#009FE3"), 0));
    if (!left.isEmpty())
        painter->drawText(bottomLeftTextPos(painter, left), left);
    if (!right.isEmpty())
        painter->drawText(
            PlotGeometry::bottomRightTextPosBeside(painter->fontMetrics(), viewport()->rect(), right, left), right);
    painter->setPen(QPen(m_colour, 0));
    // The caption and count use the unit's colour, while the time labels use the fixed blue.
    painter->drawText(topLeftTextPos(painter, title), title);
    // A narrow unit view (many units side by side) puts the count below the caption.
    painter->drawText(PlotGeometry::topRightTextPosBeside(painter->fontMetrics(), viewport()->rect(), count, title),
                      count);
    painter->restore();
}

void UnitGraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    painter->save();
    painter->setPen(QPen(QBrush(Qt::darkGray), 0, Qt::DashLine));
    // The zero line spans the exposed rectangle's width at y = 0, which is the value zero in the
    // negated scene.
    painter->drawLine(QPoint(int(rect.x()), 0), QPoint(int(rect.x() + rect.width()), 0));
    painter->restore();
}

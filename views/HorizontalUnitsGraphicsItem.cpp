/*
 * Builds a strip of ticked labels under a plot. setLabels makes one child text item for each x,
 * setRect moves the labels to the strip's bottom, and thinLabels hides those that would crowd at
 * the current zoom. The needed spacing in item units follows the view's scale, so thinning runs
 * again on every paint and on nearly every item change.
 */
#include "views/HorizontalUnitsGraphicsItem.h"

#include "app/UiPalette.h"
#include "views/AlignedTextItem.h"
#include "views/HistogramGeometry.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

HorizontalUnitsGraphicsItem::HorizontalUnitsGraphicsItem(QGraphicsItem *parent)
    : QGraphicsItem(parent), m_lineColor(UiPalette::sliderLineColor)
{
    setFlags(QGraphicsItem::ItemSendsGeometryChanges | QGraphicsItem::ItemSendsScenePositionChanges);
}

void HorizontalUnitsGraphicsItem::setLabels(const QMap<int, QString> &labels)
{
    // The label list is emptied before the children are deleted, so nothing that runs during the
    // deletions can reach a freed label.
    m_labelItems.clear();
    m_labels.clear();
    qDeleteAll(childItems());
    m_labels = labels;
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        auto *label = new AlignedTextItem(this);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        label->setText(it.value());
        label->setPos(it.key(), m_rect.bottom());
        // Ignoring transformations keeps the text at pixel size while the strip itself scales.
        label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        m_labelItems.append(label);
    }
    thinLabels();
    update();
}

void HorizontalUnitsGraphicsItem::setRect(const QRectF &rect)
{
    prepareGeometryChange();
    m_rect = rect;
    for (AlignedTextItem *label : qAsConst(m_labelItems))
        label->setPos(label->pos().x(), m_rect.bottom());
    thinLabels();
}

void HorizontalUnitsGraphicsItem::thinLabels()
{
    if (m_labelItems.isEmpty())
        return;
    const QGraphicsScene *s = scene();
    if (!s || s->views().isEmpty())
        return;
    const QGraphicsView *view = s->views().last();
    bool invertible = false;
    // deviceTransform maps item units to the view's pixels, and its inverse turns the pixel
    // spacing back into item units.
    const QTransform inverse = deviceTransform(view->viewportTransform()).inverted(&invertible);
    if (!invertible)
        return;
    // The spacing is twice the first label's width in the default font: a 20-pixel label asks for
    // 40 pixels, which at 2 pixels per unit is 20 units.
    const double pixels = 2.0 * QFontMetricsF(QFont()).horizontalAdvance(m_labelItems.first()->text());
    m_spacing = std::abs(inverse.map(QLineF(0, 0, pixels, 0)).dx());
    QVector<double> xs;
    xs.reserve(m_labelItems.size());
    for (const AlignedTextItem *label : qAsConst(m_labelItems))
        xs.append(label->pos().x());
    const QVector<bool> shown = HistogramGeometry::thinnedLabels(xs, m_spacing);
    for (int i = 0; i < m_labelItems.size(); ++i)
        m_labelItems[i]->setVisible(shown[i]);
}

QRectF HorizontalUnitsGraphicsItem::boundingRect() const
{
    return m_rect;
}

QPainterPath HorizontalUnitsGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(m_rect);
    return path;
}

void HorizontalUnitsGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    thinLabels();
    QPen pen(m_lineColor);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // Ticks hang down from the base line for a quarter of the strip's height: with top 100 and
    // height 20 they end at 105.
    const double tickEnd = m_rect.top() + 0.25 * m_rect.height();
    for (const AlignedTextItem *label : qAsConst(m_labelItems))
        if (label->isVisible())
            painter->drawLine(QLineF(label->pos().x(), m_rect.top(), label->pos().x(), tickEnd));
    painter->drawLine(QLineF(m_rect.left(), m_rect.top(), m_rect.right(), m_rect.top()));
}

QVariant HorizontalUnitsGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Child add and remove changes arrive while setLabels rebuilds the labels, so they are
    // skipped; every other change re-thins, including position and scene changes.
    if (!m_labelItems.isEmpty() && change != ItemChildRemovedChange && change != ItemChildAddedChange)
        thinLabels();
    return QGraphicsItem::itemChange(change, value);
}

/*
 * Keeps a draggable threshold line in step with one column of the channel model, in both
 * directions. Model signals for the slider, the current channel and the data call readChannel,
 * which moves the line to minus the stored value. A user drag goes through itemChange instead,
 * which clamps the move, turns the height into a value and writes it back. m_dragging is set
 * between press and release, and while it is set the model's echoes of that write are ignored. The
 * child label shows the value and slides along the line, and paint leaves a gap in the line around
 * it.
 */
#include "views/HorizontalGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "views/AlignedTextSliderItem.h"
#include "views/PlotGeometry.h"

#include <QGraphicsScene>
#include <QPainter>

HorizontalGraphicsItem::HorizontalGraphicsItem(QGraphicsItem *parent) : CursorShapeGraphicsItem(parent)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);
    m_label = new AlignedTextSliderItem(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // ItemIgnoresTransformations keeps the label's text at a fixed pixel size whatever the zoom.
    m_label->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable |
                      QGraphicsItem::ItemIgnoresTransformations | QGraphicsItem::ItemSendsGeometryChanges);
    m_label->setHorizontalOnly();
    m_label->setZValue(1);
    m_label->setSuffix(QString(QChar(0x03BC)) + QLatin1Char('V'));
}

HorizontalGraphicsItem::~HorizontalGraphicsItem()
{
    delete m_label;
}

void HorizontalGraphicsItem::setColumn(int column)
{
    m_column = column;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // UniqueConnection lets setColumn be called again without each signal then reaching a slot
    // twice; the model signals have no effect before the first call.
    connect(model, &ChannelConfigModel::sliderChanged, this, &HorizontalGraphicsItem::slotSliderChanged,
            Qt::UniqueConnection);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &HorizontalGraphicsItem::slotChannelChanged,
            Qt::UniqueConnection);
    connect(model, &ChannelConfigModel::dataChanged, this, &HorizontalGraphicsItem::slotDataChanged,
            Qt::UniqueConnection);
}

QRectF HorizontalGraphicsItem::sceneBounds() const
{
    // Falls back to the limit rectangle while the item is in no scene.
    return scene() ? scene()->sceneRect() : m_limitRect;
}

void HorizontalGraphicsItem::updateBounds()
{
    // prepareGeometryChange must come before m_bounds changes, so the scene can drop the old area
    // from its index and repaint it.
    prepareGeometryChange();
    const QRectF s = sceneBounds();
    // The bounds are in item coordinates, where the line lies at y 0, and span the full scene
    // width; with halfHeight 4 they run from y -4 to 4.
    m_bounds = QRectF(s.left(), -m_halfHeight, s.width(), 2.0 * m_halfHeight);
}

void HorizontalGraphicsItem::setLimitRect(const QRectF &rect)
{
    m_limitRect = rect;
    updateBounds();
    placeLabelAlongX();
    // Re-reads the current value using the item's own slider type, so the call passes the type
    // filter in slotSliderChanged; it does nothing during a drag.
    slotSliderChanged(ChannelConfigModel::instance()->currentChannel(), SliderType(m_sliderType));
}

void HorizontalGraphicsItem::setViewRect(const QRectF &rect)
{
    m_viewRect = rect;
    placeLabelAlongX();
}

void HorizontalGraphicsItem::setLabelX(double x)
{
    m_label->setPos(x, m_label->pos().y());
    update();
}

void HorizontalGraphicsItem::placeLabelAlongX()
{
    const double width = m_label->textSizeInParent().width();
    // The right limit subtracts the label's width, so the whole label stays inside the visible
    // rectangle with a margin at each side.
    m_label->placeAlongX(m_viewRect.left() + m_labelMargin, m_viewRect.right() - (m_labelMargin + width), 10);
    // placeAlongX puts the label on the line; keep it inside the scene again.
    placeLabelVertically(pos().y());
    update();
}

void HorizontalGraphicsItem::placeLabelVertically(double y)
{
    const QRectF s = sceneBounds();
    // labelOffset gives the label's y relative to the line: zero while the label fits, otherwise
    // the shift that brings it back inside the scene.
    m_label->setPos(m_label->pos().x(), PlotGeometry::labelOffset(y, m_halfHeight, s.top(), s.bottom()));
}

void HorizontalGraphicsItem::setShown(bool shown)
{
    m_wantVisible = shown;
    // m_wantVisible keeps the owner's wish so that slotDataChanged can apply it again; the line
    // shows only when it is wished and the column is not blank.
    setVisible(shown && !columnIsBlank());
}

bool HorizontalGraphicsItem::columnIsBlank() const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    return model->data(model->index(model->currentChannel(), m_column), Qt::DisplayRole).toString().isEmpty();
}

QRectF HorizontalGraphicsItem::boundingRect() const
{
    return m_bounds;
}

void HorizontalGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen pen(m_lineColor);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter->setPen(pen);
    // Without a visible, non-empty label the line is drawn in one piece.
    if (!m_label->isVisible() || m_label->text().isEmpty()) {
        painter->drawLine(QLineF(m_bounds.left(), 0.0, m_bounds.right(), 0.0));
        return;
    }
    const double labelX = m_label->pos().x();
    const double width = m_label->textSizeInParent().width();
    // The line stops one margin short of the label on each side: with margin 4 and a label at x 50
    // that is 30 wide, the gap runs from 46 to 84.
    painter->drawLine(QLineF(m_bounds.left(), 0.0, labelX - m_labelMargin, 0.0));
    painter->drawLine(QLineF(labelX + width + m_labelMargin, 0.0, m_bounds.right(), 0.0));
}

void HorizontalGraphicsItem::setToolTipOffset(const QSizeF &size)
{
    m_labelMargin = size.width();
    m_halfHeight = size.height();
    updateBounds();
}

Qt::CursorShape HorizontalGraphicsItem::cursorShape(const QPointF &) const
{
    return Qt::SizeVerCursor;
}

void HorizontalGraphicsItem::readChannel(int channel)
{
    // There is nothing to read until setColumn has given a column.
    if (m_column < 0)
        return;
    const int v = ChannelConfigModel::instance()->value(channel, m_column).toInt();
    m_label->setValue(v);
    // Scene y grows downwards, so value v belongs at y -v. limitDrag only bounds the side the move
    // heads for: from y 0 with a limit top of -100, a value of 120 puts the line at -100 while the
    // label still reads 120.
    const double y = PlotGeometry::limitDrag(-double(v), pos().y(), m_limitRect.top(), m_limitRect.bottom());
    placeLabelVertically(y);
    setPos(pos().x(), y);
    if (scene())
        scene()->update(m_limitRect);
}

void HorizontalGraphicsItem::slotSliderChanged(int channel, SliderType type)
{
    // Only signals for this line's slider type count, and none during a drag, so the model's echo
    // of a drag cannot move the line under the mouse.
    if (int(type) != m_sliderType || m_dragging)
        return;
    readChannel(channel);
}

void HorizontalGraphicsItem::slotChannelChanged(int channel)
{
    if (!m_dragging)
        readChannel(channel);
}

void HorizontalGraphicsItem::slotDataChanged(const QModelIndex &, const QModelIndex &, const QVector<int> &)
{
    // Any model change may blank the column, so visibility is checked again on each one.
    setShown(m_wantVisible);
}

void HorizontalGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Set before the base handler, so every position change during this drag is treated in
    // itemChange as a move by the user.
    m_dragging = true;
    CursorShapeGraphicsItem::mousePressEvent(event);
}

void HorizontalGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    CursorShapeGraphicsItem::mouseReleaseEvent(event);
    // Ends the hover and mouse state that the drag left behind.
    setEnabled(false);
    setEnabled(true);
}

QVariant HorizontalGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange) {
        const QPointF proposed = value.toPointF();
        if (!m_dragging)
            return QPointF(pos().x(), proposed.y());
        const double y = PlotGeometry::limitDrag(proposed.y(), pos().y(), m_limitRect.top(), m_limitRect.bottom());
        // lineValue truncates minus y: y -37.6 gives 37, and y 12.4 gives -12.
        const int v = PlotGeometry::lineValue(y);
        // The model is written only when the whole-number value changes, not on every fractional
        // move.
        if (v != m_label->value()) {
            m_label->setValue(v);
            ChannelConfigModel *model = ChannelConfigModel::instance();
            if (m_column >= 0)
                model->setData(model->index(model->currentChannel(), m_column), v, Qt::DisplayRole);
        }
        placeLabelVertically(y);
        return QPointF(pos().x(), y);
    }
    if (change == ItemVisibleChange && value.toBool())
        readChannel(ChannelConfigModel::instance()->currentChannel());
    return CursorShapeGraphicsItem::itemChange(change, value);
}

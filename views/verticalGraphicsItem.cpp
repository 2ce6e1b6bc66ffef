/*
 * Shows a channel value as a vertical line at the matching x, with a child label showing the
 * value. PlotGeometry maps values to x and back through m_limitRect and the value range, so
 * setRange must come before any placement or drag. A drag starts in mousePressEvent, goes through
 * itemChange, which clamps x, converts it to a value, updates the label and may write it, and ends
 * in mouseReleaseEvent, which always writes. The other way, model signals call refreshFromModel
 * and moveToValue, but not while a drag is running. m_column starts at ChannelColumnCount, which
 * isBound treats as unbound.
 */
#include "views/verticalGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "views/AlignedTextSliderItem.h"
#include "views/PlotGeometry.h"

#include <QGraphicsScene>
#include <QPainter>

verticalGraphicsItem::verticalGraphicsItem(QGraphicsItem *parent) : CursorShapeGraphicsItem(parent)
{
    // ItemSendsGeometryChanges is what makes itemChange receive ItemPositionChange.
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);
    m_label = new AlignedTextSliderItem(this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // ItemIgnoresTransformations keeps the label's text at screen size whatever the view's zoom.
    m_label->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable |
                      QGraphicsItem::ItemIgnoresTransformations | QGraphicsItem::ItemSendsGeometryChanges);
    m_label->setVerticalOnly();
    // The default suffix is microvolts; setSuffix replaces it.
    m_label->setSuffix(QString(QChar(0x03BC)) + QLatin1Char('V'));
    m_label->setZValue(1);
}

verticalGraphicsItem::~verticalGraphicsItem()
{
    delete m_label;
}

void verticalGraphicsItem::bindColumn(int column, bool writeWhileDragging)
{
    m_column = column;
    m_writeWhileDragging = writeWhileDragging;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // UniqueConnection keeps repeated bindColumn calls from connecting the same slot twice.
    connect(model, &ChannelConfigModel::sliderChanged, this, &verticalGraphicsItem::slotSliderChanged,
            Qt::UniqueConnection);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &verticalGraphicsItem::slotChannelChanged,
            Qt::UniqueConnection);
    connect(model, &ChannelConfigModel::dataChanged, this, &verticalGraphicsItem::slotDataChanged,
            Qt::UniqueConnection);
}

void verticalGraphicsItem::setInteractive(bool on, bool keepLabelDraggable)
{
    CursorShapeGraphicsItem::setInteractive(on);
    if (!keepLabelDraggable)
        m_label->setFlags(QGraphicsItem::ItemIgnoresTransformations);
}

void verticalGraphicsItem::setShown(bool shown)
{
    m_wantVisible = shown;
    // The requested state is kept so that slotDataChanged can re-check blankness later.
    setVisible(shown && !columnIsBlank());
}

bool verticalGraphicsItem::columnIsBlank() const
{
    if (!isBound())
        return false;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    return model->data(model->index(model->currentChannel(), m_column), Qt::DisplayRole).toString().isEmpty();
}

int verticalGraphicsItem::xOfValue(double v) const
{
    return PlotGeometry::valueToX(v, m_limitRect, m_valueMin, m_valueRange, m_sliderType == SliderTEnergy);
}

void verticalGraphicsItem::setRange(const QRectF &rect, double valueMin, double valueMax, int percent)
{
    m_valueMin = valueMin;
    m_valueMax = valueMax;
    m_valueRange = valueMax - valueMin;
    m_limitRect = rect;
    prepareGeometryChange();
    // The bounds span the rectangle's full height and a band of 2 * m_halfWidth around the item's
    // own x = 0. The item's position carries the value.
    m_bounds = QRectF(-m_halfWidth, rect.top(), 2.0 * m_halfWidth, rect.height());
    m_label->placeAlongY(rect.top(), rect.bottom(), percent);
}

void verticalGraphicsItem::moveToValue(double v)
{
    const double x = xOfValue(v);
    setPos(x, pos().y());
    placeLabelHorizontally(x);
    // The whole limit rectangle is repainted, since the old line position lies inside it as well.
    if (scene())
        scene()->update(m_limitRect);
}

void verticalGraphicsItem::setMarker(quint64 value, const QString &text)
{
    m_label->setText(text);
    moveToValue(double(value));
}

void verticalGraphicsItem::refreshFromModel()
{
    const int v = isBound() ? ChannelConfigModel::instance()->value(
                                  ChannelConfigModel::instance()->currentChannel(), m_column).toInt()
                            : 0;
    m_label->setValue(v);
    moveToValue(v);
}

void verticalGraphicsItem::setTipMode(bool tip)
{
    m_tipInsteadOfLabel = tip;
    // In tip mode the value shows as a tool tip, and the label is hidden.
    setTipEnabled(tip);
    m_label->setVisible(!tip);
}

void verticalGraphicsItem::setDifferenceLabel()
{
    m_label->setCompositionMode(QPainter::CompositionMode_Difference);
}

void verticalGraphicsItem::setSuffix(const QString &suffix)
{
    m_label->setSuffix(suffix);
}

void verticalGraphicsItem::placeLabelHorizontally(double x)
{
    const QRectF s = scene() ? scene()->sceneRect() : m_limitRect;
    const double w = 0.6 * m_label->textSizeInParent().width();
    m_label->setPos(PlotGeometry::labelOffset(x, w, s.left(), s.right()), m_label->pos().y());
}

QRectF verticalGraphicsItem::boundingRect() const
{
    return m_bounds;
}

void verticalGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen pen(m_lineColor);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter->setPen(pen);
    const double x = m_bounds.left() + m_halfWidth;
    // Without a visible, non-empty label, the line is drawn whole. Otherwise it breaks where the
    // label sits: with bounds from 0 to 100 and a label at y = 40 that is 12 high, the line runs 0
    // to 40 and 52 to 100. qMax and qMin keep the gap inside the bounds.
    if (!m_label->isVisible() || m_label->text().isEmpty()) {
        painter->drawLine(QLineF(x, m_bounds.top(), x, m_bounds.bottom()));
        return;
    }
    const double gapTop = m_label->pos().y();
    const double gapBottom = gapTop + m_label->textSizeInParent().height();
    painter->drawLine(QLineF(x, m_bounds.top(), x, qMax(m_bounds.top(), gapTop)));
    painter->drawLine(QLineF(x, qMin(m_bounds.bottom(), gapBottom), x, m_bounds.bottom()));
}

void verticalGraphicsItem::setToolTipOffset(const QSizeF &size)
{
    prepareGeometryChange();
    m_halfWidth = size.width();
    // The band is widened symmetrically around x = 0 to plus and minus the size's width.
    m_bounds.setLeft(-m_halfWidth);
    m_bounds.setWidth(2.0 * m_halfWidth);
}

Qt::CursorShape verticalGraphicsItem::cursorShape(const QPointF &) const
{
    return Qt::SizeHorCursor;
}

QString verticalGraphicsItem::toolTipText(const QPointF &) const
{
    return QString::number(m_label->value());
}

void verticalGraphicsItem::slotSliderChanged(int, SliderType type)
{
    // Updates are skipped while dragging, so the model's echo of the drag's own writes cannot pull
    // the line back.
    if (int(type) == m_sliderType && !m_dragging)
        refreshFromModel();
}

void verticalGraphicsItem::slotChannelChanged(int)
{
    // On a channel change, any line with a nonzero slider type reloads its value.
    if (m_sliderType != 0 && !m_dragging)
        refreshFromModel();
}

void verticalGraphicsItem::slotDataChanged(const QModelIndex &, const QModelIndex &, const QVector<int> &)
{
    // Any data change re-checks whether the column has gone blank or come back.
    setShown(m_wantVisible);
}

void verticalGraphicsItem::writeValue(int v)
{
    if (!isBound())
        return;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(model->currentChannel(), m_column), v, Qt::DisplayRole);
}

void verticalGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The flag is set before the base handler, so the moves it triggers are treated as a drag.
    m_dragging = true;
    CursorShapeGraphicsItem::mousePressEvent(event);
}

void verticalGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    // The final value goes out even when it never changed during the drag.
    writeValue(m_label->value());
    setEnabled(false);
    setEnabled(true);
    CursorShapeGraphicsItem::mouseReleaseEvent(event);
}

QVariant verticalGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange) {
        const QPointF proposed = value.toPointF();
        if (!m_dragging)
            return QPointF(proposed.x(), pos().y());
        const double x = PlotGeometry::limitDrag(proposed.x(), pos().x(), m_limitRect.left(), m_limitRect.right());
        const int v = PlotGeometry::xToValue(x, m_limitRect, m_valueMin, m_valueRange, m_sliderType == SliderTEnergy);
        // A value is written only when the integer value changes, so small moves within one value
        // write nothing.
        if (v != m_label->value()) {
            m_label->setValue(v);
            if (m_writeWhileDragging)
                writeValue(v);
        }
        placeLabelHorizontally(x);
        // The clamped x is returned with y pinned, so the line moves only sideways.
        return QPointF(x, pos().y());
    }
    return CursorShapeGraphicsItem::itemChange(change, value);
}

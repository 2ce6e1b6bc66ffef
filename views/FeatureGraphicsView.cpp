/*
 * Draws the current channel's spikes as a scatter over two features and turns mouse gestures into
 * a spike selection. The constructor builds a fixed scene: two axis lines, two name labels, one
 * FeatureGraphicsItem for the points and an empty lasso path item. It also connects the channel
 * and config model signals queued. setPair and the slots change the pair, point size or data and
 * then lay the scene out again. A left press snapshots point positions and unit visibility into
 * m_gesturePoints and m_gestureVisible, each move tests the growing lasso against that snapshot,
 * and the release drops it and emits one waveform selection event.
 */
#include "views/FeatureGraphicsView.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "panels/EditMenu.h"
#include "views/AlignedTextItem.h"
#include "views/FeatureGraphicsItem.h"
#include "views/SpikePicking.h"

#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Reads the ColFeatures cell of the current channel; every caller tests the result with ! before
// use, so a channel without feature data is skipped.
FeaturesAccum currentFeatures()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    return model->value(model->currentChannel(), ColFeatures).value<FeaturesAccum>();
}

QString featureName(int feature)
{
    return featureNames.value(feature);
}

} // namespace

// The axis lines and labels get z -1 so that they sit below scene items left at the default z of
// 0.
FeatureGraphicsView::FeatureGraphicsView(int xFeature, int yFeature, QWidget *parent, bool inGrid)
    : BaseGraphicsView(parent), m_inGrid(inGrid)
{
    // No scroll bars and zoom on both axes: the view shows the fixed square scene that layoutScene
    // sets.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setZoomBothAxes(true);

    // Cosmetic pens keep the axes one pixel wide at any zoom.
    QPen red(Qt::red);
    red.setCosmetic(true);
    QPen green(Qt::green);
    green.setCosmetic(true);
    m_xAxisLine = new QGraphicsLineItem;
    m_xAxisLine->setPen(red);
    m_xAxisLine->setZValue(-1);
    m_yAxisLine = new QGraphicsLineItem;
    m_yAxisLine->setPen(green);
    m_yAxisLine->setZValue(-1);

    m_xLabel = new AlignedTextItem;
    m_xLabel->setColor(Qt::red);
    m_yLabel = new AlignedTextItem;
    m_yLabel->setColor(Qt::green);
    // ItemIgnoresTransformations keeps the names at screen size while the scene is zoomed.
    for (AlignedTextItem *label : {m_xLabel, m_yLabel}) {
        label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        label->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->setZValue(-1);
    }
    // Turned so that the y name reads upwards along its axis.
    m_yLabel->setTransform(QTransform().rotate(270, Qt::ZAxis));

    scene()->addItem(m_xAxisLine);
    scene()->addItem(m_yAxisLine);
    scene()->addItem(m_xLabel);
    scene()->addItem(m_yLabel);
    // The pair must be stored before showLabels, which reads it.
    m_xFeature = xFeature;
    m_yFeature = yFeature;
    showLabels();

    m_item = new FeatureGraphicsItem;
    scene()->addItem(m_item);
    m_item->setFeatures(m_xFeature, m_yFeature);
    layoutScene();

    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Queued connections run the slots from the event loop after the model's emitting call has
    // returned.
    connect(model, &ChannelConfigModel::twoDAxisChanged, this, &FeatureGraphicsView::slotAxisChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::visibleUnitsChanged, this, &FeatureGraphicsView::slotVisibleUnitsChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::featuresChanged, this, &FeatureGraphicsView::slotFeaturesChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &FeatureGraphicsView::slotChannelChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::waveformSelectionChanged, this, &FeatureGraphicsView::slotSelectionChanged,
            Qt::QueuedConnection);
    connect(ConfigModel::instance(), &ConfigModel::pointSizeChanged, this,
            &FeatureGraphicsView::slotPointSizeChanged, Qt::QueuedConnection);

    // The lasso item starts with an empty path; presses and moves replace its path, and the
    // release empties it again.
    m_lassoPen = QPen(Qt::white);
    m_lassoPen.setCosmetic(true);
    m_lassoItem = scene()->addPath(QPainterPath(), m_lassoPen, QBrush());
    // StrongFocus lets the view receive key presses by click and by tab.
    setFocusPolicy(Qt::StrongFocus);
}

FeatureGraphicsView::~FeatureGraphicsView() = default;

void FeatureGraphicsView::showLabels()
{
    m_xLabel->setText(featureName(m_xFeature));
    m_yLabel->setText(featureName(m_yFeature));
}

// Does nothing while the channel has no features, leaving the previous rect. Otherwise the scene
// is 300 x 300 centred on the origin, the axes span ±100, leaving a 50-unit margin, and the labels
// sit at the axis ends; (0, -100) is the top of the screen because scene y grows downwards.
void FeatureGraphicsView::layoutScene()
{
    if (!currentFeatures())
        return;
    const QRectF rect(-150, -150, 300, 300);
    setSceneAndVisibleRect(rect, rect);
    m_xLabel->setPos(100, 0);
    m_yLabel->setPos(0, -100);
    m_xAxisLine->setLine(-100, 0, 100, 0);
    m_yAxisLine->setLine(0, -100, 0, 100);
    viewport()->update();
}

// Labels, point item and layout are refreshed together, so all three always show the same pair.
void FeatureGraphicsView::setPair(int x, int y)
{
    m_xFeature = x;
    m_yFeature = y;
    showLabels();
    m_item->setFeatures(x, y);
    layoutScene();
}

// Grid views keep the pair the grid gives them; a column other than ColTwoDX or ColTwoDY changes
// nothing.
void FeatureGraphicsView::slotAxisChanged(int, ChannelColumn axis, FeatureID newFeature)
{
    if (m_inGrid)
        return;
    if (axis == ColTwoDX)
        m_xFeature = newFeature;
    else if (axis == ColTwoDY)
        m_yFeature = newFeature;
    else
        return;
    setPair(m_xFeature, m_yFeature);
}

// A missing value reads as an invalid QVariant and so as feature 0. A grid view stores the pair
// but leaves its labels and item as they are.
void FeatureGraphicsView::slotChannelChanged(int channel)
{
    const auto v = ChannelConfigModel::instance()->values(channel, {ColTwoDX, ColTwoDY});
    m_xFeature = v.value(0).toInt();
    m_yFeature = v.value(1).toInt();
    if (!m_inGrid)
        setPair(m_xFeature, m_yFeature);
}

// The data of the slice changed, so the item is handed the same pair again to take the new points.
void FeatureGraphicsView::slotFeaturesChanged(int)
{
    m_item->setFeatures(m_xFeature, m_yFeature);
    layoutScene();
    viewport()->update();
}

void FeatureGraphicsView::slotPointSizeChanged(int size)
{
    m_item->setPointSize(size);
    viewport()->update();
}

void FeatureGraphicsView::slotSelectionChanged(int)
{
    viewport()->update();
}

void FeatureGraphicsView::slotVisibleUnitsChanged(int, QStringList)
{
    viewport()->update();
}

// After each zoom or pan the item gets the base's scene size of ten pixels.
void FeatureGraphicsView::viewRectChanged(const QRectF &)
{
    m_item->setTenPixelSize(tenPixelSize());
}

// Gives one flag per record, in the order of features->units(). isUnitVisible is asked once per
// distinct unit and cached in shown: units {3, 3, 5, 3} make two model queries. Returns an empty
// vector when the channel has no features.
QVector<bool> FeatureGraphicsView::visibleRecords() const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int channel = model->currentChannel();
    const FeaturesAccum features = currentFeatures();
    QVector<bool> visible;
    if (!features)
        return visible;
    const QVector<int> units = features->units();
    QHash<int, bool> shown;
    visible.resize(units.size());
    for (int i = 0; i < units.size(); ++i) {
        auto it = shown.find(units[i]);
        if (it == shown.end())
            it = shown.insert(units[i], model->isUnitVisible(channel, units[i]));
        visible[i] = it.value();
    }
    return visible;
}

void FeatureGraphicsView::mousePressEvent(QMouseEvent *event)
{
    // Minimal viewport updates hold for the gesture; the release switches them off again.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    if (event->button() == Qt::RightButton) {
        // A right click drops any lasso under way and opens the unit menu at the cursor; the menu
        // is freed through the event loop after exec returns.
        m_lasso.reset();
        m_lassoItem->setPath(QPainterPath());
        auto *menu = new EditMenu(this, 0);
        if (!menu->isEmpty())
            menu->exec(QCursor::pos());
        menu->deleteLater();
    } else if (event->button() == Qt::LeftButton) {
        // The lasso starts at the press point in scene coordinates.
        const QPointF p = mapToScene(event->pos());
        m_lasso = std::make_unique<QPainterPath>(p);
        m_lassoItem->setPath(*m_lasso);
        const FeaturesAccum features = currentFeatures();
        m_gesturePoints.clear();
        m_gestureVisible.clear();
        if (features) {
            // The points and visibility are taken once here; moves reuse them rather than querying
            // the item and model again.
            m_gesturePoints = m_item->pointsOf(features);
            m_gestureVisible = visibleRecords();
            QVector<int> selection;
            // Without Ctrl the selection starts empty, so a press beside every point clears it.
            if (event->modifiers() & Qt::ControlModifier)
                selection = features->selectedSpikes();
            // The hit radius is a twentieth of the scene height: 300 / 20 = 15 scene units for the
            // rect layoutScene sets.
            const int hit = SpikePicking::nearestPoint(m_gesturePoints, m_gestureVisible, p,
                                                       sceneRect().height() / 20);
            if (hit >= 0)
                selection.append(hit);
            features->setSelection(selection);
        }
        viewport()->update();
    }
    // The base handler runs for every button, after the selection has been set.
    BaseGraphicsView::mousePressEvent(event);
}

void FeatureGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    // A move with Ctrl held leaves the lasso and selection as they are. A move without Ctrl
    // replaces the whole selection with the points inside the path, including a selection kept by
    // a Ctrl press.
    if (m_lasso && !(event->modifiers() & Qt::ControlModifier)) {
        m_lasso->lineTo(mapToScene(event->pos()));
        m_lassoItem->setPath(*m_lasso);
        const FeaturesAccum features = currentFeatures();
        if (features) {
            features->setSelection(SpikePicking::pointsInPath(m_gesturePoints, m_gestureVisible, *m_lasso));
            m_item->update();
        }
        viewport()->update();
    }
    BaseGraphicsView::mouseMoveEvent(event);
}

void FeatureGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    // The snapshot is dropped on every release, so the next gesture takes fresh points.
    if (m_lasso) {
        m_lasso.reset();
        m_lassoItem->setPath(QPainterPath());
    }
    m_gesturePoints.clear();
    m_gestureVisible.clear();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The event is emitted on every release, right button included; during the gesture the
    // selection changed silently.
    model->emitChannelEvent(model->currentChannel(), EventWaveformSelection);
    viewport()->update();
    // After the final repaint, automatic viewport updates stay off until the next press.
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    BaseGraphicsView::mouseReleaseEvent(event);
}

// A black fill under the points; drawForeground draws nothing.
void FeatureGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
}

void FeatureGraphicsView::drawForeground(QPainter *, const QRectF &)
{
}

/*
 * Overlays the current channel's spike waveforms with unit means and edit-line segments, and turns
 * mouse and keys into selections and unit edits according to the channel's edit mode. Queued model
 * signals rebuild the scene: featuresChanged lays it out, reloads segments from the model's lines,
 * reselects from them and refreshes the means. In mode 0 a dragged cut line selects the waveforms
 * it crosses; in mode 1 presses create or drag segments, and the unassigned lines select by
 * intersection. Each handled release emits one waveform selection event, and storeLines writes
 * segments back before menus, assignments and edited channel switches.
 */
#include "views/WaveformGraphicsView.h"

#include "engine/UnitAssignment.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/EditLinesData.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "panels/EditMenu.h"
#include "views/PlotGeometry.h"
#include "views/UnitGraphicsItem.h"
#include "views/segmentGraphicsItem.h"
#include "views/waveformGraphicsItems.h"

#include <QCursor>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

FeaturesAccum featuresOf(int channel)
{
    return model()->value(channel, ColFeatures).value<FeaturesAccum>();
}

UnitAccum unitsOf(int channel)
{
    return model()->value(channel, ColUnits).value<UnitAccum>();
}

QVector<double> toVector(const arma::vec &v)
{
    QVector<double> out(int(v.n_elem));
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

} // namespace

WaveformGraphicsView::WaveformGraphicsView(QWidget *parent)
    : BaseGraphicsView(parent), m_shownChannel(model()->currentChannel())
{
    setPlainUnitKeys(false);
    setDragMode(QGraphicsView::RubberBandDrag);
    // The cut line lives outside any scene between drags: pressSelect adds it and the release
    // removes it.
    m_cutLine = new QGraphicsLineItem(0, 0, 0, 0);
    m_cutLine->hide();
    m_waveformItem = new waveformGraphicsItems;
    m_waveformItem->setZValue(0);
    scene()->addItem(m_waveformItem);

    // The model emits on whatever thread changed it; the view follows on its own turn.
    ChannelConfigModel *m = model();
    connect(m, &ChannelConfigModel::featuresChanged, this, &WaveformGraphicsView::slotFeaturesChanged,
            Qt::QueuedConnection);
    connect(m, &ChannelConfigModel::visibleUnitsChanged, this, &WaveformGraphicsView::slotVisibleUnitsChanged,
            Qt::QueuedConnection);
    connect(m, &ChannelConfigModel::currentChannelChanged, this, &WaveformGraphicsView::slotChannelChanged,
            Qt::QueuedConnection);
    connect(m, &ChannelConfigModel::unitsChanged, this, &WaveformGraphicsView::slotUnitsChanged,
            Qt::QueuedConnection);
    connect(m, &ChannelConfigModel::waveformSelectionChanged, this, &WaveformGraphicsView::slotSelectionChanged,
            Qt::QueuedConnection);
    connect(m, &ChannelConfigModel::waveformEditModeChanged, this,
            &WaveformGraphicsView::slotWaveformEditModeChanged, Qt::QueuedConnection);

    setFocusPolicy(Qt::StrongFocus);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

WaveformGraphicsView::~WaveformGraphicsView()
{
    // Mid-drag the cut line belongs to the scene and is taken out first; otherwise no scene owns
    // it and it is deleted here.
    if (m_cutLine->scene())
        m_cutLine->scene()->removeItem(m_cutLine);
    delete m_cutLine;
}

int WaveformGraphicsView::sceneHalfHeight(int lo, int hi)
{
    // An empty range (lo above hi) gets a default half height of 100.
    if (lo > hi)
        return 100;
    const qint64 m = std::max(std::llabs(qint64(lo)), std::llabs(qint64(hi)));
    // The larger magnitude plus a tenth, kept within 1 to 2^30: lo -200 and hi 150 give 200 + 20 =
    // 220, and lo = hi = 0 gives 1. It is computed in 64 bits, so the magnitude of INT_MIN fits.
    return int(std::max<qint64>(1, std::min<qint64>(m + qint64(m * 0.1), 1 << 30)));
}

int WaveformGraphicsView::editMode() const
{
    return model()->value(m_shownChannel, ColEditMode).toInt();
}

// ---- model signals ----

void WaveformGraphicsView::slotChannelChanged(int channel)
{
    // Lines edited on the old channel are written while m_shownChannel still names it; after the
    // switch below they would go to the new channel.
    if (m_linesDirty)
        storeLines();
    m_linesDirty = false;
    for (UnitGraphicsItem *item : qAsConst(m_unitItems)) {
        scene()->removeItem(item);
        delete item;
    }
    m_unitItems.clear();
    removeAllSegments();
    m_currentSegment = nullptr;
    m_shownChannel = channel;
    // The new channel's slice is drawn once its featuresChanged has laid the
    // scene out for it.
    m_waveformItem->setFeatures(FeaturesAccum());
    viewport()->update();
}

void WaveformGraphicsView::slotUnitsChanged(int channel)
{
    if (channel != m_shownChannel)
        return;
    // Items are reused in list order, and extra items are made or removed to match the unit count.
    // A unit number without a record is skipped and uses no item.
    if (const UnitAccum units = unitsOf(m_shownChannel)) {
        const QVector<int> numbers = units->unitNumbers(false);
        int j = 0;
        for (int u : numbers) {
            const std::optional<UnitRecord> r = units->find(u);
            if (!r)
                continue;
            if (j >= m_unitItems.size()) {
                auto *item = new UnitGraphicsItem(0);
                scene()->addItem(item);
                m_unitItems.append(item);
            }
            UnitGraphicsItem *item = m_unitItems.at(j++);
            item->setColor(ConfigModel::instance()->unitColor(r->unitNumber));
            item->setMean(toVector(r->mean), r->unitNumber);
            // The means lie above the waveforms (z 0) and below the segments and the cut line (z
            // 5).
            item->setZValue(3);
        }
        while (m_unitItems.size() > j) {
            UnitGraphicsItem *item = m_unitItems.takeLast();
            scene()->removeItem(item);
            delete item;
        }
    }
    // Invalidating all layers makes background and foreground redraw too, not only the items.
    scene()->invalidate(sceneRect(), QGraphicsScene::AllLayers);
    viewport()->update();
}

void WaveformGraphicsView::slotFeaturesChanged(int channel)
{
    if (channel != m_shownChannel)
        return;
    // Without features only the waveform item is emptied; segments and unit means stay as they
    // are.
    if (!featuresOf(m_shownChannel)) {
        m_waveformItem->setFeatures(FeaturesAccum());
        return;
    }
    // The scene must be laid out and the waveform item filled before selectFromLines tests the
    // reloaded lines against the waveforms.
    updateSceneRect();
    loadLines();
    selectFromLines();
    slotUnitsChanged(channel);
}

void WaveformGraphicsView::slotVisibleUnitsChanged(int channel, QStringList)
{
    slotUnitsChanged(channel);
}

void WaveformGraphicsView::slotSelectionChanged(int)
{
    viewport()->update();
}

void WaveformGraphicsView::slotWaveformEditModeChanged(int)
{
    // Only a switch to mode 0 acts: unassigned lines are dropped, and those with units are stored
    // into them.
    if (editMode() != 0)
        return;
    dropUnassignedSegments();
    storeLines();
    viewport()->update();
}

void WaveformGraphicsView::updateSceneRect()
{
    const int n = model()->value(m_shownChannel, ColSamplesPerWaveform).toInt();
    // sceneHalfHeight(1, 0) is the empty-range default of 100, used when the channel has no
    // features.
    int e = sceneHalfHeight(1, 0);
    if (const FeaturesAccum features = featuresOf(m_shownChannel)) {
        int lo = 0, hi = 0;
        features->sampleRange(lo, hi);
        e = sceneHalfHeight(lo, hi);
        // The waveform item gets the larger magnitude without the 10% margin (0 for an empty
        // range) and the sample count.
        m_waveformItem->setRange(lo > hi ? 0 : std::max(std::abs(lo), std::abs(hi)), n);
        m_waveformItem->setFeatures(features);
    }
    // A waveform of fewer than two samples still gets a scene one sample wide.
    const QRectF r(0, -e, std::max(1, n - 1), 2 * e);
    setSceneAndVisibleRect(r, r);
    // 48 samples per waveform give a scene 47 units wide, from x = 0 to 47.
    fitScene();
}

// ---- edit lines ----

segmentGraphicsItem *WaveformGraphicsView::createSegment(const QLineF &line, int unit)
{
    auto *segment = new segmentGraphicsItem;
    segment->setEndsMovable(true);
    // The pixel size fixes the size of the segment's handles at the current zoom; viewRectChanged
    // refreshes it.
    segment->setPixelSize(tenPixelSize());
    segment->setZValue(5);
    segment->setEnds(line);
    segment->setUnit(unit);
    scene()->addItem(segment);
    m_segments.append(segment);
    segment->show();
    segment->setEndToolTips(true);
    return segment;
}

void WaveformGraphicsView::removeSegment(segmentGraphicsItem *segment)
{
    m_segments.removeOne(segment);
    // Clearing m_currentSegment here keeps later moves and releases from using the deleted
    // segment.
    if (segment == m_currentSegment)
        m_currentSegment = nullptr;
    scene()->removeItem(segment);
    delete segment;
}

void WaveformGraphicsView::removeAllSegments()
{
    while (!m_segments.isEmpty())
        removeSegment(m_segments.first());
}

void WaveformGraphicsView::dropUnassignedSegments()
{
    scene()->clearSelection();
    // A copy is iterated, because removeSegment edits m_segments.
    const QList<segmentGraphicsItem *> all = m_segments;
    for (segmentGraphicsItem *segment : all)
        if (segment->unit() == 0)
            removeSegment(segment);
}

void WaveformGraphicsView::deselectSegments()
{
    for (segmentGraphicsItem *segment : qAsConst(m_segments))
        segment->setLineSelected(false);
}

void WaveformGraphicsView::storeLines()
{
    const QVariant linesValue = model()->value(m_shownChannel, ColEditLines);
    const UnitAccum units = unitsOf(m_shownChannel);
    // Nothing is stored without an edit-lines value or a units record.
    if (!linesValue.isValid() || !units)
        return;
    EditLinesData lines = linesValue.value<EditLinesData>();
    // Both stores are cleared and rebuilt from the segments. Unit 0 lines go into lines, and the
    // others go to their unit if it is still found; lines of a unit that has gone are dropped.
    lines.clear();
    units->clearLines();
    for (segmentGraphicsItem *segment : qAsConst(m_segments)) {
        const QLineF l = segment->line();
        if (segment->unit() == 0)
            lines.append(l);
        else if (units->find(segment->unit()))
            units->appendLines(segment->unit(), {l});
    }
}

void WaveformGraphicsView::loadLines()
{
    removeAllSegments();
    const QVariant linesValue = model()->value(m_shownChannel, ColEditLines);
    if (linesValue.isValid())
        for (const QLineF &l : linesValue.value<EditLinesData>().lines())
            createSegment(l, 0);
    if (const UnitAccum units = unitsOf(m_shownChannel))
        for (int u : units->unitNumbers(true))
            if (const std::optional<UnitRecord> r = units->find(u))
                for (const QLineF &l : r->lines)
                    createSegment(l, r->unitNumber);
}

void WaveformGraphicsView::selectFromLines()
{
    const FeaturesAccum features = featuresOf(model()->currentChannel());
    // With no features, or with neither segments nor a current segment, the selection is left
    // unchanged.
    if (!features || (m_segments.isEmpty() && !m_currentSegment))
        return;
    features->clearSelection();
    QVector<int> selection;
    // A waveform stays selected only if it crosses every unassigned line: the first line's
    // crossings start the set and each further line intersects it. std::set_intersection needs
    // both lists in ascending order. With no unassigned line the selection becomes empty.
    bool first = true;
    for (segmentGraphicsItem *segment : qAsConst(m_segments)) {
        if (segment->unit() != 0)
            continue;
        const QVector<int> crossing = m_waveformItem->waveformsCrossing(segment->line());
        if (first) {
            selection = crossing;
            first = false;
        } else {
            QVector<int> kept;
            std::set_intersection(selection.cbegin(), selection.cend(), crossing.cbegin(), crossing.cend(),
                                  std::back_inserter(kept));
            selection = kept;
        }
    }
    features->setSelection(selection);
}

void WaveformGraphicsView::viewRectChanged(const QRectF &)
{
    // The cached size is passed to every segment, so handles keep their pixel size at the new
    // zoom.
    m_tenPixels = tenPixelSize();
    for (segmentGraphicsItem *segment : qAsConst(m_segments))
        segment->setPixelSize(m_tenPixels);
    viewport()->update();
}

// ---- picking and the cut line ----

int WaveformGraphicsView::pickWaveform(const QPointF &p) const
{
    // No waveform is picked left of sample 0.
    if (p.x() < 0)
        return -1;
    const QSizeF ten = tenPixelSize();
    // The tolerance is the mean of ten pixels' width and height in scene units, truncated: (4, 12)
    // gives 8.
    const int t = int((ten.width() + ten.height()) * 0.5);
    return m_waveformItem->nearestWaveform(p.x(), p.y(), t);
}

void WaveformGraphicsView::pressSelect(const QPointF &p, Qt::KeyboardModifiers modifiers)
{
    const FeaturesAccum features = featuresOf(model()->currentChannel());
    if (features) {
        QVector<int> selection;
        // With Ctrl the picked waveform is added to the current selection; without it, the pick
        // replaces the selection, and a miss clears it.
        if (modifiers & Qt::ControlModifier)
            selection = features->selectedSpikes();
        const int i = pickWaveform(p);
        if (i != -1)
            selection.append(i);
        features->setSelection(selection);
    }
    if (!m_cutLine->scene())
        scene()->addItem(m_cutLine);
    m_cutLine->setPen(QPen(QBrush(Qt::white), 0));
    m_cutLine->setZValue(5);
    // The cut line starts as a point at the press, and moveSelect stretches it.
    m_cutLine->setLine(QLineF(p, p));
    m_cutLine->show();
    deselectSegments();
}

void WaveformGraphicsView::moveSelect(const QPointF &p, Qt::KeyboardModifiers modifiers)
{
    // During a Ctrl drag the selection made at the press is kept and the line stays as it is.
    if (!m_cutLine->isVisible() || (modifiers & Qt::ControlModifier))
        return;
    const FeaturesAccum features = featuresOf(model()->currentChannel());
    if (!features)
        return;
    features->clearSelection();
    m_cutLine->setLine(QLineF(m_cutLine->line().p1(), p));
    // Each move replaces the selection with the waveforms that cross the line from the press point
    // to the cursor.
    features->setSelection(m_waveformItem->waveformsCrossing(m_cutLine->line()));
}

void WaveformGraphicsView::pressLines(const QPoint &viewPos, const QPointF &p)
{
    QGraphicsItem *item = itemAt(viewPos);
    // An item of type UserType + 3 is taken as an end to drag, but only when its parent has type
    // UserType + 4 and is one of this view's segments; any other such item makes the press do
    // nothing.
    if (item && item->type() == QGraphicsItem::UserType + 3) {
        auto *segment = item->parentItem() && item->parentItem()->type() == QGraphicsItem::UserType + 4
                            ? static_cast<segmentGraphicsItem *>(item->parentItem())
                            : nullptr;
        if (!segment || !m_segments.contains(segment))
            return;
        m_currentSegment = segment;
        segment->setActiveEnd(item);
    } else {
        // A press anywhere else starts a new unassigned segment as a point at the press.
        m_currentSegment = createSegment(QLineF(p, p), 0);
    }
    deselectSegments();
    m_currentSegment->setLineSelected(true);
    // The lines are marked so that a channel switch stores them first.
    m_linesDirty = true;
}

void WaveformGraphicsView::releaseLines()
{
    if (!m_currentSegment)
        return;
    const QLineF l = m_currentSegment->line();
    // A click without a drag leaves no line.
    if (std::abs(l.dx()) <= 1e-12 && std::abs(l.dy()) <= 1e-12)
        removeSegment(m_currentSegment);
    m_currentSegment = nullptr;
}

// ---- mouse and keys ----

void WaveformGraphicsView::openEditMenu(int mode)
{
    // The segments are stored first, so the model holds the lines as drawn while the menu is open.
    storeLines();
    auto *menu = new EditMenu(this, mode);
    if (!menu->isEmpty())
        menu->exec(QCursor::pos());
    // After an assignment all segments are cleared; a later featuresChanged rebuilds them through
    // loadLines.
    if (menu->assignmentMade)
        removeAllSegments();
    else
        deselectSegments();
    menu->deleteLater();
}

void WaveformGraphicsView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const int mode = editMode();
    if (!featuresOf(m_shownChannel))
        return;
    if (event->buttons().testFlag(Qt::RightButton)) {
        openEditMenu(mode);
        return;
    }
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPointF p = mapToScene(event->pos());
    // The press's mode is kept, so move and release follow it even if the mode changes mid-drag.
    // Mode 2 does nothing on press but still marks it, so its release emits the event.
    m_pressMode = mode;
    if (mode == 0)
        pressSelect(p, event->modifiers());
    else if (mode == 1)
        pressLines(event->pos(), p);
    m_mousePressed = true;
    viewport()->update();
}

void WaveformGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mousePressed) {
        const QPointF p = mapToScene(event->pos());
        if (m_pressMode == 0) {
            moveSelect(p, event->modifiers());
        } else if (m_pressMode == 1 && m_currentSegment) {
            m_currentSegment->moveActiveEnd(p);
            selectFromLines();
            m_linesDirty = true;
        }
    }
    viewport()->update();
    QGraphicsView::mouseMoveEvent(event);
}

void WaveformGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release without a handled press (no features or a right press) emits nothing.
    if (!m_mousePressed)
        return;
    m_mousePressed = false;
    if (m_pressMode == 0) {
        m_cutLine->hide();
        if (m_cutLine->scene())
            m_cutLine->scene()->removeItem(m_cutLine);
    } else if (m_pressMode == 1) {
        releaseLines();
    }
    // One selection event per gesture, for the shown channel, whatever the mode.
    model()->emitChannelEvent(m_shownChannel, EventWaveformSelection);
    viewport()->update();
}

void WaveformGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Keys are swallowed while the view is unfocused or hidden and during a drag.
    if (!hasFocus() || !isVisible() || m_mousePressed) {
        event->accept();
        return;
    }
    const int mode = editMode();
    // In modes 1 and 2 with features, every key goes to editLineKey and none reaches the base's
    // handling.
    if (featuresOf(m_shownChannel) && (mode == 1 || mode == 2)) {
        editLineKey(event);
        event->accept();
        return;
    }
    BaseGraphicsView::keyPressEvent(event);
    viewport()->update();
}

void WaveformGraphicsView::editLineKey(QKeyEvent *event)
{
    const int unit = unitForKey(event->key());
    if (unit >= 0) {
        // Only unassigned lines take the unit: with none, a digit would make an
        // empty unit, an undo entry and a sort that changes nothing.
        const bool anyUnassigned = std::any_of(m_segments.cbegin(), m_segments.cend(),
                                               [](const segmentGraphicsItem *s) { return s->unit() == 0; });
        if (!anyUnassigned)
            return;
        // The lines are stored into the model before the segments are removed, so the model holds
        // them when the assignment runs.
        storeLines();
        removeAllSegments();
        {
            // Its signals reach the spike dispatcher queued, so it may go at once.
            UnitAssignment assignment;
            assignment.assignUnit(unit, 1, UnitAssign, 0);
        }
        if (const FeaturesAccum features = featuresOf(m_shownChannel))
            features->clearSelection();
        m_linesDirty = true;
        viewport()->update();
        return;
    }
    if (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        return;
    int deleted = 0;
    // A copy is iterated, because removing edits m_segments.
    const QList<segmentGraphicsItem *> all = m_segments;
    for (segmentGraphicsItem *segment : all) {
        if (segment->isSelected()) {
            removeSegment(segment);
            ++deleted;
        }
    }
    // Without a selected segment, Delete and Backspace do nothing.
    if (deleted == 0)
        return;
    storeLines();
    removeAllSegments();
    {
        UnitAssignment assignment;
        // The manual sort is asked for on the shown channel after its lines have been stored.
        emit assignment.applyManualSort(m_shownChannel);
    }
    m_linesDirty = true;
    viewport()->update();
}

// ---- drawing ----

void WaveformGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    if (!isSceneSet())
        return;
    const int rate = model()->value(m_shownChannel, ColSampleRate).toInt();
    // Without a rate the times are unknown: no time labels rather than "inf ms".
    const QString left = PlotGeometry::timeLabel(std::max(0.0, rect.x()), rate);
    const QString right = PlotGeometry::timeLabel(rect.x() + rect.width(), rate);
    painter->save();
    painter->setWorldMatrixEnabled(false);
    painter->setPen(QPen(QColor("#009FE3"), 0));
    if (!left.isEmpty())
        painter->drawText(bottomLeftTextPos(painter, left), left);
    if (!right.isEmpty())
        painter->drawText(bottomRightTextPos(painter, right), right);
    painter->restore();
}

void WaveformGraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    painter->save();
    painter->setPen(QPen(QBrush(Qt::darkGray), 0, Qt::DashLine));
    // A dashed line marks the value zero across the exposed width.
    painter->drawLine(QPoint(int(rect.x()), 0), QPoint(int(rect.x() + rect.width()), 0));
    painter->restore();
}

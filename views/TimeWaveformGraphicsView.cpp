/*
 * Shows the current channel's spike slice. The FeaturesAccum held in the model's Features column
 * supplies the waveforms and the selection, and setupScene turns the stored height and the spike
 * columns into the scene and window. Mouse gestures edit the selection directly on the
 * accumulator: a press picks one waveform or clears the selection, and a drag replaces it with the
 * band's hits. The release announces the change through the model.
 */
#include "views/TimeWaveformGraphicsView.h"

#include "views/SeparatorsGraphicsItem.h"

#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/NumericHelpers.h"
#include "panels/EditMenu.h"
#include "views/timeWaveformGraphicsItems.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Callers test the result and treat a false accumulator as no slice.
FeaturesAccum featuresOf(int channel)
{
    return ChannelConfigModel::instance()->value(channel, ColFeatures).value<FeaturesAccum>();
}

} // namespace

TimeWaveformGraphicsView::TimeWaveformGraphicsView(QWidget *parent) : BaseGraphicsView(parent)
{
    setShiftZoomsVertically(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    // The rubber band is a child widget driven by hand in the mouse handlers. Its visibility marks
    // a drag in progress.
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    m_rubberBand->hide();
    m_waveformItem = new timeWaveformGraphicsItems;
    scene()->addItem(m_waveformItem);
    m_separators = new SeparatorsGraphicsItem;
    scene()->addItem(m_separators);
    m_separators->setColumns(ColTimespikeStart, ColTimespikeEnd);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this,
            &TimeWaveformGraphicsView::slotChannelChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::featuresChanged, this, &TimeWaveformGraphicsView::slotFeaturesChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::visibleUnitsChanged, this,
            &TimeWaveformGraphicsView::slotVisibleUnitsChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::waveformSelectionChanged, this,
            &TimeWaveformGraphicsView::slotSelectionChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::spikeTimeRangeChanged, this,
            &TimeWaveformGraphicsView::slotSpikeTimeRangeChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::verticalRangeChanged, this,
            &TimeWaveformGraphicsView::slotVerticalRangeChanged, Qt::QueuedConnection);
    setFocusPolicy(Qt::StrongFocus);
}

double TimeWaveformGraphicsView::setupScene(int channel, bool refit)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    double h = model->value(channel, ColTimelineVerticalRange).toDouble();
    const FeaturesAccum features = featuresOf(channel);
    // The height is recomputed only when none is stored or a refit is asked for, and only when a
    // slice exists.
    if ((h == 0 || refit) && features) {
        int lo = 0;
        int hi = 0;
        features->sampleRange(lo, hi);
        // A slice without samples reports an inverted range: keep the height.
        if (lo <= hi) {
            // Example: samples from -200 to 150 give m = 200, g = 220 and a height of 440, stored
            // with UserRole.
            const double m = std::max(std::abs(double(lo)), std::abs(double(hi)));
            const double g = std::trunc(m * 0.1 + m);
            h = 2 * g;
            model->setData(model->index(channel, ColTimelineVerticalRange), h, Qt::UserRole);
        }
    }
    if (h != 0) {
        const auto v = model->values(channel, {ColVisibleSpikeStart, ColVisibleSpikeEnd,
                                                       ColTimespikeStart, ColTimespikeEnd});
        const qint64 c = v.value(0).toLongLong();
        const qint64 f = v.value(1).toLongLong();
        const qint64 s = v.value(2).toLongLong();
        const qint64 e = v.value(3).toLongLong();
        // Example: h = 440 gives a top of -220 and a height of 440. An odd h such as 441 loses its
        // half and gives the same rectangle.
        const int top = -int(h / 2);
        const int height = int(h / 2) - top;
        // Scene x 0 stands for Timespike Start, so the width is the slice's length e - s, and the
        // window begins at the visible spike start.
        const QRectF sceneRect(0, top, double(e - s), height);
        setSceneAndVisibleRect(sceneRect, QRectF(double(c), top, double(f - c), height));
        m_separators->setSceneRect(sceneRect);
    }
    // Returns 0 when no height was stored and none could be computed, which tells
    // slotFeaturesChanged to skip the geometry.
    return h;
}

void TimeWaveformGraphicsView::slotChannelChanged(int)
{
    // The new channel's featuresChanged follows and brings its slice.
}

void TimeWaveformGraphicsView::slotFeaturesChanged(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    if (channel != model->currentChannel())
        return;
    const FeaturesAccum features = featuresOf(channel);
    const auto v = model->values(channel, {ColTimespikeStart, ColTimespikeEnd, ColSamplesPerWaveform,
                                                   ColVisibleSpikeStart, ColVisibleSpikeEnd});
    if (features) {
        show();
        const qint64 a = v.value(0).toLongLong();
        const qint64 d = v.value(1).toLongLong();
        m_waveformLength = v.value(2).toInt();
        // With no height the item keeps its old geometry but still receives the slice below.
        const double h = setupScene(channel, false);
        if (int(h) != 0) {
            m_waveformItem->setGeometry(int(h), int(d - a), m_waveformLength);
            m_separators->rebuild(channel, 10, true, true);
        }
        m_waveformItem->setSlice(features, quint64(std::max<qint64>(0, a)));
    } else {
        // Without features the item gets an empty slice, while the window still follows the stored
        // visible spike range below.
        m_waveformItem->setSlice(FeaturesAccum(), 0);
    }
    setHorizontalRange(double(v.value(3).toLongLong()), double(v.value(4).toLongLong()));
    viewport()->update();
}

void TimeWaveformGraphicsView::slotVisibleUnitsChanged(int, QStringList)
{
    viewport()->update();
}

void TimeWaveformGraphicsView::slotSelectionChanged(int)
{
    viewport()->update();
}

void TimeWaveformGraphicsView::slotSpikeTimeRangeChanged(int, qulonglong min, qulonglong max)
{
    setHorizontalRange(double(min), double(max));
    // The range setters call no hook, but the bars-or-samples choice follows the zoom.
    viewRectChanged(visibleRect());
    viewport()->update();
}

void TimeWaveformGraphicsView::slotVerticalRangeChanged(int channel)
{
    const double h = ChannelConfigModel::instance()->value(channel, ColTimelineVerticalRange).toDouble();
    // The height is split about zero as in setupScene. The hook is then called by hand, for the
    // same reason as in slotSpikeTimeRangeChanged.
    setVerticalRange(-h / 2, h / 2);
    viewRectChanged(visibleRect());
    viewport()->update();
}

void TimeWaveformGraphicsView::slotZoomChanged(zoomType type)
{
    if (!isVisible())
        return;
    if (type == fitToView)
        setupScene(ChannelConfigModel::instance()->currentChannel(), true);
    applyZoomType(type);
}

void TimeWaveformGraphicsView::viewVerticalRangeChanged(double height)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(model->currentChannel(), ColTimelineVerticalRange), height, Qt::UserRole);
}

void TimeWaveformGraphicsView::viewHorizontalRangeChanged(double left, double right)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // A range reaching left of the slice would wrap around as an unsigned count.
    model->setVisibleSpikeRange(model->currentChannel(), quint64(std::max<qint64>(0, qint64(left))),
                                quint64(std::max<qint64>(0, qint64(right))));
}

void TimeWaveformGraphicsView::viewRectChanged(const QRectF &)
{
    const QSizeF ten = tenPixelSize();
    m_waveformItem->setTenPixelSize(ten.width(), ten.height());
    m_separators->setTenPixelSize(ten);
}

void TimeWaveformGraphicsView::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(false);
    // The base handler runs first so the scene can choose its mouse grabber, which the left-button
    // check below reads.
    QGraphicsView::mousePressEvent(event);
    if (event->buttons() & Qt::RightButton) {
        // A right press opens the edit menu at the cursor and ends the gesture. The menu is
        // deleted later, after exec returns.
        auto *menu = new EditMenu(this, 0);
        if (!menu->isEmpty())
            menu->exec(QCursor::pos());
        menu->deleteLater();
        return;
    }
    // Only a left press that the waveform item grabbed starts a pick or a band.
    if (!(event->buttons() & Qt::LeftButton) || scene()->mouseGrabberItem() != m_waveformItem)
        return;
    const FeaturesAccum features = featuresOf(ChannelConfigModel::instance()->currentChannel());
    if (!features)
        return;
    m_bandOrigin = event->pos();
    const int hit = m_waveformItem->waveformAt(mapToScene(event->pos()).x());
    QVector<int> selection;
    // A hit on a waveform of a hidden unit counts as no hit. With Ctrl the hit is added to the
    // current selection. Without Ctrl the hit alone, or nothing, replaces it, so a press on empty
    // space clears the selection.
    if (hit != -1) {
        const int channel = ChannelConfigModel::instance()->currentChannel();
        if (ChannelConfigModel::instance()->isUnitVisible(channel, features->unitOf(hit))) {
            if (event->modifiers() & Qt::ControlModifier)
                selection = features->selectedSpikes();
            selection.append(hit);
        }
    }
    features->setSelection(selection);
    m_rubberBand->setGeometry(QRect(m_bandOrigin, QSize(-1, -1)));
    m_rubberBand->show();
    viewport()->update();
}

void TimeWaveformGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    // Holding Ctrl during a drag freezes the band and keeps the selection made at the press.
    if (!m_rubberBand->isVisible() || (event->modifiers() & Qt::ControlModifier))
        return;
    const FeaturesAccum features = featuresOf(ChannelConfigModel::instance()->currentChannel());
    if (!features)
        return;
    // normalized lets the drag go in any direction: a drag up and to the left still gives a
    // positive width and height.
    const QRect band = QRect(m_bandOrigin, event->pos()).normalized();
    m_rubberBand->setGeometry(band);
    m_rubberBand->update();
    m_waveformItem->update();
    // The band is mapped to scene and bounded, and its hits replace the whole selection. Waveforms
    // picked at the press are dropped unless the band still meets them.
    features->setSelection(m_waveformItem->waveformsInRect(mapToScene(band).boundingRect()));
}

void TimeWaveformGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    if (!m_rubberBand->isVisible())
        return;
    m_rubberBand->hide();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Only the release emits the selection event, once per gesture, even though the selection
    // changed at the press and on each move.
    model->emitChannelEvent(model->currentChannel(), EventWaveformSelection);
}

QStringList TimeWaveformGraphicsView::timeLabels(double rate, double start, double left, double right)
{
    // Without a sample rate there is no time to show.
    if (!(rate > 0))
        return {};
    // Example: rate 30000, start 0, left 3000 and right 6000 give 100 ms and 200 ms before
    // formatting.
    return {formatMilliseconds((start + left) * (1000 / rate)), formatMilliseconds((start + right) * (1000 / rate))};
}

void TimeWaveformGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const auto v = model->values(model->currentChannel(), {ColSampleRate, ColTimespikeStart,
                                                                   ColVisibleSpikeStart, ColVisibleSpikeEnd});
    const QStringList texts =
        timeLabels(v.value(0).toDouble(), v.value(1).toDouble(), v.value(2).toDouble(), v.value(3).toDouble());
    // Nothing is drawn over the black fill until a scene is set and the rate yields labels.
    if (!isSceneSet() || texts.isEmpty())
        return;
    const QString &left = texts.at(0);
    const QString &right = texts.at(1);
    painter->save();
    QPen pen(QColor(QStringLiteral("#009FE3")));
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setWorldMatrixEnabled(false);
    painter->drawText(bottomLeftTextPos(painter, left), left);
    painter->drawText(bottomRightTextPos(painter, right), right);
    painter->restore();
}

void TimeWaveformGraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    painter->save();
    QPen pen(Qt::darkGray, 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // The dashed zero line is cut to whole scene units at the exposed edges. save and restore keep
    // its pen out of later painting.
    painter->drawLine(QLine(int(rect.left()), 0, int(rect.right()), 0));
    painter->restore();
}

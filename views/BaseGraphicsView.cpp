/*
 * Base of the plot views. It keeps a visible rectangle in scene units and refits the view to it,
 * ignoring the aspect ratio. Zooms from the wheel, a double click, the +/- keys and the zoom steps
 * all go through zoomBy, which asks ViewZoom for the scales and whether a step is allowed. Scrolls
 * of the horizontal bar are read back through rereadScroll. Subclasses learn of changes by
 * overriding the three view...Changed hooks, which do nothing here. Most methods do nothing until
 * setSceneAndVisibleRect has run once.
 */
#include "views/BaseGraphicsView.h"

#include "engine/UnitAssignment.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "views/PlotGeometry.h"
#include "views/ViewZoom.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

BaseGraphicsView::BaseGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    auto *scene = new QGraphicsScene(this);
    setScene(scene);
    scene->setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setAttribute(Qt::WA_MouseTracking);
    // The view does not repaint itself on scene changes; repaints come from explicit update calls,
    // such as the one in rereadScroll.
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    QScrollBar *bar = horizontalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this, &BaseGraphicsView::slotSliderActionTriggered);
    connect(bar, &QScrollBar::valueChanged, this, &BaseGraphicsView::slotSliderValueChanged);
    connect(bar, &QScrollBar::sliderReleased, this, &BaseGraphicsView::slotSliderReleased);
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #0095D5, "
        "stop: 1.0 #009FE3); }QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal{ "
        "background-color: black; border: 1px solid #009FE3; }"));
}

QSize BaseGraphicsView::minimumSizeHint() const
{
    return QSize(10, 10);
}

void BaseGraphicsView::fit()
{
    fitInView(m_visibleRect, Qt::IgnoreAspectRatio);
}

void BaseGraphicsView::setSceneAndVisibleRect(const QRectF &sceneRect, const QRectF &visible)
{
    m_visibleRect = visible;
    // On the scene itself, so that items keep their labels inside it; the view follows it.
    scene()->setSceneRect(sceneRect);
    m_sceneSet = true;
    fit();
    viewRectChanged(m_visibleRect);
}

void BaseGraphicsView::setHorizontalRange(double left, double right)
{
    if (!m_sceneSet)
        return;
    // setLeft alone would also change the width, so setWidth follows it to give right - left; the
    // height stays as it was.
    m_visibleRect.setLeft(left);
    m_visibleRect.setWidth(right - left);
    viewRectChanged(m_visibleRect);
    fit();
}

void BaseGraphicsView::setVerticalRange(double top, double bottom)
{
    if (!m_sceneSet)
        return;
    m_visibleRect.setTop(top);
    m_visibleRect.setHeight(bottom - top);
    viewRectChanged(m_visibleRect);
    fit();
}

void BaseGraphicsView::fitScene()
{
    if (!m_sceneSet)
        return;
    m_visibleRect = sceneRect();
    fit();
    viewRectChanged(m_visibleRect);
    viewVerticalRangeChanged(m_visibleRect.height());
    viewHorizontalRangeChanged(m_visibleRect.left(), m_visibleRect.left() + m_visibleRect.width());
}

void BaseGraphicsView::zoomBy(double factor, bool vertical)
{
    if (!m_sceneSet)
        return;
    ViewZoom::Scale s = ViewZoom::scaleFor(factor, vertical, m_zoomBothAxes);
    const QRectF scene = sceneRect();
    const int w = viewport()->width();
    const int h = viewport()->height();

    // The whole scene fits across: show exactly its width, scale x no further.
    if (transform().scale(s.sx, s.sy).mapRect(scene).width() <= w) {
        setHorizontalRange(scene.left(), scene.right());
        viewHorizontalRangeChanged(m_visibleRect.left(), m_visibleRect.right());
        s.sx = 1.0;
    }
    // A vertical step starts from the stored extent, undoing any unreported scroll.
    if (vertical)
        setHorizontalRange(m_visibleRect.left(), m_visibleRect.right());

    const QTransform t = transform().scale(s.sx, s.sy);
    // Gives the pixel size of one scene unit after this step, passed to zoomAllowed with the
    // viewport and scene sizes; a refused step scales nothing.
    const QRectF unit = t.mapRect(QRectF(scene.topLeft(), QSizeF(1.0, 1.0)));
    if (!ViewZoom::zoomAllowed(QSizeF(w, h), unit.size(), scene.size(), s, vertical))
        return;
    scale(s.sx, s.sy);

    // After scaling, the viewport corners mapped to scene coordinates give the new extent, which
    // zoomedRect combines with the old rectangle.
    const QPointF p0 = mapToScene(QPoint(0, 0));
    const QPointF p1 = mapToScene(QPoint(w, h));
    m_visibleRect = ViewZoom::zoomedRect(m_visibleRect, scene, p0, p1, vertical);
    // A vertical step reports only the new height; a horizontal one reports the left and right
    // edges.
    if (vertical)
        viewVerticalRangeChanged(m_visibleRect.height());
    else
        viewHorizontalRangeChanged(m_visibleRect.left(), m_visibleRect.left() + m_visibleRect.width());
    viewRectChanged(m_visibleRect);
}

void BaseGraphicsView::applyZoomType(int step)
{
    // Steps scale around the view centre, whereas the wheel anchors under the mouse.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    double factor = 1.0;
    bool vertical = false;
    if (ViewZoom::stepZoom(step, &factor, &vertical)) {
        zoomBy(factor, vertical);
        return;
    }
    QScrollBar *bar = horizontalScrollBar();
    switch (step) {
    case scrollLeft:
        // Marks the coming valueChanged as a step, so that slotSliderValueChanged rereads the
        // visible left edge.
        m_scrollStepPending = true;
        bar->setValue(bar->value() - bar->pageStep());
        break;
    case scrollRight:
        m_scrollStepPending = true;
        bar->setValue(bar->value() + bar->pageStep());
        break;
    case fitToView:
        fitScene();
        break;
    default:
        break;
    }
}

QSizeF BaseGraphicsView::tenPixelSize() const
{
    const QPointF a = mapToScene(QPoint(0, 0));
    const QPointF b = mapToScene(QPoint(10, 10));
    // Absolute values, so a mirrored transform still gives positive sizes.
    return QSizeF(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

int BaseGraphicsView::unitForKey(int key)
{
    // Digit keys map to units 0 to 9; for example Key_3 gives 3, and any other key gives -1.
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

bool BaseGraphicsView::shiftZoom(Qt::KeyboardModifiers modifiers) const
{
    // Shift makes a zoom vertical only where m_shiftZoomsVertically is set.
    return m_shiftZoomsVertically && (modifiers & Qt::ShiftModifier);
}

void BaseGraphicsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    zoomBy(2.0, shiftZoom(event->modifiers()));
    event->accept();
}

void BaseGraphicsView::wheelEvent(QWheelEvent *event)
{
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    zoomBy(ViewZoom::wheelFactor(event->angleDelta().y()), shiftZoom(event->modifiers()));
    event->accept();
}

void BaseGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Without focus, visibility or a scene, the key is swallowed and the base class never sees it.
    if (!hasFocus() || !isVisible() || !m_sceneSet) {
        event->accept();
        return;
    }
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int channel = model->currentChannel();
    const FeaturesAccum features = model->value(channel, ColFeatures).value<FeaturesAccum>();
    // A channel without features counts as having nothing selected.
    const bool anySelected = features && !features->selectedSpikes().isEmpty();

    const bool vertical = shiftZoom(event->modifiers());
    const int key = event->key();
    if (key == Qt::Key_Plus || key == Qt::Key_ZoomIn) {
        zoomBy(1.1, vertical);
        update();
    } else if (key == Qt::Key_Minus || key == Qt::Key_ZoomOut) {
        zoomBy(0.9, vertical);
        update();
    }
    const int unit = unitForKey(key);
    if (anySelected && unit >= 0) {
        // m_plainUnitKeys forces mode 0; otherwise the channel's edit mode from the model is used.
        const int mode = m_plainUnitKeys ? 0 : model->value(channel, ColEditMode).toInt();
        {
            // Its signals reach the spike dispatcher queued, so it may go at once.
            UnitAssignment assignment;
            assignment.assignUnit(unit, mode, UnitAssign, 0);
        }
        features->clearSelection();
    }
    // The event reaches the base class here in every case, including after zoom or unit keys.
    QGraphicsView::keyPressEvent(event);
}

void BaseGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_sceneSet)
        return;
    // The visible rectangle stays fixed and is refitted to the new viewport size, which changes
    // the scale rather than the extent.
    fit();
    viewRectChanged(m_visibleRect);
}

void BaseGraphicsView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (!m_sceneSet)
        return;
    fit();
    viewRectChanged(m_visibleRect);
}

void BaseGraphicsView::viewVerticalRangeChanged(double) {}

void BaseGraphicsView::viewHorizontalRangeChanged(double, double) {}

void BaseGraphicsView::viewRectChanged(const QRectF &) {}

void BaseGraphicsView::slotSliderActionTriggered(int action)
{
    // Only single and page steps, in either direction, mark a pending step; slider drags are read
    // back on release in slotSliderReleased.
    if (m_sceneSet && action >= QAbstractSlider::SliderSingleStepAdd && action <= QAbstractSlider::SliderPageStepSub)
        m_scrollStepPending = true;
}

void BaseGraphicsView::slotSliderValueChanged(int)
{
    // Any other value change is ignored. The flag is cleared before reading, so one step leads to
    // one reread.
    if (!m_sceneSet || !m_scrollStepPending)
        return;
    m_scrollStepPending = false;
    rereadScroll();
}

void BaseGraphicsView::slotSliderReleased()
{
    if (m_sceneSet)
        rereadScroll();
}

void BaseGraphicsView::rereadScroll()
{
    // Only the left edge follows the scroll bar; the width and height stay, since scrolling does
    // not scale.
    m_visibleRect.moveLeft(mapToScene(QPoint(0, 0)).x());
    viewHorizontalRangeChanged(m_visibleRect.left(), m_visibleRect.left() + m_visibleRect.width());
    viewRectChanged(m_visibleRect);
    viewport()->update();
}

QPoint BaseGraphicsView::bottomLeftTextPos(QPainter *painter, const QString &text) const
{
    // The corner helpers place text inside the viewport rectangle in widget pixels, using the
    // painter's font metrics.
    return PlotGeometry::bottomLeftTextPos(painter->fontMetrics(), viewport()->rect(), text);
}

QPoint BaseGraphicsView::bottomRightTextPos(QPainter *painter, const QString &text) const
{
    return PlotGeometry::bottomRightTextPos(painter->fontMetrics(), viewport()->rect(), text);
}

QPoint BaseGraphicsView::topLeftTextPos(QPainter *painter, const QString &text) const
{
    return PlotGeometry::topLeftTextPos(painter->fontMetrics(), viewport()->rect(), text);
}

QPoint BaseGraphicsView::topRightTextPos(QPainter *painter, const QString &text) const
{
    return PlotGeometry::topRightTextPos(painter->fontMetrics(), viewport()->rect(), text);
}

QRect BaseGraphicsView::topLeftTextRect(QPainter *painter, const QString &text) const
{
    return PlotGeometry::topLeftTextRect(painter->fontMetrics(), viewport()->rect(), text);
}

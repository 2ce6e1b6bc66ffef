// The common base of the plot views of the current channel: a scene with a
// black background and one visible rectangle of it, to which the view is
// always fitted with x and y scaled independently.
//
// Contracts for derived views:
// - Install data with setSceneAndVisibleRect; until the first call the view
//   ignores zoom, scroll, keys and the range setters.
// - Apply ranges that came from the model with setHorizontalRange and
//   setVerticalRange: they call no hook, so nothing is written back.
// - Override viewHorizontalRangeChanged, viewVerticalRangeChanged and
//   viewRectChanged to write the visible range into the model (UserRole,
//   current channel only) and to re-place markers; the base's are empty.
// - Connect the zoom tool bar's zoomChanged to a slot that calls
//   applyZoomType.
// - The viewport update mode is NoViewportUpdate: a view that changes its
//   items repaints the viewport itself (or sets another mode).
// - Size markers, pens and label gaps with tenPixelSize, and pass it to the
//   items' setToolTipOffset whenever the visible rectangle changes.
// GUI thread only.
#pragma once

#include "views/ZoomType.h"

#include <QGraphicsView>

class QPainter;

class BaseGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit BaseGraphicsView(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

    // Installs new data: the scene rectangle and the part of it shown.
    void setSceneAndVisibleRect(const QRectF &sceneRect, const QRectF &visible);
    void setHorizontalRange(double left, double right);
    void setVerticalRange(double top, double bottom);
    // Shows the whole scene and reports it through all three hooks.
    void fitScene();

    // Scales by factor around the transformation anchor, vertically or
    // horizontally (both with zoomBothAxes); refuses a zoom in that would
    // leave ViewZoom::minimumVisible units or fewer along the direction zoomed.
    void zoomBy(double factor, bool vertical);
    // One zoomType step; anchors at the view centre until the next wheel event.
    void applyZoomType(int step);

    // The scene size of a 10 x 10 pixel square at the present zoom.
    QSizeF tenPixelSize() const;
    // Qt::Key_0 ... Qt::Key_9 give 0 ... 9, any other key -1.
    static int unitForKey(int key);
    // Digit keys assign with mode 0 (default), or with the channel's Edit Mode.
    void setPlainUnitKeys(bool plain) { m_plainUnitKeys = plain; }
    void setZoomBothAxes(bool both) { m_zoomBothAxes = both; }
    void setShiftZoomsVertically(bool shift) { m_shiftZoomsVertically = shift; }

    bool isSceneSet() const { return m_sceneSet; }
    QRectF visibleRect() const { return m_visibleRect; }

    // Baseline origins, in viewport pixels, of text drawn with the painter's
    // font and its world matrix off.
    QPoint bottomLeftTextPos(QPainter *painter, const QString &text) const;
    QPoint bottomRightTextPos(QPainter *painter, const QString &text) const;
    QPoint topLeftTextPos(QPainter *painter, const QString &text) const;
    QPoint topRightTextPos(QPainter *painter, const QString &text) const;
    QRect topLeftTextRect(QPainter *painter, const QString &text) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Visible height changed by a vertical zoom or a fit.
    virtual void viewVerticalRangeChanged(double height);
    // Visible horizontal extent changed by a horizontal zoom, a fit or a scroll.
    virtual void viewHorizontalRangeChanged(double left, double right);
    // Visible rectangle changed for any reason, a resize too.
    virtual void viewRectChanged(const QRectF &visible);

private slots:
    void slotSliderValueChanged(int value);
    void slotSliderActionTriggered(int action);
    void slotSliderReleased();

private:
    void fit();
    void rereadScroll();
    bool shiftZoom(Qt::KeyboardModifiers modifiers) const;

    bool m_zoomBothAxes = false;
    bool m_shiftZoomsVertically = false;
    bool m_sceneSet = false;
    QRectF m_visibleRect;
    bool m_plainUnitKeys = true;
    bool m_scrollStepPending = false;
};

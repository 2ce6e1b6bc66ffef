// A 2-D feature view: the current channel's spikes in the plane of two
// features with a red x axis, a green y axis and the features' names. A
// left click selects the nearest visible spike, a left drag draws a lasso
// selecting every visible spike inside it, Ctrl adds to the selection, the
// right button opens the unit edit menu and digit keys (through the base)
// give the selection a unit.
//
// Contracts: the main view follows the 2-D axis columns; a view of the
// feature grid (inGrid) keeps the pair the grid gives it through setPair.
// A gesture changes the slice's selection in place and announces it once,
// at the release, as a waveform selection event. The model's signals are
// taken queued. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "views/BaseGraphicsView.h"

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QStringList>
#include <QVector>
#include <memory>

class AlignedTextItem;
class FeatureGraphicsItem;
class QGraphicsLineItem;
class QGraphicsPathItem;

class FeatureGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    FeatureGraphicsView(int xFeature, int yFeature, QWidget *parent = nullptr, bool inGrid = false);
    ~FeatureGraphicsView() override;

    void setPair(int x, int y);
    void layoutScene();

    int xFeature() const { return m_xFeature; }
    int yFeature() const { return m_yFeature; }
    bool inGrid() const { return m_inGrid; }
    FeatureGraphicsItem *item() const { return m_item; }
    bool hasLasso() const { return bool(m_lasso); }

public slots:
    void slotChannelChanged(int channel);
    void slotVisibleUnitsChanged(int channel, QStringList visibleUnits);
    void slotAxisChanged(int channel, ChannelColumn axis, FeatureID newFeature);
    void slotFeaturesChanged(int channel);
    void slotPointSizeChanged(int size);
    void slotSelectionChanged(int channel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    void showLabels();
    QVector<bool> visibleRecords() const;

    QPen m_lassoPen;
    std::unique_ptr<QPainterPath> m_lasso;
    QGraphicsPathItem *m_lassoItem = nullptr;
    FeatureGraphicsItem *m_item = nullptr;
    AlignedTextItem *m_xLabel = nullptr;
    AlignedTextItem *m_yLabel = nullptr;
    QGraphicsLineItem *m_xAxisLine = nullptr;
    QGraphicsLineItem *m_yAxisLine = nullptr;
    int m_xFeature = 0;
    int m_yFeature = 1;
    bool m_inGrid = false;
    // The points of the gesture under way, taken at the press.
    QVector<QPointF> m_gesturePoints;
    QVector<bool> m_gestureVisible;
};

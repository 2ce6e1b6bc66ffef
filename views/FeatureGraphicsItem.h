// The spikes of the current channel as points in the plane of two features,
// each in its unit's colour, the selected ones white on top; points of
// hidden units are left out.
//
// Contracts: a record's point is (100 x, -100 y) of its scaled feature
// values (Time from the first spike), so the standard scene spans about
// -100 to 100 on each axis and larger values lie higher. Points are sized
// in pixels (the "Point Size" preference), whatever the zoom. GUI thread only.
#pragma once

#include "model/FeaturesAccum.h"

#include <QGraphicsItem>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVector>

class FeatureGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit FeatureGraphicsItem(QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override { return m_bounds; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setFeatures(int x, int y);
    void setTenPixelSize(const QSizeF &size) { m_tenPixel = size; }
    // Point sizes 0-3 give diameters of 1-4 pixels, any other 1.
    void setPointSize(int size);

    int xFeature() const { return m_xFeature; }
    int yFeature() const { return m_yFeature; }
    double sizeFactor() const { return m_sizeFactor; }

    // The scene point of every record of features for the item's pair.
    QVector<QPointF> pointsOf(const FeaturesAccum &features) const;
    static QPointF pointOf(const FeaturesAccum &features, int record, int xFeature, int yFeature);

private:
    QRectF m_bounds{-100, -100, 200, 200};
    int m_xFeature = 0;
    int m_yFeature = 1;
    double m_sizeFactor = 1;
    QVector<QPointF> m_points;     // drawing buffer, one per record
    QVector<QPointF> m_unitPoints; // reused per unit while painting
    QSizeF m_tenPixel{0, 0};
};

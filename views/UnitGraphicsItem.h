// One unit's mean waveform: in the unit views as a line in the unit's colour
// over a band of one standard deviation either side (drawn whatever the
// unit's visibility), in the waveform overlay as a white dashed line drawn
// only while the unit is visible in the current channel.
//
// Scene coordinates of the overlay: x the sample index, y minus the value.
// The owner sets the colour and the data; GUI thread only.
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QVector>

class UnitGraphicsItem : public QGraphicsItem
{
public:
    explicit UnitGraphicsItem(int unit = 0);

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setColor(const QColor &colour);
    // The overlay form: the mean alone; the rectangle spans the larger
    // magnitude of the truncated mean either side of zero.
    void setMean(const QVector<double> &mean, int unit);
    // The unit-view form: mean and band; the rectangle spans halfHeight
    // either side of zero. mean and deviation have the same length.
    void setMeanAndSpread(const QVector<double> &mean, int unit, const QVector<double> &deviation, int halfHeight);

    int unit() const { return m_unit; }
    bool withSpread() const { return m_withSpread; }
    QColor colour() const { return m_colour; }
    const QPainterPath &spreadPath() const { return m_spreadPath; }

private:
    void takeMean(const QVector<double> &mean, int unit);

    bool m_withSpread = false;
    QRectF m_rect{0, 0, 5, 5};
    QColor m_colour{"#009FE3"};
    int m_minimum = 0;
    int m_maximum = 0;
    int m_unit;
    int m_sampleCount = 0;
    QVector<double> m_mean;
    QVector<double> m_upper;
    QVector<double> m_lower;
    QPainterPath m_spreadPath;
};

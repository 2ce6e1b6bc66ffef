// The energy trace of the signal energy view, decimated to one vertical
// stroke per pixel column (a polyline when zoomed in), with the energy
// threshold T Energy as a draggable line.
//
// Contracts: item x is the recording position counted from the window's
// start, item y minus the energy. setEnergy installs a window and limits the
// line to the energy range (down to 1 for the unsigned energies); the line
// shows only once data exist. GUI thread only.
#pragma once

#include "model/GapMap.h"

#include <QColor>
#include <QGraphicsObject>
#include <QVector>

class HorizontalGraphicsItem;

class SignalEnergyGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit SignalEnergyGraphicsItem(QGraphicsItem *parent = nullptr);

    void setEnergy(const QVector<double> &values, qint64 start, qint64 end);
    void clearData();
    void setLineShown(bool shown);
    void setLineSize(const QSizeF &size);
    void setViewRect(const QRectF &rect);
    void setLabelX(double x);
    void setLineInteractive(bool on);

    // Maximum and minimum of the values, truncated, both starting from 0.
    QPair<int, int> valueRange() const;

    HorizontalGraphicsItem *lineTEnergy() const { return m_lineTEnergy; }
    QRectF limitRect() const { return m_limitRect; }
    bool hasData() const { return m_hasData; }
    int valueCount() const { return m_values.size(); }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    HorizontalGraphicsItem *m_lineTEnergy;
    bool m_hasData = false;
    QVector<double> m_values;
    QRectF m_bounds{0, 0, 10, 10};
    QRectF m_limitRect{0, 0, 10, 10};
    QRectF m_viewRect{0, 0, 10, 10};
    QColor m_traceColor{Qt::white};
    int m_maxValue = 400;
    int m_minValue = 0;
    bool m_lineShown = false;
    GapMap m_gapMap;
};

// The view of one unit of the current channel in the units splitter: its mean
// waveform over a band of one standard deviation, the caption "Unit n"
// ("Unsorted" for unit 0), the waveform count and time labels in ms.
//
// It has no model connections: the units splitter hands it its data through
// setUnitData and replaces the drawing at each call. A right press opens the
// unit's menu, whose edits name the unit (never a waveform selection left in
// the channel); other presses do nothing. Digit keys keep the base's handling
// (the current channel's selected spikes take the unit, mode 0). Zooming
// writes nothing into the model. GUI thread only.
#pragma once

#include "views/BaseGraphicsView.h"

#include <QColor>
#include <QVector>

class UnitGraphicsItem;

class UnitGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    explicit UnitGraphicsView(QWidget *parent = nullptr);

    // halfHeight: the vertical half extent shared by all unit views.
    void setUnitData(const QVector<double> &mean, const QVector<double> &deviation, int unit, int count,
                     int halfHeight);

    int unit() const { return m_unit; }
    int waveformCount() const { return m_waveformCount; }
    QColor colour() const { return m_colour; }
    UnitGraphicsItem *item() const { return m_item; }
    // "Unit n", or "Unsorted" for unit 0.
    static QString caption(int unit);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    int m_unit = 0;
    int m_waveformCount = 0;
    QColor m_colour;
    UnitGraphicsItem *m_item = nullptr;
};

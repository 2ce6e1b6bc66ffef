// One correlogram of the current channel: the counts of spike-time
// differences of a second unit from a first (reference) unit, drawn as bars
// over a millisecond axis with a legend of the two unit colours. The cell
// (gridRow, gridColumn) of the Correlograms grid that holds it.
//
// Contracts: the counts are read from the channel's unit set (column 73),
// queued on correlogramsChanged (once per event-loop turn) and on every show;
// setUnits changes the pair but keeps the counts shown until the next load.
// The zero-lag bar is drawn as 0. Zoom keys and unit digits do nothing here.
// GUI thread only.
#pragma once

#include "views/BaseGraphicsView.h"

#include <QTimer>

class HistogramGraphicsItem;
class HorizontalUnitsGraphicsItem;

class CorrelogramGraphicsView : public BaseGraphicsView
{
    Q_OBJECT
public:
    CorrelogramGraphicsView(qint32 firstUnit, qint32 secondUnit, qint32 gridRow, qint32 gridColumn,
                            QWidget *parent = nullptr);

    void setUnits(qint32 firstUnit, qint32 secondUnit);

    qint32 firstUnit() const { return m_firstUnit; }
    qint32 secondUnit() const { return m_secondUnit; }
    qint32 gridRow() const { return m_gridRow; }
    qint32 gridColumn() const { return m_gridColumn; }
    qint32 lagStart() const { return m_lagStart; }
    qint32 lagEnd() const { return m_lagEnd; }
    HistogramGraphicsItem *histogram() const { return m_histogram; }
    HorizontalUnitsGraphicsItem *axis() const { return m_axis; }

public slots:
    void slotDataAvailable(int channel);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void viewRectChanged(const QRectF &visible) override;

private:
    void loadCounts(int channel);
    void fitHistogram();

    qint32 m_firstUnit;
    qint32 m_secondUnit;
    qint32 m_lagStart = 0;
    qint32 m_lagEnd = 0;
    qint32 m_gridRow;
    qint32 m_gridColumn;
    HistogramGraphicsItem *m_histogram;
    HorizontalUnitsGraphicsItem *m_axis;
    QTimer m_loadTimer;
    int m_loadChannel = -1;
};

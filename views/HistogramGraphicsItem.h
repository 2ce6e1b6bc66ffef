// A bar histogram with a hover tip giving a bar's value: the peak heights
// with the T 1 and T 2 lines, the waveform energy with the T Energy line (on
// the signed-log axis), or a correlogram without lines. Bars stand on y = 0
// and grow upwards; a dashed line marks x = 0.
//
// Contracts: the kind (HistogramGeometry::Kind) is fixed at construction:
// 0 peak heights, 1 waveform energy, 2 correlogram (DisplayDataType counts
// energy first: keep the two apart). Lines stay hidden until the first data;
// they follow the current channel's columns themselves and write dragged
// values to every selected channel. The owner passes tenPixelSize to
// setToolTipOffset and the visible rectangle to setVisibleRect on every
// change of the visible rectangle. GUI thread only.
#pragma once

#include "views/ToolTipGraphicsItem.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVector>

class verticalGraphicsItem;

class HistogramGraphicsItem : public QObject, public ToolTipGraphicsItem
{
    Q_OBJECT
public:
    explicit HistogramGraphicsItem(int histogramType, QGraphicsItem *parent = nullptr);

    // values: the bar heights; min and max: the value range the bins cover
    // (the lag range for a correlogram, whose middle bar is set to 0).
    void setData(const QVector<double> &values, double min, double max);
    void clearData();
    void setVisibleRect(const QRectF &rect);
    void showLines(bool shown);
    void setDual(bool dual);
    void setLinesInteractive(bool interactive);
    // Each line's label shows its column value times factor.
    void setLabelScale(double factor);
    void setUnit(const QString &unit);
    // Lets the hover tip follow the cursor over the lines and their labels.
    void installLineFilters();

    int histogramType() const { return m_histogramType; }
    bool hasData() const { return m_hasData; }
    const QVector<double> &bins() const { return m_bins; }
    double binLeft() const { return m_left; }
    bool isDual() const { return m_dual; }
    // T 2 (peak heights only) and T 1 or T Energy; null where the kind has none.
    verticalGraphicsItem *lineA() const { return m_lineA; }
    verticalGraphicsItem *lineB() const { return m_lineB; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QString toolTipText(const QPointF &pos) const override;
    void setToolTipOffset(const QSizeF &size) override;

private:
    void placeLines();
    verticalGraphicsItem *makeLine(int column, int sliderType);

    int m_histogramType;
    QColor m_barColor{Qt::white};
    int m_lineMode;
    bool m_dual = false;
    bool m_linesShown = false;
    verticalGraphicsItem *m_lineA = nullptr;
    verticalGraphicsItem *m_lineB = nullptr;
    bool m_hasData = false;
    QVector<double> m_bins;
    QRectF m_bounds{-200, -200, 400, 200};
    QSizeF m_tenPixel{0, 0};
    double m_minValue = 0, m_maxValue = 0;
    double m_left = -200;
};

// The trace of the continuous trace view: the window's samples decimated to
// one vertical stroke per pixel column (or one segment per sample when
// zoomed in), the samples of detected spikes in their own colour, and the
// threshold lines T 1 and T 2 as children.
//
// Contracts: item x is the recording position counted from the window's
// start (Timeline Start); item y is minus the sample value. setSamples
// installs a window and sizes the item and the lines' limits to its
// amplitude; setSpikeTimestamps takes recording positions (absolute) and
// reads the channel's Samples per Waveform and Timeline Start. Painting
// touches each visible sample once and allocates nothing per sample. GUI
// thread only.
#pragma once

#include "model/GapMap.h"

#include <QColor>
#include <QGraphicsObject>
#include <QVector>

class HorizontalGraphicsItem;

class ContinuousGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit ContinuousGraphicsItem(QGraphicsItem *parent = nullptr);

    void setSamples(const QVector<qint16> &samples, qint64 start, qint64 end);
    void setSpikeTimestamps(int channel, const QVector<quint32> &timestamps);
    void clearData();
    void setTraceColor(const QColor &color);
    void setSpikeColor(const QColor &color);
    void setLabelScale(double scale);
    void setDualThreshold(bool dual);
    void setThresholdLinesShown(bool shown);
    void setLineSizes(const QSizeF &size);
    void setViewRect(const QRectF &rect);
    void setLabelsX(double x);
    void setLinesInteractive(bool on);

    // Maximum and minimum of the samples, both starting from 0.
    QPair<int, int> sampleRange() const;

    HorizontalGraphicsItem *lineT1() const { return m_lineT1; }
    HorizontalGraphicsItem *lineT2() const { return m_lineT2; }
    QRectF limitRect() const { return m_limitRect; }
    bool dualThreshold() const { return m_dualThreshold; }
    bool linesShown() const { return m_linesShown; }
    QColor traceColor() const { return m_traceColor; }
    QColor spikeColor() const { return m_spikeColor; }
    int sampleCount() const { return m_samples.size(); }
    int spikeCount() const { return m_spikeTimestamps.size(); }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The colour of a one-unit segment [a, b), advancing the spike cursor.
    QColor segmentColor(qint64 a, qint64 b);

private:
    void updateThresholdLines();
    // Min and max of the samples [i, j) inside detected waveforms; false
    // when none lies inside one.
    bool spikeMinMax(int i, int j, qint64 xa, int *minOut, int *maxOut);
    qint64 spikeStart(int k) const { return qint64(m_spikeTimestamps.at(k)) - m_timelineStart; }

    QVector<qint16> m_samples;
    QVector<quint32> m_spikeTimestamps;
    qint64 m_timelineStart = 0;
    HorizontalGraphicsItem *m_lineT1;
    HorizontalGraphicsItem *m_lineT2;
    int m_scanIndex = 0;
    int m_waveformLength = 0;
    QRectF m_bounds{0, 0, 10, 10};
    QRectF m_viewRect;
    QRectF m_limitRect{0, 0, 10, 10};
    QColor m_traceColor;
    QColor m_spikeColor{Qt::lightGray};
    bool m_dualThreshold = false;
    bool m_linesShown = false;
    GapMap m_gapMap;
};

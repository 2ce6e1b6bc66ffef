// The waveforms of the current channel's spike slice at their places in
// time, one scene unit per sample, in their units' colours and the selected
// ones in white; zoomed out below two pixels per waveform each shrinks to a
// bar from its smallest to its largest sample.
//
// Contracts: setSlice copies the slice's geometry (starts, samples, sample
// ranges) once, so painting and hit tests never copy records; units,
// visibility and the selection are read when painting and testing, since
// unit edits change them without a new slice. GUI thread only.
#pragma once

#include "model/FeaturesAccum.h"
#include "views/SpikePicking.h"

#include <QGraphicsItem>
#include <QLineF>
#include <QVector>

class timeWaveformGraphicsItems : public QGraphicsItem
{
public:
    enum { Type = 65538 };

    explicit timeWaveformGraphicsItems(QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

    // Height h above and below the zero line, width in samples, length samples per waveform.
    void setGeometry(int h, int width, int length);
    void setTenPixelSize(double width, double height);
    // The slice whose records start at spikeStart (column 59) on the time axis.
    void setSlice(const FeaturesAccum &features, quint64 spikeStart);

    QVector<int> waveformsInRect(const QRectF &rect) const;
    int waveformAt(double x) const;
    int waveformLength() const { return m_waveformLength; }
    bool drawsBars() const { return m_tenPixelWidth / 5 > m_waveformLength; }

private:
    QVector<bool> visibleRecords(const QVector<int> &units) const;

    QRectF m_rect{0, 0, 5, 5};
    int m_waveformLength = 0;
    double m_tenPixelWidth = 4.0;
    double m_tenPixelHeight = 4.0;

    FeaturesAccum m_features;
    QVector<double> m_starts;              // scene x of each record
    QVector<SpikePicking::WaveformBox> m_boxes;
    QVector<qint16> m_samples;             // every record's samples, in record order
    QVector<int> m_offsets;                // record i: [m_offsets[i], m_offsets[i + 1])
    mutable QVector<QLineF> m_lineBuffer;  // reused by paint
};

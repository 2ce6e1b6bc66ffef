// Stand-in for the histograms (and the signal energy) of a time slice; the
// time-slice accumulator replaces it. Implicitly shared.
#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QVector>

class HistogramData : public QSharedData
{
public:
    QVector<double> values;
};

class HistogramDataAccum
{
public:
    HistogramDataAccum() : d(new HistogramData) {}
    QVector<double> &values() { return d->values; }
    const QVector<double> &values() const { return d->values; }
    const HistogramData *data() const { return d.constData(); }

private:
    QSharedDataPointer<HistogramData> d;
};
typedef HistogramDataAccum EnergyDataAccum;
Q_DECLARE_METATYPE(HistogramDataAccum)

// A histogram of a time-slice window, or (as EnergyDataAccum) the window's
// signal-energy trace. Implicitly shared, like RawDataAccum.
//
// As a histogram, values holds one value per bin: the natural logarithm of
// the bin's count, 0 for an empty bin (and for a bin of one count, whose
// logarithm is 0 as well), and statistics holds {mean, deviation, minimum, maximum, bin count}. As an energy trace,
// values holds one energy per sample and the other vectors stay empty.
#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QVector>

class HistogramData : public QSharedData
{
public:
    QVector<double> values;
    QVector<qint32> statistics;
};

class HistogramDataAccum
{
public:
    enum Statistic { Mean = 0, Deviation, Minimum, Maximum, BinCount, StatisticCount };

    HistogramDataAccum() : d(new HistogramData) {}
    QVector<double> &values() { return d->values; }
    const QVector<double> &values() const { return d->values; }
    QVector<qint32> &statistics() { return d->statistics; }
    const QVector<qint32> &statistics() const { return d->statistics; }
    const HistogramData *data() const { return d.constData(); }

private:
    QSharedDataPointer<HistogramData> d;
};
typedef HistogramDataAccum EnergyDataAccum;
Q_DECLARE_METATYPE(HistogramDataAccum)

// The spectrum of a time-slice window. Implicitly shared, like RawDataAccum.
#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QVector>

class FftData : public QSharedData
{
public:
    // Power in decibels, 10 log10 rounded down; one value per reported bin
    // (every second bin of the lower half of the transform). A bin without
    // power holds -2147483647.
    QVector<qint32> spectrum;
    QVector<qint32> second;  // not filled by the time slice
};

class FftDataAccum
{
public:
    FftDataAccum() : d(new FftData) {}
    QVector<qint32> &spectrum() { return d->spectrum; }
    const QVector<qint32> &spectrum() const { return d->spectrum; }
    QVector<qint32> &second() { return d->second; }
    const QVector<qint32> &second() const { return d->second; }
    const FftData *data() const { return d.constData(); }

private:
    QSharedDataPointer<FftData> d;
};
Q_DECLARE_METATYPE(FftDataAccum)

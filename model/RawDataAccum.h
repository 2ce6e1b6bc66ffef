// Stand-in for the samples of a time slice that a job hands to the model;
// the time-slice accumulator replaces it. Implicitly shared, never copied on
// the way to the views.
#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QVector>

class RawData : public QSharedData
{
public:
    QVector<qint16> samples;
};

class RawDataAccum
{
public:
    RawDataAccum() : d(new RawData) {}
    QVector<qint16> &samples() { return d->samples; }
    const QVector<qint16> &samples() const { return d->samples; }
    const RawData *data() const { return d.constData(); }

private:
    QSharedDataPointer<RawData> d;
};
Q_DECLARE_METATYPE(RawDataAccum)

// The samples of one time-slice window, as a time slice hands them to the
// model and the model to the views. Implicitly shared: copies share the data
// until one of them is written, so the value crosses threads without copying
// the samples.
#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QVector>

class RawData : public QSharedData
{
public:
    QVector<qint16> samples; // the window's samples, filtered when the channel has a filter
    QVector<qint32> second;  // not filled by the time slice
};

class RawDataAccum
{
public:
    RawDataAccum() : d(new RawData) {}
    QVector<qint16> &samples() { return d->samples; }
    const QVector<qint16> &samples() const { return d->samples; }
    QVector<qint32> &second() { return d->second; }
    const QVector<qint32> &second() const { return d->second; }
    // The shared data, to tell whether two values share it.
    const RawData *data() const { return d.constData(); }

private:
    QSharedDataPointer<RawData> d;
};
Q_DECLARE_METATYPE(RawDataAccum)

// Stand-in for the spectrum of a time slice; the FFT accumulator replaces
// it. Implicitly shared.
#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QVector>

class FftData : public QSharedData
{
public:
    QVector<double> magnitudes;
};

class FftDataAccum
{
public:
    FftDataAccum() : d(new FftData) {}
    QVector<double> &magnitudes() { return d->magnitudes; }
    const QVector<double> &magnitudes() const { return d->magnitudes; }
    const FftData *data() const { return d.constData(); }

private:
    QSharedDataPointer<FftData> d;
};
Q_DECLARE_METATYPE(FftDataAccum)

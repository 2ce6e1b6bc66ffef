#pragma once

#include <QByteArray>
#include <QVector>

// Writes files in the layout of the stand-in PL2 access layer (described in
// files/PL2FileReader.h), independently of its parser.
class Pl2StandInWriter
{
public:
    struct Analog
    {
        QByteArray name;
        quint32 source = 1;
        quint32 channel = 1;
        QVector<quint64> fragmentTimestamps;
        QVector<QVector<qint16>> fragments;
    };
    struct Spike
    {
        QByteArray name;
        quint32 source = 1;
        quint32 channel = 1;
        quint32 samplesPerSpike = 4;
        bool sortEnabled = false;
        quint32 units = 0;
        QVector<quint64> timestamps;
        QVector<quint16> unitOfSpike;
        QVector<qint16> waveforms;      // samplesPerSpike per spike
    };

    double timestampFrequency = 40000.0;
    // Years since 1900, month from 0, day of month, day of week, hour, minute,
    // second, milliseconds: 1 January 2016 (a Friday), 09:30:15.250.
    qint32 creation[8] = {116, 0, 1, 5, 9, 30, 15, 250};
    QVector<Analog> analog;
    QVector<Spike> spikes;

    QByteArray image() const;
};

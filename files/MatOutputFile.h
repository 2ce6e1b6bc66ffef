#pragma once

#include "files/OutputFile.h"

#include <QVector>

#include <map>
#include <utility>

// Writer of sorted spikes as a MAT 7.3 (HDF5-based) file holding one
// variable, "channels": a (channels × 1) structure array with the fields
// "channel" (uint32 row), "nUnits" (uint32) and "data", itself a (units × 1)
// structure array with "label" (int32 unit number) and "timestamps" (count × 1
// uint32, in time order). Only channels and units that received a spike
// appear, in ascending order. Everything is kept in memory until finish(),
// which writes the file through matio; the QFile itself is never opened.
class MatOutputFile : public OutputFile
{
public:
    explicit MatOutputFile(const QString &path);

    void prepareHeader(const QVector<qint32> &, qint32, quint32, qint32) override {}
    void setChannels(const QVector<qint32> &) override {}
    bool writeMainHeader() override { return true; }
    using OutputFile::writePacket; // events are ignored
    bool writePacket(const SavedSpike &spike, const QVector<qint16> &waveform) override;
    bool finish() override;

private:
    bool writeMat();

    // (channel row, unit) -> timestamps, ordered as the file lists them.
    std::map<std::pair<qint32, qint32>, QVector<quint32>> m_lists;
};

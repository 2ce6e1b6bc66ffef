#pragma once

#include "files/OutputFile.h"

#include <QByteArray>
#include <QHash>

// Writer of sorted spikes as comma-separated text: a header line, then one
// line per (channel, unit) of the saved channels' unit sets, in channel and
// unit-set order, with that unit's timestamps in time order. Timestamps are
// kept in memory until finish() writes the lines.
class CsvOutputFile : public OutputFile
{
public:
    explicit CsvOutputFile(const QString &path);

    void prepareHeader(const QVector<qint32> &channels, qint32 sampleRate, quint32 timestampResolution,
                       qint32 packetSize) override;
    void setChannels(const QVector<qint32> &channels) override;
    bool writeMainHeader() override;
    using OutputFile::writePacket; // events are ignored
    bool writePacket(const SavedSpike &spike, const QVector<qint16> &waveform) override;
    bool finish() override;

    // The row of a (channel, unit) pair, -1 when there is none.
    int rowIndex(int channel, int unit) const;

private:
    struct Row
    {
        qint32 channel;
        qint32 unit;
        QVector<quint64> timestamps;
    };

    QByteArray m_header;
    QVector<Row> m_rows;
    QHash<int, int> m_firstRow; // channel row -> its first row
};

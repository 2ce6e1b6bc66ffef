#pragma once

#include "files/OutputFileFormatbase.h"
#include "model/ChannelColumn.h"

#include <QHash>
#include <QVariant>
#include <QVector>

// Format code of an output writer, chosen by the output path's extension.
enum OutputFormat { OutputNev = 0, OutputCsv = 1, OutputMat = 2, OutputNex = 3, OutputNone = 4 };

// One spike handed to a writer. The timestamp is already counted from the
// start of the output file's range.
struct SavedSpike
{
    qint32 channel = 0; // channel row
    qint32 unit = 0;
    quint64 timestamp = 0;
};

// The operations every output writer offers, called by the save in this order:
// prepareHeader, setChannels, (NEV: extended headers and packet size),
// writeMainHeader, writeExtendedHeaders, openForPackets, writePacket for every
// packet in time order, closePackets, finish. Per-channel values (units,
// names, thresholds, filters) are read from the channel model's rows. Any
// false result leaves the reason in errorText().
class OutputFile : public OutputFileFormatbase
{
public:
    using OutputFileFormatbase::OutputFileFormatbase;

    virtual void prepareHeader(const QVector<qint32> &channels, qint32 sampleRate, quint32 timestampResolution,
                               qint32 packetSize) = 0;
    virtual void setChannels(const QVector<qint32> &channels) = 0;
    // Writes the main header, creating the file (or emptying it).
    virtual bool writeMainHeader() = 0;
    // The defaults below serve the writers that keep everything in memory
    // until finish(): no extended headers, events ignored, no open file.
    virtual bool writeExtendedHeaders() { return true; }
    // One spike and its waveform.
    virtual bool writePacket(const SavedSpike &spike, const QVector<qint16> &waveform) = 0;
    // One raw non-neural packet of `length` bytes, its timestamp already rebased.
    virtual bool writePacket(const char *, int) { return true; }
    virtual bool finish() = 0;
    virtual bool openForPackets(OpenMode) { return true; }
    virtual void closePackets() {}

protected:
    // The units of a channel row, without the invalid unit -1, in the unit
    // set's order; empty for a channel without a unit set.
    static QVector<int> channelUnits(int row);
    // The entry of a (channel, unit) pair among the consecutive entries of its
    // channel, which start at first[channel]; -1 when there is none.
    template <typename Entry>
    static int pairIndex(const QVector<Entry> &entries, const QHash<int, int> &first, int channel, int unit)
    {
        const auto at = first.constFind(channel);
        if (at == first.constEnd())
            return -1;
        for (int i = *at; i < entries.size() && entries.at(i).channel == channel; ++i)
            if (entries.at(i).unit == unit)
                return i;
        return -1;
    }
    // Sets an error text for a spike whose (channel, unit) the writer does not know.
    bool unknownUnit(const SavedSpike &spike);
    // Sets an error text for a timestamp beyond the file's largest one.
    bool timestampOutOfRange(const SavedSpike &spike);
};

// The format of an extension (any case); OutputNone when it is not one of
// "nev", "csv", "mat", "nex".
OutputFormat outputFormatOf(const QString &extension);
// A new writer of the format for the path, or nullptr for OutputNone and
// unknown codes. The file is not opened.
OutputFile *createOutputFile(int format, const QString &path);

#pragma once

#include "files/InputFileFormatbase.h"
#include "files/PL2FileReader.h"

#include <QHash>
#include <mutex>

// What one PL2 reader holds of the PL2 library: its handle and lock, the
// file and channel information records and the channel table that numbers
// the channels alike in the continuous and the spike reader of a file.
// Channels are numbered analog channels first, in the library's order, then
// spike channels whose key has no analog channel. A key is the source number
// shifted left by 16, or-ed with the channel number.
//
// The lock is taken by open() and released by close() (or at once when the
// library cannot open the file), so that one thread at a time holds the
// library handle; the same thread must open and close.
class PL2FileHandle
{
public:
    struct Channel
    {
        int index = 0;
        bool hasAnalog = false;
        bool hasSpike = false;
        quint64 values = 0;
    };

    // Locks and opens the library file; false, unlocked, when the library
    // cannot open it.
    bool open(const QString &path);
    // Closes the library file and unlocks; nothing when not open.
    void close();
    bool isOpen() const { return m_open; }
    int handle() const { return m_handle; }

    // Reads the file and channel information of the open file and builds the
    // channel table; returns the error text, empty on success.
    QString readChannelHeaders();

    int channelCount() const { return m_keys.size(); }
    // Channel table entry of a key; null when the key has none.
    const Channel *channelOfKey(quint32 key) const;
    // Index of the analog record of a channel's key; -1 when it has none or
    // the channel is out of range.
    int analogIndexOfChannel(int channel) const;
    // Index of the spike record of a channel's key; the first spike record
    // when the key has none (or the channel is out of range); -1 when the
    // file has no spike record.
    int spikeIndexOfChannel(int channel) const;
    // Index of the first spike record with the key, -1 when none has it.
    int firstSpikeIndexOfKey(quint32 key) const;
    const PL2AnalogChannelInfo &analogInfo(int index) const { return m_analog[index]; }
    const PL2SpikeChannelInfo &spikeInfo(int index) const { return m_spike[index]; }
    int analogRecordCount() const { return m_analog.size(); }
    // Whether a channel index names a channel of the table with a spike record.
    bool channelHasSpike(int channel) const;
    static quint32 keyOf(quint32 source, quint32 channel) { return (source & 0xFFFF) << 16 | (channel & 0xFFFF); }

    QDateTime timeOrigin() const;
    QStringList timeOriginFields() const;
    int timestampResolution() const { return int(m_info.timestampFrequency); }
    int firstChannelWithData() const { return m_firstChannelWithData; }
    bool hasAnalogValues() const { return m_hasAnalogValues; }
    bool hasSpikes() const { return m_hasSpikes; }
    QList<InputChannelInfo> channelList() const;

private:
    void buildChannelTable();
    int addChannel(quint32 key, bool analog, quint64 values);

    std::mutex m_lock;
    bool m_open = false;
    int m_handle = 0;
    PL2FileInfo m_info;
    QVector<PL2AnalogChannelInfo> m_analog;
    QVector<PL2SpikeChannelInfo> m_spike;
    QHash<quint32, int> m_analogOfKey;
    QHash<quint32, int> m_spikeOfKey;
    QHash<quint32, Channel> m_table;
    QVector<quint32> m_keys;
    int m_firstChannelWithData = -1;
    bool m_hasAnalogValues = false;
    bool m_hasSpikes = false;
};

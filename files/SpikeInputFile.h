#pragma once

#include "files/InputFileFormatbase.h"

#include <array>

class SpikeRecord;

// A reader of spike packets (and raw event packets) in file order.
class SpikeInputFile : public InputFileFormatbase
{
public:
    // One 32-byte extended header record as stored in the file.
    using ExtendedHeader = std::array<char, 32>;

    SpikeInputFile(const QString &path, InputFormat format);

    bool hasContinuousSamples() const override { return false; }

    virtual QVector<ExtendedHeader> extendedHeaders() const { return {}; }
    // Reads the next spike: timestamp, unit and valid flag into spike, the
    // waveform bytes into waveform (sized by waveformBytes), the spike's channel
    // index into channel (-1 when none is read). False at the end of the data.
    virtual bool readSpike(SpikeRecord &spike, char *waveform, int &channel) = 0;
    // Reads the next `length` bytes of the data area as one raw packet.
    virtual bool readPacket(char *buffer, int length);
    virtual int channelOfElectrode(int electrodeId) const = 0;
    virtual int sortedUnitCount(int electrodeId) const = 0;
    virtual int packetSize() const = 0;
    virtual int waveformBytes(int channel) const = 0;
    virtual qint64 spikeCounter() const { return m_spikeCounter; }
    // Stores position + the channel's waveform bytes / 2 as the channel's end.
    virtual qint64 setChannelEnd(int channel, qint64 position);
    virtual bool channelHasSpikes(int channel) const = 0;

protected:
    // Sizes the channel ends to the channel count, all 0.
    void clearChannelEnds();

    qint64 m_spikeCounter = 0;
    QVector<qint64> m_channelEnds;
};

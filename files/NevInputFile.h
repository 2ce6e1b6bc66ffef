#pragma once

#include "files/SpikeInputFile.h"

#include <QByteArray>
#include <QHash>

// Reader of NEV spike recordings: a 336-byte basic header, 32-byte extended
// headers ("NEUEVWAV" declares a spike channel, "NEUEVLBL" a label, others are
// kept unread) and fixed-size data packets. Positions are byte offsets of the
// file. Spikes of an electrode without a "NEUEVWAV" record are passed over like
// non-neural packets, so that the spikes after them are still read.
class NevInputFile : public SpikeInputFile
{
public:
    static constexpr int BasicHeaderSize = 336;
    static constexpr int ExtendedHeaderSize = 32;

    explicit NevInputFile(const QString &path);

    bool reset() override;
    bool readHeaders() override;
    QDateTime timeOrigin() const override;
    QStringList timeOriginFields() const override;
    QString version() const override { return m_version; }
    int firstChannelWithData() const override { return m_firstChannelWithData; }
    int timestampResolution() const override { return int(m_sampleResolution); }
    bool hasData() const override { return m_hasData; }
    bool hasSpikeData() const override { return m_hasData; }
    bool seekPosition(qint64 position) override;
    QList<InputChannelInfo> channelList() const override { return m_channels; }

    QVector<ExtendedHeader> extendedHeaders() const override { return m_extendedHeaders; }
    bool readSpike(SpikeRecord &spike, char *waveform, int &channel) override;
    bool readPacket(char *buffer, int length) override;
    int channelOfElectrode(int electrodeId) const override;
    int sortedUnitCount(int electrodeId) const override;
    int packetSize() const override { return int(m_packetSize); }
    int waveformBytes(int) const override { return m_waveformBytes; }
    bool channelHasSpikes(int channel) const override;

    qint64 dataStart() const { return m_dataStart; }

private:
    bool refuse(const QString &text);
    void readChannelHeaders();
    void scanPackets();
    // The channel of a spike packet, -1 for a non-neural packet or an
    // electrode without waveform record.
    int spikeChannel(const uchar *packet) const;

    QString m_version;
    quint32 m_dataStart = 0;
    quint32 m_packetSize = 0;
    quint16 m_waveformBytes = 0;
    quint32 m_sampleResolution = 0;
    quint16 m_timeOrigin[8] = {};
    QVector<ExtendedHeader> m_extendedHeaders;
    QHash<int, int> m_channelOfElectrode;
    QHash<int, int> m_electrodeOfChannel;
    QMap<int, QString> m_labels;
    QList<InputChannelInfo> m_channels;
    bool m_hasData = false;
    int m_firstChannelWithData = -1;
    QByteArray m_packet;
};

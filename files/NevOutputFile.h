#pragma once

#include "files/OutputFile.h"

#include <QByteArray>
#include <QHash>

#include <array>

// Writer of sorted spikes as a NEV file (format version 2.3): a 336-byte
// main header, 32-byte extended headers ("NEUEVWAV", "NEUEVLBL" and
// "NEUEVFLT" for every saved channel, then the recording's own ones that
// those do not replace) and fixed-size data packets.
//
// Every saved channel gets a packet id in 1 to 2048 that no other saved
// channel has: its electrode (column "Electrode") when that is such an id,
// else the lowest free one; its headers and spikes carry that id, so that a
// reader gives each spike back to its channel. Model values are saturated to
// their field's range. Packets are collected in a block buffer and written in
// large writes; an error in writing them shows at the latest in finish().
class NevOutputFile : public OutputFile
{
public:
    using ExtendedHeader = std::array<char, 32>;
    static_assert(sizeof(ExtendedHeader) == 32, "records are written as one block");
    static constexpr int MainHeaderSize = 336;
    static constexpr int ExtendedHeaderSize = 32;
    static constexpr int MaxPacketId = 2048;

    explicit NevOutputFile(const QString &path);

    bool reset() override;
    void prepareHeader(const QVector<qint32> &channels, qint32 sampleRate, quint32 timestampResolution,
                       qint32 packetSize) override;
    void setChannels(const QVector<qint32> &channels) override;
    // Appends the recording's records that the saved channels' own do not
    // replace, in the recording's order.
    void mergeExtendedHeaders(const QVector<ExtendedHeader> &headers);
    // Bytes of every data packet; also the spike width of the saved channels'
    // waveform headers.
    void setPacketSize(qint32 packetSize);
    bool writeMainHeader() override;
    bool writeExtendedHeaders() override;
    bool writePacket(const SavedSpike &spike, const QVector<qint16> &waveform) override;
    bool writePacket(const char *packet, int length) override;
    bool finish() override;
    bool openForPackets(OpenMode mode) override;
    void closePackets() override;

    // The packet id of a saved channel row, 0 when the row is not saved.
    int packetId(int channel) const { return m_packetIds.value(channel, 0); }
    QByteArray mainHeader() const { return m_mainHeader; }
    QVector<ExtendedHeader> extendedHeaders() const { return m_extendedHeaders; }

    void addWaveformHeader(int channel, quint16 id);
    void addLabelHeader(int channel, quint16 id);
    void addFilterHeader(int channel, quint16 id);

private:
    void appendHeader(const ExtendedHeader &header);
    void assignPacketIds(const QVector<qint32> &channels);
    bool flushPackets();

    QByteArray m_mainHeader;
    QVector<ExtendedHeader> m_extendedHeaders;
    int m_ownHeaders = 0; // the saved channels' records lead the list
    quint32 m_packetSize = 0;
    QHash<int, int> m_packetIds; // channel row -> packet id
    bool m_tooManyChannels = false;
    QByteArray m_packets; // packets not yet written
    bool m_packetsFailed = false;
};

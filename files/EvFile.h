// The events file of a recording: a 308-byte header, the recording's 32-byte
// extended-header records, then the recording's event packets copied
// unchanged, each beginning with its 32-bit timestamp.
//
// Header (little-endian): 0 major version 1, 1 minor version 0, 2 reserved,
// 4 number N of extended headers (u32), 8 offset of the first packet
// 308 + 32N (u32), 12 packet size (u32), 16 packet count (u32), 20 product
// field "KIVO" in 32 bytes, 52 a zero byte, 53 reserved up to 308.
// The packet count in the file is brought up to date by finalize.
#pragma once

#include "files/ChannelFileBase.h"

#include <QByteArray>
#include <QVector>

#include <array>

class EvFile : public ChannelFileBase
{
public:
    static constexpr int HeaderSize = 308;
    static constexpr int ExtendedHeaderSize = 32;
    using ExtendedHeader = std::array<char, ExtendedHeaderSize>;

    // packetSize: bytes per packet of the recording; every packet appended
    // or read back must have it.
    EvFile(const QString &path, int packetSize);

    // The first pass of a copy starts an empty file; a later pass of the same
    // copy (the header written already) continues at the end of the file.
    // Clears the root key "CDFile Init" on success.
    bool openForWriting() override;
    bool reset() override;
    // Marks the file complete and sets the root key "CDFile Init".
    void finishWriting() override;
    // Reads packet index into the packet buffer.
    bool readRecord(quint32 index) override;
    quint32 recordCount() const override { return headerU32(16); }

    void setExtendedHeaders(const QVector<ExtendedHeader> &records);
    QVector<ExtendedHeader> extendedHeaders() const { return m_extendedHeaders; }
    // Writes the header at 0 with packetSize and the present counts.
    bool writeHeader(int packetSize);
    // Writes the extended headers after the header.
    bool writeExtendedHeaders();
    // Appends one packet of the construction's packet size. A packet older
    // than the last one starts the packets again: the file is cut back to the
    // first packet and holds this packet first.
    bool appendPacket(const char *packet, int length);
    // Ends a copy: reopens the file read-write, writes the header with the
    // final count and marks the file complete. The file stays open.
    bool finalize();

    // Reads the header back. A header that does not describe a file of this
    // packet size, or that claims more than the file holds, is refused and
    // the header in memory is kept as it was.
    bool readHeader();
    bool readExtendedHeaders();
    bool seekToPackets();
    // Reads the packet at the file position into buffer, zero-filled first;
    // false when length is below the packet size or the file ends.
    bool readNextPacket(char *buffer, int length);

    QByteArray header() const;
    // The packet buffer that readRecord fills.
    const QByteArray &packet() const { return m_packet; }
    int packetSize() const { return m_packetSize; }
    quint32 extendedHeaderCount() const { return headerU32(4); }
    quint32 firstPacketOffset() const { return headerU32(8); }
    quint32 headerPacketSize() const { return headerU32(12); }
    quint32 lastTimestamp() const { return m_lastTimestamp; }
    bool isHeaderWritten() const { return m_headerWritten; }

private:
    quint32 headerU32(int offset) const;
    void setHeaderU32(int offset, quint32 value);
    void setVersionText();
    // The packet at the file position, or -1 when it stands elsewhere.
    qint64 packetAtPosition() const;

    std::array<uchar, HeaderSize> m_header{};
    QVector<ExtendedHeader> m_extendedHeaders;
    quint32 m_lastTimestamp = 0;
    const int m_packetSize;
    QByteArray m_packet;
    bool m_headerWritten = false;
};

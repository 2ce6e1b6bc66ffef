/*
 * Keeps an events file as a 308-byte header mirrored in m_header, a run of 32-byte extended-header
 * records, then packets of one fixed size. Writing runs openForWriting, then writeHeader and
 * writeExtendedHeaders on the first pass, appendPacket for each packet, and finalize to write the
 * header again with the final count. Reading runs readHeader, readExtendedHeaders, then
 * seekToPackets with readNextPacket, or readRecord. Header changes stay in memory until
 * writeHeader runs. m_currentRecord holds the packet the file position stands at, so sequential
 * readRecord calls skip the seek; each positioning step sets it to -1 first, so a failure leaves
 * it unknown.
 */
#include "files/EvFile.h"

#include "model/ChannelConfigModel.h"
#include "model/RootData.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

// A negative packetSize is taken as 0. With 0, appendPacket refuses every packet, because a packet
// must be at least 4 bytes long.
EvFile::EvFile(const QString &path, int packetSize)
    : ChannelFileBase(KindEv, path, -1)
    , m_packetSize(std::max(packetSize, 0))
    , m_packet(m_packetSize, '\0')
{
    // This starts as version 1.0 with the first packet at 308, which is the offset when there are
    // no extended headers. The counts and the packet size stay zero from the value-initialised
    // array.
    m_header[0] = 1;
    m_header[1] = 0;
    setHeaderU32(8, HeaderSize);
    std::memcpy(m_header.data() + 20, "KIVO", 4);
}

quint32 EvFile::headerU32(int offset) const
{
    return qFromLittleEndian<quint32>(m_header.data() + offset);
}

void EvFile::setHeaderU32(int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, m_header.data() + offset);
}

void EvFile::setVersionText()
{
    // Major and minor bytes of 1 and 0 give "1.0".
    m_versionText = QStringLiteral("%1.%2").arg(m_header[0]).arg(m_header[1]);
}

QByteArray EvFile::header() const
{
    return QByteArray(reinterpret_cast<const char *>(m_header.data()), HeaderSize);
}

// With the first packet at 372 and packets of 104 bytes, position 580 gives 208 / 104 = packet 2.
// Position 600 gives -1, and so does any position before 372.
qint64 EvFile::packetAtPosition() const
{
    const qint64 offset = firstPacketOffset();
    const qint64 size = headerPacketSize();
    const qint64 at = pos() - offset;
    if (size <= 0 || at < 0 || at % size != 0)
        return -1;
    return at / size;
}

// The first pass truncates the file. A later pass keeps the earlier packets and seeks to the end,
// and the file is closed again if that seek fails. Clearing the root flag marks the events file as
// incomplete while it is being written.
bool EvFile::openForWriting()
{
    if (!m_headerWritten) {
        if (!open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    } else {
        if (!open(QIODevice::ReadWrite))
            return false;
        if (!seekTo(size())) {
            close();
            return false;
        }
    }
    ChannelConfigModel::instance()->setRootValue(RootData::KeyCDFileInit, false, Qt::UserRole);
    return true;
}

// Zeroing the packet count and the extended-header count and clearing m_headerWritten makes the
// next openForWriting start an empty file.
bool EvFile::reset()
{
    ChannelFileBase::reset();
    setHeaderU32(16, 0);
    setHeaderU32(4, 0);
    m_lastTimestamp = 0;
    m_headerWritten = false;
    return true;
}

void EvFile::finishWriting()
{
    ChannelFileBase::finishWriting();
    ChannelConfigModel::instance()->setRootValue(RootData::KeyCDFileInit, true, Qt::UserRole);
}

void EvFile::setExtendedHeaders(const QVector<ExtendedHeader> &records)
{
    // Only the in-memory header count changes here; nothing reaches the file until writeHeader and
    // writeExtendedHeaders.
    m_extendedHeaders = records;
    setHeaderU32(4, quint32(records.size()));
}

bool EvFile::writeHeader(int packetSize)
{
    m_currentRecord = -1;
    if (!seekTo(0))
        return false;
    setHeaderU32(12, quint32(packetSize));
    setVersionText();
    // The first packet offset is recomputed from the stored record count: 2 records give 308 + 2 *
    // 32 = 372.
    setHeaderU32(8, HeaderSize + ExtendedHeaderSize * headerU32(4));
    if (!writeExactly(reinterpret_cast<const char *>(m_header.data()), HeaderSize))
        return false;
    // After 308 bytes the position is 308, which is a packet boundary only when there are no
    // extended headers; otherwise this gives -1.
    m_currentRecord = packetAtPosition();
    m_headerWritten = true;
    return true;
}

bool EvFile::writeExtendedHeaders()
{
    m_currentRecord = -1;
    if (!seekTo(HeaderSize))
        return false;
    for (const ExtendedHeader &record : qAsConst(m_extendedHeaders))
        if (!writeExactly(record.data(), ExtendedHeaderSize))
            return false;
    m_currentRecord = packetAtPosition();
    return true;
}

bool EvFile::appendPacket(const char *packet, int length)
{
    m_currentRecord = -1;
    // The length must equal the construction's packet size and hold the 4-byte timestamp at its
    // start.
    if (length != m_packetSize || length < 4)
        return fail(QStringLiteral("An event packet of %1 bytes does not fit packets of %2 bytes.")
                        .arg(length)
                        .arg(m_packetSize));
    const quint32 timestamp = qFromLittleEndian<quint32>(packet);
    // With a last timestamp of 900, a packet stamped 10 zeroes the count and cuts the file back to
    // the first packet offset, so it is written first. An equal timestamp is appended normally.
    if (timestamp < m_lastTimestamp) {
        setHeaderU32(16, 0);
        m_lastTimestamp = 0;
        if (!seekTo(firstPacketOffset()))
            return false;
        if (!resize(firstPacketOffset()))
            return fail(QStringLiteral("Cannot cut %1 back: %2").arg(fileName(), errorString()));
    }
    if (!writeExactly(packet, length))
        return false;
    // The count changes only in memory; finalize writes it into the file.
    setHeaderU32(16, headerU32(16) + 1);
    m_lastTimestamp = timestamp;
    return true;
}

bool EvFile::finalize()
{
    // Reopening read-write, instead of calling openForWriting, keeps the packets. Otherwise a
    // first pass would truncate them. It also leaves the root flag alone until finishWriting sets
    // it.
    close();
    if (!open(QIODevice::ReadWrite))
        return false;
    // The packet size is taken from the header that writeHeader stored during the first pass.
    if (!writeHeader(int(headerPacketSize())))
        return false;
    finishWriting();
    return true;
}

bool EvFile::readHeader()
{
    // The header is read into a local array, so m_header is replaced only after every check
    // passes. Only the major version is checked; the minor version is not.
    std::array<uchar, HeaderSize> read{};
    if (!readAt(0, read.data(), HeaderSize))
        return false;
    const quint32 n = qFromLittleEndian<quint32>(read.data() + 4);
    const quint32 first = qFromLittleEndian<quint32>(read.data() + 8);
    const quint32 packetSize = qFromLittleEndian<quint32>(read.data() + 12);
    const quint32 count = qFromLittleEndian<quint32>(read.data() + 16);
    if (read[0] != 1)
        return fail(QStringLiteral("%1 has an unknown version %2.").arg(fileName()).arg(read[0]));
    if (packetSize != quint32(m_packetSize) || packetSize == 0)
        return fail(QStringLiteral("%1 holds packets of %2 bytes instead of %3.")
                        .arg(fileName())
                        .arg(packetSize)
                        .arg(m_packetSize));
    // The expected offset is computed in 64 bits, so a huge record count cannot wrap into a match.
    if (quint64(first) != HeaderSize + quint64(ExtendedHeaderSize) * n)
        return fail(QStringLiteral("%1 places its first packet at %2 behind %3 extended headers.")
                        .arg(fileName())
                        .arg(first)
                        .arg(n));
    if (!holdsAtLeast(first + quint64(packetSize) * count))
        return false;
    m_header = read;
    setVersionText();
    m_currentRecord = packetAtPosition();
    return true;
}

bool EvFile::readExtendedHeaders()
{
    m_currentRecord = -1;
    if (!seekTo(HeaderSize))
        return false;
    // The count comes from the in-memory header, so readHeader must succeed first. A short read
    // returns false and keeps the records read before it.
    const quint32 n = extendedHeaderCount();
    m_extendedHeaders.clear();
    for (quint32 i = 0; i < n; ++i) {
        ExtendedHeader record;
        if (!readExactly(record.data(), ExtendedHeaderSize))
            return false;
        m_extendedHeaders.append(record);
    }
    m_currentRecord = packetAtPosition();
    return true;
}

bool EvFile::seekToPackets()
{
    m_currentRecord = -1;
    if (!seekTo(firstPacketOffset()))
        return false;
    m_currentRecord = packetAtPosition();
    return true;
}

bool EvFile::readNextPacket(char *buffer, int length)
{
    // The buffer is cleared first, and only headerPacketSize bytes are read into it. A larger
    // buffer keeps zeros after the packet.
    if (length > 0)
        std::memset(buffer, 0, size_t(length));
    const quint32 size = headerPacketSize();
    if (size == 0 || quint32(std::max(length, 0)) < size)
        return fail(QStringLiteral("A buffer of %1 bytes cannot take a packet of %2.").arg(length).arg(size));
    if (!readExactly(buffer, size)) {
        m_currentRecord = -1;
        return false;
    }
    // The packet counter advances only while the position is known; after a seek to an unknown
    // place it stays -1.
    if (m_currentRecord >= 0)
        ++m_currentRecord;
    return true;
}

bool EvFile::readRecord(quint32 index)
{
    // After record 4 is read, m_currentRecord is 5, so asking for 5 reads straight on. Asking for
    // 3 seeks to 372 + 3 * 104 = 684 when the first packet is at 372 and packets are 104 bytes.
    // The index is not checked against recordCount.
    if (qint64(index) != m_currentRecord) {
        m_currentRecord = -1;
        if (!seekTo(qint64(firstPacketOffset()) + qint64(index) * headerPacketSize()))
            return false;
        m_currentRecord = index;
    }
    return readNextPacket(m_packet.data(), m_packet.size());
}

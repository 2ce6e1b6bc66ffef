/*
 * Reads NEV spike files. readHeaders opens the file and decodes the 336-byte basic header. It
 * checks the packet size and extended-header count against the data start and the file size,
 * copies the extended headers and derives channels and labels from them. It then walks every data
 * packet once to mark channels with spikes and set the length, and closes the file. Channel
 * numbers follow the order of the NEUEVWAV records, and both scanPackets and readSpike map a
 * packet to its channel through spikeChannel, so readChannelHeaders must run before either.
 */
#include "files/NevInputFile.h"

#include "files/SpikeRecord.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// spikeChannel treats packet ids of 0 or above this value as non-spike packets.
const int MaxElectrodeId = 2048;
// scanPackets reads this much, rounded down to whole packets: with 104-byte packets that is 10082
// packets, or 1048528 bytes per read.
const qint64 ScanBlockBytes = 1024 * 1024;

bool isType(const SpikeInputFile::ExtendedHeader &record, const char *type)
{
    return std::memcmp(record.data(), type, 8) == 0;
}

const uchar *bytes(const SpikeInputFile::ExtendedHeader &record)
{
    return reinterpret_cast<const uchar *>(record.data());
}

} // namespace

NevInputFile::NevInputFile(const QString &path)
    : SpikeInputFile(path, NevFormat)
{
}

bool NevInputFile::reset()
{
    SpikeInputFile::reset();
    m_extendedHeaders.clear();
    m_channelOfElectrode.clear();
    m_electrodeOfChannel.clear();
    m_hasData = false;
    m_firstChannelWithData = -1;
    m_spikeCounter = 0;
    m_waveformBytes = 0;
    return true;
}

bool NevInputFile::refuse(const QString &text)
{
    setErrorText(text);
    close();
    return false;
}

bool NevInputFile::readHeaders()
{
    reset();
    if (!openFile())
        return false;
    if (!seek(0)) {
        close();
        return false;
    }
    const QString mainHeaderError = QStringLiteral("Unable to read main header in file");
    const QString extendedHeaderError = QStringLiteral("Unable to read extended headers in file");
    uchar basic[BasicHeaderSize];
    if (read(reinterpret_cast<char *>(basic), BasicHeaderSize) != BasicHeaderSize)
        return refuse(mainHeaderError);
    // Bytes 8 and 9 give major and minor, e.g. 2 and 3 give "2.3".
    m_version = QStringLiteral("%1.%2").arg(basic[8]).arg(basic[9]);
    m_dataStart = qFromLittleEndian<quint32>(basic + 12);
    m_packetSize = qFromLittleEndian<quint32>(basic + 16);
    m_sampleResolution = qFromLittleEndian<quint32>(basic + 24);
    for (int i = 0; i < 8; ++i)
        m_timeOrigin[i] = qFromLittleEndian<quint16>(basic + 28 + 2 * i);
    const qint32 headerCount = qFromLittleEndian<qint32>(basic + 332);

    // Packet size and header count size the reads that follow; they must be
    // consistent with each other and with the file.
    if (m_packetSize <= 8 || m_packetSize % 2 != 0 || m_packetSize - 8 > 0xFFFF)
        return refuse(mainHeaderError);
    // With the checks above, the waveform is a whole number of 16-bit samples: a 104-byte packet
    // leaves 96 bytes, which is 48 samples.
    m_waveformBytes = quint16(m_packetSize - 8);
    // Computed in 64 bits so a large count cannot overflow; e.g. 10 records end at 336 + 320 =
    // 656, which must not pass the data start.
    const qint64 headersEnd = BasicHeaderSize + qint64(headerCount) * ExtendedHeaderSize;
    if (headerCount < 0 || headersEnd > m_dataStart)
        return refuse(mainHeaderError);
    if (headersEnd > size())
        return refuse(extendedHeaderError);
    if (m_dataStart > size())
        return refuse(mainHeaderError);

    QByteArray records(headerCount * ExtendedHeaderSize, Qt::Uninitialized);
    if (!seek(BasicHeaderSize) || read(records.data(), records.size()) != records.size())
        return refuse(extendedHeaderError);
    m_extendedHeaders.resize(headerCount);
    for (int i = 0; i < headerCount; ++i)
        std::memcpy(m_extendedHeaders[i].data(), records.constData() + i * ExtendedHeaderSize,
                    ExtendedHeaderSize);
    // The scan looks channels up in the maps and indexes m_channels, so the channel headers must
    // be read first.
    readChannelHeaders();
    scanPackets();
    close();
    return true;
}

// Labels are numbered in the order of the NEUEVLBL records, not by their id, and the n-th label
// goes to the n-th waveform channel. A repeated electrode id overwrites the earlier entry of
// m_channelOfElectrode, so its spikes go to the later channel.
void NevInputFile::readChannelHeaders()
{
    m_labels.clear();
    int channel = 0;
    int label = 0;
    for (const ExtendedHeader &record : qAsConst(m_extendedHeaders)) {
        if (isType(record, "NEUEVWAV")) {
            const int electrode = qFromLittleEndian<quint16>(bytes(record) + 8);
            m_channelOfElectrode.insert(electrode, channel);
            m_electrodeOfChannel.insert(channel, electrode);
            ++channel;
        } else if (isType(record, "NEUEVLBL")) {
            // The label takes up to 16 bytes from byte 10 and ends at the first zero byte.
            const char *text = record.data() + 10;
            m_labels.insert(label++, QString::fromLatin1(text, int(strnlen(text, 16))));
        }
    }
    m_channelCount = channel;
    clearChannelEnds();

    m_channels.clear();
    for (const ExtendedHeader &record : qAsConst(m_extendedHeaders)) {
        if (!isType(record, "NEUEVWAV"))
            continue;
        InputChannelInfo info;
        // Channels beyond the last label get an empty label.
        info.label = m_labels.value(m_channels.size());
        info.electrodeId = qFromLittleEndian<quint16>(bytes(record) + 8);
        info.connector = bytes(record)[10];
        info.pin = bytes(record)[11];
        m_channels << info;
    }
}

int NevInputFile::spikeChannel(const uchar *packet) const
{
    const int id = qFromLittleEndian<quint16>(packet + 4);
    if (id == 0 || id > MaxElectrodeId)
        return -1;
    return channelOfElectrode(id);
}

// Walks every packet once, in blocks of many packets, with the same outcome as
// reading spike after spike with readSpike.
void NevInputFile::scanPackets()
{
    m_spikeCounter = 0;
    m_hasData = false;
    m_firstChannelWithData = -1;
    quint32 lastTimestamp = 0;
    if (!seek(m_dataStart))
        return;
    // At least one packet per read, even when a packet is larger than the block size.
    const qint64 blockPackets = std::max<qint64>(1, ScanBlockBytes / m_packetSize);
    QByteArray block(int(blockPackets * m_packetSize), Qt::Uninitialized);
    for (;;) {
        const qint64 got = read(block.data(), block.size());
        if (got <= 0)
            break;
        const qint64 packets = got / m_packetSize;
        for (qint64 i = 0; i < packets; ++i) {
            const uchar *packet = reinterpret_cast<const uchar *>(block.constData()) + i * m_packetSize;
            const int channel = spikeChannel(packet);
            if (channel < 0)
                continue;
            m_hasData = true;
            if (m_firstChannelWithData < 0 || channel < m_firstChannelWithData)
                m_firstChannelWithData = channel;
            m_channels[channel].hasSpikes = true;
            // Keeps the timestamp of the last spike packet in file order, not the largest one.
            lastTimestamp = qFromLittleEndian<quint32>(packet);
        }
        if (got < block.size())
            break;
    }
    // Length is the last spike timestamp plus one waveform's sample count; e.g. 96 waveform bytes
    // add 48.
    setLength(m_hasData ? qint64(m_waveformBytes) / 2 + lastTimestamp : 0);
}

QDateTime NevInputFile::timeOrigin() const
{
    // Fields 2 and 7 of the origin are not used.
    return QDateTime(QDate(m_timeOrigin[0], m_timeOrigin[1], m_timeOrigin[3]),
                     QTime(m_timeOrigin[4], m_timeOrigin[5], m_timeOrigin[6]));
}

QStringList NevInputFile::timeOriginFields() const
{
    return decimalFields(m_timeOrigin);
}

bool NevInputFile::seekPosition(qint64 position)
{
    // A negative position rewinds to the first data packet.
    return seek(position < 0 ? qint64(m_dataStart) : position);
}

bool NevInputFile::readSpike(SpikeRecord &spike, char *waveform, int &channel)
{
    channel = -1;
    if (m_packetSize == 0)
        return false;
    m_packet.resize(int(m_packetSize));
    // Taken once: m_packet is not resized inside the loop, so the pointer stays valid.
    const uchar *packet = reinterpret_cast<const uchar *>(m_packet.constData());
    int found = -1;
    // Non-spike packets and packets of unknown electrodes are skipped; a short read at the end
    // returns false with channel left at -1.
    while (found < 0) {
        if (read(m_packet.data(), m_packetSize) != m_packetSize)
            return false;
        found = spikeChannel(packet);
    }
    spike.timestamp = qFromLittleEndian<quint32>(packet);
    const quint8 unit = packet[6];
    spike.valid = unit != 255;
    // Unit 255 marks an invalid spike, which is reported as unit 0.
    spike.unit = unit == 255 ? 0 : unit;
    std::memcpy(waveform, packet + 8, m_waveformBytes);
    channel = found;
    return true;
}

bool NevInputFile::readPacket(char *buffer, int length)
{
    return length > 0 && read(buffer, length) == length;
}

int NevInputFile::channelOfElectrode(int electrodeId) const
{
    return m_channelOfElectrode.value(electrodeId, -1);
}

int NevInputFile::sortedUnitCount(int electrodeId) const
{
    for (const ExtendedHeader &record : m_extendedHeaders) {
        if (isType(record, "NEUEVWAV") && qFromLittleEndian<quint16>(bytes(record) + 8) == electrodeId) {
            const int units = bytes(record)[20];
            // Byte 20 holds the unit count, and 0 is reported as one unit; an electrode without a
            // NEUEVWAV record gives 0.
            return units == 0 ? 1 : units;
        }
    }
    return 0;
}

bool NevInputFile::channelHasSpikes(int channel) const
{
    // Tests only the index range; the hasSpikes flags set by scanPackets are not consulted.
    return channel >= 0 && channel < m_channelCount;
}

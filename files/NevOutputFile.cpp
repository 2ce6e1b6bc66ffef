/*
 * Builds and writes a NEV file. prepareHeader resets the state and fills the 336-byte main header.
 * setChannels then gives each channel row a packet id and appends waveform, label and filter
 * records for it, and mergeExtendedHeaders may add further records; every append updates the
 * record count and data start in the main header. After writeMainHeader and writeExtendedHeaders,
 * openForPackets, the writePacket overloads and finish write fixed-size data packets through a
 * buffer of about 1 MiB. A failed write is remembered, so later flushes and finish return false.
 */
#include "files/NevOutputFile.h"

#include "model/ChannelConfigModel.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Packets are written in blocks of about this many bytes.
constexpr int PacketBlockBytes = 1 << 20;

// Clamps to the range of T instead of wrapping: 70000 gives 65535 for quint16, and -3 gives 0 for
// quint8. The upper bound is capped at the qint64 maximum so that quint64 still compares
// correctly.
template <typename T>
T saturated(qint64 value)
{
    const qint64 low = qint64(std::numeric_limits<T>::min());
    const qint64 high = std::min<quint64>(std::numeric_limits<T>::max(), quint64(std::numeric_limits<qint64>::max()));
    return T(std::clamp(value, low, high));
}

template <typename T>
void put(char *at, qint64 value)
{
    qToLittleEndian<T>(saturated<T>(value), at);
}

// A zeroed 32-byte record with the type in bytes 0-7 and the 16-bit id in bytes 8-9.
NevOutputFile::ExtendedHeader headerOf(const char *type, quint16 id)
{
    NevOutputFile::ExtendedHeader h{};
    std::memcpy(h.data(), type, 8);
    qToLittleEndian<quint16>(id, h.data() + 8);
    return h;
}

} // namespace

NevOutputFile::NevOutputFile(const QString &path)
    : OutputFile(OutputNev, path), m_mainHeader(MainHeaderSize, '\0')
{
}

bool NevOutputFile::reset()
{
    OutputFile::reset();
    m_mainHeader.fill('\0', MainHeaderSize);
    m_extendedHeaders.clear();
    m_ownHeaders = 0;
    m_packetSize = 0;
    m_packetIds.clear();
    m_tooManyChannels = false;
    return true;
}

void NevOutputFile::prepareHeader(const QVector<qint32> &, qint32 sampleRate, quint32 timestampResolution,
                                  qint32 packetSize)
{
    reset();
    setVersion(QStringLiteral("2.3"));
    char *h = m_mainHeader.data();
    std::memcpy(h, "NEURALEV", 8);
    h[8] = 2;
    h[9] = 3;
    put<quint32>(h + 20, timestampResolution);
    put<quint32>(h + 24, sampleRate);
    const QStringList origin =
        ChannelConfigModel::instance()->rootValue(RootData::KeyTimeOrigin, Qt::UserRole).toStringList();
    // The origin is copied only when it has exactly 8 fields, each clamped to 16 bits; otherwise
    // it stays zero from reset.
    if (origin.size() == 8) {
        for (int i = 0; i < 8; ++i)
            put<quint16>(h + 28 + 2 * i, origin.at(i).toLongLong());
    }
    // The data start begins at the main header size, and appendHeader moves it for each extended
    // record.
    put<quint32>(h + 12, MainHeaderSize);
    setHeaderSize(MainHeaderSize);
    setPacketSize(packetSize);
}

void NevOutputFile::setPacketSize(qint32 packetSize)
{
    m_packetSize = saturated<quint32>(packetSize);
    put<quint32>(m_mainHeader.data() + 16, m_packetSize);
    // Samples per waveform: a 104-byte packet gives 48. Only the first m_ownHeaders records, those
    // counted by setChannels, are rewritten.
    const qint64 width = (qint64(m_packetSize) - 8) / 2;
    for (int i = 0; i < m_ownHeaders; ++i) {
        ExtendedHeader &h = m_extendedHeaders[i];
        if (std::memcmp(h.data(), "NEUEVWAV", 8) == 0)
            put<quint16>(h.data() + 22, width);
    }
}

void NevOutputFile::assignPacketIds(const QVector<qint32> &channels)
{
    // An electrode number becomes the packet id when it lies in 1..MaxPacketId and no other row
    // shares it; every other row gets the smallest free id, in row order. For electrodes 5, 5, 3,
    // the row with 3 keeps id 3 and the two rows with 5 get 1 and 2.
    m_packetIds.clear();
    QHash<qint64, int> electrodeUse;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    for (qint32 row : channels)
        ++electrodeUse[model->value(row, ColElectrode).toLongLong()];
    QSet<int> used;
    for (qint32 row : channels) {
        const qint64 electrode = model->value(row, ColElectrode).toLongLong();
        if (electrode >= 1 && electrode <= MaxPacketId && electrodeUse.value(electrode) == 1) {
            m_packetIds.insert(row, int(electrode));
            used.insert(int(electrode));
        }
    }
    int next = 1;
    for (qint32 row : channels) {
        if (m_packetIds.contains(row))
            continue;
        while (next <= MaxPacketId && used.contains(next))
            ++next;
        // Out of ids: the map stays partial and writeMainHeader refuses the file.
        if (next > MaxPacketId) {
            m_tooManyChannels = true;
            return;
        }
        m_packetIds.insert(row, next);
        used.insert(next);
    }
}

void NevOutputFile::setChannels(const QVector<qint32> &channels)
{
    assignPacketIds(channels);
    // No records are built in that case, since some rows have no id.
    if (m_tooManyChannels)
        return;
    for (qint32 row : channels) {
        const quint16 id = quint16(m_packetIds.value(row));
        addWaveformHeader(row, id);
        addLabelHeader(row, id);
        addFilterHeader(row, id);
    }
    m_ownHeaders = m_extendedHeaders.size();
}

void NevOutputFile::addWaveformHeader(int channel, quint16 id)
{
    ExtendedHeader h = headerOf("NEUEVWAV", id);
    char *d = h.data();
    // One snapshot: the thresholds and their type belong together.
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(
        channel, {ColThreshold, ColConnector, ColPin, ColTEnergy, ColT1, ColT2, ColNbrUnitsToSort});
    // A row without config values gets no waveform record.
    if (v.isEmpty())
        return;
    // The threshold column gives the type: type 3 fills the energy field, and type 0 replaces the
    // second threshold with -32767.
    const qint64 thresholdType = v[0].toLongLong();
    put<quint8>(d + 10, v[1].toLongLong());
    put<quint8>(d + 11, v[2].toLongLong());
    put<quint16>(d + 12, 250); // nV per bit of the 16-bit samples
    put<quint16>(d + 14, thresholdType == 3 ? v[3].toLongLong() : 0);
    put<qint16>(d + 16, v[4].toLongLong());
    put<qint16>(d + 18, thresholdType == 0 ? -32767 : v[5].toLongLong());
    put<quint8>(d + 20, v[6].toLongLong());
    put<quint8>(d + 21, 2);
    put<quint16>(d + 22, (qint64(m_packetSize) - 8) / 2);
    appendHeader(h);
}

void NevOutputFile::addLabelHeader(int channel, quint16 id)
{
    ExtendedHeader h = headerOf("NEUEVLBL", id);
    // At most 15 bytes, so the zeroed 16-byte field always keeps a terminating zero.
    const QByteArray name = ChannelConfigModel::instance()->value(channel, ColName).toString().toLatin1().left(15);
    std::memcpy(h.data() + 10, name.constData(), size_t(name.size()));
    appendHeader(h);
}

void NevOutputFile::addFilterHeader(int channel, quint16 id)
{
    ExtendedHeader h = headerOf("NEUEVFLT", id);
    char *d = h.data();
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(
        channel, {ColCutoffFreq, ColHpOrder, ColFileCutoffFreq, ColOrder, ColType});
    if (v.isEmpty())
        return;
    put<quint32>(d + 10, v[0].toLongLong());
    put<quint32>(d + 14, v[1].toLongLong());
    put<quint16>(d + 18, 1);
    put<quint32>(d + 20, v[2].toLongLong());
    put<quint32>(d + 24, v[3].toLongLong());
    put<quint16>(d + 28, v[4].toLongLong());
    appendHeader(h);
}

void NevOutputFile::appendHeader(const ExtendedHeader &header)
{
    m_extendedHeaders.append(header);
    const qint64 count = m_extendedHeaders.size();
    // Count and data start are rewritten on each append; e.g. 12 records put the data start at 336
    // + 384 = 720.
    put<qint32>(m_mainHeader.data() + 332, count);
    put<quint32>(m_mainHeader.data() + 12, MainHeaderSize + ExtendedHeaderSize * count);
    setHeaderSize(saturated<qint32>(MainHeaderSize + ExtendedHeaderSize * count));
}

void NevOutputFile::mergeExtendedHeaders(const QVector<ExtendedHeader> &headers)
{
    static const char *const replaced[] = {"NEUEVWAV", "NEUEVLBL", "NEUEVFLT"};
    auto kindOf = [](const ExtendedHeader &h) {
        for (int k = 0; k < 3; ++k)
            if (std::memcmp(h.data(), replaced[k], 8) == 0)
                return k;
        return -1;
    };
    auto keyOf = [](int kind, const ExtendedHeader &h) {
        // Kind goes in the upper bits and id in the lower 16; e.g. a label record with id 7 gives
        // 65543.
        return (kind << 16) | qFromLittleEndian<quint16>(h.data() + 8);
    };
    QSet<int> present;
    for (const ExtendedHeader &h : qAsConst(m_extendedHeaders)) {
        const int kind = kindOf(h);
        if (kind >= 0)
            present.insert(keyOf(kind, h));
    }
    // Incoming waveform, label and filter records are dropped when that kind and id already exist,
    // including duplicates within the list itself; records of other types are always appended.
    for (const ExtendedHeader &h : headers) {
        const int kind = kindOf(h);
        if (kind >= 0) {
            const int key = keyOf(kind, h);
            if (present.contains(key))
                continue;
            present.insert(key);
        }
        appendHeader(h);
    }
}

bool NevOutputFile::writeMainHeader()
{
    // Checked before writeFile is called, so nothing is written for a file with too many channels.
    if (m_tooManyChannels) {
        setErrorText(QStringLiteral("A NEV file holds at most %1 channels").arg(MaxPacketId));
        return false;
    }
    return writeFile(QIODevice::WriteOnly | QIODevice::Truncate, -1, m_mainHeader.constData(), MainHeaderSize);
}

bool NevOutputFile::writeExtendedHeaders()
{
    // The records are contiguous 32-byte arrays: one write from byte 336.
    return writeFile(QIODevice::ReadWrite, MainHeaderSize, reinterpret_cast<const char *>(m_extendedHeaders.constData()),
                     qint64(ExtendedHeaderSize) * m_extendedHeaders.size());
}

bool NevOutputFile::openForPackets(OpenMode mode)
{
    m_packets.clear();
    // Room for one block plus one packet: the buffer is flushed as soon as it reaches
    // PacketBlockBytes, so it never grows past this.
    m_packets.reserve(PacketBlockBytes + int(m_packetSize));
    m_packetsFailed = false;
    return open(mode);
}

bool NevOutputFile::writePacket(const SavedSpike &spike, const QVector<qint16> &waveform)
{
    // Rows that got no id in assignPacketIds map to 0.
    const int id = m_packetIds.value(spike.channel, 0);
    if (id == 0)
        return unknownUnit(spike);
    // Bytes 0-3 hold the timestamp, so larger values are refused rather than cut.
    if (spike.timestamp > std::numeric_limits<quint32>::max())
        return timestampOutOfRange(spike);
    const int at = m_packets.size();
    m_packets.resize(at + int(m_packetSize));
    char *p = m_packets.data() + at;
    std::memset(p, 0, m_packetSize);
    // A packet shorter than the 8-byte prefix is written as zeros.
    if (m_packetSize >= 8) {
        qToLittleEndian<quint32>(quint32(spike.timestamp), p);
        qToLittleEndian<quint16>(quint16(id), p + 4);
        // 255 marks an invalid spike to readers.
        p[6] = char(std::clamp(spike.unit, 0, 254));
        // The waveform is cut to fit or left zero-padded: a 104-byte packet with 60 samples keeps
        // 48.
        const int bytes = std::min<int>(int(m_packetSize) - 8, waveform.size() * 2);
        if (bytes > 0)
            qToLittleEndian<qint16>(waveform.constData(), bytes / 2, p + 8);
    }
    return m_packets.size() < PacketBlockBytes || flushPackets();
}

bool NevOutputFile::writePacket(const char *packet, int length)
{
    // Every packet of a NEV file has the same size: a longer event is cut,
    // a shorter one filled with zero bytes.
    const int at = m_packets.size();
    m_packets.resize(at + int(m_packetSize));
    char *p = m_packets.data() + at;
    std::memset(p, 0, m_packetSize);
    std::memcpy(p, packet, size_t(std::clamp<qint64>(length, 0, m_packetSize)));
    return m_packets.size() < PacketBlockBytes || flushPackets();
}

bool NevOutputFile::flushPackets()
{
    if (m_packets.isEmpty())
        return !m_packetsFailed;
    const qint64 n = m_packets.size();
    // Once a write has failed, further blocks are dropped unwritten, and writeFailed is reported
    // only once.
    if (!m_packetsFailed && write(m_packets.constData(), n) != n) {
        m_packetsFailed = true;
        writeFailed();
    }
    m_packets.resize(0); // keeps the reserved block
    return !m_packetsFailed;
}

void NevOutputFile::closePackets()
{
    // When the file is not open, e.g. after a failed open, nothing is flushed and finish returns
    // the current failure flag.
    if (!isOpen())
        return;
    flushPackets();
    // A failing close also counts as a failed write for finish.
    if (!closeChecked())
        m_packetsFailed = true;
}

bool NevOutputFile::finish()
{
    closePackets();
    return !m_packetsFailed;
}

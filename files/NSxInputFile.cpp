/*
 * Reads continuous samples from NSx files in two layouts: a "NEURALCD" packet form, with a basic
 * header, per-channel headers and data packets that each start with a 9-byte header, and a
 * "NEURALSG" single-block form, with a short header, a channel id table and one run of frames.
 * readHeaders opens the file, picks the layout from its first 8 bytes, parses it and closes the
 * file again. For the packet form it builds a packet index (sample position to file offset) and a
 * pause table. Reads go through seekPosition and readFrames, which share m_position, m_consumed
 * and m_packetLength as a cursor, so that consecutive reads need no new seek. readChannel and
 * readChannels pick channels out of the interleaved little-endian int16 frames.
 */
#include "files/NSxInputFile.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

const int BasicHeaderSize = 314;
const int ChannelHeaderSize = 66;
const int SingleBlockHeaderSize = 32;
const int PacketHeaderSize = 9;
// Upper bound on the bytes of one read in readFrames.
const qint64 BlockBytes = 256 * 1024;

// Fields are read byte-wise as little-endian, so header offsets need no alignment.
quint32 u32(const uchar *p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const uchar *p) { return qFromLittleEndian<quint16>(p); }

QString mainHeaderError() { return QStringLiteral("Unable to read main header in file"); }
QString dataHeaderError() { return QStringLiteral("Error Reading nsx file. Expected an Nsx22DataHdr."); }
QString zeroPeriodError(const QString &file)
{
    return QStringLiteral("The sample period of %1 is 0: the file gives no sample rate.").arg(file);
}

// Ticks between the end of the previous packet and `timestamp`, or -1 when the
// packet does not start after the previous one ends (a timestamp that goes
// backwards must not turn into a huge pause).
qint64 pauseBefore(quint32 timestamp, quint32 previousTimestamp, quint32 previousPoints, quint32 period)
{
    qint64 expected;
    if (previousPoints == 0) {
        expected = qint64(previousTimestamp) + 1 - qint64(period);
    } else {
        const quint64 e = quint64(previousTimestamp) + 1 + quint64(previousPoints - 1) * period;
        if (e > timestamp)
            return -1;
        return qint64(timestamp - e);
    }
    return timestamp >= expected ? qint64(timestamp) - expected : -1;
}

} // namespace

NSxInputFile::NSxInputFile(const QString &path)
    : ContinuousInputFile(path, NsxFormat)
{
}

bool NSxInputFile::reset()
{
    ContinuousInputFile::reset();
    m_channels.clear();
    m_packetIndex.clear();
    m_pauses.clear();
    m_frameCount = 0;
    m_packetLength = m_consumed = m_position = 0;
    return true;
}

// Reopening drops the read cursor. A zero m_position makes the next seekPosition really seek,
// because it skips only a nonzero position equal to m_position.
bool NSxInputFile::openFile()
{
    if (!ContinuousInputFile::openFile())
        return false;
    m_packetLength = m_consumed = m_position = 0;
    return true;
}

// Shared exit for every malformed header: a generic message, the file closed, and false.
bool NSxInputFile::refuseHeader()
{
    setErrorText(mainHeaderError());
    close();
    return false;
}

bool NSxInputFile::readHeaders()
{
    if (!openFile())
        return false;
    if (!seek(0)) {
        close();
        return false;
    }
    char type[8] = {};
    const qint64 got = read(type, sizeof(type));
    // The comparison length is bounded by the bytes actually read, and a failed read (−1) counts
    // as 0, so a short file never compares bytes it did not fill.
    const QByteArray typeText(type, int(strnlen(type, size_t(std::max<qint64>(got, 0)))));
    bool ok;
    if (typeText == "NEURALCD") {
        ok = readPacketForm();
    } else if (typeText == "NEURALSG") {
        ok = readSingleBlockForm();
    } else {
        setErrorText(QStringLiteral("Error: File versions before 2.1 are not supported"));
        ok = false;
    }
    close();
    return ok;
}

bool NSxInputFile::readPacketForm()
{
    m_singleBlock = false;
    uchar basic[BasicHeaderSize];
    if (!seek(0) || read(reinterpret_cast<char *>(basic), BasicHeaderSize) != BasicHeaderSize)
        return refuseHeader();
    // Version from bytes 8 and 9 as major.minor; bytes 10–13 give the total header size.
    m_version = QStringLiteral("%1.%2").arg(basic[8]).arg(basic[9]);
    m_bytesInHeaders = u32(basic + 10);
    m_period = u32(basic + 286);
    m_timeResolution = u32(basic + 290);
    // The sample rate is the time resolution divided by the period.
    if (m_period == 0) {
        setErrorText(zeroPeriodError(fileName()));
        close();
        return false;
    }
    for (int i = 0; i < 8; ++i)
        m_timeOrigin[i] = u16(basic + 294 + 2 * i);
    const quint32 channels = u32(basic + 310);

    // The header sizes decide allocations and seeks: they must agree with
    // each other and with the file before anything is read on their word.
    if (m_bytesInHeaders < BasicHeaderSize || qint64(m_bytesInHeaders) > size()
        || (m_bytesInHeaders - BasicHeaderSize) % ChannelHeaderSize != 0)
        return refuseHeader();
    // For example, a header size of 314 + 4 × 66 = 578 gives four channel headers, so the declared
    // channel count must lie in 1..4. Every header record is parsed, but frames are m_channelCount
    // wide.
    const quint32 headerCount = (m_bytesInHeaders - BasicHeaderSize) / ChannelHeaderSize;
    if (channels < 1 || channels > headerCount)
        return refuseHeader();
    m_channelCount = int(channels);

    // The size was checked against the file size, so this allocation cannot exceed the file.
    QByteArray records(int(headerCount) * ChannelHeaderSize, Qt::Uninitialized);
    if (read(records.data(), records.size()) != records.size())
        return refuseHeader();
    m_channels.clear();
    for (quint32 i = 0; i < headerCount; ++i) {
        const uchar *r = reinterpret_cast<const uchar *>(records.constData()) + i * ChannelHeaderSize;
        const char *label = reinterpret_cast<const char *>(r + 4);
        InputChannelInfo info;
        info.electrodeId = u16(r + 2);
        // The label takes at most 15 bytes from offset 4, stopping at the first NUL.
        info.label = QString::fromLatin1(label, int(strnlen(label, 15)));
        info.connector = r[20];
        info.pin = r[21];
        info.cutoffFrequency = u32(r + 56);
        info.filterOrder = u32(r + 60);
        info.filterType = qFromLittleEndian<qint16>(r + 64);
        m_channels << info;
    }
    if (!buildPacketIndex()) {
        setErrorText(QStringLiteral("The data of %1 is damaged: a packet header is missing.").arg(fileName()));
        return false;
    }
    return true;
}

bool NSxInputFile::readSingleBlockForm()
{
    m_singleBlock = true;
    uchar basic[SingleBlockHeaderSize];
    if (!seek(0) || read(reinterpret_cast<char *>(basic), SingleBlockHeaderSize) != SingleBlockHeaderSize)
        return refuseHeader();
    const quint32 channels = u32(basic + 28);
    // The id table must fit in the file before its size is used to allocate.
    if (channels < 1 || SingleBlockHeaderSize + 4 * qint64(channels) > size())
        return refuseHeader();
    m_version = QStringLiteral("2.1");
    m_period = u32(basic + 24);
    if (m_period == 0) {
        setErrorText(zeroPeriodError(fileName()));
        close();
        return false;
    }
    m_timeResolution = 30000;
    std::fill(std::begin(m_timeOrigin), std::end(m_timeOrigin), 0);
    m_channelCount = int(channels);
    m_bytesInHeaders = SingleBlockHeaderSize + 4 * channels;

    QByteArray ids(int(channels) * 4, Qt::Uninitialized);
    if (read(ids.data(), ids.size()) != ids.size())
        return refuseHeader();
    m_channels.clear();
    for (quint32 i = 0; i < channels; ++i) {
        const quint32 id = u32(reinterpret_cast<const uchar *>(ids.constData()) + 4 * i);
        InputChannelInfo info;
        info.electrodeId = i;
        info.label = QStringLiteral("Chan %1").arg(i);
        // Ids count from 1 in groups of 32. For example, id 40 gives connector (39 >> 5) = 1 and
        // pin 39 & 31 = 7.
        info.connector = quint8((id - 1) >> 5);
        info.pin = quint8((id - 1) & 31);
        m_channels << info;
    }
    // Frames are taken from the bytes after the headers, and a trailing partial frame is dropped.
    // For example, 2 channels and 1001 data bytes give 250 frames.
    m_frameCount = (size() - m_bytesInHeaders) / 2 / channels;
    m_packetIndex.clear();
    // A single index entry with no pauses, so seekPosition treats the whole file as one packet of
    // m_frameCount frames and readFrames never meets a header.
    m_packetIndex.insert(0, m_bytesInHeaders);
    m_pauses.clear();
    setLength(m_frameCount);
    return true;
}

// Walks the packet headers from the end of the headers. It stops at a short read, at a first byte
// other than 1, at a packet cut off by the end of the file, or at the end itself.
bool NSxInputFile::buildPacketIndex()
{
    m_packetIndex.clear();
    m_pauses.clear();
    const qint64 fileSize = size();
    const qint64 frameBytes = qint64(m_channelCount) * 2;
    qint64 offset = m_bytesInHeaders;
    qint64 position = 0;
    qint64 pauseTotal = 0;
    quint32 previousTimestamp = 0;
    quint32 previousPoints = 1;
    bool first = true;
    bool stoppedAtForeignByte = false;
    quint32 lastIndexedPoints = 0;
    qint64 lastIndexedOffset = offset;

    bool more = seek(offset);
    while (more) {
        uchar header[PacketHeaderSize];
        if (read(reinterpret_cast<char *>(header), PacketHeaderSize) != PacketHeaderSize)
            break;
        if (header[0] != 1) {
            stoppedAtForeignByte = true;
            break;
        }
        offset += PacketHeaderSize;
        const quint32 timestamp = u32(header + 1);
        const quint32 points = u32(header + 5);
        // Zero-point packets after the first are skipped. The file position already stands past
        // their header, so the next header is read directly.
        if (points == 0 && !first)
            continue;
        if (first) {
            // A recording whose first packet starts after timestamp 0 begins with
            // a pause, so that every sample's position is its own timestamp.
            if (timestamp > 0) {
                // For example, a first packet at timestamp 500 records a pause of 500 at key 500
                // before position 0.
                m_pauses.insert(timestamp, timestamp);
                pauseTotal += timestamp;
            }
        } else if (points != 0) {
            const qint64 pause = pauseBefore(timestamp, previousTimestamp, previousPoints, m_period);
            if (pause >= 0) {
                m_pauses.insert(timestamp, pause);
                pauseTotal += pause;
            }
        }
        first = false;
        previousTimestamp = timestamp;
        previousPoints = points;

        // Only the frames the file really holds count.
        const qint64 present = std::max<qint64>(0, (fileSize - offset) / frameBytes);
        const qint64 frames = std::min<qint64>(points, present);
        m_packetIndex.insert(position, offset);
        lastIndexedPoints = points;
        lastIndexedOffset = offset;
        position += frames;
        offset += frames * frameBytes;
        if (frames < points)
            break;
        // atEnd ends the walk cleanly at the file end, without treating it as a foreign byte.
        more = seek(offset) && !atEnd();
    }
    // A file whose only packet header still declares 0 points holds its
    // frames up to the end of the file.
    const bool openEnded = m_packetIndex.size() == 1 && lastIndexedPoints == 0;
    if (stoppedAtForeignByte && openEnded)
        position = (fileSize - lastIndexedOffset) / frameBytes;
    m_frameCount = position;
    // The length counts the pauses as well as the frames, while channelSampleCount gives frames
    // only.
    setLength(m_frameCount + pauseTotal);
    // Any other byte where a packet header belongs means the rest of the file
    // cannot be placed: keeping the packets before it would drop the rest of
    // the recording without a word.
    return !stoppedAtForeignByte || openEnded;
}

QDateTime NSxInputFile::timeOrigin() const
{
    // The date is built from fields 0, 1 and 3 and the time from fields 4–6; fields 2 and 7 take
    // no part.
    return QDateTime(QDate(m_timeOrigin[0], m_timeOrigin[1], m_timeOrigin[3]),
                     QTime(m_timeOrigin[4], m_timeOrigin[5], m_timeOrigin[6]));
}

QStringList NSxInputFile::timeOriginFields() const
{
    return decimalFields(m_timeOrigin);
}

qint64 NSxInputFile::channelSampleCount(int channel) const
{
    // Frames interleave all channels, so every valid channel holds the same count.
    return channel >= 0 && channel < m_channelCount ? m_frameCount : 0;
}

// upperBound finds the first packet starting after the position, and one step back gives the
// packet holding it. For example, with index {0→1000, 100→1409}, 4-byte frames and position 150,
// the result is consumed 50 and an offset of 1409 + 200 = 1609. The position m_frameCount is
// accepted and reads nothing.
bool NSxInputFile::seekPosition(qint64 position)
{
    if (position < 0 || position > m_frameCount || m_packetIndex.isEmpty())
        return false;
    // Position 0 is never skipped, because m_position is 0 after opening without any seek having
    // happened.
    if (position == m_position && position != 0)
        return true;
    auto entry = m_packetIndex.upperBound(position);
    if (entry != m_packetIndex.constBegin())
        --entry;
    const auto next = std::next(entry);
    const qint64 consumed = position - entry.key();
    const qint64 length = (next == m_packetIndex.constEnd() ? m_frameCount : next.key()) - entry.key();
    if (!seek(entry.value() + qint64(m_channelCount) * 2 * consumed))
        return false;
    m_consumed = consumed;
    m_packetLength = length;
    m_position = position;
    return true;
}

// sink receives whole frames only, with `at` giving their index within this call's output. The
// result is the number of frames delivered, which is fewer than count after an end, an error or a
// bad header.
template <typename Sink>
qint64 NSxInputFile::readFrames(qint64 position, qint64 count, Sink sink)
{
    if (count <= 0 || !seekPosition(position))
        return 0;
    const qint64 frameBytes = qint64(m_channelCount) * 2;
    // For example, 2 channels give 65536 frames per read; a read always takes at least one frame.
    const qint64 blockFrames = std::max<qint64>(1, BlockBytes / frameBytes);
    qint64 done = 0;
    while (done < count) {
        if (m_consumed >= m_packetLength) {
            uchar header[PacketHeaderSize];
            const qint64 got = read(reinterpret_cast<char *>(header), PacketHeaderSize);
            if (got < 0)
                setErrorText(QStringLiteral("Error reading %1: %2").arg(fileName(), errorString()));
            // A read of 0 bytes at the end of the file ends the read without error text.
            if (got < PacketHeaderSize)
                break;
            if (header[0] != 1) {
                setErrorText(dataHeaderError());
                break;
            }
            const quint32 points = u32(header + 5);
            // A zero-point header keeps the exhausted cursor, so the loop goes straight on to the
            // next header.
            if (points != 0) {
                m_packetLength = points;
                m_consumed = 0;
            }
            continue;
        }
        const qint64 frames = std::min({count - done, m_packetLength - m_consumed, blockFrames});
        m_block.resize(int(frames * frameBytes));
        const qint64 got = read(m_block.data(), frames * frameBytes);
        if (got < 0) {
            setErrorText(QStringLiteral("Error reading %1: %2").arg(fileName(), errorString()));
            break;
        }
        const qint64 whole = got / frameBytes;
        sink(reinterpret_cast<const uchar *>(m_block.constData()), whole, done);
        done += whole;
        m_consumed += whole;
        m_position += whole;
        // Frames delivered before a partial frame still count, but the split frame is reported as
        // an error.
        if (got % frameBytes != 0) {
            setErrorText(dataHeaderError());
            break;
        }
        if (whole < frames)
            break;
    }
    return done;
}

int NSxInputFile::readChannel(int channel, short *destination, qint64 position, int count)
{
    if (channel < 0 || channel >= m_channelCount)
        return 0;
    const int channels = m_channelCount;
    // The lambda starts at the channel's 2-byte slot and steps one frame, 2 × channels bytes, per
    // sample.
    return int(readFrames(position, count, [=](const uchar *block, qint64 frames, qint64 at) {
        const uchar *p = block + 2 * channel;
        short *out = destination + at;
        for (qint64 i = 0; i < frames; ++i, p += 2 * channels)
            out[i] = qFromLittleEndian<qint16>(p);
    }));
}

int NSxInputFile::readChannels(const QVector<int> &channels, const QVector<short *> &destinations,
                               qint64 position, int count)
{
    // A size mismatch or any channel out of range reads nothing and returns 0.
    if (channels.size() != destinations.size())
        return 0;
    for (int c : channels)
        if (c < 0 || c >= m_channelCount)
            return 0;
    const int width = m_channelCount;
    // Each block read is split into all destinations before the next read, so the file is read
    // once for every channel.
    return int(readFrames(position, count, [&](const uchar *block, qint64 frames, qint64 at) {
        for (int k = 0; k < channels.size(); ++k) {
            const uchar *p = block + 2 * channels[k];
            short *out = destinations[k] + at;
            for (qint64 i = 0; i < frames; ++i, p += 2 * width)
                out[i] = qFromLittleEndian<qint16>(p);
        }
    }));
}

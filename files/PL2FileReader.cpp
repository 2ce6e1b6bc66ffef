/*
 * Implements the PL2_ calls over files in the little-endian layout that its header describes.
 * PL2_OpenFile opens the file read-only, and load() parses the file header and every channel
 * record. Each data region is checked against the file size, and each analog fragment table
 * against its value count. The parsed file then goes into a global map keyed by handle. Every
 * later call takes tableLock, finds the file by handle and reads data on demand by seeking, and
 * the counts it reports add reportedSurplus.
 */
#include "files/PL2FileReader.h"

#include <QFile>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include <mutex>

namespace {

const int FileHeaderSize = 56;
const int AnalogRecordSize = 64;
const int SpikeRecordSize = 72;
const char Magic[8] = {'K', 'V', 'P', 'L', '2', 'S', 'I', 'M'};

struct AnalogChannel
{
    PL2AnalogChannelInfo info;
    QVector<quint64> fragmentTimestamps;
    QVector<quint64> fragmentCounts;
    // File offset of the channel's first value, just past its fragment table.
    qint64 valuesOffset = 0;
};

struct SpikeChannel
{
    PL2SpikeChannelInfo info;
    qint64 dataOffset = 0;
};

struct StandInFile
{
    QFile file;
    PL2FileInfo info;
    QVector<AnalogChannel> analog;
    QVector<SpikeChannel> spikes;
};

std::mutex tableLock;
// Owns each open file; handles are handed out from 1 upward through nextHandle.
std::map<int, std::unique_ptr<StandInFile>> openFiles;
int nextHandle = 1;
// Atomic because PL2StandIn_setReportedSurplus stores it without taking tableLock.
std::atomic<quint64> reportedSurplus{0};

bool readAt(QFile &file, qint64 offset, void *to, qint64 bytes)
{
    // A short read counts as failure as well as a failed seek.
    return file.seek(offset) && file.read(static_cast<char *>(to), bytes) == bytes;
}

// True when [offset, offset + count * unit) lies within size, without overflow.
bool fits(qint64 offset, quint64 count, quint64 unit, qint64 size)
{
    // Dividing the remaining bytes instead of multiplying count by unit keeps the check from
    // overflowing. Example: offset 100, size 1100, unit 16 allows at most 62 entries, since 1000 /
    // 16 = 62.
    if (offset < 0 || offset > size)
        return false;
    return unit == 0 || count <= quint64(size - offset) / unit;
}

bool loadAnalog(StandInFile &f, const uchar *r, qint64 size)
{
    AnalogChannel c;
    std::memcpy(c.info.name, r, 32);
    c.info.sourceNumber = qFromLittleEndian<quint32>(r + 32);
    c.info.channelNumber = qFromLittleEndian<quint32>(r + 36);
    const quint32 fragments = qFromLittleEndian<quint32>(r + 40);
    c.info.numberOfValues = qFromLittleEndian<quint64>(r + 48);
    const quint64 offset = qFromLittleEndian<quint64>(r + 56);
    c.info.maximumFragments = fragments;
    // The unsigned comparison comes first because an offset above the qint64 range would turn
    // negative in the cast.
    if (offset > quint64(size) || !fits(qint64(offset), fragments, 16, size))
        return false;
    // Each fragment takes 16 bytes in the table: an 8-byte timestamp and an 8-byte count.
    c.valuesOffset = qint64(offset) + 16 * qint64(fragments);
    if (!fits(c.valuesOffset, c.info.numberOfValues, 2, size))
        return false;
    QByteArray table(int(fragments) * 16, Qt::Uninitialized);
    if (!readAt(f.file, qint64(offset), table.data(), table.size()))
        return false;
    quint64 total = 0;
    for (quint32 i = 0; i < fragments; ++i) {
        const uchar *e = reinterpret_cast<const uchar *>(table.constData()) + 16 * i;
        c.fragmentTimestamps << qFromLittleEndian<quint64>(e);
        c.fragmentCounts << qFromLittleEndian<quint64>(e + 8);
        total += c.fragmentCounts.last();
    }
    // The fragment counts must add up exactly to the declared value count; otherwise the record,
    // and so the whole opening, is rejected.
    if (total != c.info.numberOfValues)
        return false;
    f.analog << c;
    return true;
}

bool loadSpike(StandInFile &f, const uchar *r, qint64 size)
{
    SpikeChannel c;
    std::memcpy(c.info.name, r, 32);
    c.info.sourceNumber = qFromLittleEndian<quint32>(r + 32);
    c.info.channelNumber = qFromLittleEndian<quint32>(r + 36);
    c.info.samplesPerSpike = qFromLittleEndian<quint32>(r + 40);
    c.info.sortEnabled = qFromLittleEndian<quint32>(r + 44);
    c.info.numberOfUnits = qFromLittleEndian<quint32>(r + 48);
    c.info.numberOfSpikes = qFromLittleEndian<quint64>(r + 56);
    const quint64 offset = qFromLittleEndian<quint64>(r + 64);
    // Per spike: 8 timestamp bytes, 2 unit bytes and 2 bytes per sample. Example: 32 samples per
    // spike give 74 bytes.
    const quint64 perSpike = 10 + 2 * quint64(c.info.samplesPerSpike);
    if (offset > quint64(size) || !fits(qint64(offset), c.info.numberOfSpikes, perSpike, size))
        return false;
    c.dataOffset = qint64(offset);
    f.spikes << c;
    return true;
}

bool load(StandInFile &f)
{
    const qint64 size = f.file.size();
    uchar header[FileHeaderSize];
    if (!readAt(f.file, 0, header, FileHeaderSize) || std::memcmp(header, Magic, 8) != 0)
        return false;
    const quint64 bits = qFromLittleEndian<quint64>(header + 8);
    // The double's bits are copied as they are, not converted as an integer.
    std::memcpy(&f.info.timestampFrequency, &bits, sizeof(bits));
    int fields[8];
    for (int i = 0; i < 8; ++i)
        fields[i] = qFromLittleEndian<qint32>(header + 16 + 4 * i);
    f.info.creationTime.tm_year = fields[0];
    f.info.creationTime.tm_mon = fields[1];
    f.info.creationTime.tm_mday = fields[2];
    f.info.creationTime.tm_wday = fields[3];
    f.info.creationTime.tm_hour = fields[4];
    f.info.creationTime.tm_min = fields[5];
    f.info.creationTime.tm_sec = fields[6];
    f.info.creationMilliseconds = fields[7];
    f.info.totalAnalogChannels = qFromLittleEndian<quint32>(header + 48);
    f.info.totalSpikeChannels = qFromLittleEndian<quint32>(header + 52);
    // Computed in qint64 from 32-bit counts, so it cannot overflow. Example: 2 analog and 1 spike
    // record end at 56 + 128 + 72 = 256.
    const qint64 recordsEnd = FileHeaderSize + qint64(f.info.totalAnalogChannels) * AnalogRecordSize
                              + qint64(f.info.totalSpikeChannels) * SpikeRecordSize;
    if (recordsEnd > size)
        return false;
    QByteArray records(int(recordsEnd - FileHeaderSize), Qt::Uninitialized);
    if (!readAt(f.file, FileHeaderSize, records.data(), records.size()))
        return false;
    const uchar *r = reinterpret_cast<const uchar *>(records.constData());
    // Analog records come first; r walks on through the same buffer into the spike records.
    for (quint32 i = 0; i < f.info.totalAnalogChannels; ++i, r += AnalogRecordSize)
        if (!loadAnalog(f, r, size))
            return false;
    for (quint32 i = 0; i < f.info.totalSpikeChannels; ++i, r += SpikeRecordSize)
        if (!loadSpike(f, r, size))
            return false;
    return true;
}

StandInFile *find(int handle)
{
    const auto it = openFiles.find(handle);
    return it == openFiles.end() ? nullptr : it->second.get();
}

void decodeShorts(const uchar *p, short *to, qint64 count)
{
    for (qint64 i = 0; i < count; ++i)
        to[i] = qFromLittleEndian<qint16>(p + 2 * i);
}

} // namespace

int PL2_OpenFile(const char *path, int *handle)
{
    if (!path || !handle)
        return 0;
    // The file is opened and parsed before tableLock is taken, so parsing does not hold up calls
    // on other handles.
    auto f = std::make_unique<StandInFile>();
    f->file.setFileName(QString::fromStdString(path));
    if (!f->file.open(QIODevice::ReadOnly) || !load(*f))
        return 0;
    std::lock_guard<std::mutex> guard(tableLock);
    *handle = nextHandle++;
    openFiles[*handle] = std::move(f);
    return 1;
}

int PL2_CloseFile(int handle)
{
    std::lock_guard<std::mutex> guard(tableLock);
    return openFiles.erase(handle) ? 1 : 0;
}

int PL2_GetFileInfo(int handle, PL2FileInfo *info)
{
    std::lock_guard<std::mutex> guard(tableLock);
    StandInFile *f = find(handle);
    if (!f || !info)
        return 0;
    *info = f->info;
    return 1;
}

int PL2_GetAnalogChannelInfo(int handle, int channel, PL2AnalogChannelInfo *info)
{
    std::lock_guard<std::mutex> guard(tableLock);
    StandInFile *f = find(handle);
    if (!f || !info || channel < 0 || channel >= f->analog.size())
        return 0;
    *info = f->analog[channel].info;
    return 1;
}

int PL2_GetSpikeChannelInfo(int handle, int channel, PL2SpikeChannelInfo *info)
{
    std::lock_guard<std::mutex> guard(tableLock);
    StandInFile *f = find(handle);
    if (!f || !info || channel < 0 || channel >= f->spikes.size())
        return 0;
    *info = f->spikes[channel].info;
    return 1;
}

int PL2_GetAnalogChannelDataSubset(int handle, int channel, quint64 valuesToSkip, quint32 valuesToRead,
                                   quint64 *fragmentsReturned, quint64 *valuesReturned,
                                   quint64 *fragmentTimestamps, quint64 *fragmentCounts, short *values)
{
    std::lock_guard<std::mutex> guard(tableLock);
    StandInFile *f = find(handle);
    if (!f || channel < 0 || channel >= f->analog.size() || !fragmentsReturned || !valuesReturned)
        return 0;
    const AnalogChannel &c = f->analog[channel];
    const quint64 total = c.info.numberOfValues;
    // Clamps to the channel's values. Example: skipping 900 of 1000 values with 200 requested
    // reads 100; skipping past the end reads none and still succeeds.
    const quint64 n = valuesToSkip >= total ? 0 : std::min<quint64>(valuesToRead, total - valuesToSkip);
    std::vector<uchar> raw(n * 2);
    if (n > 0 && !readAt(f->file, c.valuesOffset + 2 * qint64(valuesToSkip), raw.data(), qint64(raw.size())))
        return 0;
    decodeShorts(raw.data(), values, qint64(n));
    // The fragments that the values read come from.
    quint64 start = 0;
    quint64 fragments = 0;
    for (int i = 0; i < c.fragmentCounts.size(); ++i) {
        const quint64 end = start + c.fragmentCounts[i];
        const quint64 from = std::max(start, valuesToSkip);
        const quint64 to = std::min(end, valuesToSkip + n);
        if (from < to) {
            fragmentTimestamps[fragments] = c.fragmentTimestamps[i] + (from - start);
            fragmentCounts[fragments] = to - from;
            ++fragments;
        }
        start = end;
    }
    *fragmentsReturned = fragments;
    *valuesReturned = n + reportedSurplus.load();
    return 1;
}

int PL2_GetSpikeChannelData(int handle, int channel, quint64 *spikesReturned, quint64 *timestamps,
                            quint16 *units, short *waveforms)
{
    std::lock_guard<std::mutex> guard(tableLock);
    StandInFile *f = find(handle);
    if (!f || channel < 0 || channel >= f->spikes.size() || !spikesReturned)
        return 0;
    const SpikeChannel &c = f->spikes[channel];
    const qint64 n = qint64(c.info.numberOfSpikes);
    const qint64 samples = n * c.info.samplesPerSpike;
    // The whole data region is read at once: n timestamps of 8 bytes, then n units of 2 bytes
    // starting at byte 8n, then the waveforms starting at byte 10n.
    std::vector<uchar> raw(size_t(n * 10 + samples * 2));
    if (!readAt(f->file, c.dataOffset, raw.data(), qint64(raw.size())))
        return 0;
    const uchar *p = raw.data();
    for (qint64 i = 0; i < n; ++i)
        timestamps[i] = qFromLittleEndian<quint64>(p + 8 * i);
    for (qint64 i = 0; i < n; ++i)
        units[i] = qFromLittleEndian<quint16>(p + 8 * n + 2 * i);
    decodeShorts(p + 10 * n, waveforms, samples);
    *spikesReturned = quint64(n) + reportedSurplus.load();
    return 1;
}

void PL2StandIn_setReportedSurplus(quint64 surplus)
{
    reportedSurplus.store(surplus);
}

/*
 * Wraps one library handle behind a mutex and turns the library's analog and spike channel records
 * into a single channel table. readChannelHeaders runs between open and close: it copies every
 * record, maps each source/channel key to its record index, then builds the table. Later lookups
 * go from channel index to key through m_keys, and from key to record through the two hashes.
 */
#include "files/PL2FileHandle.h"

#include <cstring>

bool PL2FileHandle::open(const QString &path)
{
    // On success the lock stays held until close(); only a failed opening releases it here.
    m_lock.lock();
    m_open = true;
    if (PL2_OpenFile(path.toStdString().c_str(), &m_handle))
        return true;
    m_open = false;
    m_handle = 0;
    m_lock.unlock();
    return false;
}

void PL2FileHandle::close()
{
    if (!m_open)
        return;
    PL2_CloseFile(m_handle);
    m_open = false;
    m_handle = 0;
    m_lock.unlock();
}

namespace {
// Waveform sizes travel as 16-bit byte counts (as in NEV packets), and the
// samples per spike size the buffers of every spike read.
const quint32 MaxSamplesPerSpike = 32767;
} // namespace

QString PL2FileHandle::readChannelHeaders()
{
    if (!PL2_GetFileInfo(m_handle, &m_info))
        return QStringLiteral("Unable to read main header");
    m_analog.clear();
    m_spike.clear();
    m_analogOfKey.clear();
    m_spikeOfKey.clear();
    const QString channelError = QStringLiteral("Unable to read channel headers");
    for (quint32 i = 0; i < m_info.totalAnalogChannels; ++i) {
        PL2AnalogChannelInfo info;
        if (!PL2_GetAnalogChannelInfo(m_handle, int(i), &info))
            return channelError;
        // When two records share a key, insert keeps the later record index, while
        // buildChannelTable keeps the table entry made for the first.
        m_analogOfKey.insert(keyOf(info.sourceNumber, info.channelNumber), m_analog.size());
        m_analog << info;
    }
    for (quint32 i = 0; i < m_info.totalSpikeChannels; ++i) {
        PL2SpikeChannelInfo info;
        // A single record with more samples per spike than MaxSamplesPerSpike fails the whole
        // read.
        if (!PL2_GetSpikeChannelInfo(m_handle, int(i), &info) || info.samplesPerSpike > MaxSamplesPerSpike)
            return channelError;
        m_spikeOfKey.insert(keyOf(info.sourceNumber, info.channelNumber), m_spike.size());
        m_spike << info;
    }
    // A file with no channel record of either kind is rejected.
    if (m_analog.isEmpty() && m_spike.isEmpty())
        return channelError;
    buildChannelTable();
    return {};
}

int PL2FileHandle::addChannel(quint32 key, bool analog, quint64 values)
{
    Channel channel;
    // Indices count up from 0 in insertion order, so m_keys[index] gives back the key of that
    // channel.
    channel.index = m_keys.size();
    channel.hasAnalog = analog;
    channel.hasSpike = !analog;
    channel.values = values;
    m_table.insert(key, channel);
    m_keys << key;
    return channel.index;
}

void PL2FileHandle::buildChannelTable()
{
    m_table.clear();
    m_keys.clear();
    m_firstChannelWithData = -1;
    quint64 analogTotal = 0;
    quint64 spikeTotal = 0;
    // The first channel with data is the index that the record's key has or
    // gets, so that it always names a channel of the table.
    for (const PL2AnalogChannelInfo &info : qAsConst(m_analog)) {
        const quint32 key = keyOf(info.sourceNumber, info.channelNumber);
        // Only the first record with values, met while the running total is still 0, sets the
        // first channel with data. Example: analog records with 0, 500 and 300 values pick the
        // second record's channel.
        const bool firstData = analogTotal == 0 && info.numberOfValues != 0;
        analogTotal += info.numberOfValues;
        const auto known = m_table.constFind(key);
        // A repeated key reuses its existing entry, and its value count is not changed.
        const int index = known != m_table.constEnd() ? known->index
                                                      : addChannel(key, true, info.numberOfValues);
        if (firstData)
            m_firstChannelWithData = index;
    }
    for (const PL2SpikeChannelInfo &info : qAsConst(m_spike)) {
        const quint32 key = keyOf(info.sourceNumber, info.channelNumber);
        // Spike records name the first channel with data only when no analog record has any
        // values.
        const bool firstData = spikeTotal == 0 && info.numberOfSpikes != 0 && analogTotal == 0;
        spikeTotal += info.numberOfSpikes;
        auto known = m_table.find(key);
        int index;
        if (known != m_table.end()) {
            // A key with both kinds of record keeps its analog index and gains the spike flag.
            known->hasSpike = true;
            index = known->index;
        } else {
            index = addChannel(key, false, 0);
        }
        if (firstData)
            m_firstChannelWithData = index;
    }
    m_hasAnalogValues = analogTotal > 0;
    m_hasSpikes = spikeTotal > 0;
}

int PL2FileHandle::analogIndexOfChannel(int channel) const
{
    if (channel < 0 || channel >= m_keys.size())
        return -1;
    return m_analogOfKey.value(m_keys[channel], -1);
}

int PL2FileHandle::spikeIndexOfChannel(int channel) const
{
    if (m_spike.isEmpty())
        return -1;
    // Out of range falls back to the first spike record, index 0, as does a key with no spike
    // record.
    if (channel < 0 || channel >= m_keys.size())
        return 0;
    return m_spikeOfKey.value(m_keys[channel], 0);
}

bool PL2FileHandle::channelHasSpike(int channel) const
{
    return channel >= 0 && channel < m_keys.size() && m_table.value(m_keys[channel]).hasSpike;
}

int PL2FileHandle::firstSpikeIndexOfKey(quint32 key) const
{
    for (int i = 0; i < m_spike.size(); ++i)
        if (keyOf(m_spike[i].sourceNumber, m_spike[i].channelNumber) == key)
            return i;
    return -1;
}

const PL2FileHandle::Channel *PL2FileHandle::channelOfKey(quint32 key) const
{
    const auto it = m_table.constFind(key);
    return it == m_table.constEnd() ? nullptr : &*it;
}

QDateTime PL2FileHandle::timeOrigin() const
{
    const std::tm &t = m_info.creationTime;
    // std::tm counts years from 1900 and months from 0, hence the offsets; the milliseconds are
    // not part of this value.
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
}

QStringList PL2FileHandle::timeOriginFields() const
{
    const std::tm &t = m_info.creationTime;
    QStringList fields;
    // Order: year, month from 1, day of week, day of month, hour, minute, second, milliseconds.
    for (int v : {t.tm_year + 1900, t.tm_mon + 1, t.tm_wday, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  m_info.creationMilliseconds})
        fields << QString::number(v);
    return fields;
}

QList<InputChannelInfo> PL2FileHandle::channelList() const
{
    QList<InputChannelInfo> list;
    for (quint32 key : m_keys) {
        InputChannelInfo info;
        const int analog = m_analogOfKey.value(key, -1);
        // A key without an analog record was added from a spike record, so m_spikeOfKey holds it.
        const char *name = analog >= 0 ? m_analog[analog].name : m_spike[m_spikeOfKey.value(key)].name;
        // The name ends at its first NUL or after the full 64-byte array, whichever comes first.
        info.label = QString::fromLatin1(name, int(strnlen(name, sizeof(PL2AnalogChannelInfo::name))));
        info.electrodeId = key;
        list << info;
    }
    return list;
}

/*
 * Hands out spikes one channel at a time. readSpike maps the wanted channel index to a spike
 * record; when that differs from the record held, it loads the record's timestamps, units and
 * waveforms whole. It then steps through them one spike per call while the same record is asked
 * for. Asking for another channel drops the loaded arrays and starts at that record's first spike.
 */
#include "files/PL2SpikeInputFile.h"

#include "files/SpikeRecord.h"

#include <algorithm>
#include <cstring>

PL2SpikeInputFile::PL2SpikeInputFile(const QString &path)
    : PL2InputFile<SpikeInputFile>(path)
{
}

void PL2SpikeInputFile::loadSpikeChannel(int record)
{
    m_loadedRecord = record;
    m_loadedCount = 0;
    m_nextSpike = 0;
    const PL2SpikeChannelInfo &info = m_pl2.spikeInfo(record);
    const quint64 spikes = info.numberOfSpikes;
    // The arrays are sized from the record's declared spike count and samples per spike, before
    // the library fills them.
    m_timestamps.assign(spikes, 0);
    m_units.assign(spikes, 0);
    m_waveforms.assign(spikes * info.samplesPerSpike, 0);
    quint64 returned = 0;
    PL2_GetSpikeChannelData(m_pl2.handle(), record, &returned, m_timestamps.data(), m_units.data(),
                            m_waveforms.data());
    // The arrays hold no more spikes than the record declared.
    m_loadedCount = std::min(returned, spikes);
    // Length only grows, to the last timestamp of the loaded record.
    if (m_loadedCount > 0 && qint64(m_timestamps[m_loadedCount - 1]) > length())
        setLength(qint64(m_timestamps[m_loadedCount - 1]));
}

bool PL2SpikeInputFile::readSpike(SpikeRecord &spike, char *waveform, int &channel)
{
    const int wanted = channel;
    if (wanted < 0)
        return false;
    channel = -1;
    const int record = m_pl2.spikeIndexOfChannel(wanted);
    // The same record again advances past the spike handed out last; a freshly loaded record
    // starts at spike 0.
    if (record >= 0 && record == m_loadedRecord) {
        ++m_nextSpike;
    } else {
        m_loadedRecord = -1;
        m_loadedCount = 0;
        m_timestamps.clear();
        m_units.clear();
        m_waveforms.clear();
        // Returns true with channel left at -1 when there is no spike record or it holds no
        // spikes.
        if (record < 0 || m_pl2.spikeInfo(record).numberOfSpikes == 0)
            return true;
        loadSpikeChannel(record);
    }
    // False once every loaded spike has been handed out.
    if (m_nextSpike >= m_loadedCount)
        return false;
    const PL2SpikeChannelInfo &info = m_pl2.spikeInfo(m_loadedRecord);
    spike.timestamp = quint32(m_timestamps[m_nextSpike]);
    spike.unit = m_units[m_nextSpike];
    // A channel of 0 samples per spike has no waveform array to copy from.
    if (info.samplesPerSpike != 0)
        std::memcpy(waveform, m_waveforms.data() + m_nextSpike * info.samplesPerSpike,
                    size_t(info.samplesPerSpike) * sizeof(short));
    const PL2FileHandle::Channel *entry =
        m_pl2.channelOfKey(PL2FileHandle::keyOf(info.sourceNumber, info.channelNumber));
    // The spike's channel comes from its record's key, so it can differ from the wanted channel
    // when the fallback record was used.
    channel = entry ? entry->index : -1;
    return true;
}

int PL2SpikeInputFile::channelOfElectrode(int key) const
{
    const PL2FileHandle::Channel *entry = m_pl2.channelOfKey(quint32(key));
    return entry ? entry->index : -1;
}

int PL2SpikeInputFile::sortedUnitCount(int key) const
{
    const int record = m_pl2.firstSpikeIndexOfKey(quint32(key));
    if (record < 0)
        return 1;
    const PL2SpikeChannelInfo &info = m_pl2.spikeInfo(record);
    // With sorting enabled only the low 8 bits of the unit count are kept; unsorted records and
    // keys without a spike record count as one unit.
    return info.sortEnabled ? int(info.numberOfUnits & 0xFF) : 1;
}

int PL2SpikeInputFile::waveformBytes(int channel) const
{
    if (channel < 0)
        return 0;
    const int record = m_pl2.spikeIndexOfChannel(channel);
    // Two bytes per sample; example: 32 samples per spike give 64 bytes.
    return record < 0 ? 0 : 2 * int(m_pl2.spikeInfo(record).samplesPerSpike);
}

bool PL2SpikeInputFile::channelHasSpikes(int channel) const
{
    return m_pl2.channelHasSpike(channel);
}

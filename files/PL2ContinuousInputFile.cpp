/*
 * Serves analog sample reads of a PL2 file by channel index. headersRead takes each channel's
 * value count from its analog record, found through the shared channel table, and sets the file
 * length to the longest channel. Each read maps the channel to its analog record, asks the library
 * for a subset of values starting at a value index, and notes where that read ended.
 */
#include "files/PL2ContinuousInputFile.h"

#include <algorithm>
#include <vector>

PL2ContinuousInputFile::PL2ContinuousInputFile(const QString &path)
    : PL2InputFile<ContinuousInputFile>(path)
{
}

void PL2ContinuousInputFile::opened()
{
    m_readPositions.fill(0);
}

void PL2ContinuousInputFile::headersRead()
{
    // Sized here because the analog record count is known only after the headers are read; on the
    // first opening the vector is still empty, so the fill in opened() does nothing.
    m_readPositions = QVector<qint64>(m_pl2.analogRecordCount(), 0);
    m_sampleCounts = QVector<qint64>(m_channelCount, 0);
    qint64 longest = 0;
    // Channels listed only for a spike record keep 0 values. Example: analog records of 1000 and
    // 250 values plus one spike-only channel give counts 1000, 250 and 0, and a length of 1000.
    for (int channel = 0; channel < m_channelCount; ++channel) {
        const int analog = m_pl2.analogIndexOfChannel(channel);
        if (analog >= 0)
            m_sampleCounts[channel] = qint64(m_pl2.analogInfo(analog).numberOfValues);
        longest = std::max(longest, m_sampleCounts[channel]);
    }
    setLength(longest);
}

int PL2ContinuousInputFile::readChannel(int channel, short *destination, qint64 position, int count)
{
    const int analog = m_pl2.analogIndexOfChannel(channel);
    if (analog < 0 || position < 0 || count <= 0)
        return 0;
    const quint32 fragments = m_pl2.analogInfo(analog).maximumFragments;
    // At least one slot, so data() is a valid pointer even when the record declares 0 fragments;
    // the library may write up to the channel's maximum fragments into each array.
    std::vector<quint64> fragmentTimestamps(std::max<quint32>(fragments, 1));
    std::vector<quint64> fragmentCounts(fragmentTimestamps.size());
    quint64 fragmentsReturned = 0;
    quint64 valuesReturned = 0;
    PL2_GetAnalogChannelDataSubset(m_pl2.handle(), analog, quint64(position), quint32(count),
                                   &fragmentsReturned, &valuesReturned, fragmentTimestamps.data(),
                                   fragmentCounts.data(), destination);
    // The library's count is trusted no further than what was asked.
    const int read = int(std::min<quint64>(valuesReturned, quint64(count)));
    // Guards the index, since m_readPositions is sized only once headers are read.
    if (analog < m_readPositions.size())
        m_readPositions[analog] = position + read;
    return read;
}

int PL2ContinuousInputFile::readChannels(const QVector<int> &channels, const QVector<short *> &destinations,
                                         qint64 position, int count)
{
    int read = 0;
    for (int k = 0; k < channels.size() && k < destinations.size(); ++k)
        read = readChannel(channels[k], destinations[k], position, count);
    return read;
}

qint64 PL2ContinuousInputFile::channelSampleCount(int channel) const
{
    return channel >= 0 && channel < m_sampleCounts.size() ? m_sampleCounts[channel] : 0;
}

/*
 * Base for spike input readers that keeps an end position per channel and a spike counter.
 */
#include "files/SpikeInputFile.h"

SpikeInputFile::SpikeInputFile(const QString &path, InputFormat format)
    : InputFileFormatbase(path, SpikeKind, format)
{
}

bool SpikeInputFile::readPacket(char *, int)
{
    return false;
}

qint64 SpikeInputFile::setChannelEnd(int channel, qint64 position)
{
    if (channel < 0 || channel >= m_channelEnds.size())
        return position;
    // For example, position 1000 and a 96-byte waveform store and return 1048.
    const qint64 end = position + waveformBytes(channel) / 2;
    m_channelEnds[channel] = end;
    return end;
}

void SpikeInputFile::clearChannelEnds()
{
    m_channelEnds = QVector<qint64>(m_channelCount, 0);
}

#pragma once

#include "files/ContinuousInputFile.h"

#include <QByteArray>

// Reader of NSx continuous recordings, in the packet form ("NEURALCD") and the
// older single-block form ("NEURALSG"): 16-bit samples of all channels
// interleaved frame by frame. Positions are frame indices counted over the
// packets without their pauses; pauses are reported in timestamp ticks under
// the timestamp at which the recording resumes. Samples are read in blocks of
// many frames.
class NSxInputFile : public ContinuousInputFile
{
public:
    explicit NSxInputFile(const QString &path);

    bool reset() override;
    bool openFile() override;
    bool readHeaders() override;
    QDateTime timeOrigin() const override;
    QStringList timeOriginFields() const override;
    QString version() const override { return m_version; }
    int timestampResolution() const override { return int(m_timeResolution); }
    bool hasData() const override { return m_frameCount != 0; }
    bool hasContinuousSamples() const override { return true; }
    QMap<qint64, qint64> pauses() const override { return m_pauses; }
    bool seekPosition(qint64 position) override;
    QList<InputChannelInfo> channelList() const override { return m_channels; }

    qint64 currentPosition() const override { return m_position; }
    int readChannels(const QVector<int> &channels, const QVector<short *> &destinations,
                     qint64 position, int count) override;
    int readChannel(int channel, short *destination, qint64 position, int count) override;
    qint64 channelSampleCount(int channel) const override;

private:
    bool readPacketForm();
    bool readSingleBlockForm();
    // False when the walk meets a byte other than a packet header before the
    // end of the file (except after a single open-ended packet).
    bool buildPacketIndex();
    bool refuseHeader();
    // Copies up to `count` frames from the current cursor into `sink`, block by
    // block; returns the frames copied.
    template <typename Sink> qint64 readFrames(qint64 position, qint64 count, Sink sink);

    QString m_version;
    quint32 m_bytesInHeaders = 0;
    quint32 m_period = 1;
    quint32 m_timeResolution = 0;
    quint16 m_timeOrigin[8] = {};
    bool m_singleBlock = false;
    QList<InputChannelInfo> m_channels;
    QMap<qint64, qint64> m_packetIndex;    // position -> file offset of its first frame
    QMap<qint64, qint64> m_pauses;         // resume timestamp -> pause in ticks
    qint64 m_frameCount = 0;

    // Read cursor of the open file.
    qint64 m_packetLength = 0;
    qint64 m_consumed = 0;
    qint64 m_position = 0;
    QByteArray m_block;
};

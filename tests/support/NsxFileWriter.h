#pragma once

#include <QByteArray>
#include <QVector>

// Writes byte-exact NSx images: the packet form ("NEURALCD") from a list of
// channels and packets, and the single-block form ("NEURALSG").
class NsxFileWriter
{
public:
    struct Channel
    {
        quint16 electrodeId = 1;
        QByteArray label;
        quint8 connector = 0;
        quint8 pin = 0;
        quint32 lowPassFrequency = 0;
        quint32 lowPassOrder = 0;
        qint16 lowPassType = 0;
    };
    struct Packet
    {
        quint32 timestamp = 0;
        QVector<qint16> samples;        // whole frames, channel values interleaved
        qint64 declaredPoints = -1;     // the header's point count; -1: the frames given
    };

    // Offsets of fields in the basic header of the packet form.
    enum Offset { BytesInHeaders = 10, Period = 286, TimeResolution = 290, TimeOrigin = 294, ChannelCount = 310 };
    static constexpr int BasicHeaderSize = 314;
    static constexpr int ChannelHeaderSize = 66;

    quint8 major = 2;
    quint8 minor = 3;
    quint32 period = 1;
    quint32 timeResolution = 30000;
    quint16 timeOrigin[8] = {2016, 1, 5, 1, 9, 30, 15, 250};
    QVector<Channel> channels;
    QVector<Packet> packets;

    // Channels with electrode ids 1, 2, ... labelled "elec1", "elec2", ...
    static QVector<Channel> numberedChannels(int count);
    // A packet of `frames` frames whose value of channel c in frame f is c * 1000 + first + f.
    Packet rampPacket(quint32 timestamp, int first, int frames) const;

    QByteArray packetForm() const;
    static QByteArray singleBlockForm(quint32 period, const QVector<quint32> &channelIds,
                                      const QVector<qint16> &samples);
};

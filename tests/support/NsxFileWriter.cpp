/*
 * Builds NSx byte images in two layouts with LeBytes. numberedChannels and rampPacket make channel
 * lists and predictable packets that a test places in the channels and packets members. packetForm
 * writes the basic header, one channel header per channel and then every packet. singleBlockForm
 * writes its layout straight from its arguments.
 */
#include "support/NsxFileWriter.h"

#include "support/LeBytes.h"

QVector<NsxFileWriter::Channel> NsxFileWriter::numberedChannels(int count)
{
    QVector<Channel> list;
    for (int i = 0; i < count; ++i) {
        Channel c;
        c.electrodeId = quint16(i + 1);
        c.label = "elec" + QByteArray::number(i + 1);
        // Each connector has 32 pins: index 31 gets connector 1 pin 32, and index 32 gets
        // connector 2 pin 1.
        c.connector = quint8(1 + i / 32);
        c.pin = quint8(1 + i % 32);
        list << c;
    }
    return list;
}

NsxFileWriter::Packet NsxFileWriter::rampPacket(quint32 timestamp, int first, int frames) const
{
    Packet p;
    p.timestamp = timestamp;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels.size(); ++c)
            p.samples << qint16(c * 1000 + first + f);
    return p;
}

QByteArray NsxFileWriter::packetForm() const
{
    LeBytes b;
    b.text("NEURALCD", 8).u8(major).u8(minor);
    // The header-size field is 314 plus 66 per channel, for example 446 for two channels.
    b.u32(quint32(BasicHeaderSize + ChannelHeaderSize * channels.size()));
    b.text("fixture", 16).text("written by the test support", 256);
    b.u32(period).u32(timeResolution);
    for (quint16 v : timeOrigin)
        b.u16(v);
    b.u32(quint32(channels.size()));
    for (const Channel &c : channels) {
        b.text("CC", 2).u16(c.electrodeId).text(c.label, 16).u8(c.connector).u8(c.pin);
        b.i16(-32764).i16(32764).i16(-8191).i16(8191).text("uV", 16);
        b.u32(300).u32(1).u16(1);
        b.u32(c.lowPassFrequency).u32(c.lowPassOrder).i16(c.lowPassType);
    }
    // With no channels the width is 1, so the point count below never divides by zero and each
    // sample counts as a point.
    const int width = channels.isEmpty() ? 1 : channels.size();
    for (const Packet &p : packets) {
        // A non-negative declaredPoints is written as it stands, whatever samples follow.
        // Otherwise whole frames are counted: 10 samples over 4 channels declare 2 points.
        const qint64 points = p.declaredPoints >= 0 ? p.declaredPoints : p.samples.size() / width;
        b.u8(1).u32(p.timestamp).u32(quint32(points));
        for (qint16 s : p.samples)
            b.i16(s);
    }
    return b.bytes();
}

// The samples follow the id list directly, with no packet head or point count.
QByteArray NsxFileWriter::singleBlockForm(quint32 period, const QVector<quint32> &channelIds,
                                          const QVector<qint16> &samples)
{
    LeBytes b;
    b.text("NEURALSG", 8).text("single block", 16).u32(period).u32(quint32(channelIds.size()));
    for (quint32 id : channelIds)
        b.u32(id);
    for (qint16 s : samples)
        b.i16(s);
    return b.bytes();
}

/*
 * Builds NEV byte images with LeBytes, appending fields in call order. The static helpers each
 * produce one 32-byte extended header. addSpike and addEvent append fixed-size packets to the
 * packets buffer. image then lays out the basic header, the extended headers and that buffer end
 * to end.
 */
#include "support/NevFileWriter.h"

#include "support/LeBytes.h"

QByteArray NevFileWriter::waveformHeader(quint16 electrode, quint8 connector, quint8 pin, quint8 units)
{
    LeBytes b;
    b.text("NEUEVWAV", 8).u16(electrode).u8(connector).u8(pin).u16(250).u16(0).i16(-100).i16(-200);
    b.u8(units).u8(2).zeros(10);
    return b.bytes();
}

QByteArray NevFileWriter::labelHeader(quint16 electrode, const QByteArray &label)
{
    LeBytes b;
    b.text("NEUEVLBL", 8).u16(electrode).text(label, 16).zeros(6);
    return b.bytes();
}

QByteArray NevFileWriter::filterHeader(quint16 electrode)
{
    LeBytes b;
    b.text("NEUEVFLT", 8).u16(electrode).u32(250000).u32(4).u16(1).u32(7500000).u32(3).u16(1).zeros(2);
    return b.bytes();
}

void NevFileWriter::addSpike(quint32 timestamp, quint16 electrode, quint8 unit, const QVector<qint16> &waveform)
{
    LeBytes b;
    b.u32(timestamp).u16(electrode).u8(unit).u8(0);
    // This is the number of 16-bit samples after the 8-byte packet head; the default packetSize of
    // 104 gives 48.
    const int samples = int(packetSize - 8) / 2;
    for (int i = 0; i < samples; ++i)
        b.i16(i < waveform.size() ? waveform[i] : 0);
    packets.append(b.bytes());
}

void NevFileWriter::addEvent(quint32 timestamp, quint16 id, char fill)
{
    LeBytes b;
    // The fill pads the packet to exactly packetSize, for example 96 fill bytes for the default
    // size of 104.
    b.u32(timestamp).u16(id).u8(0).u8(0).raw(QByteArray(int(packetSize) - 8, fill));
    packets.append(b.bytes());
}

QByteArray NevFileWriter::image() const
{
    LeBytes b;
    b.text("NEURALEV", 8).u8(major).u8(minor).u16(1);
    // The header-size field counts the 336-byte basic header plus 32 bytes per extended header, so
    // three extended headers give 336 + 3 * 32 = 432.
    b.u32(quint32(BasicHeaderSize + 32 * extendedHeaders.size())).u32(packetSize);
    b.u32(timestampResolution).u32(sampleResolution);
    for (quint16 v : timeOrigin)
        b.u16(v);
    b.text("test support", 32).text("fixture", 256).i32(extendedHeaders.size());
    // Each header goes into a 32-byte field, matching the 32 bytes per header counted in the size
    // field above.
    for (const QByteArray &h : extendedHeaders)
        b.text(h, 32);
    b.raw(packets);
    return b.bytes();
}

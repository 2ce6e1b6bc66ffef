#pragma once

#include <QByteArray>
#include <QVector>

// Writes byte-exact NEV images: basic header, 32-byte extended headers and
// fixed-size data packets in the order they are added.
class NevFileWriter
{
public:
    enum Offset { BytesInHeaders = 12, PacketSize = 16, SampleResolution = 24, TimeOrigin = 28, HeaderCount = 332 };
    static constexpr int BasicHeaderSize = 336;

    quint8 major = 2;
    quint8 minor = 3;
    quint32 packetSize = 8 + 2 * 48;
    quint32 timestampResolution = 30000;
    quint32 sampleResolution = 30000;
    quint16 timeOrigin[8] = {2016, 1, 5, 1, 9, 30, 15, 250};
    QVector<QByteArray> extendedHeaders;
    QByteArray packets;

    static QByteArray waveformHeader(quint16 electrode, quint8 connector = 1, quint8 pin = 1, quint8 units = 0);
    static QByteArray labelHeader(quint16 electrode, const QByteArray &label);
    static QByteArray filterHeader(quint16 electrode);

    // A spike packet; the waveform is cut or zero-padded to the packet.
    void addSpike(quint32 timestamp, quint16 electrode, quint8 unit, const QVector<qint16> &waveform);
    // A non-neural packet with the given id, its content filled with `fill`.
    void addEvent(quint32 timestamp, quint16 id, char fill = 0x5a);

    QByteArray image() const;
};

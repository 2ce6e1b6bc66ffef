/*
 * Appends fixed-width little-endian fields to one growing byte array; each appender returns the
 * builder, so calls chain in file order. Static helpers overwrite fields of a finished image in
 * place and write an image to disk.
 */
#include "support/LeBytes.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace {
// Bytes go lowest first whatever the host order: u16(0x0102) appends 02, then 01.
template <typename T> void append(QByteArray &to, T v)
{
    uchar b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    to.append(reinterpret_cast<const char *>(b), int(sizeof(T)));
}
} // namespace

LeBytes &LeBytes::u8(quint8 v) { m_bytes.append(char(v)); return *this; }
LeBytes &LeBytes::u16(quint16 v) { append(m_bytes, v); return *this; }
LeBytes &LeBytes::i16(qint16 v) { append(m_bytes, v); return *this; }
LeBytes &LeBytes::u32(quint32 v) { append(m_bytes, v); return *this; }
LeBytes &LeBytes::i32(qint32 v) { append(m_bytes, v); return *this; }
LeBytes &LeBytes::u64(quint64 v) { append(m_bytes, v); return *this; }

LeBytes &LeBytes::f64(double v)
{
    quint64 bits;
    // memcpy moves the double's bits into an integer without reading the double through an integer
    // pointer; u64 then writes them little-endian.
    std::memcpy(&bits, &v, sizeof(bits));
    return u64(bits);
}

LeBytes &LeBytes::text(const QByteArray &text, int width)
{
    // Longer text is cut to width; 3 bytes with width 8 get 5 NUL bytes, so the field always takes
    // exactly width bytes.
    QByteArray field = text.left(width);
    field.append(QByteArray(width - field.size(), '\0'));
    m_bytes.append(field);
    return *this;
}

LeBytes &LeBytes::zeros(int count) { m_bytes.append(QByteArray(count, '\0')); return *this; }
LeBytes &LeBytes::raw(const QByteArray &bytes) { m_bytes.append(bytes); return *this; }

// The patch helpers check no bounds: offset plus field size must lie within the image.
void LeBytes::patchU8(QByteArray &image, int offset, quint8 v) { image[offset] = char(v); }

void LeBytes::patchU16(QByteArray &image, int offset, quint16 v)
{
    qToLittleEndian<quint16>(v, reinterpret_cast<uchar *>(image.data() + offset));
}

void LeBytes::patchU32(QByteArray &image, int offset, quint32 v)
{
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar *>(image.data() + offset));
}

bool LeBytes::writeFile(const QString &path, const QByteArray &image)
{
    QFile file(path);
    // A failed open or a short write both give false; Truncate drops any earlier content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(image) == image.size();
}

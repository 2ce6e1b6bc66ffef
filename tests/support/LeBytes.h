#pragma once

#include <QByteArray>
#include <QString>

// Builds byte-exact little-endian file images for reader fixtures, and
// patches fields of finished images.
class LeBytes
{
public:
    LeBytes &u8(quint8 v);
    LeBytes &u16(quint16 v);
    LeBytes &i16(qint16 v);
    LeBytes &u32(quint32 v);
    LeBytes &i32(qint32 v);
    LeBytes &u64(quint64 v);
    LeBytes &f64(double v);
    // The text's bytes, NUL-padded or cut to exactly `width` bytes.
    LeBytes &text(const QByteArray &text, int width);
    LeBytes &zeros(int count);
    LeBytes &raw(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }

    static void patchU8(QByteArray &image, int offset, quint8 v);
    static void patchU16(QByteArray &image, int offset, quint16 v);
    static void patchU32(QByteArray &image, int offset, quint32 v);
    // Writes the image to a file; false when it cannot be written whole.
    static bool writeFile(const QString &path, const QByteArray &image);

private:
    QByteArray m_bytes;
};

/*
 * Writes recordings to disk as an NSx file and, when asked, a NEV file, and reads files back whole
 * for comparison.
 */
#include "support/RecordingFixture.h"

#include "support/SyntheticRecording.h"

#include <QFile>

namespace {
QString writeImage(const QString &path, const QByteArray &image)
{
    QFile f(path);
    // A short write counts as a failure too. qFatal ends the program, so a test never runs on a
    // partly written fixture.
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size())
        qFatal("Cannot write the fixture %s", qPrintable(path));
    return path;
}
} // namespace

QStringList RecordingFixture::write(const QString &base, const SyntheticRecording &recording, const NevFileWriter *nev)
{
    QStringList paths{writeImage(base + QStringLiteral(".ns5"),
                                 recording.nsx(0, {recording.options().samples}, {}).packetForm())};
    if (nev)
        paths << writeImage(base + QStringLiteral(".nev"), nev->image());
    return paths;
}

QByteArray RecordingFixture::fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

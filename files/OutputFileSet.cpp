/*
 * Turns one save into several files, each written to a reserved temporary file beside its target
 * and only moved over the target by commitOutputFiles. Calls go in this order: createOutputFiles,
 * writeHeaders, the NEV-only header and packet-size calls, openAll, writePacket in time order,
 * finishAll, then commitOutputFiles. m_current only moves forward, routing each packet to the file
 * whose range it falls in. m_temporaryFiles lists files still to remove, so a failure or the
 * destructor cleans them up.
 */
#include "files/OutputFileSet.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#endif

namespace {

// Moves `from` over `to` in one step, replacing an existing `to`; both lie in
// the same folder. On failure `error` holds the system's reason.
bool replaceFile(const QString &from, const QString &to, QString &error)
{
#ifdef Q_OS_WIN
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move reaches the disk.
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = QStringLiteral("error %1").arg(GetLastError());
    return false;
#else
    // On POSIX, rename replaces an existing target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

} // namespace

OutputFileSet::OutputFileSet(const QList<FileRange> &ranges, int format)
    : m_ranges(ranges), m_format(format)
{
    // Range ends are copied once so routing compares against a flat list.
    for (const FileRange &r : ranges)
        m_boundaries.append(r.end);
}

OutputFileSet::~OutputFileSet()
{
    dropWriters();
}

bool OutputFileSet::fail(const QString &text)
{
    m_errorText = text;
    return false;
}

QString OutputFileSet::reserveTemporaryFile(const QString &target)
{
    const QFileInfo info(target);
    if (info.isDir()) {
        fail(target + QStringLiteral(" is a folder"));
        return QString();
    }
    QFile file;
    // Up to 16 random names are tried, of the form ".out.nev.0a1b2c3d.part". NewOnly makes the
    // open fail when that name already exists.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        file.setFileName(info.absoluteDir().filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The file is only reserved here; writeMainHeader later reopens and truncates it.
            file.close();
            return file.fileName();
        }
        // A failed open that leaves no file means the folder itself is the problem, so more names
        // would not help.
        if (!file.exists())
            break; // not a name clash: the folder cannot take the file
    }
    fail(QStringLiteral("Unable to create a file beside ") + target + QStringLiteral(": ") + file.errorString());
    return QString();
}

bool OutputFileSet::createOutputFiles()
{
    for (const FileRange &range : qAsConst(m_ranges)) {
        const QString temporary = reserveTemporaryFile(range.name);
        if (temporary.isEmpty()) {
            // All writers and temporary files made so far are removed, leaving nothing behind.
            dropWriters();
            return false;
        }
        // The path is listed before the writer exists, so it is removed even if no writer can be
        // made.
        m_temporaryFiles.append(temporary);
        OutputFile *writer = createOutputFile(m_format, temporary);
        if (!writer) {
            dropWriters();
            return fail(QStringLiteral("No writer for the format of ") + range.name);
        }
        writer->setTargetName(range.name);
        m_writers.append(writer);
    }
    return true;
}

void OutputFileSet::dropWriters()
{
    // Files are closed and removed before their writers are deleted.
    deleteOutputFiles();
    qDeleteAll(m_writers);
    m_writers.clear();
}

void OutputFileSet::writeHeaders(const QVector<qint32> &channels, qint32 sampleRate, quint32 timestampResolution,
                                 qint32 packetSize)
{
    for (OutputFile *w : qAsConst(m_writers)) {
        // prepareHeader must come before setChannels, because the NEX writer zeroes the header
        // that setChannels then completes.
        w->prepareHeader(channels, sampleRate, timestampResolution, packetSize);
        w->setChannels(channels);
    }
}

void OutputFileSet::addEventHeaders(const QVector<NevOutputFile::ExtendedHeader> &headers)
{
    // The cast is valid because every writer was made from m_format, and OutputNev makes a
    // NevOutputFile.
    if (m_format != OutputNev)
        return;
    for (OutputFile *w : qAsConst(m_writers))
        static_cast<NevOutputFile *>(w)->mergeExtendedHeaders(headers);
}

void OutputFileSet::setPacketSize(qint32 packetSize)
{
    if (m_format != OutputNev)
        return;
    for (OutputFile *w : qAsConst(m_writers))
        static_cast<NevOutputFile *>(w)->setPacketSize(packetSize);
}

bool OutputFileSet::openAll()
{
    for (OutputFile *w : qAsConst(m_writers)) {
        // Steps stop at the first failure, and later writers are left unopened.
        if (!w->writeMainHeader() || !w->writeExtendedHeaders()
            || !w->openForPackets(QIODevice::WriteOnly | QIODevice::Append))
            return fail(w->errorText());
    }
    return true;
}

bool OutputFileSet::writePacket(const SavedSpike &spike, const QVector<qint16> &waveform)
{
    if (m_writers.isEmpty())
        return fail(QStringLiteral("No output file"));
    const int last = m_writers.size() - 1;
    // Routing only moves forward, so packets must arrive in time order. With boundaries {100, 200}
    // and three files, 150 goes to file 1 and 250 to file 2, the last one, which also takes
    // anything later.
    while (m_current < last && spike.timestamp >= m_boundaries.at(m_current))
        ++m_current;
    const quint64 offset = m_ranges.at(m_current).offset;
    // A spike earlier than the current range's offset is refused rather than rebased to a wrapped
    // value.
    if (spike.timestamp < offset)
        return fail(QStringLiteral("Spike at %1 before the start of ").arg(spike.timestamp)
                    + m_ranges.at(m_current).name);
    SavedSpike rebased = spike;
    rebased.timestamp -= offset;
    OutputFile *w = m_writers.at(m_current);
    // On failure, the writer's own error text is copied to the set.
    return w->writePacket(rebased, waveform) || fail(w->errorText());
}

bool OutputFileSet::writePacket(quint64 timestamp, const char *packet, int length)
{
    if (m_writers.isEmpty())
        return fail(QStringLiteral("No output file"));
    const int last = m_writers.size() - 1;
    while (m_current < last && timestamp >= m_boundaries.at(m_current))
        ++m_current;
    // One buffer is reused for every event; a negative length gives an empty packet.
    m_event.resize(qMax(length, 0));
    if (length > 0)
        std::memcpy(m_event.data(), packet, size_t(length));
    // Packets shorter than 4 bytes are passed on without rebasing.
    if (m_event.size() >= 4) {
        const quint32 stamp = qFromLittleEndian<quint32>(m_event.constData());
        // The subtraction is done in 32 bits. Stamp 1500 with offset 1000 becomes 500. The
        // timestamp argument only picks the file; the packet's own stamp is what gets rebased.
        qToLittleEndian<quint32>(stamp - quint32(m_ranges.at(m_current).offset), m_event.data());
    }
    OutputFile *w = m_writers.at(m_current);
    return w->writePacket(m_event.constData(), m_event.size()) || fail(w->errorText());
}

bool OutputFileSet::finishAll()
{
    for (OutputFile *w : qAsConst(m_writers)) {
        // Packet output is closed before finish writes the remaining data.
        w->closePackets();
        if (!w->finish())
            return fail(w->errorText());
    }
    return true;
}

bool OutputFileSet::commitOutputFiles()
{
    for (int i = 0; i < m_writers.size(); ++i) {
        OutputFile *w = m_writers.at(i);
        // Closing first releases the lock and handle before the file is moved.
        w->close();
        QString error;
        if (!replaceFile(w->fileName(), w->targetName(), error)) {
            // Targets already replaced stay replaced; only the temporary files not yet moved are
            // removed.
            deleteOutputFiles();
            return fail(QStringLiteral("Unable to replace ") + w->targetName() + QStringLiteral(": ") + error);
        }
        // The moved path leaves the list, so later cleanup does not delete the committed target.
        m_temporaryFiles.removeOne(w->fileName());
    }
    return true;
}

void OutputFileSet::deleteOutputFiles()
{
    for (OutputFile *w : qAsConst(m_writers))
        w->close();
    for (const QString &path : qAsConst(m_temporaryFiles))
        QFile::remove(path);
    m_temporaryFiles.clear();
}

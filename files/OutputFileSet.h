#pragma once

#include "files/FileRange.h"
#include "files/NevOutputFile.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVector>

// The output files of one save: one writer per file range, and the routing of
// every packet, in time order, to the file whose range holds it.
//
// Each writer writes a temporary file in its target's folder; the targets are
// replaced only by commitOutputFiles(), once every file is complete.
// deleteOutputFiles() (and the destructor, for a set that was not committed)
// removes the temporary files and leaves the targets as they were. A save
// never removes a folder. Used by the save job's thread only.
//
// Ranges are half-open: a packet at a range's start belongs to that range,
// and a packet beyond the last range goes to the last file.
class OutputFileSet
{
public:
    OutputFileSet(const QList<FileRange> &ranges, int format);
    ~OutputFileSet();
    OutputFileSet(const OutputFileSet &) = delete;
    OutputFileSet &operator=(const OutputFileSet &) = delete;

    // Reserves a temporary file beside every target and makes its writer;
    // false, with the error text set and nothing left behind, when a target
    // cannot be written or the format has no writer.
    bool createOutputFiles();
    void writeHeaders(const QVector<qint32> &channels, qint32 sampleRate, quint32 timestampResolution,
                      qint32 packetSize);
    // NEV only: the recording's extended header records.
    void addEventHeaders(const QVector<NevOutputFile::ExtendedHeader> &headers);
    // NEV only: the size of every data packet.
    void setPacketSize(qint32 packetSize);
    // Writes every writer's headers and opens it for packets; false at the
    // first step that fails.
    bool openAll();
    // Routes a spike by its timestamp, which is counted from the start of the
    // merged recording, and hands it on rebased to its file's range.
    bool writePacket(const SavedSpike &spike, const QVector<qint16> &waveform);
    // Routes a raw event packet whose first four bytes are its timestamp; the
    // packet is copied, rebased, and not changed.
    bool writePacket(quint64 timestamp, const char *packet, int length);
    // Closes and completes every writer; false at the first that fails.
    bool finishAll();
    // Replaces every target by its completed temporary file. False when a
    // file cannot be replaced; the temporary files not yet moved are removed.
    bool commitOutputFiles();
    // Removes the temporary files; the targets stay untouched.
    void deleteOutputFiles();

    int format() const { return m_format; }
    QList<FileRange> ranges() const { return m_ranges; }
    QString errorText() const { return m_errorText; }
    int fileCount() const { return m_writers.size(); }
    OutputFile *writer(int index) const { return m_writers.value(index); }
    int currentFile() const { return m_current; }

private:
    bool fail(const QString &text);
    QString reserveTemporaryFile(const QString &target);
    void dropWriters();

    QList<FileRange> m_ranges;
    QVector<quint64> m_boundaries; // end of each range
    int m_current = 0;
    QVector<OutputFile *> m_writers;
    int m_format;
    QStringList m_temporaryFiles; // reserved and not yet moved over their targets
    QByteArray m_event;
    QString m_errorText;
};

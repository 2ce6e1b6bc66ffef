/*
 * Forwards each channel-file request to the file service. A continuous job's continuous file is
 * wrapped in a CdFileReader and its spike file in an SdFileWriter, each stored per row under the
 * lock, so this object owns the returned pointer.
 */
#include "files/SessionFileAccess.h"

#include "files/CdFileReader.h"
#include "files/FileInterface.h"
#include "files/SdFileWriter.h"

SessionFileAccess::SessionFileAccess(FileInterface *files)
    : m_files(files)
{
}

SessionFileAccess::~SessionFileAccess() = default;

ContinuousReader *SessionFileAccess::openContinuousFile(int row, int mode, Worker *job)
{
    CdFile *file = m_files->openContinuousFile(row, QIODevice::OpenMode(mode), job);
    // A null file from the service is passed on as null and leaves the maps untouched.
    if (!file)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    // operator[] makes the row's slot on first use, and each open then puts a new reader in it.
    std::unique_ptr<CdFileReader> &reader = m_readers[row];
    reader = std::make_unique<CdFileReader>(file);
    return reader.get();
}

void SessionFileAccess::closeContinuousFile(int row, Worker *job) { m_files->closeContinuousFile(row, job); }

SpikeFileWriter *SessionFileAccess::openSpikeFileForWriting(int row, Worker *job)
{
    SdFile *file = m_files->openSpikeFileForWriting(row, job);
    if (!file)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    std::unique_ptr<SdFileWriter> &writer = m_writers[row];
    writer = std::make_unique<SdFileWriter>(file);
    return writer.get();
}

void SessionFileAccess::closeSpikeFile(int row, Worker *job) { m_files->closeSpikeFile(row, job); }

int SessionFileAccess::readContinuous(int row, Worker *job, QVector<qint16> &out, quint64 start, int count)
{
    return m_files->readContinuous(row, job, out, start, count);
}

SdFile *SessionFileAccess::openSpikeFile(int row, int mode, Worker *job)
{
    // The int mode is read as QIODevice::OpenMode flags, and the spike file is returned with no
    // wrapper.
    return m_files->openSpikeFile(row, QIODevice::OpenMode(mode), job);
}

void SessionFileAccess::incrementChangeCounter(int row) { m_files->incrementChangeCounter(row); }

void SessionFileAccess::updateUnitCounts(int row) { m_files->updateUnitCounts(row); }

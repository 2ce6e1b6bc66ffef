// The jobs' access to the session files: the file service's channel services,
// with the continuous jobs' files handed out behind the job-facing reader and
// writer, and the spike jobs' spike files handed out as they are.
#pragma once

#include "files/ChannelFileAccess.h"

#include <map>
#include <memory>
#include <mutex>

class CdFileReader;
class FileInterface;
class SdFileWriter;

class SessionFileAccess : public ChannelFileAccess, public SpikeFileAccess
{
public:
    // The service is not owned and must outlive this object.
    explicit SessionFileAccess(FileInterface *files);
    ~SessionFileAccess() override;

    ContinuousReader *openContinuousFile(int row, int mode, Worker *job) override;
    void closeContinuousFile(int row, Worker *job) override;
    SpikeFileWriter *openSpikeFileForWriting(int row, Worker *job) override;
    // Closes the spike file for either kind of job; giving the disk back also
    // clears a yield request.
    void closeSpikeFile(int row, Worker *job) override;
    int readContinuous(int row, Worker *job, QVector<qint16> &out, quint64 start, int count) override;

    SdFile *openSpikeFile(int row, int mode, Worker *job) override;
    void incrementChangeCounter(int row) override;
    void updateUnitCounts(int row) override;

private:
    FileInterface *m_files;
    // One reader and one writer per row, made on the first open and kept, so that
    // a pointer handed out stays valid. Guards the maps only.
    std::mutex m_lock;
    std::map<int, std::unique_ptr<CdFileReader>> m_readers;
    std::map<int, std::unique_ptr<SdFileWriter>> m_writers;
};

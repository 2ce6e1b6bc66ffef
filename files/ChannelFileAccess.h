#pragma once

#include "files/SpikeSink.h"

#include <QVector>
#include <QtGlobal>

class Worker;

// A channel's continuous samples as a detection job reads them: the channel's
// continuous session file, opened for it by the file service.
class ContinuousReader
{
public:
    virtual ~ContinuousReader() = default;
    // Samples in the file.
    virtual quint64 sampleCount() const = 0;
    virtual bool seekSample(quint64 index) = 0;
    // The index of the next sample readSamples reads.
    virtual quint64 samplePosition() const = 0;
    // Reads up to count samples from the current position into out (resized to the
    // number read) and returns that number; 0 at the end or on a read error.
    virtual int readSamples(QVector<qint16> &out, int count) = 0;
};

// A channel's spike file as a detection job writes it.
class SpikeFileWriter : public SpikeSink
{
public:
    // Starts the file over: header with the sample rate (Hz) and the waveform size.
    virtual bool reset(int sampleRate, int waveformBytes) = 0;
    // Tells the channel model the waveform length.
    virtual void reportWaveformLength(bool flag) = 0;
    // Opens the file's index, keeping the existing one or starting an empty one.
    virtual bool openIndex(bool keep) = 0;
    // Forgets every spike and the channel's units: the file starts again. False,
    // with the reason in the file's last error, when the file or its index
    // cannot be started over.
    virtual bool resetUnits() = 0;
    // Ends the writing pass; the spike file is complete. False when the file could
    // not be written: a record, the header or the index is missing.
    virtual bool finalize() = 0;
    // Remembers the write position so that the next writing pass continues there.
    virtual void saveWritePosition() = 0;
};

// What the continuous jobs need of the file service: the channel's files, opened
// and closed under the disk arbitration, and ranges of a channel's samples.
//
// An open operation returns null when the channel has no such file or the service
// is stopping; it may then have cancelled the job. A file returned stays open, and
// the disk held by the job, until the matching close, which the job calls on the
// same thread. The returned objects belong to the service.
class ChannelFileAccess
{
public:
    virtual ~ChannelFileAccess() = default;
    virtual ContinuousReader *openContinuousFile(int row, int mode, Worker *job) = 0;
    virtual void closeContinuousFile(int row, Worker *job) = 0;
    virtual SpikeFileWriter *openSpikeFileForWriting(int row, Worker *job) = 0;
    virtual void closeSpikeFile(int row, Worker *job) = 0;
    // Reads count samples of a channel from start (a gap-free index) into out and
    // returns the number read; 0 when none can be.
    virtual int readContinuous(int row, Worker *job, QVector<qint16> &out, quint64 start, int count) = 0;
};

class SdFile;

// What the spike jobs need of the file service: the channel's spike file, opened
// read-write under the disk arbitration, and the channel's unit bookkeeping.
//
// openSpikeFile waits for the disk and returns null when the channel has no spike
// file, it cannot be opened or the service is stopping (it may then have cancelled
// the job). The file stays open, and the disk held by the job, until
// closeSpikeFile, which the job calls on the same thread and which also clears a
// yield request. The file belongs to the service.
class SpikeFileAccess
{
public:
    virtual ~SpikeFileAccess() = default;
    virtual SdFile *openSpikeFile(int row, int mode, Worker *job) = 0;
    virtual void closeSpikeFile(int row, Worker *job) = 0;
    // Raises the channel's "Change Counter" by one: the stamp of the next unit edit.
    virtual void incrementChangeCounter(int row) = 0;
    // Brings the channel's unit set and waveform counts in step with its spike file.
    virtual void updateUnitCounts(int row) = 0;
};

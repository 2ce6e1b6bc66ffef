#pragma once

#include <QModelIndex>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <initializer_list>

class CdFile;
class DiskAccessController;
class InputFileSet;
class SdFile;

// Job types; each indexes the fixed list of job names given by Worker::typeName.
enum WorkerType : int {
    WorkerSpikeScan = 0,
    WorkerSpikeSlice = 1,
    WorkerExtractFile = 2,
    WorkerExtractSingleCdFile = 3,
    WorkerExtractSingleSdFile = 4,
    WorkerExtractEvents = 5,
    WorkerTimeScan = 6,
    WorkerTimeSlice = 7,
    WorkerDataSaver = 8,
};

// Base of every background job: a QObject for the job's signals and a QRunnable for
// the global thread pool, which deletes the job when run returns.
//
// The cancelled and yield-requested flags are set from other threads and read by the
// job between blocks of work, so they are atomic. The disk flag and the disk-access
// count belong to the DiskAccessController and change only under its queue lock;
// they are atomic as well so that a test or a watcher may read them at any time.
//
// A job that has asked a DiskAccessController for the disk stays registered with it
// until run returns (or the job is destroyed), so that a cancel by type or channel
// reaches the job between two of its disk requests. That controller must outlive it.
class Worker : public QObject, public QRunnable
{
    Q_OBJECT
public:
    // priority is both the disk-queue priority and the QThread::Priority of the pool
    // thread while the job runs (1 lowest ... 6 time critical).
    Worker(int type, int channel, int priority);
    ~Worker() override;

    // Stores a different channel and renames the job; returns false in every case.
    virtual bool setChannel(int channel);
    virtual int channel() const;
    virtual void setHasDiskAccess(bool has);
    virtual bool hasDiskAccess() const;
    virtual void setYieldRequested(bool requested);
    virtual bool yieldRequested() const;
    // One-way: once cancelled, a job stays cancelled.
    virtual void cancel();
    virtual bool isCancelled() const;
    virtual int priority() const;
    virtual int type() const;
    virtual void beginDiskAccess();
    virtual void endDiskAccess();
    virtual int diskAccessCount() const;
    // The job body, run once on the job's pool thread.
    virtual void doWork() = 0;

    // One pass of copying the file's channel from the recordings, from the read
    // cursor the file keeps on. Called on the job's thread with the disk held and the
    // file open for writing; leaves both so. A pass ends at the end of the channel
    // (the file is then complete), when the job is asked to yield or is cancelled,
    // and for copyContinuous when limited and more than limit samples are written.
    // False when the recordings cannot be read: the file stays incomplete and the
    // channel's "Last Error" says why.
    bool copyContinuous(InputFileSet *input, CdFile *file, bool limited = false, qint64 limit = 0);
    bool copySpikes(InputFileSet *input, SdFile *file);

    // The channel model's session generation when the job was made: a job of an
    // earlier session must not touch the files of the next one.
    quint64 sessionGeneration() const { return m_generation; }
    // The channel model's index of the job's channel and column, invalid once the
    // job's session has ended, so that a write through it reaches only that session.
    QModelIndex sessionIndex(int column) const;
    // Raw values of the job's channel read under one lock; empty once the
    // job's session has passed.
    QVector<QVariant> sessionValues(std::initializer_list<int> columns) const;

    // Names the pool thread after the job, gives it the job's priority, keeps BLAS
    // products on that thread (once per process), runs doWork.
    void run() override;
    // Makes every BLAS product run on its calling thread, for the whole process.
    static void limitBlasThreads();

    // Type name, " Ch", channel, " P", priority: "TimeScan Ch12 P2".
    QString jobName() const;
    QString typeName() const;
    // The job name of a WorkerType; empty for a value outside the list.
    static QString typeName(int type);

private:
    friend class DiskAccessController;
    void rebuildJobName();
    // Leaves the controller's registry of live jobs, if the job is in one.
    void leaveDiskRegistry();

    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_yieldRequested{false};
    std::atomic<bool> m_hasDiskAccess{false};
    std::atomic<int> m_diskAccessCount{0};
    const int m_type;
    const QString m_typeName;
    int m_channel;
    const int m_priority;
    QString m_jobName;
    const quint64 m_generation;
    // The controller whose registry holds this job; written under that controller's
    // queue lock.
    std::atomic<DiskAccessController *> m_diskController{nullptr};
};

// The one file service between the opened recordings, the per-channel session
// files of the session folder and the background jobs: it opens and checks a
// selection of recordings, creates every channel's session files and starts the
// import that fills them, hands the files to jobs one job at a time under its
// DiskAccessController (finishing a channel on demand when a job needs it before
// the import reached it), closes the session and builds the save job.
//
// Threads: openFiles, closeAll and createSaver run on the GUI thread; importFiles
// on a pool thread; the channel-file services on the asking job's thread, which
// must be the thread that calls the matching close. A file given out stays open,
// and the disk held by the job, until that close. A job of an earlier session
// (the channel model's session generation when the job was made differs from the
// present one) and every job while the service is stopping is refused and
// cancelled. Rows are model rows counted from 0.
#pragma once

#include "files/DiskAccessController.h"
#include "files/FileRange.h"
#include "files/InputFileSet.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CdFile;
class ChannelFileAccess;
class DataSaver;
class EvFile;
class SdFile;
class SessionFileAccess;
class SpikeFileAccess;
class Worker;

class FileInterface : public QObject
{
    Q_OBJECT
public:
    // Made on first use (on the GUI thread during start-up), never deleted. The
    // first use registers the detection cancels of the channel model; whoever
    // composes the program hands channelFileAccess() and spikeFileAccess() to
    // the continuous and the spike jobs' dispatchers.
    static FileInterface *instance();

    // The session folder of a recording: its folder, then the file name with its
    // last "." replaced by "-" (a name without "." gives name + "-" + name). A "."
    // in a parent folder's name plays no part.
    static QString sessionFolderOf(const QString &recording);
    // Whether a file name (without folder) is one the program gives the files it
    // makes in a session folder: the channel files, their indices, the events
    // and the editing session. Anything else there belongs to the user.
    static bool isSessionFileName(const QString &name);

    // Opens and checks the selection and gives the channel model one row per
    // channel. On false errorText() holds the reason.
    bool openFiles(const QStringList &paths, const QString &sessionFolder);
    // Creates the session files and starts the import job; run on a pool thread.
    bool importFiles();
    QString errorText() const;
    QStringList fileNames() const { return m_input.fileNames(); }
    // Ends the session; blocks until no job holds or waits for the disk and the
    // import job has ended. With "Deletion of Channel Files" set it removes the
    // files the program makes in the session folder, then the folder when that is
    // empty. Always true.
    bool closeAll();
    // A save of the sorted spikes to the paths, not started; null for an empty list
    // or an unknown format.
    DataSaver *createSaver(const QStringList &outputPaths);
    QList<FileRange> fileRanges(const QStringList &outputPaths) const;

    InputFileSet &inputFileSet() { return m_input; }
    DiskAccessController &diskAccess() { return m_disk; }
    int channelCount() const { return m_channelCount.load(); }
    QString sessionFolder() const;
    // The continuous jobs' and the spike jobs' views of the services.
    ChannelFileAccess *channelFileAccess() const;
    SpikeFileAccess *spikeFileAccess() const;

    // Channel-file services (see the header comment). The open operations give
    // null for a row without such a file, and, cancelling the job, for a refused
    // or failed one.
    CdFile *openContinuousFile(int row, QIODevice::OpenMode mode, Worker *job);
    CdFile *openContinuousFileForWriting(int row, Worker *job);
    void closeContinuousFile(int row, Worker *job);
    // `count` samples of the row from the gap-free sample index `start`, copying
    // them into the session file first where that is near; the number read.
    int readContinuous(int row, Worker *job, QVector<qint16> &samples, quint64 start, int count);
    SdFile *openSpikeFile(int row, QIODevice::OpenMode mode, Worker *job);
    SdFile *openSpikeFileForWriting(int row, Worker *job);
    void closeSpikeFile(int row, Worker *job);
    EvFile *openEventsFile(Worker *job);
    EvFile *openEventsFileForWriting(Worker *job);
    void closeEventsFile(Worker *job);

    // Holds the disk for the job across several file operations, which then
    // nest inside the hold: the import keeps it while it decides which files
    // to copy and opens them all. False, cancelling the job, while stopping,
    // for a job of an earlier session or when the job is cancelled meanwhile.
    bool holdDisk(Worker *job);
    void releaseDisk(Worker *job);

    // The files' complete flags; false while stopping and for a row without a file.
    bool continuousFileComplete(int row) const;
    bool spikeFileComplete(int row) const;
    bool eventsFileComplete() const;
    // Whether the row has a continuous or spike session file at all.
    bool hasContinuousFile(int row) const;
    bool hasSpikeFile(int row) const;

    // Copy the rest of a channel (up to sample `limit` when limited) into a file
    // that the job holds open for writing, giving the disk up in between when the
    // job is asked to yield and holds nothing else. False when the job was
    // cancelled or refused, or the recordings cannot be read.
    bool finishContinuousExtraction(Worker *job, CdFile *file, bool limited, qint64 limit);
    bool finishSpikeExtraction(Worker *job, SdFile *file);

    void incrementChangeCounter(int row);
    void updateUnitCounts(int row);
    void cancelDetection();
    bool cancelChannelDetection(int row);

    // The import job calls these around its body.
    void importStarted();
    void importEnded();

signals:
    void sucessImportingFile(int channel);
    void fileImported();
    void error(int nChannel, QString error);

public slots:
    void slotReportError(QString e);
    void slotCancelSave();
    void slotFileImported();

private:
    FileInterface();
    ~FileInterface() override;

    // Common rules: false (cancelling the job) while stopping or for a job of an
    // earlier session.
    bool admit(Worker *job);
    bool acquire(Worker *job, int row);
    // Cancels the job and gives its disk access for the request back.
    void refuse(Worker *job);
    CdFile *continuousAt(int row) const;
    SdFile *spikeAt(int row) const;
    EvFile *eventsFile() const;
    // Gives the disk up between two copy passes; false when the job may not go on.
    bool yieldBetweenPasses(Worker *job, int row, QIODevice *file);
    bool reopenForWriting(Worker *job, int row, QIODevice *file);

    void createContinuousFiles();
    // False, with the reason in the error text, when a spike file's index
    // cannot be made.
    bool createSpikeFiles();
    void createEventsFile();
    void deleteChannelFiles();
    void removeSessionFiles();
    QString filePath(const QString &name) const;

    std::atomic<bool> m_stop{false};
    InputFileSet m_input;
    std::atomic<int> m_channelCount{0};
    QString m_sessionFolder;
    // Guards the file lists, which importFiles fills on a pool thread while jobs
    // look files up; never held across file work.
    mutable std::mutex m_filesLock;
    QVector<CdFile *> m_continuous;
    QVector<SdFile *> m_spikes;
    EvFile *m_events = nullptr;
    DiskAccessController m_disk;
    QString m_errorText;
    std::unique_ptr<SessionFileAccess> m_access;

    std::mutex m_importLock;
    std::condition_variable m_importEnded;
    int m_importsRunning = 0;
};

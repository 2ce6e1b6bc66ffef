/*
 * Owns the session's files: one continuous and one spike file per channel row, plus one events
 * file. It opens the recordings through m_input, creates the files in the session folder and
 * starts the FileExtractor job that fills them. Worker access to a file follows one order: admit
 * checks the stop flag and the session generation, acquire waits on m_disk for the row, then the
 * file is opened. On failure, refuse cancels the job and releases the disk; on success, the close
 * methods release it. Opening an incomplete file for reading first finishes its copy inside the
 * caller's job. m_filesLock guards the file lists, the error text and the folder, and m_importLock
 * counts running imports so closeAll can wait for them.
 */
#include "files/FileInterface.h"

#include "files/CdFile.h"
#include "files/DataSaver.h"
#include "files/EvFile.h"
#include "files/FileExtractor.h"
#include "files/OutputFile.h"
#include "files/OutputFileSet.h"
#include "files/SdFile.h"
#include "files/SessionFileAccess.h"
#include "files/Worker.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/RootData.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace {

const QString kContinuousName = QStringLiteral("channel");
const QString kSpikeName = QStringLiteral("SpikeChannel");
const QString kEventsName = QStringLiteral("Events");
// The editing session the main window writes beside the channel files.
const QString kSessionName = QStringLiteral("channelModel.xml");

ChannelConfigModel *model() { return ChannelConfigModel::instance(); }

} // namespace

FileInterface *FileInterface::instance()
{
    // The function-local static is initialised once, even under concurrent first calls. The hooks
    // send the model's detection-cancel requests to this instance.
    static FileInterface *service = [] {
        auto *s = new FileInterface;
        model()->setDetectionCancelHooks([s](int row) { s->cancelChannelDetection(row); },
                                         [s] { s->cancelDetection(); });
        return s;
    }();
    return service;
}

FileInterface::FileInterface()
    : m_access(std::make_unique<SessionFileAccess>(this))
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(pool->maxThreadCount() + 10);
}

FileInterface::~FileInterface()
{
    deleteChannelFiles();
    delete m_events;
}

ChannelFileAccess *FileInterface::channelFileAccess() const { return m_access.get(); }

SpikeFileAccess *FileInterface::spikeFileAccess() const { return m_access.get(); }

// "/data/rec.ns5" gives "/data/rec-ns5", "a.b.c" gives "a.b-c", and a name without a dot is
// doubled: "rec" gives "rec-rec".
QString FileInterface::sessionFolderOf(const QString &recording)
{
    const QFileInfo info(recording);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString folderName = dot < 0 ? name + QLatin1Char('-') + name
                                       : name.left(dot) + QLatin1Char('-') + name.mid(dot + 1);
    return info.dir().filePath(folderName);
}

// "channel12", "SpikeChannel3" and "SpikeChannel3.b" match. "channel", "channelX" and "channel+1"
// do not, because the digit test refuses a sign or space that toUInt would accept. The comparison
// is case-sensitive.
bool FileInterface::isSessionFileName(const QString &name)
{
    if (name == kEventsName || name == kSessionName)
        return true;
    for (const QString &prefix : {kContinuousName, kSpikeName}) {
        if (!name.startsWith(prefix))
            continue;
        QString number = name.mid(prefix.size());
        if (prefix == kSpikeName && number.endsWith(QLatin1String(".b")))
            number.chop(2);
        bool ok = false;
        number.toUInt(&ok);
        if (ok && !number.isEmpty() && number.at(0).isDigit())
            return true;
    }
    return false;
}

QString FileInterface::errorText() const
{
    std::lock_guard<std::mutex> lock(m_filesLock);
    return m_errorText;
}

QString FileInterface::sessionFolder() const
{
    std::lock_guard<std::mutex> lock(m_filesLock);
    return m_sessionFolder;
}

QString FileInterface::filePath(const QString &name) const { return m_sessionFolder + QLatin1Char('/') + name; }

// Clearing the stop flag first lets jobs be admitted again after an earlier closeAll.
bool FileInterface::openFiles(const QStringList &paths, const QString &sessionFolder)
{
    m_stop.store(false);
    deleteChannelFiles();
    {
        std::lock_guard<std::mutex> lock(m_filesLock);
        m_errorText.clear();
    }
    // The session folder comes first: a recording whose session files cannot be
    // made is not opened at all.
    const bool folderExisted = QFileInfo(sessionFolder).isDir();
    if (!folderExisted && !QDir().mkpath(sessionFolder)) {
        std::lock_guard<std::mutex> lock(m_filesLock);
        m_errorText = QStringLiteral("Error creating the session folder.");
        return false;
    }
    if (!m_input.open(paths)) {
        // Only a folder this call made is removed again, and rmdir removes it only while it is
        // empty.
        if (!folderExisted)
            QDir().rmdir(sessionFolder);
        std::lock_guard<std::mutex> lock(m_filesLock);
        m_errorText = m_input.errorText();
        return false;
    }
    m_channelCount.store(m_input.channelCount());
    // Disk arbitration restarts for the new recordings before the folder is published, and the
    // folder is stored only on success.
    m_disk.reset();
    std::lock_guard<std::mutex> lock(m_filesLock);
    m_sessionFolder = sessionFolder;
    return true;
}

bool FileInterface::importFiles()
{
    const int first = m_input.firstChannelWithData();
    m_stop.store(false);
    // All three failures report -1 through the signal, with the reason in errorText.
    if (first < 0) {
        {
            std::lock_guard<std::mutex> lock(m_filesLock);
            m_errorText = QStringLiteral("The file doesn't contain any data");
        }
        emit sucessImportingFile(-1);
        return false;
    }
    if (!QDir().mkpath(sessionFolder())) {
        {
            std::lock_guard<std::mutex> lock(m_filesLock);
            m_errorText = QStringLiteral("Error creating the session folder.");
        }
        emit sucessImportingFile(-1);
        return false;
    }
    // Making the continuous files cannot fail, so only the spike files can stop the import.
    createContinuousFiles();
    if (!createSpikeFiles()) {
        emit sucessImportingFile(-1);
        return false;
    }
    createEventsFile();
    emit sucessImportingFile(first);

    auto *job = new FileExtractor(&m_input, WorkerExtractFile, 0, 1);
    connect(job, &FileExtractor::FileImported, this, &FileInterface::slotFileImported);
    // The import is counted before the job is queued, so a closeAll running meanwhile waits for
    // it. The job's doWork calls importEnded to balance this.
    importStarted();
    QThreadPool::globalInstance()->start(job, 1);
    return true;
}

void FileInterface::createContinuousFiles()
{
    if (!m_input.hasContinuousData())
        return;
    QVector<CdFile *> files;
    for (int row = 0; row < m_channelCount.load(); ++row) {
        // A row without continuous samples has nothing to copy and is marked complete at once.
        if (!m_input.channelHasContinuous(row))
            model()->setData(model()->index(row, ColCDFileInit), true, Qt::UserRole);
        bool complete = model()->value(row, ColCDFileInit).toBool();
        auto *file = new CdFile(filePath(kContinuousName + QString::number(row)), row);
        const qint64 expected = m_input.channelSampleCount(row);
        file->setExpectedSamples(quint64(expected));
        // A file of an earlier run that lost samples is copied again, not trusted.
        if (complete && m_input.channelHasContinuous(row) && QFileInfo(file->fileName()).size() < 2 * expected) {
            model()->setData(model()->index(row, ColCDFileInit), false, Qt::UserRole);
            complete = false;
        }
        if (complete)
            file->finishWriting();
        files.append(file);
    }
    // The files are built without the lock, so the lock covers only the swap and the deletion of
    // the old list.
    std::lock_guard<std::mutex> lock(m_filesLock);
    qDeleteAll(m_continuous);
    m_continuous = files;
}

bool FileInterface::createSpikeFiles()
{
    QString failure;
    QVector<SdFile *> files;
    for (int row = 0; row < m_channelCount.load(); ++row) {
        auto *file = new SdFile(filePath(kSpikeName + QString::number(row)), row);
        bool complete = model()->value(row, ColSdFileInit).toBool();
        // A complete flag is trusted only when the index opens for reading and the header reads
        // back. Otherwise the file is reset and the model flag is cleared, so the import copies it
        // again.
        if (complete) {
            complete = file->openIndex(true);
            if (complete) {
                file->finishWriting();
                complete = file->open(QIODevice::ReadOnly);
                if (complete) {
                    complete = file->readHeader();
                    file->close();
                }
            }
            // An unreadable file of an earlier run is made again by the import.
            if (!complete) {
                file->reset();
                model()->setData(model()->index(row, ColSdFileInit), false, Qt::UserRole);
            }
        }
        // Only the first failure to open an index for writing is reported. Every file is still
        // installed, and the function returns false.
        if (!complete && !file->openIndex(false) && failure.isEmpty())
            failure = file->lastError();
        files.append(file);
    }
    std::lock_guard<std::mutex> lock(m_filesLock);
    qDeleteAll(m_spikes);
    m_spikes = files;
    if (!failure.isEmpty())
        m_errorText = failure;
    return failure.isEmpty();
}

void FileInterface::createEventsFile()
{
    auto *file = new EvFile(filePath(kEventsName), m_input.packetSize());
    // The root flag marks a complete events file only when its header reads back; otherwise the
    // file is reset and the flag cleared.
    if (model()->rootValue(RootData::KeyCDFileInit, Qt::UserRole).toBool()) {
        file->finishWriting();
        bool ok = file->open(QIODevice::ReadOnly);
        if (ok) {
            ok = file->readHeader();
            file->close();
        }
        if (!ok) {
            file->reset();
            model()->setRootValue(RootData::KeyCDFileInit, false, Qt::UserRole);
        }
    }
    EvFile *previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_filesLock);
        previous = m_events;
        m_events = file;
    }
    // The old file is deleted after the lock is released, like the channel lists in
    // deleteChannelFiles.
    delete previous;
}

void FileInterface::deleteChannelFiles()
{
    QVector<CdFile *> continuous;
    QVector<SdFile *> spikes;
    {
        std::lock_guard<std::mutex> lock(m_filesLock);
        // Swapping the lists out under the lock, then deleting outside it, keeps the lock short.
        // Readers that take the lock afterwards find no files.
        continuous.swap(m_continuous);
        spikes.swap(m_spikes);
    }
    qDeleteAll(continuous);
    qDeleteAll(spikes);
}

bool FileInterface::closeAll()
{
    // The order matters. The stop flag makes admit refuse new work and makes every complete query
    // report false. The disk jobs are cancelled and awaited, and the import count must reach zero.
    // Only then are files and readers deleted.
    m_stop.store(true);
    m_disk.cancelAllAndWait();
    {
        // The import job may sit between two disk requests; it is cancelled by its
        // next one, and must be gone before the readers are.
        std::unique_lock<std::mutex> lock(m_importLock);
        m_importEnded.wait(lock, [this] { return m_importsRunning == 0; });
    }
    deleteChannelFiles();
    const bool deletion = QVariant(ConfigModel::instance()->value(ConfigModel::DeletionOfChannelFiles)).toBool();
    // The folder is forgotten only when its files are removed.
    if (deletion && !sessionFolder().isEmpty()) {
        removeSessionFiles();
        std::lock_guard<std::mutex> lock(m_filesLock);
        m_sessionFolder.clear();
    }
    m_input.deleteReaders();
    return true;
}

void FileInterface::removeSessionFiles()
{
    // Only the names this program gives its files: a folder the user chose may hold
    // anything else, which must survive.
    const QString folder = sessionFolder();
    QDir dir(folder);
    QStringList names{kEventsName, kSessionName};
    // Names are built for the larger of the channel count and the model's rows, so rows from
    // either side are covered; the rmdir below succeeds only if nothing else remains.
    const int rows = qMax(m_channelCount.load(), model()->rowCount());
    for (int row = 0; row < rows; ++row) {
        const QString n = QString::number(row);
        names << kContinuousName + n << kSpikeName + n << kSpikeName + n + QStringLiteral(".b");
    }
    for (const QString &name : qAsConst(names))
        if (QFileInfo(dir.filePath(name)).isFile())
            dir.remove(name);
    QDir().rmdir(folder);
}

void FileInterface::importStarted()
{
    std::lock_guard<std::mutex> lock(m_importLock);
    ++m_importsRunning;
}

void FileInterface::importEnded()
{
    std::lock_guard<std::mutex> lock(m_importLock);
    --m_importsRunning;
    // This wakes closeAll, which waits for the count to reach zero.
    m_importEnded.notify_all();
}

// Channel-file services ------------------------------------------------------

bool FileInterface::admit(Worker *job)
{
    if (!job)
        return false;
    // A job from a closed session, or one started after closeAll, is cancelled here, so its
    // caller's loop sees isCancelled and ends.
    if (m_stop.load() || job->sessionGeneration() != model()->sessionGeneration()) {
        job->cancel();
        return false;
    }
    return true;
}

bool FileInterface::acquire(Worker *job, int row) { return m_disk.acquire(job, row); }

// The job's own channel serves as the row it queues for.
bool FileInterface::holdDisk(Worker *job) { return admit(job) && acquire(job, job->channel()); }

void FileInterface::releaseDisk(Worker *job) { m_disk.release(job); }

void FileInterface::refuse(Worker *job)
{
    // Cancelling before releasing makes the job's loops end, instead of it queueing for the disk
    // again.
    job->cancel();
    m_disk.release(job);
}

CdFile *FileInterface::continuousAt(int row) const
{
    std::lock_guard<std::mutex> lock(m_filesLock);
    return m_continuous.value(row, nullptr);
}

SdFile *FileInterface::spikeAt(int row) const
{
    std::lock_guard<std::mutex> lock(m_filesLock);
    return m_spikes.value(row, nullptr);
}

EvFile *FileInterface::eventsFile() const
{
    std::lock_guard<std::mutex> lock(m_filesLock);
    return m_events;
}

bool FileInterface::hasContinuousFile(int row) const { return continuousAt(row) != nullptr; }
bool FileInterface::hasSpikeFile(int row) const { return spikeAt(row) != nullptr; }

bool FileInterface::continuousFileComplete(int row) const
{
    const CdFile *file = continuousAt(row);
    // Once stop is set, every file reports incomplete, whatever its state.
    return !m_stop.load() && file && file->isComplete();
}

bool FileInterface::spikeFileComplete(int row) const
{
    const SdFile *file = spikeAt(row);
    return !m_stop.load() && file && file->isComplete();
}

bool FileInterface::eventsFileComplete() const
{
    const EvFile *file = eventsFile();
    return !m_stop.load() && file && file->isComplete();
}

bool FileInterface::reopenForWriting(Worker *job, int row, QIODevice *file)
{
    if (!acquire(job, row))
        return false;
    // On failure the job is cancelled and the disk released, so the caller must not close or
    // release again.
    if (!static_cast<ChannelFileBase *>(file)->openForWriting()) {
        refuse(job);
        return false;
    }
    return true;
}

bool FileInterface::yieldBetweenPasses(Worker *job, int row, QIODevice *file)
{
    // A job holding other files open cannot give the disk up here; it copies on.
    if (!job->yieldRequested() || job->diskAccessCount() != 1)
        return true;
    file->close();
    m_disk.release(job);
    return reopenForWriting(job, row, file);
}

CdFile *FileInterface::openContinuousFileForWriting(int row, Worker *job)
{
    if (!admit(job) || !continuousAt(row))
        return nullptr;
    if (!acquire(job, row))
        return nullptr;
    // The file is looked up again after acquire, which may wait, because the list can be replaced
    // meanwhile.
    CdFile *file = continuousAt(row);
    if (!file || !file->openForWriting()) {
        refuse(job);
        return nullptr;
    }
    return file;
}

bool FileInterface::finishContinuousExtraction(Worker *job, CdFile *file, bool limited, qint64 limit)
{
    const int row = file->channel();
    if (!m_input.channelHasContinuous(row))
        return true;
    // Copying runs in passes until the file is complete. A limited copy stops once it has written
    // past the limit: with a limit of 5000, 6000 written samples end the loop.
    while (!file->isComplete()) {
        if (limited && limit < qint64(file->writtenSamples()))
            break;
        if (!yieldBetweenPasses(job, row, file))
            return false;
        if (job->isCancelled())
            return false;
        if (!job->copyContinuous(&m_input, file, limited, limit))
            return false;
    }
    return true;
}

CdFile *FileInterface::openContinuousFile(int row, QIODevice::OpenMode mode, Worker *job)
{
    if (!admit(job) || !continuousAt(row))
        return nullptr;
    if (!acquire(job, row))
        return nullptr;
    CdFile *file = continuousAt(row);
    bool ok = file != nullptr;
    // If openForWriting fails, the file stays incomplete and is refused below, because only a
    // complete file is opened in the requested mode.
    if (ok && !file->isComplete() && file->openForWriting()) {
        ok = finishContinuousExtraction(job, file, false, 0);
        file->close();
    }
    if (!ok || !file->isComplete() || !file->open(mode)) {
        refuse(job);
        return nullptr;
    }
    return file;
}

void FileInterface::closeContinuousFile(int row, Worker *job)
{
    if (CdFile *file = continuousAt(row))
        file->close();
    m_disk.release(job);
}

int FileInterface::readContinuous(int row, Worker *job, QVector<qint16> &samples, quint64 start, int count)
{
    if (!admit(job) || !continuousAt(row) || count <= 0)
        return 0;
    if (!acquire(job, row))
        return 0;
    CdFile *file = continuousAt(row);
    if (!file) {
        m_disk.release(job);
        return 0;
    }
    // FinishFirst copies the whole channel, and Extend copies only past the requested end: start
    // 1000 with count 500 copies until more than 1500 samples are written. The state is then
    // evaluated again.
    int state = file->rangeState(start, quint64(count));
    if ((state == CdFile::RangeFinishFirst || state == CdFile::RangeExtend) && file->openForWriting()) {
        const bool limited = state == CdFile::RangeExtend;
        const quint64 end = start + quint64(count);
        // The end is clamped because the limit parameter is signed.
        finishContinuousExtraction(job, file, limited, qint64(qMin<quint64>(end, quint64(INT64_MAX))));
        file->close();
        state = file->rangeState(start, quint64(count));
    }
    qint64 n = 0;
    if (state == CdFile::RangeReady && !job->isCancelled()) {
        if (file->open(QIODevice::ReadOnly)) {
            n = file->readSamplesAt(samples, start, count);
            file->close();
        }
    } else if (state == CdFile::RangeFromRecording && !job->isCancelled()) {
        // FromRecording reads the samples straight from the recording, and a negative result
        // counts as 0. Every path below releases the disk.
        n = qMax(0, m_input.readContinuousDirect(row, samples, qint64(start), count));
    }
    m_disk.release(job);
    return int(n);
}

SdFile *FileInterface::openSpikeFileForWriting(int row, Worker *job)
{
    if (!admit(job) || !spikeAt(row))
        return nullptr;
    if (!acquire(job, row))
        return nullptr;
    SdFile *file = spikeAt(row);
    if (!file || !file->openForWriting()) {
        refuse(job);
        return nullptr;
    }
    return file;
}

bool FileInterface::finishSpikeExtraction(Worker *job, SdFile *file)
{
    const int row = file->channel();
    // A row without spikes in the recordings has nothing to copy; its file is the
    // detection's to write.
    if (!m_input.channelHasSpikeChannel(row))
        return true;
    // finishContinuousExtraction loops in the same way, but it has no limit.
    while (!file->isComplete()) {
        if (!yieldBetweenPasses(job, row, file))
            return false;
        if (job->isCancelled())
            return false;
        if (!job->copySpikes(&m_input, file))
            return false;
    }
    return true;
}

SdFile *FileInterface::openSpikeFile(int row, QIODevice::OpenMode mode, Worker *job)
{
    if (!admit(job) || !spikeAt(row))
        return nullptr;
    if (!acquire(job, row))
        return nullptr;
    SdFile *file = spikeAt(row);
    bool ok = file != nullptr;
    // A spike file is opened even when it stays incomplete; only a failed copy or a failed open is
    // refused.
    if (ok && !file->isComplete() && m_input.hasSpikeData() && m_input.channelHasSpikeChannel(row)
        && file->openForWriting()) {
        ok = finishSpikeExtraction(job, file);
        file->close();
    }
    if (!ok || !file->open(mode)) {
        refuse(job);
        return nullptr;
    }
    return file;
}

void FileInterface::closeSpikeFile(int row, Worker *job)
{
    if (SdFile *file = spikeAt(row))
        file->close();
    m_disk.release(job);
}

EvFile *FileInterface::openEventsFile(Worker *job)
{
    if (!admit(job) || !eventsFile())
        return nullptr;
    // The events file queues on row -1. It is opened read-only, with no copy on demand.
    if (!acquire(job, -1))
        return nullptr;
    EvFile *file = eventsFile();
    if (!file || !file->open(QIODevice::ReadOnly)) {
        refuse(job);
        return nullptr;
    }
    return file;
}

EvFile *FileInterface::openEventsFileForWriting(Worker *job)
{
    if (!admit(job) || !eventsFile())
        return nullptr;
    if (!acquire(job, -1))
        return nullptr;
    EvFile *file = eventsFile();
    if (!file || !file->openForWriting()) {
        refuse(job);
        return nullptr;
    }
    return file;
}

void FileInterface::closeEventsFile(Worker *job)
{
    if (EvFile *file = eventsFile())
        file->close();
    m_disk.release(job);
}

void FileInterface::incrementChangeCounter(int row)
{
    // A row without a spike file is ignored, here and in updateUnitCounts.
    if (SdFile *file = spikeAt(row))
        file->incrementChangeCounter();
}

void FileInterface::updateUnitCounts(int row)
{
    if (SdFile *file = spikeAt(row))
        file->refreshUnits();
}

// Only time-scan jobs are cancelled; import and save jobs go on.
void FileInterface::cancelDetection() { m_disk.cancelByType(WorkerTimeScan); }

bool FileInterface::cancelChannelDetection(int row) { return m_disk.cancelByTypeAndChannel(WorkerTimeScan, row); }

// Saving ---------------------------------------------------------------------

QList<FileRange> FileInterface::fileRanges(const QStringList &outputPaths) const
{
    QList<FileRange> ranges;
    QVector<quint64> separators;
    // The separators come from the model's row 0 as strings turned into unsigned sample positions;
    // text that does not parse becomes 0.
    for (const QString &s : model()->value(0, ColSeparators).toStringList())
        separators.append(s.toULongLong());
    if (outputPaths.size() == 1) {
        FileRange r;
        r.name = outputPaths.first();
        // A single output path takes everything from the start up to the last separator, or to the
        // largest value when there are none.
        r.end = separators.isEmpty() ? ~quint64(0) : separators.last();
        ranges.append(r);
        return ranges;
    }
    // Separators 0, 1000 and 2500 with two paths give ranges 0 to 1000 and 1000 to 2500, each
    // offset by its start. Paths beyond one fewer than the separator count get no range.
    for (int i = 0; i + 1 < separators.size() && i < outputPaths.size(); ++i) {
        FileRange r;
        r.name = outputPaths.at(i);
        r.start = separators.at(i);
        r.end = separators.at(i + 1);
        r.offset = separators.at(i);
        ranges.append(r);
    }
    return ranges;
}

DataSaver *FileInterface::createSaver(const QStringList &outputPaths)
{
    if (outputPaths.isEmpty())
        return nullptr;
    // The format comes from the last three characters of the first path: "out.ns5" gives "ns5".
    const int format = outputFormatOf(outputPaths.first().right(3));
    if (format == OutputNone)
        return nullptr;
    const QList<FileRange> ranges = fileRanges(outputPaths);
    if (ranges.isEmpty())
        return nullptr;
    // The saver is returned unstarted. Its errors reach the error signal with row -1 through
    // slotReportError.
    auto *saver = new DataSaver(new OutputFileSet(ranges, format));
    connect(saver, &DataSaver::reportError, this, &FileInterface::slotReportError);
    return saver;
}

void FileInterface::slotReportError(QString e) { emit error(-1, e); }

// Cancelling save jobs through disk arbitration also releases any job that is waiting for the
// disk.
void FileInterface::slotCancelSave() { m_disk.cancelByType(WorkerDataSaver); }

void FileInterface::slotFileImported() { emit fileImported(); }

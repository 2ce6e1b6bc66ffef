#include "files/Worker.h"

#include "files/CdFile.h"
#include "files/DiskAccessController.h"
#include "files/InputFileSet.h"
#include "files/SdFile.h"
#include "files/SpikeRecord.h"
#include "model/ChannelConfigModel.h"

#include <QThread>
#include <QVector>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define KIVO_HAS_DLSYM 1
#endif

#include <mutex>

namespace {
const char *const kTypeNames[] = {
    "SpikeScan",
    "SpikeSlice",
    "Extract File",
    "Extract Single CdFile",
    "Extract Single SdFile",
    "Extract Events",
    "TimeScan",
    "TimeSlice",
    "DataSaver",
};
constexpr int kTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

// Samples a continuous copy moves per block; the job tests its flags between blocks.
constexpr int kCopyBlock = 512;

void reportCopyError(int row, const QString &text)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(row, ColLastError), text, Qt::UserRole);
}

// Ends a spike copy; a file whose closing pass could not be written stays
// incomplete and says why.
bool finalizeCopy(SdFile *file)
{
    if (file->finalize())
        return true;
    reportCopyError(file->channel(), file->lastError());
    return false;
}

} // namespace

// The pool's jobs are the program's parallelism, several at once, each on small
// matrices. A threaded BLAS would add its own threads to every product and keep
// them spinning between calls, taking the processors the pool's jobs need; so
// every product runs on the calling job's thread. Looked up at run time, so that
// any BLAS serves and one without thread control is left as it is.
void Worker::limitBlasThreads()
{
#ifdef KIVO_HAS_DLSYM
    static std::once_flag once;
    std::call_once(once, [] {
        using SetThreads = void (*)(int);
        if (void *set = dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))
            reinterpret_cast<SetThreads>(set)(1);
    });
#endif
}

Worker::Worker(int type, int channel, int priority)
    : QObject(nullptr)
    , m_type(type)
    , m_typeName(typeName(type))
    , m_channel(channel)
    , m_priority(priority)
    , m_generation(ChannelConfigModel::instance()->sessionGeneration())
{
    rebuildJobName();
}

QModelIndex Worker::sessionIndex(int column) const
{
    // The index carries the generation it was made in, and the model refuses it
    // once that generation has passed.
    const QModelIndex index = ChannelConfigModel::instance()->index(channel(), column);
    return index.internalId() == quintptr(m_generation) ? index : QModelIndex();
}

QVector<QVariant> Worker::sessionValues(std::initializer_list<int> columns) const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    if (model->sessionGeneration() != m_generation)
        return QVector<QVariant>();
    return model->values(channel(), columns);
}

Worker::~Worker()
{
    leaveDiskRegistry();
}

QString Worker::typeName(int type)
{
    if (type < 0 || type >= kTypeCount)
        return QString();
    return QString::fromLatin1(kTypeNames[type]);
}

bool Worker::setChannel(int channel)
{
    if (channel != m_channel) {
        m_channel = channel;
        rebuildJobName();
    }
    return false;
}

int Worker::channel() const { return m_channel; }

void Worker::setHasDiskAccess(bool has) { m_hasDiskAccess.store(has); }
bool Worker::hasDiskAccess() const { return m_hasDiskAccess.load(); }

void Worker::setYieldRequested(bool requested) { m_yieldRequested.store(requested); }
bool Worker::yieldRequested() const { return m_yieldRequested.load(); }

void Worker::cancel() { m_cancelled.store(true); }
bool Worker::isCancelled() const { return m_cancelled.load(); }

int Worker::priority() const { return m_priority; }
int Worker::type() const { return m_type; }

void Worker::beginDiskAccess() { m_diskAccessCount.fetch_add(1); }
void Worker::endDiskAccess() { m_diskAccessCount.fetch_sub(1); }
int Worker::diskAccessCount() const { return m_diskAccessCount.load(); }

QString Worker::jobName() const { return m_jobName; }
QString Worker::typeName() const { return m_typeName; }

void Worker::rebuildJobName()
{
    m_jobName = m_typeName + QStringLiteral(" Ch") + QString::number(m_channel)
            + QStringLiteral(" P") + QString::number(m_priority);
}

void Worker::run()
{
    QThread *thread = QThread::currentThread();
    thread->setObjectName(m_jobName);
    thread->setPriority(QThread::Priority(m_priority));
    limitBlasThreads();
    doWork();
    // From here on the job is no longer live for the disk arbitration: the pool
    // deletes it as soon as run returns.
    leaveDiskRegistry();
}

void Worker::leaveDiskRegistry()
{
    if (DiskAccessController *controller = m_diskController.exchange(nullptr))
        controller->forgetWorker(this);
}

bool Worker::copyContinuous(InputFileSet *input, CdFile *file, bool limited, qint64 limit)
{
    if (!input || !file || !input->channelHasContinuous(file->channel()))
        return true;
    const int row = file->channel();
    if (!input->openContinuousCursor(file->inputCursor())) {
        reportCopyError(row, input->readErrorText());
        input->closeContinuousCursor();
        return false;
    }
    QVector<qint16> block(kCopyBlock);
    bool ok = true;
    for (;;) {
        const int n = input->readContinuous(row, block.data(), kCopyBlock);
        if (n < 0) {
            reportCopyError(row, input->readErrorText());
            ok = false;
            break;
        }
        if (n > 0) {
            if (!file->appendSamples(block.constData(), n)) {
                reportCopyError(row, file->lastError());
                ok = false;
                break;
            }
            file->reportProgress();
        }
        if (n < kCopyBlock) {
            // The end of the channel: complete only when every expected sample is here.
            if (file->writtenSamples() != file->expectedSamples()) {
                reportCopyError(row, QStringLiteral("The recording ended after %1 of the %2 samples of channel %3.")
                                         .arg(file->writtenSamples())
                                         .arg(file->expectedSamples())
                                         .arg(row + 1));
                ok = false;
            } else {
                file->finishWriting();
            }
            break;
        }
        if (yieldRequested() || isCancelled() || (limited && qint64(file->writtenSamples()) > limit))
            break;
    }
    // A failed read leaves the cursor where that read began, so a later pass retries it.
    file->setInputCursor(input->closeContinuousCursor());
    return ok;
}

bool Worker::copySpikes(InputFileSet *input, SdFile *file)
{
    if (!input || !file || !input->channelHasSpikeChannel(file->channel()))
        return true;
    const int row = file->channel();
    if (!input->openSpikeCursor(file->inputCursor())) {
        reportCopyError(row, input->readErrorText());
        input->closeSpikeCursor();
        return false;
    }
    const int bytes = input->waveformBytes(row);
    bool ok = true;
    if (!file->isStarted()) {
        const int electrode = ChannelConfigModel::instance()->value(row, ColElectrode).toInt();
        if (!file->reset(int(input->timestampResolution()), bytes)) {
            reportCopyError(row, file->lastError());
            ok = false;
        } else {
            file->reportWaveformLength(input->sortedUnitCount(electrode) != 0);
        }
    }
    if (ok) {
        SpikeRecord record;
        QVector<qint16> waveform(qMax(1, bytes / 2));
        if (!input->channelHasSpikes(row)) {
            ok = finalizeCopy(file);
        } else {
            for (;;) {
                if (!input->readNextSpike(record, reinterpret_cast<char *>(waveform.data()), row)) {
                    if (!input->readErrorText().isEmpty()) {
                        reportCopyError(row, input->readErrorText());
                        ok = false;
                    } else {
                        ok = finalizeCopy(file);
                    }
                    break;
                }
                if (!file->appendSpike(record, waveform.constData(), bytes)) {
                    reportCopyError(row, file->lastError());
                    ok = false;
                    break;
                }
                if (yieldRequested() || isCancelled())
                    break;
            }
        }
    }
    file->setInputCursor(input->closeSpikeCursor());
    file->setWriteSavedPosition(file->pos());
    return ok;
}

#include "files/Worker.h"

#include "files/DiskAccessController.h"

#include <QThread>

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
} // namespace

Worker::Worker(int type, int channel, int priority)
    : QObject(nullptr)
    , m_type(type)
    , m_typeName(typeName(type))
    , m_channel(channel)
    , m_priority(priority)
{
    rebuildJobName();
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

/*
 * Implements the disk queue behind one mutex. A request inserts each worker once, in priority
 * order, counts one more open request on it and registers it as live. acquire sleeps on m_changed
 * until no one holds the disk and the worker is at the head. release and dequeue lower the count
 * and remove the entry only when it reaches zero, then wake the waiters. The cancel functions set
 * workers' cancel flags; cancelAll also sets m_stopping, which refuses requests until reset.
 * forgetWorker removes a finished job from the registry and any entry it left.
 */
#include "files/DiskAccessController.h"

#include "files/Worker.h"

#include <algorithm>

DiskAccessController::DiskAccessController(QObject *parent)
    : QObject(parent)
{
}

DiskAccessController::~DiskAccessController()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Q_ASSERT_X(m_queue.empty(), "DiskAccessController", "destroyed while jobs use the disk");
    // Jobs still registered must not reach this controller once it is gone.
    for (auto &live : m_live)
        live.first->m_diskController.store(nullptr);
}

bool DiskAccessController::headIs(const Worker *worker) const
{
    return !m_queue.empty() && m_queue.front().worker == worker;
}

int DiskAccessController::requestAccessLocked(Worker *worker, int channel)
{
    // While stopping, the requester is cancelled rather than queued, so besides Refused it also
    // sees its own cancel flag.
    if (m_stopping) {
        worker->cancel();
        return Refused;
    }
    DiskRequest request;
    request.worker = worker;
    request.priority = worker->priority();
    request.channel = channel;
    // The count rises for a worker already queued too; each request needs its own release or
    // dequeue before the entry leaves the queue.
    worker->beginDiskAccess();

    const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                     [worker](const DiskRequest &r) { return r.worker == worker; });
    if (queued != m_queue.end())
        return AlreadyQueued;

    // The new entry goes before the first one of lower priority, so it lands after all equals. For
    // example, 6,3,3 plus a new 3 gives 6,3,3,3.
    const auto lower = std::find_if(m_queue.begin(), m_queue.end(), [&request](const DiskRequest &r) {
        return r.priority < request.priority;
    });
    m_queue.insert(lower, request);

    // Only lower-priority holders are asked to yield; a holder of equal priority keeps the disk.
    for (const DiskRequest &r : m_queue) {
        if (r.priority < request.priority && r.worker->hasDiskAccess())
            r.worker->setYieldRequested(true);
    }

    // Only a first request reaches here, so the registry keeps the channel of the request that
    // queued the worker.
    m_live[worker] = LiveJob{worker->type(), channel};
    DiskAccessController *previous = worker->m_diskController.exchange(this);
    Q_ASSERT_X(previous == nullptr || previous == this, "DiskAccessController",
               "a job uses one disk controller");
    Q_UNUSED(previous);
    return Queued;
}

int DiskAccessController::requestAccess(Worker *worker, int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return requestAccessLocked(worker, channel);
}

bool DiskAccessController::acquire(Worker *worker, int channel)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const int result = requestAccessLocked(worker, channel);
    if (result == Refused)
        return false;
    if (result == AlreadyQueued) {
        Q_ASSERT_X(m_holder == worker && m_holderThread == std::this_thread::get_id(),
                   "DiskAccessController::acquire", "nested request by a job that does not hold the disk");
        return true;
    }

    // The predicate is tested under the mutex on every wake, so a wake-up before the disk is free
    // or before this worker is the head just waits again.
    m_changed.wait(lock, [this, worker] { return m_holder == nullptr && headIs(worker); });
    m_holder = worker;
    m_holderThread = std::this_thread::get_id();
    worker->setHasDiskAccess(true);

    // A cancel that arrived during the wait gives the disk straight back and wakes the next
    // waiter, so a false result leaves the caller holding nothing.
    if (worker->isCancelled()) {
        const bool left = dequeueLocked(worker);
        Q_ASSERT_X(left, "DiskAccessController::acquire", "a cancelled job kept its entry");
        Q_UNUSED(left);
        return false;
    }
    return true;
}

bool DiskAccessController::dequeueLocked(Worker *worker)
{
    const auto entry = std::find_if(m_queue.begin(), m_queue.end(),
                                    [worker](const DiskRequest &r) { return r.worker == worker; });
    if (entry == m_queue.end())
        return false;
    // Each call ends one request; the entry and the disk stay until the count is back at zero,
    // which is why a nested release returns false.
    worker->endDiskAccess();
    if (worker->diskAccessCount() != 0)
        return false;

    m_queue.erase(entry);
    if (m_holder == worker) {
        Q_ASSERT_X(m_holderThread == std::this_thread::get_id(), "DiskAccessController",
                   "the disk is given back on a thread other than the one it was granted to");
        m_holder = nullptr;
        m_holderThread = std::thread::id();
    }
    worker->setHasDiskAccess(false);
    worker->setYieldRequested(false);
    // All waiters are woken because each must check whether it is now the head, and
    // cancelAllAndWait waits for the queue to empty.
    m_changed.notify_all();
    return true;
}

bool DiskAccessController::dequeue(Worker *worker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return dequeueLocked(worker);
}

bool DiskAccessController::release(Worker *worker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
#ifndef QT_NO_DEBUG
    const bool queued = std::any_of(m_queue.begin(), m_queue.end(),
                                    [worker](const DiskRequest &r) { return r.worker == worker; });
    Q_ASSERT_X(!queued || m_holder == worker, "DiskAccessController::release",
               "release without a grant");
    Q_ASSERT_X(!queued || m_holderThread == std::this_thread::get_id(), "DiskAccessController::release",
               "release on a thread other than the one the disk was granted to");
#endif
    return dequeueLocked(worker);
}

void DiskAccessController::cancelAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (const DiskRequest &r : m_queue)
        r.worker->cancel();
}

void DiskAccessController::cancelAllAndWait()
{
    cancelAll();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns once every cancelled job has released or dequeued its entry; each removal notifies
    // m_changed.
    m_changed.wait(lock, [this] { return m_queue.empty(); });
}

bool DiskAccessController::cancelByType(int type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool any = false;
    // Every queued job is live, so the registry covers holders, waiters and jobs
    // between two of their requests.
    for (auto &live : m_live) {
        if (live.second.type == type) {
            live.first->cancel();
            any = true;
        }
    }
    return any;
}

bool DiskAccessController::cancelByTypeAndChannel(int type, int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool any = false;
    for (auto &live : m_live) {
        if (live.second.type == type && live.second.channel == channel) {
            live.first->cancel();
            any = true;
        }
    }
    return any;
}

bool DiskAccessController::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_queue.empty())
        return false;
    m_stopping = false;
    return true;
}

QVector<Worker *> DiskAccessController::queuedWorkers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<Worker *> workers;
    for (const DiskRequest &r : m_queue)
        workers.append(r.worker);
    return workers;
}

bool DiskAccessController::isStopping() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
}

void DiskAccessController::forgetWorker(Worker *worker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The registry entry goes first so that cancels by type no longer reach this job.
    m_live.erase(worker);
    const auto entry = std::find_if(m_queue.begin(), m_queue.end(),
                                    [worker](const DiskRequest &r) { return r.worker == worker; });
    if (entry == m_queue.end())
        return;
    // A job that ends with an open request never released the disk. Its entry must
    // not stay behind, or every later job would wait for it forever.
    Q_ASSERT_X(false, "DiskAccessController", "a job ended without releasing the disk");
    m_queue.erase(entry);
    // Clearing the holder lets the next head be granted after the notify.
    if (m_holder == worker) {
        m_holder = nullptr;
        m_holderThread = std::thread::id();
    }
    m_changed.notify_all();
}

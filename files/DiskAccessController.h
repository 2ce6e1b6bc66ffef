#pragma once

#include <QObject>
#include <QVector>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

class Worker;

// One entry of the disk queue.
struct DiskRequest
{
    Worker *worker = nullptr;  // not owned
    int priority = 0;          // the worker's priority when it asked
    int channel = -1;          // model row of the file; -1 for the events file
};

// Lets one job at a time work on the session files.
//
// Waiting jobs are ordered by priority, highest first, and by arrival among equals;
// the head of the queue is entitled to the disk and holds it from its grant in
// acquire to its last release. A newcomer asks every lower-priority holder to yield.
// A job may ask again while it holds the disk; each acquire is matched by one
// release on the thread that was granted the disk (asserted in debug builds).
//
// Waiters sleep on a condition variable; nothing spins. The controller keeps a
// registry of the jobs that have asked it for the disk and are still running, so
// that cancelling by type (and channel) also reaches a job between a release and its
// next request. Both locks of the design are one std::mutex here: it is never held
// across file work, and no signal is emitted under it.
class DiskAccessController : public QObject
{
    Q_OBJECT
public:
    enum RequestResult { Queued = 0, AlreadyQueued = 1, Refused = 3 };

    explicit DiskAccessController(QObject *parent = nullptr);
    ~DiskAccessController() override;

    // Queues the worker (see RequestResult); refuses and cancels it while stopping.
    int requestAccess(Worker *worker, int channel);
    // Blocks until the worker holds the disk. False when the worker must not touch
    // the session files (stopping, or cancelled while it waited); it then holds
    // nothing. A nested call by the holder returns true at once.
    bool acquire(Worker *worker, int channel);
    // Ends one open request of the worker; true when its entry left the queue, which
    // also gives the disk back when the worker held it.
    bool dequeue(Worker *worker);
    // The counterpart of acquire, on the same thread: true when the disk was given
    // back, false for the end of a nested request or a worker without an entry.
    bool release(Worker *worker);

    // Stops accepting requests and cancels every queued job. Runs on the GUI thread.
    void cancelAll();
    // cancelAll, then blocks until the queue is empty.
    void cancelAllAndWait();
    // Cancel the queued and live jobs of a type (and channel); true when any was.
    bool cancelByType(int type);
    bool cancelByTypeAndChannel(int type, int channel);
    // Accepts requests again. Refused (false, still stopping) while jobs are queued:
    // they would otherwise be forgotten while they hold or wait for the disk.
    bool reset();

    // The queued workers, head first.
    QVector<Worker *> queuedWorkers() const;
    bool isStopping() const;

private:
    friend class Worker;
    // Called by a job when it ends or is destroyed.
    void forgetWorker(Worker *worker);

    int requestAccessLocked(Worker *worker, int channel);
    bool dequeueLocked(Worker *worker);
    bool headIs(const Worker *worker) const;

    struct LiveJob
    {
        int type;
        int channel;  // the channel of the job's latest queued request
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<DiskRequest> m_queue;
    std::unordered_map<Worker *, LiveJob> m_live;
    Worker *m_holder = nullptr;
    std::thread::id m_holderThread;
    bool m_stopping = false;
};

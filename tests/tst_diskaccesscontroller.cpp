// Disk arbitration with real threads: queue order, yield requests, nesting,
// cancelling, stopping, and the one-holder invariant under load.
#include "files/DiskAccessController.h"
#include "support/ProbeWorker.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// Set under the GCC sanitizer macro; the Clang feature check below sets it too, and
// pairingViolationsAssert skips its fork when it is set.
#define KIVO_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIVO_UNDER_TSAN 1
#endif
#endif

namespace {

// Records the order in which jobs got the disk.
class GrantLog
{
public:
    // Job threads log concurrently, hence the lock.
    void add(Worker *w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back(w);
    }
    // Returns a copy taken under the lock.
    std::vector<Worker *> order() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_order;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Worker *> m_order;
};

// A job thread that acquires the disk once, logs the grant and releases it.
std::thread acquireOnce(DiskAccessController &dac, Worker &w, int channel, GrantLog &log,
                        std::atomic<int> &result)
{
    // Captures by reference, so the controller, worker, log and result must outlive the join.
    return std::thread([&dac, &w, channel, &log, &result] {
        // Blocks until the disk is granted, or returns false when refused, as when stopping or
        // once cancelled.
        const bool granted = dac.acquire(&w, channel);
        if (granted) {
            log.add(&w);
            dac.release(&w);
        }
        // result stays -1 while the thread waits; then 1 for granted, 0 for refused.
        result.store(granted ? 1 : 0);
    });
}

// A job thread that holds the disk until told to let it go.
struct Holder
{
    Holder(DiskAccessController &dac, Worker &w, int channel)
        : thread([this, &dac, &w, channel] {
            // granted stays -1 until acquire returns, which callers poll for.
            granted.store(dac.acquire(&w, channel) ? 1 : 0);
            // Polls every millisecond; a cancel also ends the hold, so cancelAll makes a Holder
            // release.
            while (!letGo.load() && !w.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (granted.load() == 1)
                dac.release(&w);
        })
    {
    }
    // Lets go and joins so the thread never outlives the references it captured.
    ~Holder()
    {
        letGo.store(true);
        if (thread.joinable())
            thread.join();
    }
    std::atomic<int> granted{-1};
    std::atomic<bool> letGo{false};
    std::thread thread;
};

// Polls up to 10000 times at 1 ms, about 10 s, and reports the condition's final state.
bool eventually(const std::function<bool()> &condition)
{
    for (int i = 0; i < 10000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

// A job holding the disk on its own thread and a second job queued behind it.
struct HolderAndWaiter
{
    HolderAndWaiter(DiskAccessController &dac, Worker &holding, int holdChannel, Worker &waiting, int waitChannel)
        : holder(dac, holding, holdChannel)
    {
        // The waiter starts only once the holder has the disk, so it always queues behind a
        // holder.
        ready = eventually([this] { return holder.granted.load() == 1; });
        waiter = acquireOnce(dac, waiting, waitChannel, log, result);
        // The queue lists the holder too, so size 2 means the waiter has queued; ready needs both
        // conditions.
        ready = eventually([&dac] { return dac.queuedWorkers().size() == 2; }) && ready;
    }
    // Joining here lets the holder go if a test never called finish().
    ~HolderAndWaiter()
    {
        if (waiter.joinable())
            finish();
    }
    // Lets the holder go; the waiter's answer: 1 granted, 0 refused.
    int finish()
    {
        // The waiter is granted once the holder releases, or refused if it was cancelled.
        holder.letGo.store(true);
        waiter.join();
        return result.load();
    }

    // Declared first, so the holder is built before the waiter starts and destroyed last, after
    // the waiter is joined.
    Holder holder;
    GrantLog log;
    std::atomic<int> result{-1};
    std::thread waiter;
    bool ready = false;
};

} // namespace

class TestDiskAccessController : public QObject
{
    Q_OBJECT
private slots:
    // Priorities 2, 3, 3 arrive while priority 1 holds the disk: they queue as
    // 3, 3, 2 behind no one but the head, each asks the holder alone to yield, and
    // they get the disk in that order.
    void queueOrderAndYield()
    {
        DiskAccessController dac;
        // The arguments give each worker its type, its own channel and its priority, the value the
        // queue orders by.
        ProbeWorker p1(2, 0, 1), p2(6, 1, 2), p3a(7, 2, 3), p3b(1, 3, 3);
        Holder holder(dac, p1, 0);
        QTRY_COMPARE(holder.granted.load(), 1);

        GrantLog log;
        std::atomic<int> r2{-1}, r3a{-1}, r3b{-1};
        std::thread t2 = acquireOnce(dac, p2, 1, log, r2);
        // Each arrival is awaited before the next starts, fixing the arrival order the equal
        // priorities tie on.
        QTRY_COMPARE(dac.queuedWorkers().size(), 2);
        std::thread t3a = acquireOnce(dac, p3a, 2, log, r3a);
        QTRY_COMPARE(dac.queuedWorkers().size(), 3);
        std::thread t3b = acquireOnce(dac, p3b, 3, log, r3b);
        QTRY_COMPARE(dac.queuedWorkers().size(), 4);

        // The queue holds every job, holder included, by descending priority, equal priorities in
        // arrival order; the priority-1 holder therefore sits last.
        const QVector<Worker *> expectedQueue{&p3a, &p3b, &p2, &p1};
        QCOMPARE(dac.queuedWorkers(), expectedQueue);
        // Each of the three higher-priority arrivals asks the holder once, and no waiter is asked
        // even though p3a and p3b outrank p2.
        QCOMPARE(p1.yieldRequests(), 3);
        QVERIFY(p1.yieldRequested());
        QCOMPARE(p2.yieldRequests() + p3a.yieldRequests() + p3b.yieldRequests(), 0);
        QVERIFY(p1.hasDiskAccess());
        QVERIFY(!p2.hasDiskAccess() && !p3a.hasDiskAccess() && !p3b.hasDiskAccess());

        holder.letGo.store(true);
        t2.join();
        t3a.join();
        t3b.join();
        // The holder thread ends after it released, while the waiters may still be running.
        holder.thread.join();
        const std::vector<Worker *> expectedOrder{&p3a, &p3b, &p2};
        QVERIFY(log.order() == expectedOrder);
        QCOMPARE(r2.load() + r3a.load() + r3b.load(), 3);
        // The yield request is cleared when the disk is released.
        QVERIFY(!p1.yieldRequested());
        QVERIFY(!p1.hasDiskAccess());
        QVERIFY(dac.queuedWorkers().isEmpty());
    }

    void equalPriorityWaitsWithoutYield()
    {
        DiskAccessController dac;
        ProbeWorker first(7, 0, 3), second(1, 1, 3);
        // The equal priorities (3 and 3) give no yield request, and the arrival order keeps the
        // holder at the head.
        HolderAndWaiter jobs(dac, first, 0, second, 1);
        QVERIFY(jobs.ready);
        QCOMPARE(dac.queuedWorkers().first(), &first);
        QCOMPARE(first.yieldRequests(), 0);
        QVERIFY(!first.yieldRequested());
        QCOMPARE(jobs.finish(), 1);
    }

    // A holder that honours a yield request lets the higher-priority job in and
    // queues again behind it.
    void yieldingHolderComesBackAfterTheNewcomer()
    {
        DiskAccessController dac;
        // Priority 6 against 1 makes the newcomer ask the holder to yield.
        ProbeWorker low(2, 0, 1), high(8, -1, 6);
        GrantLog log;
        std::atomic<bool> lowHolds{false};
        std::atomic<bool> lowOk{true};
        std::thread lowThread([&] {
            if (!dac.acquire(&low, 0))
                lowOk.store(false);
            lowHolds.store(true);
            while (!low.yieldRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The outer release returns true and clears the request; the new acquire queues behind
            // the priority-6 job and returns after it released.
            if (!dac.release(&low) || low.yieldRequested() || !dac.acquire(&low, 0))
                lowOk.store(false);
            log.add(&low);
            dac.release(&low);
        });
        QTRY_VERIFY(lowHolds.load());
        std::atomic<int> r{-1};
        std::thread highThread = acquireOnce(dac, high, -1, log, r);
        highThread.join();
        lowThread.join();
        QVERIFY(lowOk.load());
        QCOMPARE(r.load(), 1);
        const std::vector<Worker *> expected{&high, &low};
        QVERIFY(log.order() == expected);
        // Exactly one request: waiting behind high asks nothing of it, since low has the lower
        // priority.
        QCOMPARE(low.yieldRequests(), 1);
    }

    // A nested request returns at once and keeps the disk until the outer release;
    // a waiter gets the disk only after it.
    void nestedRequests()
    {
        DiskAccessController dac;
        ProbeWorker w(0, 4, 2), waiter(1, 4, 3);
        QVERIFY(dac.acquire(&w, 4));
        // A second acquire by the holder returns at once and counts as nesting, giving a count of
        // 2.
        QVERIFY(dac.acquire(&w, 4));
        QCOMPARE(w.diskAccessCount(), 2);

        GrantLog log;
        std::atomic<int> r{-1};
        std::thread t = acquireOnce(dac, waiter, 4, log, r);
        QTRY_COMPARE(dac.queuedWorkers().size(), 2);
        // The priority-3 waiter asks the priority-2 holder to yield once.
        QCOMPARE(w.yieldRequests(), 1);

        // An inner release returns false and keeps the disk.
        QCOMPARE(dac.release(&w), false);
        QVERIFY(w.hasDiskAccess());
        const QVector<Worker *> stillQueued{&waiter, &w};
        QCOMPARE(dac.queuedWorkers(), stillQueued);
        QCOMPARE(r.load(), -1);
        // Only the outermost release returns true and hands the disk on.
        QCOMPARE(dac.release(&w), true);
        QVERIFY(!w.hasDiskAccess());
        t.join();
        QCOMPARE(r.load(), 1);
        // A release without the disk returns false and leaves the count at 0.
        QCOMPARE(dac.release(&w), false);
        QCOMPARE(w.diskAccessCount(), 0);
        QVERIFY(dac.queuedWorkers().isEmpty());
    }

    // While stopping every request is refused and cancels its job; reset accepts
    // requests again, but only once no job is queued.
    void stopAndReset()
    {
        DiskAccessController dac;
        ProbeWorker holding(7, 0, 3);
        Holder holder(dac, holding, 0);
        QTRY_COMPARE(holder.granted.load(), 1);

        ProbeWorker blocked(7, 0, 3);
        // Sets the stopping state and cancels the current holder.
        dac.cancelAll();
        QVERIFY(holding.isCancelled());
        // Refused while stopping, and the refused job is cancelled as well.
        QVERIFY(!dac.acquire(&blocked, 0));
        QVERIFY(blocked.isCancelled());
        QCOMPARE(blocked.diskAccessCount(), 0);
        QCOMPARE(dac.requestAccess(&blocked, 0), int(DiskAccessController::Refused));

        // The holder sees its cancel flag and releases.
        holder.thread.join();
        QVERIFY(dac.queuedWorkers().isEmpty());
        // Succeeds once the holder has released and the queue is empty.
        QVERIFY(dac.reset());
        QVERIFY(!dac.isStopping());
        ProbeWorker fresh(7, 0, 3);
        QVERIFY(dac.acquire(&fresh, 0));
        QVERIFY(dac.release(&fresh));
    }

    void resetRefusedWhileQueued()
    {
        DiskAccessController dac;
        ProbeWorker w(7, 0, 3);
        QVERIFY(dac.acquire(&w, 0));
        dac.cancelAll();
        // Refused while w still holds the disk, so the stopping state stays.
        QVERIFY(!dac.reset());
        QVERIFY(dac.isStopping());
        ProbeWorker other(7, 1, 3);
        QCOMPARE(dac.requestAccess(&other, 1), int(DiskAccessController::Refused));
        // A holder may still release while stopping, which then lets reset succeed.
        QVERIFY(dac.release(&w));
        QVERIFY(dac.reset());
    }

    // A job cancelled by type while it waits still waits for its turn, then leaves
    // without the disk.
    void cancelByTypeReachesWaiter()
    {
        DiskAccessController dac;
        ProbeWorker saver(8, -1, 6), detection(6, 2, 2);
        HolderAndWaiter jobs(dac, saver, -1, detection, 2);
        QVERIFY(jobs.ready);
        // Matches the type given first (6), so the priority-2 waiter is cancelled and the type-8
        // holder is not.
        QVERIFY(dac.cancelByType(6));
        QVERIFY(detection.isCancelled());
        QVERIFY(!saver.isCancelled());
        // Cancelled, but still blocked behind the holder.
        QCOMPARE(jobs.result.load(), -1);
        // After the holder lets go, the cancelled waiter returns refused.
        QCOMPARE(jobs.finish(), 0);
        QVERIFY(jobs.log.order().empty());
        QCOMPARE(detection.diskAccessCount(), 0);
        QVERIFY(dac.queuedWorkers().isEmpty());
    }

    // Holders, waiters and jobs between a release and their next request are all
    // reached; a channel is matched against the channel of the job's request.
    void cancelByTypeAndChannel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("expected");  // letters of the cancelled jobs
        QTest::newRow("holder") << 6 << 3 << "H";
        QTest::newRow("waiter") << 6 << 4 << "W";
        QTest::newRow("between requests") << 6 << 5 << "B";
        QTest::newRow("other type on the holder's channel") << 7 << 3 << "O";
        QTest::newRow("no job on that channel") << 6 << 9 << "";
        QTest::newRow("no job of that type") << 0 << 3 << "";
        QTest::newRow("request channel, not job channel") << 6 << 50 << "";
    }
    void cancelByTypeAndChannel()
    {
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(QString, expected);
        DiskAccessController dac;
        // B was made for channel 50 but asked for the disk with channel 5.
        ProbeWorker h(6, 3, 2), w(6, 4, 2), b(6, 50, 2), o(7, 3, 3);
        // Acquire and release leave b and o known as live jobs between requests, with the channels
        // of those requests recorded.
        QVERIFY(dac.acquire(&b, 5));
        QVERIFY(dac.release(&b));
        QVERIFY(dac.acquire(&o, 3));
        QVERIFY(dac.release(&o));
        // h holds channel 3 and w waits on channel 4; both have priority 2, so neither is asked to
        // yield.
        HolderAndWaiter jobs(dac, h, 3, w, 4);
        QVERIFY(jobs.ready);

        // Returns true only when at least one job was cancelled.
        QCOMPARE(dac.cancelByTypeAndChannel(type, channel), !expected.isEmpty());
        QString cancelled;
        for (auto pair : {std::make_pair('H', &h), std::make_pair('W', &w), std::make_pair('B', &b),
                          std::make_pair('O', &o)})
            if (pair.second->isCancelled())
                cancelled += QLatin1Char(pair.first);
        QCOMPARE(cancelled, expected);

        // A cancelled waiter is refused, otherwise it is granted; a cancelled holder stops holding
        // through its cancel check.
        QCOMPARE(jobs.finish(), expected.contains('W') ? 0 : 1);
    }

    void cancelByTypeReachesAllOfTheType()
    {
        DiskAccessController dac;
        ProbeWorker between(6, 1, 2), other(7, 1, 3);
        QVERIFY(dac.acquire(&between, 1));
        QVERIFY(dac.release(&between));
        QVERIFY(dac.acquire(&other, 1));
        QVERIFY(dac.release(&other));
        // Type 0 matches no job and returns false.
        QVERIFY(!dac.cancelByType(0));
        QVERIFY(dac.cancelByType(6));
        QVERIFY(between.isCancelled());
        QVERIFY(!other.isCancelled());
    }

    // Once its run has returned, a job is no longer live and no cancel reaches it.
    void finishedJobLeavesRegistry()
    {
        DiskAccessController dac;
        auto *w = new ProbeWorker(6, 2, 2, [&dac](ProbeWorker &self) {
            if (dac.acquire(&self, 2))
                dac.release(&self);
        });
        // The pool must not delete the worker, since the test still inspects it.
        w->setAutoDelete(false);
        QThreadPool::globalInstance()->start(w);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // After its run returned, the worker is no longer reachable by cancelByType.
        QVERIFY(!dac.cancelByType(6));
        QVERIFY(!w->isCancelled());
        delete w;
    }

    void cancelAllAndWait()
    {
        {
            DiskAccessController dac;
            // On an empty controller it returns at once and still leaves the controller stopping.
            dac.cancelAllAndWait();
            QVERIFY(dac.isStopping());
        }
        DiskAccessController dac;
        ProbeWorker holding(2, 0, 1), waiting(6, 1, 2);
        HolderAndWaiter jobs(dac, holding, 0, waiting, 1);  // the holder lets go when cancelled
        QVERIFY(jobs.ready);
        // Cancels both jobs and returns with the queue empty: the holder released, the waiter
        // refused.
        dac.cancelAllAndWait();
        QVERIFY(dac.queuedWorkers().isEmpty());
        QCOMPARE(jobs.finish(), 0);
        QVERIFY(holding.isCancelled() && waiting.isCancelled());
    }

    // Many jobs of mixed priorities, some nesting and some yielding: never two
    // holders at once, every acquire answered, nothing left queued.
    void stressNeverTwoHolders()
    {
        DiskAccessController dac;
        constexpr int kThreads = 8;
        constexpr int kRounds = 400;
        std::atomic<int> holders{0};
        std::atomic<int> maxHolders{0};
        std::atomic<int> grants{0};
        std::atomic<bool> failed{false};
        // Cycling through these priorities makes higher-priority arrivals keep asking holders to
        // yield.
        const int priorities[] = {1, 2, 3, 6};
        std::vector<std::unique_ptr<ProbeWorker>> workers;
        for (int i = 0; i < kThreads; ++i)
            workers.push_back(std::make_unique<ProbeWorker>(i % 9, i, priorities[i % 4]));

        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ProbeWorker &w = *workers[size_t(i)];
                // A fixed seed per thread makes the runs repeatable.
                std::mt19937 rng(unsigned(i) * 7919u + 1u);
                for (int round = 0; round < kRounds; ++round) {
                    if (!dac.acquire(&w, i)) {
                        failed.store(true);
                        return;
                    }
                    // Counts holders at once and raises maxHolders by compare-exchange; a failed
                    // exchange reloads seen, and the loop ends once seen is at least now.
                    const int now = holders.fetch_add(1) + 1;
                    int seen = maxHolders.load();
                    while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
                    }
                    grants.fetch_add(1);
                    const bool nest = rng() % 4 == 0;
                    // A nested acquire must succeed and its inner release must return false.
                    if (nest && (!dac.acquire(&w, i) || dac.release(&w)))
                        failed.store(true);
                    // Holds for up to 7 yields, cut short when asked to yield.
                    for (unsigned block = rng() % 8; block > 0 && !w.yieldRequested(); --block)
                        std::this_thread::yield();
                    // Decremented before releasing, so the next holder's increment cannot overlap
                    // this one.
                    holders.fetch_sub(1);
                    if (!dac.release(&w))
                        failed.store(true);
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QVERIFY(!failed.load());
        QCOMPARE(maxHolders.load(), 1);
        QCOMPARE(grants.load(), kThreads * kRounds);
        QVERIFY(dac.queuedWorkers().isEmpty());
        for (const auto &w : workers) {
            QCOMPARE(w->diskAccessCount(), 0);
            QVERIFY(!w->hasDiskAccess());
        }
    }

    // Broken pairings stop a debug build at once.
    void pairingViolationsAssert_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::newRow("release on another thread") << 0;
        QTest::newRow("job ends holding the disk") << 1;
        QTest::newRow("release by a waiter") << 2;
    }
    void pairingViolationsAssert()
    {
#ifdef QT_NO_DEBUG
        // The checked assertions exist only in debug builds.
        QSKIP("assertions are compiled out");
#elif defined(KIVO_UNDER_TSAN)
        QSKIP("fork is unreliable under ThreadSanitizer");
#else
        QFETCH(int, scenario);
        // The assertion aborts only the child process.
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // Hides the assertion message from the test output.
            freopen("/dev/null", "w", stderr);
            DiskAccessController *dac = new DiskAccessController;
            ProbeWorker *w = new ProbeWorker(6, 0, 2);
            if (scenario == 0) {
                dac->acquire(w, 0);
                // The release runs on a thread other than the one that acquired the disk.
                std::thread([&] { dac->release(w); }).join();
            } else if (scenario == 1) {
                dac->acquire(w, 0);
                // Destroys a job that still holds the disk.
                delete w;
            } else {
                ProbeWorker holder(7, 0, 3);
                dac->acquire(&holder, 0);
                dac->requestAccess(w, 0);
                // w only queued and never held the disk.
                dac->release(w);
            }
            // Reached only if no assertion fired; _exit(0) then makes the parent fail.
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        // Only a death by SIGABRT counts as the violation being caught.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, "the violation went unnoticed");
#endif
    }
};

QTEST_GUILESS_MAIN(TestDiskAccessController)
#include "tst_diskaccesscontroller.moc"

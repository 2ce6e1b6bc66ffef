// A channel's request queue on its own: the enqueue rules of the nine
// request types, one request in service at a time, requests nobody serves,
// ends without a request in service, and requests arriving from several
// threads. The starter stands in for the channel model.
#include "model/ProcessQ.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

typedef QVector<int> Types;

Types typesOf(const QVector<ProcessRequest> &requests)
{
    Types t;
    for (const ProcessRequest &r : requests)
        t.append(r.type);
    return t;
}

// Records what the queue starts; serves every request unless told otherwise.
struct Recorder
{
    std::mutex lock;
    QVector<ProcessRequest> started;
    QVector<quint32> channels;
    std::function<bool(const ProcessRequest &)> serves = [](const ProcessRequest &) { return true; };

    ProcessQ::Starter starter()
    {
        return [this](const ProcessQ &, quint32 channel, const ProcessRequest &r) {
            std::lock_guard<std::mutex> l(lock);
            started.append(r);
            channels.append(channel);
            return serves(r);
        };
    }
};

} // namespace

class TestProcessQ : public QObject
{
    Q_OBJECT
private slots:
    void enqueueRules_data();
    void enqueueRules();
    void oneRequestInService();
    void unservedRequestsEndAtOnce();
    void finishWithoutRequestInService();
    void starterMayEndRequestDirectly();
    void requestsFromSeveralThreads();
};

void TestProcessQ::enqueueRules_data()
{
    // A timestamps request (3) is in service; the waiting list is built by
    // enqueueing `before` in order, then `added` is enqueued.
    QTest::addColumn<Types>("before");
    QTest::addColumn<int>("added");
    QTest::addColumn<Types>("after");
    QTest::newRow("0 queued when none waits") << Types{} << 0 << Types{0};
    QTest::newRow("0 dropped behind a time slice") << Types{0} << 0 << Types{0};
    QTest::newRow("0 dropped behind a detection") << Types{4} << 0 << Types{4};
    QTest::newRow("1 replaces three waiting") << Types{2, 3, 3} << 1 << Types{1};
    QTest::newRow("2 replaces three waiting") << Types{1, 3, 3} << 2 << Types{2};
    QTest::newRow("7 replaces three waiting") << Types{8, 3, 3} << 7 << Types{7};
    QTest::newRow("8 replaces three waiting") << Types{7, 3, 3} << 8 << Types{8};
    QTest::newRow("1 keeps detection, sorting, components") << Types{4, 3, 5, 6} << 1 << Types{4, 5, 6, 1};
    QTest::newRow("8 keeps a detection between slices") << Types{2, 4, 3} << 8 << Types{4, 8};
    QTest::newRow("3 appended") << Types{1, 3} << 3 << Types{1, 3, 3};
    QTest::newRow("4 appended") << Types{1, 4} << 4 << Types{1, 4, 4};
    QTest::newRow("5 appended") << Types{7} << 5 << Types{7, 5};
    QTest::newRow("6 appended") << Types{6} << 6 << Types{6, 6};
    QTest::newRow("9 ignored") << Types{1} << 9 << Types{1};
    QTest::newRow("-1 ignored") << Types{1} << -1 << Types{1};
}

void TestProcessQ::enqueueRules()
{
    QFETCH(Types, before);
    QFETCH(int, added);
    QFETCH(Types, after);
    Recorder rec;
    ProcessQ q;
    q.setStarter(rec.starter());
    q.enqueue(3, 11, 0);
    for (int t : before)
        q.enqueue(t, quint64(100 + t), t == 1 || t == 2 ? 1 : 0);
    QCOMPARE(typesOf(q.waiting()), before); // the rules kept the whole set-up
    q.enqueue(added, 999, added == 2 ? 1 : 0);
    QCOMPARE(typesOf(q.waiting()), after);
    // The new request carries its own value; kept ones keep theirs.
    const QVector<ProcessRequest> waiting = q.waiting();
    for (const ProcessRequest &r : waiting) {
        const bool isNew = r.type == added && r.value == 999;
        QVERIFY(isNew || r.value == quint64(100 + r.type));
    }
    // Nothing beyond the first request has started.
    QCOMPARE(rec.started, (QVector<ProcessRequest>{{3, 11, 0}}));
}

void TestProcessQ::oneRequestInService()
{
    Recorder rec;
    ProcessQ q;
    q.setChannel(7);
    q.setStarter(rec.starter());
    QVERIFY(!q.isBusy());
    q.enqueue(4, 0, 0);
    q.enqueue(2, 500, 1);
    q.enqueue(3, 40, 0);
    QCOMPARE(rec.started, (QVector<ProcessRequest>{{4, 0, 0}}));
    ProcessRequest current;
    QVERIFY(q.current(&current));
    QCOMPARE(current, (ProcessRequest{4, 0, 0}));

    bool ended = false;
    QCOMPARE(q.finish(&ended), 4);
    QVERIFY(ended);
    QCOMPARE(rec.started, (QVector<ProcessRequest>{{4, 0, 0}, {2, 500, 1}}));
    QCOMPARE(q.finish(), 2);
    QCOMPARE(q.lastFinishedValue(), quint64(500));
    QCOMPARE(q.finish(), 3);
    QVERIFY(!q.isBusy());
    QVERIFY(q.waiting().isEmpty());
    QCOMPARE(q.lastFinishedValue(), quint64(40));
    QCOMPARE(rec.channels, (QVector<quint32>{7, 7, 7}));
}

void TestProcessQ::unservedRequestsEndAtOnce()
{
    // Only detections are served, as for a channel that is not the current one.
    Recorder rec;
    rec.serves = [](const ProcessRequest &r) { return r.type == 4; };
    ProcessQ q;
    q.setStarter(rec.starter());
    q.enqueue(8, 10, 0);
    QVERIFY(!q.isBusy());
    QCOMPARE(q.finish(), 8); // already ended: nothing more happens

    q.enqueue(4, 0, 0);
    q.enqueue(1, 20, 0);
    q.enqueue(3, 30, 0);
    q.enqueue(4, 0, 0);
    QVERIFY(q.isBusy());
    // Ending the detection starts 1 and 3, which nobody serves, then the next detection.
    QCOMPARE(q.finish(), 4);
    QCOMPARE(typesOf(rec.started), (Types{8, 4, 1, 3, 4}));
    ProcessRequest current;
    QVERIFY(q.current(&current));
    QCOMPARE(current.type, 4);
    QCOMPARE(q.finish(), 4);
    QVERIFY(!q.isBusy());

    // A queue without a starter serves nothing and never stays busy.
    ProcessQ bare;
    bare.enqueue(5, 0, 0);
    QVERIFY(!bare.isBusy());
    QCOMPARE(bare.finish(), 5);
}

void TestProcessQ::finishWithoutRequestInService()
{
    Recorder rec;
    ProcessQ q;
    q.setStarter(rec.starter());
    bool ended = true;
    QCOMPARE(q.finish(&ended), 9);
    QVERIFY(!ended);

    q.enqueue(6, 0, 0);
    QCOMPARE(q.finish(&ended), 6);
    QVERIFY(ended);
    QCOMPARE(q.finish(&ended), 6); // a repeated end: the type before, and nothing else
    QVERIFY(!ended);
    QVERIFY(!q.isBusy());
    QCOMPARE(rec.started.size(), 1);
}

void TestProcessQ::starterMayEndRequestDirectly()
{
    // A receiver connected directly that ends the request at once must not
    // deadlock on the queue's lock, and the requests still run in order.
    ProcessQ q;
    QVector<int> order;
    q.setStarter([&](const ProcessQ &, quint32, const ProcessRequest &r) {
        order.append(r.type);
        if (r.type == 3)
            q.enqueue(6, 0, 0); // follow-up from inside the start
        q.finish();
        return true;
    });
    q.enqueue(3, 0, 0);
    q.enqueue(5, 0, 0);
    QCOMPARE(order, (QVector<int>{3, 6, 5}));
    QVERIFY(!q.isBusy());
}

void TestProcessQ::requestsFromSeveralThreads()
{
    // Four threads enqueue detections; each start hands the request to a pool
    // job that ends it. Every request is served exactly once, never two at once.
    constexpr int PerThread = 200;
    ProcessQ q;
    std::atomic<int> inService{0}, overlaps{0}, served{0};
    q.setStarter([&](const ProcessQ &, quint32, const ProcessRequest &) {
        if (inService.fetch_add(1) != 0)
            ++overlaps;
        QThreadPool::globalInstance()->start(QRunnable::create([&] {
            --inService;
            ++served;
            q.finish();
        }));
        return true;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < PerThread; ++i)
                q.enqueue(4, 0, 0);
        });
    for (std::thread &t : threads)
        t.join();
    QTRY_COMPARE_WITH_TIMEOUT(served.load(), 4 * PerThread, 20000);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCOMPARE(overlaps.load(), 0);
    QVERIFY(!q.isBusy());
}

QTEST_GUILESS_MAIN(TestProcessQ)
#include "tst_processq.moc"

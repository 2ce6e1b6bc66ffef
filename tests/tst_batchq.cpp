// The batch queue on its own: order, one running entry at a time, removal
// of waiting entries (which never frees the running entry's turn), a channel
// queued only once, a start that fails, and a reset. The starter stands in
// for the channel model.
#include "files/BatchQ.h"

#include <QtTest>

typedef QVector<QPair<int, int>> Pairs;

namespace {

Pairs pairsOf(const QVector<BatchQ::Entry> &entries)
{
    Pairs p;
    for (const BatchQ::Entry &e : entries)
        p.append(qMakePair(e.channel, e.operation));
    return p;
}

} // namespace

class TestBatchQ : public QObject
{
    Q_OBJECT
private slots:
    void init() { started.clear(); }
    void startsOneAtATime();
    void removalKeepsTheRunningTurn_data();
    void removalKeepsTheRunningTurn();
    void channelQueuedOnce();
    void failedStartPassesTheTurn();
    void resetForgetsTheRunningEntry();

private:
    Pairs started;
    BatchQ::Starter recorder()
    {
        return [this](const BatchQ::Entry &e) {
            started.append(qMakePair(e.channel, e.operation));
            return true;
        };
    }
};

void TestBatchQ::startsOneAtATime()
{
    BatchQ q;
    q.setStarter(recorder());
    QVERIFY(!q.startNext()); // empty: nothing, busy unchanged
    QVERIFY(!q.isBusy());
    q.enqueue(2, 4);
    q.enqueue(0, 4);
    q.enqueue(5, 5);
    QVERIFY(q.startNext());
    QVERIFY(!q.startNext());
    QCOMPARE(started, (Pairs{{2, 4}}));
    QCOMPARE(q.size(), 2); // the running entry is not counted
    q.releaseBusy();
    QVERIFY(q.startNext());
    q.releaseBusy();
    QVERIFY(q.startNext());
    QCOMPARE(started, (Pairs{{2, 4}, {0, 4}, {5, 5}}));
    QCOMPARE(q.size(), 0);
    QVERIFY(q.isBusy());
    q.releaseBusy();
    QVERIFY(!q.startNext());
    QVERIFY(!q.isBusy());
}

void TestBatchQ::removalKeepsTheRunningTurn_data()
{
    // Entry (9, 4) runs; (1, 4), (3, 4), (2, 5), (4, 4) wait.
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("removed");
    QTest::addColumn<Pairs>("left");
    QTest::newRow("remove a channel's detection") << "remove 3 4" << 1 << Pairs{{1, 4}, {2, 5}, {4, 4}};
    QTest::newRow("remove the running pair") << "remove 9 4" << 0 << Pairs{{1, 4}, {3, 4}, {2, 5}, {4, 4}};
    QTest::newRow("remove another operation") << "remove 3 5" << 0 << Pairs{{1, 4}, {3, 4}, {2, 5}, {4, 4}};
    QTest::newRow("remove every detection") << "operation 4" << 3 << Pairs{{2, 5}};
    QTest::newRow("remove every sorting") << "operation 5" << 1 << Pairs{{1, 4}, {3, 4}, {4, 4}};
    QTest::newRow("clear") << "clear" << 4 << Pairs{};
}

void TestBatchQ::removalKeepsTheRunningTurn()
{
    QFETCH(QString, call);
    QFETCH(int, removed);
    QFETCH(Pairs, left);
    BatchQ q;
    q.setStarter(recorder());
    q.enqueue(9, 4);
    QVERIFY(q.startNext());
    for (auto p : Pairs{{1, 4}, {3, 4}, {2, 5}, {4, 4}})
        QVERIFY(q.enqueue(p.first, p.second));

    const QStringList words = call.split(QLatin1Char(' '));
    if (words.at(0) == QLatin1String("remove"))
        QCOMPARE(q.remove(words.at(1).toInt(), words.at(2).toInt()), removed);
    else if (words.at(0) == QLatin1String("operation"))
        QCOMPARE(q.removeOperation(words.at(1).toInt()), removed);
    else
        q.clear();
    QCOMPARE(pairsOf(q.entries()), left);
    QCOMPARE(q.size(), left.size());

    // (9, 4) still runs: nothing else may start until its request ends.
    QVERIFY(q.isBusy());
    QVERIFY(!q.startNext());
    QCOMPARE(started, (Pairs{{9, 4}}));
    q.releaseBusy();
    QCOMPARE(q.startNext(), !left.isEmpty());
    if (!left.isEmpty())
        QCOMPARE(started.last(), left.first());
}

void TestBatchQ::channelQueuedOnce()
{
    BatchQ q;
    q.setStarter(recorder());
    QVERIFY(q.enqueue(1, 4));
    QVERIFY(q.enqueue(2, 4));
    QVERIFY(!q.enqueue(1, 4));
    QVERIFY(!q.enqueue(1, 5)); // waiting for detection: no sorting entry besides
    QCOMPARE(pairsOf(q.entries()), (Pairs{{1, 4}, {2, 4}}));
    // Once its entry runs, a channel may be queued again.
    QVERIFY(q.startNext());
    QVERIFY(q.enqueue(1, 5));
    QCOMPARE(pairsOf(q.entries()), (Pairs{{2, 4}, {1, 5}}));
}

void TestBatchQ::failedStartPassesTheTurn()
{
    // An entry that cannot start (its session ended) hands the turn on at once.
    BatchQ q;
    q.setStarter([this](const BatchQ::Entry &e) {
        started.append(qMakePair(e.channel, e.operation));
        return e.session == 2;
    });
    q.enqueue(0, 4, 1);
    q.enqueue(1, 4, 1);
    q.enqueue(2, 5, 2);
    q.enqueue(3, 4, 2);
    QVERIFY(q.startNext());
    QCOMPARE(started, (Pairs{{0, 4}, {1, 4}, {2, 5}}));
    QVERIFY(q.isBusy());
    QCOMPARE(q.size(), 1);

    // Nothing that can start: the queue ends idle.
    BatchQ stale;
    stale.setStarter([](const BatchQ::Entry &) { return false; });
    stale.enqueue(0, 4);
    stale.enqueue(1, 4);
    QVERIFY(!stale.startNext());
    QVERIFY(!stale.isBusy());
    QCOMPARE(stale.size(), 0);
}

void TestBatchQ::resetForgetsTheRunningEntry()
{
    BatchQ q;
    q.setStarter(recorder());
    q.enqueue(0, 4);
    q.enqueue(1, 4);
    QVERIFY(q.startNext());
    q.reset();
    QVERIFY(!q.isBusy());
    QCOMPARE(q.size(), 0);
    q.enqueue(5, 5);
    QVERIFY(q.startNext());
    QCOMPARE(started, (Pairs{{0, 4}, {5, 5}}));
}

QTEST_GUILESS_MAIN(TestBatchQ)
#include "tst_batchq.moc"

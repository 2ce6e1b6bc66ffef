// Job naming, channel changes and the pool side of the background-job base.
#include "files/Worker.h"
#include "support/ProbeWorker.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

class TestWorker : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a job type, channel and priority and the name built from them: the type's
    // name, then "Ch" and the channel, then "P" and the priority. A channel of -1 prints as
    // "Ch-1".
    void jobName_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("name");
        QTest::newRow("detection") << 6 << 12 << 2 << "TimeScan Ch12 P2";
        QTest::newRow("spike scan") << 0 << 3 << 2 << "SpikeScan Ch3 P2";
        QTest::newRow("spike slice") << 1 << 0 << 3 << "SpikeSlice Ch0 P3";
        QTest::newRow("import without channel") << 2 << -1 << 1 << "Extract File Ch-1 P1";
        QTest::newRow("named only 3") << 3 << 1 << 1 << "Extract Single CdFile Ch1 P1";
        QTest::newRow("named only 4") << 4 << 1 << 1 << "Extract Single SdFile Ch1 P1";
        QTest::newRow("named only 5") << 5 << 1 << 1 << "Extract Events Ch1 P1";
        QTest::newRow("time slice") << 7 << 95 << 3 << "TimeSlice Ch95 P3";
        QTest::newRow("save") << 8 << -1 << 6 << "DataSaver Ch-1 P6";
    }
    void jobName()
    {
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(int, priority);
        QFETCH(QString, name);
        ProbeWorker w(type, channel, priority);
        QCOMPARE(w.jobName(), name);
        QCOMPARE(w.type(), type);
        QCOMPARE(w.channel(), channel);
        QCOMPARE(w.priority(), priority);
        // A new job starts neither cancelled nor asked to yield, and it holds no disk access.
        QVERIFY(!w.isCancelled());
        QVERIFY(!w.yieldRequested());
        QVERIFY(!w.hasDiskAccess());
        QCOMPARE(w.diskAccessCount(), 0);
    }

    void unknownTypeHasNoName()
    {
        // Types above (9) or below (-1) the named range give an empty type name.
        QVERIFY(Worker::typeName(9).isEmpty());
        QVERIFY(Worker::typeName(-1).isEmpty());
    }

    void setChannelRenamesOnlyOnChange()
    {
        ProbeWorker w(6, 12, 2);
        // The name follows the channel: the same channel keeps it and 40 rewrites it, while
        // setChannel returns false both times.
        QCOMPARE(w.setChannel(12), false);
        QCOMPARE(w.jobName(), QStringLiteral("TimeScan Ch12 P2"));
        QCOMPARE(w.setChannel(40), false);
        QCOMPARE(w.jobName(), QStringLiteral("TimeScan Ch40 P2"));
        QCOMPARE(w.channel(), 40);
    }

    void cancelIsOneWay()
    {
        ProbeWorker w(6, 1, 2);
        w.cancel();
        w.cancel();
        QVERIFY(w.isCancelled());
    }

    // On the pool the thread carries the job's name and priority while doWork runs,
    // and the pool deletes the job afterwards.
    void runOnPool()
    {
        QString threadName;
        int threadPriority = -1;
        // This is atomic because the slot runs on the pool thread through the direct connection
        // while the test thread polls it. The store after doWork's writes also makes threadName
        // and threadPriority visible once the load reads true.
        std::atomic<bool> destroyed{false};
        auto *w = new ProbeWorker(7, 5, 3, [&](ProbeWorker &) {
            threadName = QThread::currentThread()->objectName();
            threadPriority = QThread::currentThread()->priority();
        });
        // The pool deletes the job after run only when autoDelete is set, and the wait below
        // depends on that.
        QVERIFY(w->autoDelete());
        connect(w, &QObject::destroyed, this, [&] { destroyed.store(true); }, Qt::DirectConnection);
        QThreadPool::globalInstance()->start(w, 5);
        // QTRY_VERIFY keeps the event loop running and retries until the job is deleted or its
        // timeout passes.
        QTRY_VERIFY(destroyed.load());
        QCOMPARE(threadName, QStringLiteral("TimeSlice Ch5 P3"));
        // The OS thread priority stays NormalPriority, so the job's priority 3 shows only in the
        // thread name.
        QCOMPARE(threadPriority, int(QThread::NormalPriority));
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"

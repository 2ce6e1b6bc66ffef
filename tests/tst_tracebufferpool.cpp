// The time-slice windows' energy traces are reused only once nobody else holds
// them: a trace a view still shows must never be overwritten by the next window.
#include "engine/TraceBufferPool.h"

#include <QtTest>

class TestTraceBufferPool : public QObject
{
    Q_OBJECT
private slots:
    void aTraceLetGoIsReused();
    void aTraceStillHeldIsNeverHandedOut();
};

void TestTraceBufferPool::aTraceLetGoIsReused()
{
    TraceBufferPool pool;
    const double *memory = nullptr;
    {
        QVector<double> trace = pool.take(1000);
        QCOMPARE(trace.size(), 1000);
        memory = trace.constData();
        pool.keep(trace);
    }
    const QVector<double> smaller = pool.take(600);
    QCOMPARE(smaller.size(), 600);
    QCOMPARE(smaller.constData(), memory);
    // A trace too small for the window is not used.
    TraceBufferPool other;
    other.keep(QVector<double>(10));
    QCOMPARE(other.take(20).size(), 20);
}

void TestTraceBufferPool::aTraceStillHeldIsNeverHandedOut()
{
    TraceBufferPool pool;
    QVector<double> shown = pool.take(100);
    shown.fill(7.0);
    pool.keep(shown);
    QVector<double> next = pool.take(100);
    QVERIFY(next.constData() != shown.constData());
    next.fill(-1.0);
    QCOMPARE(shown, QVector<double>(100, 7.0));
    pool.keep(next);
    // Once the view lets its trace go, the next window gets it.
    const double *memory = shown.constData();
    shown = QVector<double>();
    QCOMPARE(pool.take(100).constData(), memory);
}

QTEST_GUILESS_MAIN(TestTraceBufferPool)
#include "tst_tracebufferpool.moc"

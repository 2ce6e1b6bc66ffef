/*
 * Starts each dispatcher on its own thread and records that thread in a list guarded by s_lock.
 * The first start registers a post routine that quits and joins every recorded thread.
 */
#include "engine/DispatcherThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVector>

namespace {

QMutex s_lock;
// Never destroyed: the threads stay reachable after the static objects are gone.
QVector<QThread *> &s_threads = *new QVector<QThread *>;

void stopDispatcherThreads()
{
    // The list is copied under the lock and joined outside it, so the lock is not held while
    // waiting.
    QVector<QThread *> threads;
    {
        QMutexLocker locker(&s_lock);
        threads = s_threads;
    }
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait();
    }
}

} // namespace

void startDispatcherThread(QObject *dispatcher, const QString &name)
{
    auto *thread = new QThread;
    thread->setObjectName(name);
    dispatcher->moveToThread(thread);
    bool first;
    {
        QMutexLocker locker(&s_lock);
        first = s_threads.isEmpty();
        s_threads.append(thread);
    }
    // Registered only once, on the first start, so the stop routine runs a single time.
    if (first)
        qAddPostRoutine(stopDispatcherThreads);
    thread->start(QThread::InheritPriority);
}

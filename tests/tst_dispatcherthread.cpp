// A dispatcher's thread must end with the application object: a queued slot
// that ran after main() returned would find the global thread pool gone.
#include "engine/DispatcherThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // Held in a unique_ptr so the application object can be destroyed before main returns.
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    auto *first = new QObject;
    auto *second = new QObject;
    startDispatcherThread(first, QStringLiteral("First"));
    startDispatcherThread(second, QStringLiteral("Second"));
    // startDispatcherThread has moved each object onto a thread of its own.
    QThread *threads[] = {first->thread(), second->thread()};
    for (QThread *thread : threads) {
        if (thread == QThread::currentThread() || !thread->isRunning()) {
            std::fprintf(stderr, "FAIL: a dispatcher does not run on a thread of its own\n");
            return 1;
        }
    }
    if (threads[0]->objectName() != QLatin1String("First")) {
        std::fprintf(stderr, "FAIL: the thread does not carry the dispatcher's name\n");
        return 1;
    }
    // Destroying the application object must already have finished both threads.
    app.reset();
    for (QThread *thread : threads) {
        if (!thread->isFinished()) {
            std::fprintf(stderr, "FAIL: a dispatcher thread outlives the application object\n");
            return 1;
        }
    }
    // The objects are deleted only after their threads ended.
    delete first;
    delete second;
    std::puts("PASS: dispatcher threads end with the application object");
    return 0;
}

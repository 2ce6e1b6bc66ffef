#pragma once

#include <QString>

class QObject;

// Moves a dispatcher onto a thread of its own and starts it. The thread runs
// until the application object is destroyed: its event loop is then stopped
// and joined, before the global thread pool and the other global objects its
// slots use are gone. Events still queued for it at that point are dropped.
void startDispatcherThread(QObject *dispatcher, const QString &name);

/*
 * Creates the save job through the file service, ties a progress dialog to it with signal
 * connections, and hands the job to the global thread pool. If no job can be made, nothing is
 * created and the window gets null.
 */
#include "app/SaveProgress.h"

#include "files/DataSaver.h"
#include "files/FileInterface.h"

#include <QObject>
#include <QProgressDialog>
#include <QThreadPool>

namespace {
constexpr int kSavePoolPriority = 5;
constexpr int kShowAfterMs = 1000;
} // namespace

QProgressDialog *SaveProgress::start(QWidget *window, const QStringList &outputs)
{
    FileInterface *files = FileInterface::instance();
    DataSaver *saver = files->createSaver(outputs);
    if (!saver)
        return nullptr;
    auto *progress = new QProgressDialog(QObject::tr("Saving in progress..."), QObject::tr("Cancel"), 0, 100, window);
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(kShowAfterMs);
    // Setting the first value starts the clock that the minimum duration is measured from.
    progress->setValue(0);
    // The job lives on the pool; its signals arrive queued.
    QObject::connect(saver, &DataSaver::signalProgress, progress, &QProgressDialog::setValue);
    QObject::connect(saver, &DataSaver::finished, progress, &QProgressDialog::reset);
    // Both connections use the same signal, so they run in the order they were made: the dialog is
    // reset first, then its deletion is scheduled. If the job never emits finished, the dialog
    // stays alive.
    QObject::connect(saver, &DataSaver::finished, progress, &QObject::deleteLater);
    // The dialog keeps no pointer to the job, so Cancel reaches the job only through the file
    // service's slot.
    QObject::connect(progress, &QProgressDialog::canceled, files, &FileInterface::slotCancelSave);
    // A task with a higher priority leaves the pool's queue before tasks with lower priorities
    // that are still waiting.
    QThreadPool::globalInstance()->start(saver, kSavePoolPriority);
    return progress;
}

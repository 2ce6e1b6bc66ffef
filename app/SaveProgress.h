// "Save As..." under way: builds the file service's save job for the outputs,
// starts it on the global thread pool and follows it with a progress dialog that
// appears only when the save lasts longer than a second.
//
// The dialog is a modeless child of the window; its Cancel cancels the save
// through the file service, and it goes when the job has ended. Errors of the
// job reach the window as the file service's error(-1, text). GUI thread.
#pragma once

#include <QStringList>

class QProgressDialog;
class QWidget;

namespace SaveProgress {

// The progress dialog of the started save, or null when no save job could be
// made for the outputs (an empty list or an unknown format).
QProgressDialog *start(QWidget *window, const QStringList &outputs);

} // namespace SaveProgress

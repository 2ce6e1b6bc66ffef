/*
 * Answers the next modal QFileDialog a test opens. A 10 ms timer polls the active modal widget.
 * The first visible file dialog found stops the timer, and its caption, folder, name filters and
 * options are recorded. The dialog is rejected when no paths were given; otherwise the paths are
 * filled in and the dialog is accepted. Only one dialog is ever answered.
 */
#include "tests/gui/support/FileDialogAnswer.h"

#include <QApplication>
#include <QLineEdit>

namespace GuiTest {

FileDialogAnswer::FileDialogAnswer(QStringList paths, QString nameFilter, QObject *parent)
    : QObject(parent)
    , m_paths(std::move(paths))
    , m_nameFilter(std::move(nameFilter))
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &FileDialogAnswer::poll);
    m_timer.start();
}

void FileDialogAnswer::poll()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    // Stopping first means a dialog opened later, for example by the accept below, is left alone.
    m_timer.stop();
    m_answered = true;
    m_caption = dialog->windowTitle();
    m_directory = dialog->directory().absolutePath();
    m_nameFilters = dialog->nameFilters();
    m_options = dialog->options();
    if (m_paths.isEmpty()) {
        dialog->reject();
        return;
    }
    // The filter goes first: choosing it may rewrite the suffix of a typed name.
    if (!m_nameFilter.isEmpty())
        dialog->selectNameFilter(m_nameFilter);
    // In Directory mode the first path is entered by navigating the dialog to it, and the name
    // field is emptied so no typed name goes with it.
    if (dialog->fileMode() == QFileDialog::Directory) {
        dialog->setDirectory(m_paths.first());
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->clear();
    } else {
        // Several names are typed as a quoted list, as a user would.
        QStringList quoted;
        for (const QString &path : qAsConst(m_paths))
            quoted.append(QLatin1Char('"') + path + QLatin1Char('"'));
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(m_paths.size() == 1 ? m_paths.first() : quoted.join(QLatin1Char(' ')));
    }
    // accept is called through the meta-object by name, reaching the dialog's accept slot.
    QMetaObject::invokeMethod(dialog, "accept");
}

} // namespace GuiTest

// The dialog "Open and Concatenate Files": the user gathers the recordings
// to open as one and names the concatenated file session (*.cfs) that will
// list them. It writes nothing; the caller reads files, sessionPath and
// folder after exec().
//
// Ok accepts only a session path in an existing folder; a path without the
// suffix "cfs" gets ".cfs", and a session file that exists already is kept
// unless the user agrees to replace it. The files must share one suffix
// (compared exactly); with no file at all the dialog ends as rejected. A
// rejection leaves files and sessionPath empty.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

namespace Ui {
class MergeFilesDialog;
}

class MergeFilesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MergeFilesDialog(const QString &folder, QWidget *parent = nullptr);
    ~MergeFilesDialog() override;

    // The session path made of a path chosen in the save dialog: the file
    // name cut before its first "." and ".cfs" appended, the folder kept as
    // chosen; empty for an empty path.
    static QString sessionNameFor(const QString &chosenPath);
    // The typed session path with ".cfs" appended unless its suffix is "cfs";
    // empty when the path cannot name a file in an existing folder.
    static QString validSessionPath(const QString &typedPath);

    // The folder the file dialogs open in, updated by each choice.
    QString folder;
    // The paths to concatenate in list order; set only when Ok passes.
    QStringList files;
    // The session file's path; set when Ok passes the path check.
    QString sessionPath;

public slots:
    void checkInputs();
    void addFiles();
    void removeFiles();
    void reject() override;
    void browseSessionName();

private:
    Ui::MergeFilesDialog *ui;
};

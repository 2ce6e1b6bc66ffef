/*
 * Implements the concatenation dialog. The file list is filled from a multi-select file dialog,
 * and the session name comes from a save dialog or is typed into the name field. Ok is routed to
 * checkInputs, which fills sessionPath and files and then accepts, rejects, or leaves the dialog
 * open after a warning or a declined replacement. Cancel and an empty list both go through the
 * overridden reject, which also empties the list widget.
 */
#include "app/MergeFilesDialog.h"
#include "ui_MergeFilesDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const QString kSessionSuffix = QStringLiteral("cfs");

void warn(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    // Plain text, so a path or message is shown literally and never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

MergeFilesDialog::MergeFilesDialog(const QString &startFolder, QWidget *parent)
    : QDialog(parent)
    , folder(startFolder)
    , ui(new Ui::MergeFilesDialog)
{
    ui->setupUi(this);
    // Ok goes to checkInputs instead of accept, so a failed check keeps the dialog open for
    // correction.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &MergeFilesDialog::checkInputs);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &MergeFilesDialog::reject);
    connect(ui->addFilesPB, &QPushButton::clicked, this, &MergeFilesDialog::addFiles);
    connect(ui->removeFilesPB, &QPushButton::clicked, this, &MergeFilesDialog::removeFiles);
    connect(ui->browsePB, &QPushButton::clicked, this, &MergeFilesDialog::browseSessionName);
}

MergeFilesDialog::~MergeFilesDialog()
{
    delete ui;
}

QString MergeFilesDialog::sessionNameFor(const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return QString();
    const QFileInfo info(chosenPath);
    QString name = info.fileName();
    // Example: "/data/run.a.nev" gives the name "run.a.nev", whose first dot is at index 3, so the
    // name becomes "run" and the result is "/data/run.cfs".
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // info.path() keeps the folder as chosen, so a relative folder stays relative.
    return info.path() + QLatin1Char('/') + name + QLatin1Char('.') + kSessionSuffix;
}

QString MergeFilesDialog::validSessionPath(const QString &typedPath)
{
    if (typedPath.isEmpty())
        return QString();
    const QFileInfo info(typedPath);
    const QString name = info.fileName();
    const QDir dir = info.dir();
    // A bare name, a name in the root folder or in "." names no folder of its own.
    if (name.isEmpty() || name == typedPath || dir.dirName().isEmpty() || dir.dirName() == QLatin1String(".") ||
        !dir.exists())
        return QString();
    // "/data/run.txt" becomes "/data/run.txt.cfs", while "/data/run.cfs" is kept unchanged.
    QString path = typedPath;
    if (info.suffix() != kSessionSuffix)
        path += QLatin1Char('.') + kSessionSuffix;
    // A folder of that name already exists, so no session file can be written there.
    if (QFileInfo(path).isDir())
        return QString();
    return path;
}

void MergeFilesDialog::addFiles()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, tr("Please select one or more files to add"), folder,
        tr("Quarnvale files (*.nev *.ns*);;Spike files (*.nev);;Continuous data files (*.ns*)") +
            tr(";;Plexon files (*.pl2)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    // All files from one dialog call share a folder, so the first file's folder is enough.
    folder = QFileInfo(chosen.first()).absolutePath();
    // New paths are appended after the existing rows with no duplicate check; the row order
    // becomes the order of files.
    ui->fileList->addItems(chosen);
}

void MergeFilesDialog::removeFiles()
{
    qDeleteAll(ui->fileList->selectedItems());
}

void MergeFilesDialog::browseSessionName()
{
    // The name used is not the one chosen (it is cut at its first "."), so
    // the replacement question waits for Ok, where the final name is known.
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Select Concatenated File Session Location"), folder, tr("Concatenated File Sessions (*.cfs)"),
        nullptr, QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    const QString path = sessionNameFor(chosen);
    // A cancelled save dialog gives an empty path, which clears the name field.
    ui->groupName->setText(path);
    if (!path.isEmpty())
        folder = QFileInfo(path).absolutePath();
}

void MergeFilesDialog::checkInputs()
{
    // The field's text is checked here however it got there, since a browsed name can still be
    // edited.
    const QString path = validSessionPath(ui->groupName->text());
    if (path.isEmpty()) {
        warn(tr("Invalid Session Name Path"), tr("Please assign a valid name path to the group of selected files."));
        return;
    }
    sessionPath = path;
    files.clear();
    for (int row = 0; row < ui->fileList->count(); ++row)
        files.append(ui->fileList->item(row)->text());

    // A single file has nothing to compare against. Example: "a.ns5" and "b.ns6" differ, and so do
    // "a.NEV" and "b.nev".
    if (files.size() >= 2) {
        const QString suffix = QFileInfo(files.first()).suffix();
        for (const QString &file : qAsConst(files)) {
            if (QFileInfo(file).suffix() != suffix) {
                files.clear();
                warn(tr("Extension mismatch"),
                     tr("The selected files have different file extensions and cannot be concatenated. Please "
                        "review the list of selected files and try again."));
                return;
            }
        }
    }
    if (files.isEmpty()) {
        // An empty list ends the dialog through reject, which also clears sessionPath.
        reject();
        return;
    }
    // The save dialog skipped the overwrite question, so it is asked here about the final ".cfs"
    // path.
    if (QFileInfo::exists(sessionPath)) {
        QMessageBox box(QMessageBox::Question, tr("Replace Session File"),
                        tr("The file %1 already exists. Do you want to replace it?").arg(sessionPath),
                        QMessageBox::Yes | QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        if (box.exec() != QMessageBox::Yes) {
            // On No the dialog stays open; sessionPath keeps its value until the next Ok.
            files.clear();
            return;
        }
    }
    accept();
}

void MergeFilesDialog::reject()
{
    sessionPath.clear();
    files.clear();
    ui->fileList->clear();
    QDialog::reject();
}

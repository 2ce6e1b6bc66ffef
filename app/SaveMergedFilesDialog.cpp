/*
 * Runs the save dialog over a table with a read-only source cell and an editable destination cell
 * per row. The one-output and base-name check boxes exclude each other: checking base-name
 * unchecks one-output, and checking one-output unchecks base-name with its signals blocked. The
 * extension chosen from the button group is appended to every name written into a destination
 * cell. slotCheckInputs, run by Ok, is the only path to accept(), and it fills outputs only after
 * every check and the replacement question pass.
 */
#include "app/SaveMergedFilesDialog.h"
#include "ui_SaveMergedFilesDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>
#include <QSignalBlocker>

namespace {

constexpr int kSourceColumn = 0;
constexpr int kDestinationColumn = 1;

// Cuts at the first dot: "run.01.nev" gives "run", and ".nev" gives an empty base, which
// slotCheckInputs rejects.
QString baseOf(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void warn(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

SaveMergedFilesDialog::SaveMergedFilesDialog(const QStringList &sources, const QString &startFolder,
                                             QWidget *parent)
    : QDialog(parent)
    , folder(startFolder)
    , ui(new Ui::SaveMergedFilesDialog)
{
    ui->setupUi(this);
    ui->filesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    {
        const QSignalBlocker blocker(ui->filesTable);
        ui->filesTable->setRowCount(sources.size());
        for (int row = 0; row < sources.size(); ++row) {
            auto *source = new QTableWidgetItem(sources[row]);
            // Sources are shown read-only; only destination cells take the user's names.
            source->setFlags(source->flags() & ~Qt::ItemIsEditable);
            ui->filesTable->setItem(row, kSourceColumn, source);
            ui->filesTable->setItem(row, kDestinationColumn, new QTableWidgetItem(QString()));
        }
    }
    connect(ui->buttonGroupExtension, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
            &SaveMergedFilesDialog::slotUpdateExtensions);
    connect(ui->checkBoxOneOutputFile, &QCheckBox::stateChanged, this, &SaveMergedFilesDialog::slotOneOutputFile);
    connect(ui->checkBoxUseBaseFileName, &QCheckBox::stateChanged, this,
            &SaveMergedFilesDialog::slotBaseFileNameChecked);
    connect(ui->browsePB, &QPushButton::clicked, this, &SaveMergedFilesDialog::slotBrowseButtonClicked);
    connect(ui->lineEditBaseFileName, &QLineEdit::textChanged, this,
            &SaveMergedFilesDialog::slotBaseFileNameChanged);
    connect(ui->filesTable, &QTableWidget::cellChanged, this, &SaveMergedFilesDialog::slotUpdateExtensionsForCell);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &SaveMergedFilesDialog::slotCheckInputs);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SaveMergedFilesDialog::~SaveMergedFilesDialog()
{
    delete ui;
}

QTableWidgetItem *SaveMergedFilesDialog::destination(int row) const
{
    return ui->filesTable->item(row, kDestinationColumn);
}

void SaveMergedFilesDialog::clearDestinations(bool editable)
{
    const QSignalBlocker blocker(ui->filesTable);
    for (int row = 0; row < ui->filesTable->rowCount(); ++row) {
        QTableWidgetItem *cell = destination(row);
        if (editable)
            cell->setFlags(cell->flags() | Qt::ItemIsEditable);
        cell->setText(QString());
    }
}

void SaveMergedFilesDialog::slotUpdateExtensions(QAbstractButton *button)
{
    // The button's label lowered, e.g. "NEV" gives "nev"; only filled cells change: "run1.mat"
    // becomes "run1.nev", and "a.b.c" becomes "a.nev".
    extension = button->text().toLower();
    const QSignalBlocker blocker(ui->filesTable);
    for (int row = 0; row < ui->filesTable->rowCount(); ++row) {
        QTableWidgetItem *cell = destination(row);
        if (!cell->text().isEmpty())
            cell->setText(baseOf(cell->text()) + QLatin1Char('.') + extension);
    }
}

void SaveMergedFilesDialog::slotUpdateExtensionsForCell(int row, int column)
{
    if (column != kDestinationColumn)
        return;
    QTableWidgetItem *cell = destination(row);
    // Before any format is chosen, a typed name is kept exactly as typed.
    if (!cell || cell->text().isEmpty() || extension.isEmpty())
        return;
    const QSignalBlocker blocker(ui->filesTable);
    // A typed "trial.txt" becomes "trial.nev" with format nev; the blocker keeps this setText from
    // re-entering through cellChanged.
    cell->setText(baseOf(cell->text()) + QLatin1Char('.') + extension);
    cell->setFlags(cell->flags() | Qt::ItemIsEditable);
}

void SaveMergedFilesDialog::slotOneOutputFile(int state)
{
    // Names generated from a base name are read-only; the one name for all
    // sources is typed, so every cell becomes editable again.
    clearDestinations(true);
    const int rows = ui->filesTable->rowCount();
    if (state == Qt::Checked) {
        // Row 0's destination cell is stretched over every row and holds the one name; a single
        // row needs no span.
        if (rows > 1)
            ui->filesTable->setSpan(0, kDestinationColumn, rows, 1);
        // The blockers keep unchecking the base-name box from running slotBaseFileNameChecked and
        // clearing its editor from running slotBaseFileNameChanged.
        const QSignalBlocker checkBlocker(ui->checkBoxUseBaseFileName);
        const QSignalBlocker lineBlocker(ui->lineEditBaseFileName);
        ui->checkBoxUseBaseFileName->setChecked(false);
        ui->lineEditBaseFileName->clear();
        ui->lineEditBaseFileName->setEnabled(false);
    } else if (ui->filesTable->rowSpan(0, kDestinationColumn) > 1) {
        ui->filesTable->setSpan(0, kDestinationColumn, 1, 1);
    }
}

void SaveMergedFilesDialog::slotBaseFileNameChecked(int state)
{
    const bool checked = state == Qt::Checked;
    ui->lineEditBaseFileName->setEnabled(checked);
    if (checked) {
        // This stateChanged is not blocked, so slotOneOutputFile runs, clearing the cells and
        // undoing the span; the generated names then follow from typing.
        ui->checkBoxOneOutputFile->setChecked(false);
        return;
    }
    // Clearing emits textChanged with empty text, which slotBaseFileNameChanged ignores, so
    // clearDestinations does the emptying.
    ui->lineEditBaseFileName->clear();
    clearDestinations(true);
}

void SaveMergedFilesDialog::slotBaseFileNameChanged(const QString &text)
{
    // An emptied editor leaves the names generated last in place.
    if (text.isEmpty())
        return;
    const QSignalBlocker blocker(ui->filesTable);
    for (int row = 0; row < ui->filesTable->rowCount(); ++row) {
        QTableWidgetItem *cell = destination(row);
        // Base "run" with format nev over three rows gives run1.nev, run2.nev and run3.nev;
        // without a format the names end in a bare dot, e.g. "run1.".
        cell->setText(text + QString::number(row + 1) + QLatin1Char('.') + extension);
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    }
}

void SaveMergedFilesDialog::slotBrowseButtonClicked()
{
    // Cleared before asking, so a cancelled chooser leaves the path empty while folder keeps its
    // old value.
    ui->pathLineEdit->clear();
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Select a directory"), folder,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    folder = chosen;
    ui->pathLineEdit->setText(chosen);
}

bool SaveMergedFilesDialog::confirmReplacing(const QStringList &paths)
{
    QStringList existing;
    // A path listed twice is named once in the question.
    for (const QString &path : paths)
        if (QFileInfo::exists(path) && !existing.contains(path))
            existing.append(path);
    if (existing.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, tr("Replace Files"),
                    tr("These files exist already:\n%1\nDo you want to replace them?")
                        .arg(existing.join(QLatin1Char('\n'))),
                    QMessageBox::Yes | QMessageBox::No);
    // Plain text shows paths holding "<" or "&" literally instead of as markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void SaveMergedFilesDialog::slotCheckInputs()
{
    QString path = ui->pathLineEdit->text();
    if (path.isEmpty()) {
        warn(tr("Undefined saved location"), tr("Please enter a valid path for the output files."));
        return;
    }
    if (extension.isEmpty()) {
        warn(tr("Undefined extension"), tr("Please select an extension for the output files."));
        return;
    }
    if (!QDir(path).exists()) {
        QMessageBox box(QMessageBox::Question, tr("Path does not exist"),
                        tr("The selected path does not exist. Would you like to create it?"),
                        QMessageBox::Yes | QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
        // A folder that cannot be made fails the save that follows.
        QDir().mkpath(path);
    }
    // The slash lets names be appended directly: "/data/out" with "run1.nev" gives
    // "/data/out/run1.nev".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');

    QStringList names;
    if (ui->checkBoxOneOutputFile->isChecked()) {
        // Under the span the one name lives in row 0's cell.
        const QString name = destination(0) ? destination(0)->text() : QString();
        if (baseOf(name).isEmpty()) {
            warn(tr("Invalid filename"), tr("Please enter a valid filename for the output file."));
            return;
        }
        names.append(name);
    } else {
        for (int row = 0; row < ui->filesTable->rowCount(); ++row)
            names.append(destination(row)->text());
        QSet<QString> bases;
        for (const QString &name : qAsConst(names)) {
            // Every name is checked for an empty base before any duplicate test, so the empty-name
            // box always comes first.
            if (baseOf(name).isEmpty()) {
                warn(tr("Invalid filename"), tr("Please enter a valid filename for each of the output files."));
                return;
            }
        }
        for (const QString &name : qAsConst(names)) {
            // Duplicates are found by base, case-sensitively: "a.nev" and "a.x.nev" both have base
            // "a" and conflict.
            if (bases.contains(baseOf(name))) {
                warn(tr("Invalid filename"), tr("There are duplicated filenames in the list. Please choose "
                                                "different names for the outputs."));
                return;
            }
            bases.insert(baseOf(name));
        }
    }

    QStringList paths;
    for (const QString &name : qAsConst(names))
        paths.append(path + name);
    if (!confirmReplacing(paths))
        return;
    // Any earlier return keeps the dialog open with outputs unchanged.
    outputs = paths;
    accept();
}

// The dialog "Save Concatenated Files Session As...": the output format, a
// folder, and either one destination file for all source recordings or one
// per source, typed per row or generated from a base name. The caller reads
// outputs and folder after exec() returns Accepted; the dialog saves nothing.
//
// A destination name's base is its text before the first "."; the chosen
// format's extension always follows it. Slots that rewrite destination cells
// block the table's signals meanwhile, so that only the user's own edits
// reach slotUpdateExtensionsForCell(). Ok accepts only when no output file
// exists already or the user agrees to replace those that do.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QTableWidgetItem;

namespace Ui {
class SaveMergedFilesDialog;
}

class SaveMergedFilesDialog : public QDialog
{
    Q_OBJECT
public:
    SaveMergedFilesDialog(const QStringList &sources, const QString &folder, QWidget *parent = nullptr);
    ~SaveMergedFilesDialog() override;

    // The output paths: one, or one per source row in row order.
    QStringList outputs;
    // The chosen format in lower case: "nev", "mat", "nex" or "csv"; empty
    // until a format is chosen.
    QString extension;
    // The folder the directory chooser opens in; each chosen folder replaces it.
    QString folder;

public slots:
    void slotUpdateExtensions(QAbstractButton *button);
    void slotUpdateExtensionsForCell(int row, int column);
    void slotOneOutputFile(int state);
    void slotBaseFileNameChecked(int state);
    void slotBaseFileNameChanged(const QString &text);
    void slotBrowseButtonClicked();
    void slotCheckInputs();

private:
    QTableWidgetItem *destination(int row) const;
    // Empties every destination cell; editable makes them all editable too.
    void clearDestinations(bool editable);
    bool confirmReplacing(const QStringList &paths);

    Ui::SaveMergedFilesDialog *ui;
};

// The save-concatenated-session dialog: its form, the destination names the
// format and the two check boxes make, the checks of Ok in their order, and
// the output paths it returns.
#include "app/SaveMergedFilesDialog.h"
#include "tests/gui/support/FileDialogAnswer.h"
#include "tests/gui/support/ModalAnswers.h"
#include "tests/gui/support/NamedChild.h"
#include "tests/gui/support/Screenshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using GuiTest::FileDialogAnswer;
using GuiTest::ModalAnswers;
using GuiTest::child;

namespace {

const QStringList kSources{QStringLiteral("/rec/day1.nev"), QStringLiteral("/rec/day2.nev"),
                           QStringLiteral("/rec/day3.nev")};

// The dialog shown as during exec(), driven as a user would.
struct OpenDialog
{
    explicit OpenDialog(const QStringList &sources = kSources)
        : dialog(sources, QStringLiteral("/rec"))
    {
        // open() shows the dialog window-modally and returns at once, so the test can keep driving
        // it while it is visible, as it would be during exec().
        dialog.open();
    }
    // child looks up a descendant by object name; column 0 of this table holds the source path and
    // column 1 the destination name.
    QTableWidget *table() { return child<QTableWidget>(dialog, "filesTable"); }
    // A destination typed into its cell, which reaches the dialog as an edit.
    void type(int row, const QString &text) { table()->item(row, 1)->setText(text); }
    // Returns the cell after the dialog may have rewritten it, so "spikes" reads back as
    // "spikes.mat" once MAT is chosen.
    QString destination(int row) { return table()->item(row, 1)->text(); }
    bool editable(int row) { return table()->item(row, 1)->flags() & Qt::ItemIsEditable; }
    // A click rather than setChecked, so the button group and the dialog react as they would to
    // the mouse.
    void format(const char *name) { child<QRadioButton>(dialog, name)->click(); }
    void path(const QString &text) { child<QLineEdit>(dialog, "pathLineEdit")->setText(text); }
    QCheckBox *oneOutput() { return child<QCheckBox>(dialog, "checkBoxOneOutputFile"); }
    QCheckBox *useBase() { return child<QCheckBox>(dialog, "checkBoxUseBaseFileName"); }
    QLineEdit *base() { return child<QLineEdit>(dialog, "lineEditBaseFileName"); }
    // Pressing the box's Ok button runs the dialog's checks in order; a failed check shows a
    // warning and leaves the dialog open.
    void pressOk() { child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    // NEV output, the three sources' files named x, y and z.
    void nevNamedXyz()
    {
        // The format is picked before typing, so each name gets ".nev" as it is entered: x becomes
        // x.nev.
        format("radioButtonNEV");
        type(0, QStringLiteral("x"));
        type(1, QStringLiteral("y"));
        type(2, QStringLiteral("z"));
    }

    // Held by value, so each test builds a fresh dialog and destroys it at the end of its scope.
    SaveMergedFilesDialog dialog;
};

} // namespace

// Every slot makes its own OpenDialog, so no dialog state passes from one test to the next.
class TestSaveMergedFilesDialog : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        OpenDialog open;
        SaveMergedFilesDialog &dialog = open.dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("SaveMergedFilesDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Concatenated Files Session As..."));
        QCOMPARE(dialog.styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
        // folder starts as the constructor's second argument; extension and outputs stay empty
        // until a format is picked and Ok succeeds.
        QCOMPARE(dialog.folder, QStringLiteral("/rec"));
        QVERIFY(dialog.extension.isEmpty());
        QVERIFY(dialog.outputs.isEmpty());

        // Four exclusive radio buttons, none checked at start; the "no format" row of checks
        // depends on that.
        auto *group = child<QButtonGroup>(dialog, "buttonGroupExtension");
        QVERIFY(group->exclusive());
        QCOMPARE(group->buttons().size(), 4);
        for (const char *name : {"radioButtonNEV", "radioButtonMAT", "radioButtonNEX", "radioButtonCSV"}) {
            auto *radio = child<QRadioButton>(dialog, name);
            QVERIFY2(radio && group->buttons().contains(radio), name);
            QVERIFY(!radio->isChecked());
        }
        QCOMPARE(open.oneOutput()->text(), QStringLiteral("Save all sources into one destination file"));
        QCOMPARE(open.useBase()->text(), QStringLiteral("Use filename base"));
        // Both boxes start unticked and the base field starts disabled; only ticking the base box
        // enables it.
        QVERIFY(!open.oneOutput()->isChecked() && !open.useBase()->isChecked());
        QVERIFY(!open.base()->isEnabled());
        QCOMPARE(open.base()->styleSheet(), QStringLiteral("background-color: rgba(0, 159, 227, 10);\n"));
        // The path field and the base field share one style sheet.
        QCOMPARE(child<QLineEdit>(dialog, "pathLineEdit")->styleSheet(), open.base()->styleSheet());
        QCOMPARE(child<QPushButton>(dialog, "browsePB")->toolTip(), QStringLiteral("Browse"));

        QTableWidget *table = open.table();
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Source"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Destination"));
        QCOMPARE(table->rowCount(), 3);
        // Every row starts with a read-only source cell and an empty, editable destination cell.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(table->item(row, 0)->text(), kSources[row]);
            QVERIFY(!(table->item(row, 0)->flags() & Qt::ItemIsEditable));
            QVERIFY(open.editable(row));
            QVERIFY(open.destination(row).isEmpty());
        }
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 100);
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 30);
        QVERIFY(table->alternatingRowColors());

        // The window must be exposed before it can be grabbed; the steps after it fill the form,
        // so the screenshot shows rat1.nev to rat3.nev and a path.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        open.format("radioButtonNEV");
        open.useBase()->click();
        QTest::keyClicks(open.base(), QStringLiteral("rat"));
        open.path(QStringLiteral("/data/sorted"));
        QVERIFY(!GuiTest::saveScreenshot(&dialog, QStringLiteral("save-merged-files-dialog")).isEmpty());
    }

    void destinationNames()
    {
        OpenDialog open;
        // The extension is stored without its dot.
        open.format("radioButtonMAT");
        QCOMPARE(open.dialog.extension, QStringLiteral("mat"));
        open.type(0, QStringLiteral("spikes"));
        QCOMPARE(open.destination(0), QStringLiteral("spikes.mat"));
        // Only the suffix after the dot is replaced, so "spikes.old" keeps the base "spikes" and
        // becomes "spikes.mat".
        open.type(1, QStringLiteral("spikes.old"));
        QCOMPARE(open.destination(1), QStringLiteral("spikes.mat"));
        // Changing the format rewrites every filled cell with the new extension.
        open.format("radioButtonCSV");
        QCOMPARE(open.destination(0), QStringLiteral("spikes.csv"));
        QCOMPARE(open.destination(1), QStringLiteral("spikes.csv"));
        QVERIFY(open.destination(2).isEmpty()); // empty cells stay empty
    }

    void namesTypedBeforeAFormatStayAsTyped()
    {
        OpenDialog open;
        // With no format chosen, the typed text is left exactly as typed.
        open.type(0, QStringLiteral("a.b.c"));
        QCOMPARE(open.destination(0), QStringLiteral("a.b.c"));
        // Choosing a format cuts the name at its first dot: "a.b.c" becomes "a.nex", not
        // "a.b.nex".
        open.format("radioButtonNEX");
        QCOMPARE(open.destination(0), QStringLiteral("a.nex"));
    }

    void baseNameGeneratesReadOnlyNames()
    {
        OpenDialog open;
        open.useBase()->click();
        QVERIFY(open.base()->isEnabled());
        // keyClicks types one character at a time. Each cell is the base, the 1-based row number,
        // a dot and the extension; with no format the extension is empty, which gives "rat1.".
        QTest::keyClicks(open.base(), QStringLiteral("rat"));
        QCOMPARE(open.destination(0), QStringLiteral("rat1.")); // no format yet
        open.format("radioButtonNEV");
        const QStringList expected{"rat1.nev", "rat2.nev", "rat3.nev"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(open.destination(row), expected[row]);
            // Generated names are read-only while the base name is in use.
            QVERIFY(!open.editable(row));
        }
        // Clearing the base keeps the names that were last generated; they are not emptied.
        open.base()->clear();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(open.destination(row), expected[row]);

        // Unticking the base name gives editable, empty cells back.
        open.useBase()->click();
        QVERIFY(!open.base()->isEnabled());
        for (int row = 0; row < 3; ++row) {
            QVERIFY(open.destination(row).isEmpty());
            QVERIFY(open.editable(row));
        }
    }

    void oneOutputFileAndBaseNameExcludeEachOther()
    {
        OpenDialog open;
        open.format("radioButtonNEV");
        open.useBase()->click();
        QTest::keyClicks(open.base(), QStringLiteral("rat"));

        // Ticking one output unticks the base box and clears its text. The destination column then
        // becomes one cell that spans all three rows.
        open.oneOutput()->click();
        QVERIFY(!open.useBase()->isChecked());
        QVERIFY(open.base()->text().isEmpty());
        QCOMPARE(open.table()->rowSpan(0, 1), 3);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(open.destination(row).isEmpty());
            // The one name for all sources must be typeable.
            QVERIFY(open.editable(row));
        }

        // Ticking the base box afterwards unticks one output and splits the span back into single
        // rows.
        open.useBase()->click();
        QVERIFY(!open.oneOutput()->isChecked());
        QCOMPARE(open.table()->rowSpan(0, 1), 1);
    }

    // Each row leaves one fault for Ok to find, or several faults to show which one is reported
    // first.
    void checks_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for a temporary folder
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QStringList names{"a", "b", "c"};
        // The path is empty and no format is set; the path message wins, so the path is checked
        // before the extension.
        QTest::newRow("path checked first") << "" << "" << names << "Undefined saved location"
                                            << "Please enter a valid path for the output files.";
        QTest::newRow("no format") << "@" << "" << names << "Undefined extension"
                                   << "Please select an extension for the output files.";
        QTest::newRow("empty destination") << "@" << "radioButtonNEV" << QStringList{"a", "", "c"}
                                           << "Invalid filename"
                                           << "Please enter a valid filename for each of the output files.";
        // ".nev" has an empty base, so it fails like an empty cell.
        QTest::newRow("name without a base") << "@" << "radioButtonNEV" << QStringList{"a", ".nev", "c"}
                                             << "Invalid filename"
                                             << "Please enter a valid filename for each of the output files.";
        // This row has both a duplicate and an empty cell; the empty-name message wins, so
        // emptiness is checked before duplicates.
        QTest::newRow("empty before duplicates") << "@" << "radioButtonNEV" << QStringList{"a", "a", ""}
                                                 << "Invalid filename"
                                                 << "Please enter a valid filename for each of the output files.";
        // The names are typed before CSV is chosen, so they become a.csv, b.csv and a.csv; the
        // bases are compared after that rewrite.
        QTest::newRow("equal bases") << "@" << "radioButtonCSV" << QStringList{"a.nev", "b", "a.csv"}
                                     << "Invalid filename"
                                     << "There are duplicated filenames in the list. Please choose different "
                                        "names for the outputs.";
    }

    void checks()
    {
        QFETCH(QString, path);
        QFETCH(QString, format);
        QFETCH(QStringList, typed);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // A real, existing folder, so the path check passes and the later checks are reached.
        QTemporaryDir dir;
        OpenDialog open;
        for (int row = 0; row < typed.size(); ++row)
            open.type(row, typed[row]);
        if (!format.isEmpty())
            open.format(format.toLatin1().constData());
        // "@" is replaced with the temporary folder; an empty path stays empty.
        open.path(path.replace(QLatin1Char('@'), dir.path()));

        ModalAnswers answer({QMessageBox::Ok});
        open.pressOk();
        // Exactly one message box must appear. It is recorded, and the check that raised it has to
        // stop there.
        QCOMPARE(answer.seen().size(), 1);
        QCOMPARE(answer.title(), title);
        QCOMPARE(answer.text(), text);
        QCOMPARE(answer.seen().first().icon, QMessageBox::Warning);
        // After a failed check the dialog is still open and outputs stay empty.
        QVERIFY(open.dialog.isVisible());
        QVERIFY(open.dialog.outputs.isEmpty());
    }

    void outputs_data()
    {
        QTest::addColumn<QString>("subPath"); // below a temporary folder
        QTest::addColumn<bool>("oneOutput");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one per source") << "" << false << QStringList{"x", "y", "z"}
                                        << QStringList{"x.nev", "y.nev", "z.nev"};
        // A path ending in "/" still joins its names with one slash, as the expected list built
        // below shows.
        QTest::newRow("trailing slash kept single") << "/" << false << QStringList{"x", "y", "z"}
                                                    << QStringList{"x.nev", "y.nev", "z.nev"};
        // With one output only row 0's name is used, so the empty rows 1 and 2 do not trip the
        // empty-name check.
        QTest::newRow("one file, other rows ignored") << "" << true << QStringList{"all", "", ""}
                                                      << QStringList{"all.nev"};
    }

    void outputs()
    {
        QFETCH(QString, subPath);
        QFETCH(bool, oneOutput);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        OpenDialog open;
        open.format("radioButtonNEV");
        if (oneOutput)
            open.oneOutput()->click();
        for (int row = 0; row < typed.size(); ++row)
            open.type(row, typed[row]);
        open.path(dir.path() + subPath);

        // No replies are given, and the test then asserts that no box appeared at all.
        ModalAnswers answer;
        open.pressOk();
        QVERIFY(answer.seen().isEmpty());
        QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        QStringList expected;
        for (const QString &name : qAsConst(names))
            expected.append(dir.path() + QLatin1Char('/') + name);
        QCOMPARE(open.dialog.outputs, expected);
    }

    void missingFolder()
    {
        QTemporaryDir dir;
        // Two levels that do not exist under an existing temporary folder.
        const QString folder = dir.path() + QStringLiteral("/new/sub");
        {
            OpenDialog open;
            open.nevNamedXyz();
            open.path(folder);
            // Answering No leaves the folder uncreated and the dialog open.
            ModalAnswers answer({QMessageBox::No});
            open.pressOk();
            QCOMPARE(answer.seen().size(), 1);
            QCOMPARE(answer.title(), QStringLiteral("Path does not exist"));
            QCOMPARE(answer.text(), QStringLiteral("The selected path does not exist. Would you like to create it?"));
            QVERIFY(open.dialog.isVisible());
            QVERIFY(!QDir(folder).exists());
        }
        {
            OpenDialog open;
            open.nevNamedXyz();
            open.path(folder);
            // Answering Yes creates the whole path and accepts; the first output is then placed
            // inside the new folder.
            ModalAnswers answer({QMessageBox::Yes});
            open.pressOk();
            QCOMPARE(answer.seen().size(), 1);
            QVERIFY(QDir(folder).exists());
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
            QCOMPARE(open.dialog.outputs.first(), folder + QStringLiteral("/x.nev"));
        }
    }

    // Files that exist are replaced only when the user says so.
    void existingOutputs()
    {
        QTemporaryDir dir;
        // Only y.nev exists on disk; x.nev and z.nev do not.
        const QString existing = dir.path() + QStringLiteral("/y.nev");
        {
            // The file has its own scope, so it is closed before any dialog looks at it.
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // No first, then Yes, each with a fresh dialog, because No leaves the dialog unaccepted.
        for (QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
            OpenDialog open;
            open.nevNamedXyz();
            open.path(dir.path());
            ModalAnswers answer({reply});
            open.pressOk();
            QCOMPARE(answer.seen().size(), 1);
            QCOMPARE(answer.seen().first().icon, QMessageBox::Question);
            QCOMPARE(answer.seen().first().textFormat, Qt::PlainText);
            // The question names the full path of the file that exists and leaves out the outputs
            // that do not exist.
            QVERIFY(answer.text().contains(existing));
            QVERIFY(!answer.text().contains(QStringLiteral("x.nev")));
            // No keeps the dialog open with no outputs; Yes accepts all three outputs, including
            // the one that is replaced.
            if (reply == QMessageBox::No) {
                QVERIFY(open.dialog.isVisible());
                QVERIFY(open.dialog.outputs.isEmpty());
            } else {
                QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
                QCOMPARE(open.dialog.outputs.size(), 3);
            }
        }
    }

    void browse()
    {
        QTemporaryDir dir;
        OpenDialog open;
        auto *path = child<QLineEdit>(open.dialog, "pathLineEdit");
        {
            // The answer returns the temporary folder as the chosen directory.
            FileDialogAnswer answer({dir.path()});
            child<QPushButton>(open.dialog, "browsePB")->click();
            QVERIFY(answer.answered());
            QCOMPARE(answer.caption(), QStringLiteral("Select a directory"));
            // The dialog must ask for a non-native dialog that shows only directories.
            QVERIFY(answer.options() & QFileDialog::DontUseNativeDialog);
            QVERIFY(answer.options() & QFileDialog::ShowDirsOnly);
        }
        QCOMPARE(path->text(), dir.path());
        QCOMPARE(open.dialog.folder, dir.path());
        {
            // An empty answer stands for cancelling the dialog.
            FileDialogAnswer cancel({});
            child<QPushButton>(open.dialog, "browsePB")->click();
            QVERIFY(cancel.answered());
        }
        // A cancel clears the path field but leaves folder at the last chosen directory.
        QVERIFY(path->text().isEmpty());
        QCOMPARE(open.dialog.folder, dir.path());
    }
};

QTEST_MAIN(TestSaveMergedFilesDialog)
#include "tst_savemergedfilesdialog.moc"

// The concatenation dialog: its form, the files gathered through Qt's own
// file dialog, the session path rules and the results read after exec().
#include "app/MergeFilesDialog.h"
#include "tests/gui/support/FileDialogAnswer.h"
#include "tests/gui/support/ModalAnswers.h"
#include "tests/gui/support/NamedChild.h"
#include "tests/gui/support/Screenshot.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using GuiTest::FileDialogAnswer;
using GuiTest::ModalAnswers;
using GuiTest::child;

namespace {

// Returns the list widget's rows in order, which is what the dialog holds before it copies them to
// files on accept.
QStringList listTexts(const MergeFilesDialog &dialog)
{
    QStringList texts;
    auto *list = child<QListWidget>(dialog, "fileList");
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// Opening for writing creates an empty file at the path; the file is closed when the QFile goes
// out of scope.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The dialog shown as during exec(), with its list filled as by "Add Files".
struct OpenDialog
{
    // open() shows the dialog without blocking as exec() would, so the test can drive it and read
    // its results. The files go straight into the list, not through the Add Files dialog.
    explicit OpenDialog(const QString &folder, const QStringList &files = {})
        : dialog(folder)
    {
        dialog.open();
        child<QListWidget>(dialog, "fileList")->addItems(files);
    }
    void typePath(const QString &path) { child<QLineEdit>(dialog, "groupName")->setText(path); }
    void pressOk() { child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click(); }

    MergeFilesDialog dialog;
};

} // namespace

class TestMergeFilesDialog : public QObject
{
    Q_OBJECT
private slots:
    // Checks the form's fixed properties exactly, then fills the list and the path field for a
    // screenshot.
    void form()
    {
        MergeFilesDialog dialog(QStringLiteral("/data"));
        QCOMPARE(dialog.objectName(), QStringLiteral("MergeFilesDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open and Concatenate Files"));
        QCOMPARE(dialog.size(), QSize(573, 237));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
        QCOMPARE(dialog.folder, QStringLiteral("/data"));
        // files and sessionPath stay empty until an accepted Ok fills them.
        QVERIFY(dialog.files.isEmpty() && dialog.sessionPath.isEmpty());

        auto *list = child<QListWidget>(dialog, "fileList");
        QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
        QVERIFY(list->alternatingRowColors());
        QVERIFY(!list->isSortingEnabled());
        QVERIFY(list->styleSheet().contains(QLatin1String("background-color: rgba(0, 159, 227, 10);")));
        QCOMPARE(child<QLineEdit>(dialog, "groupName")->styleSheet(),
                 QStringLiteral("background-color: rgba(0, 159, 227, 10);\n"));
        QCOMPARE(child<QLabel>(dialog, "label")->text(), QStringLiteral("Session Name Path"));
        const struct
        {
            const char *name;
            const char *toolTip;
            bool flat;
        } buttons[] = {{"addFilesPB", "Add Files", true}, {"removeFilesPB", "Remove Files", true},
                       {"browsePB", "Browse", false}};
        // All three buttons show only an icon with a tooltip. Add and Remove are flat, Browse is
        // not.
        for (const auto &expected : buttons) {
            auto *button = child<QPushButton>(dialog, expected.name);
            QVERIFY2(button, expected.name);
            QVERIFY(button->text().isEmpty());
            QCOMPARE(button->toolTip(), QLatin1String(expected.toolTip));
            QCOMPARE(button->isFlat(), expected.flat);
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(child<QPushButton>(dialog, "browsePB")->iconSize(), QSize(8, 8));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        list->addItems({QStringLiteral("/data/rat12/day1.ns5"), QStringLiteral("/data/rat12/day2.ns5")});
        child<QLineEdit>(dialog, "groupName")->setText(QStringLiteral("/data/rat12/days.cfs"));
        QVERIFY(!GuiTest::saveScreenshot(&dialog, QStringLiteral("merge-files-dialog")).isEmpty());
    }

    // sessionNameFor cuts the file name at its first dot and adds ".cfs", leaving dots in folder
    // names alone. For example, "/d/trial.2.cfs" is cut to "/d/trial" and becomes "/d/trial.cfs".
    // A cancelled choice ("") stays empty.
    void sessionNameFor_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cut at the first dot") << "/d/trial.2.cfs" << "/d/trial.cfs";
        QTest::newRow("suffix added") << "/d/trial" << "/d/trial.cfs";
        QTest::newRow("dot in the folder kept") << "/d/rat.12/trial" << "/d/rat.12/trial.cfs";
        QTest::newRow("cancelled") << "" << "";
    }

    void sessionNameFor()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(MergeFilesDialog::sessionNameFor(chosen), expected);
    }

    // Each row gives a path Ok must refuse. '@' is replaced by the test's temporary folder, and
    // withFiles says whether one file is listed. "@/taken" fails because adding ".cfs" turns it
    // into a folder that exists.
    void invalidSessionPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("empty, no files") << "" << false;
        QTest::newRow("bare name") << "session.cfs" << true;
        QTest::newRow("folder missing") << "@/missing/session.cfs" << true;
        QTest::newRow("root folder") << "/session.cfs" << true;
        QTest::newRow("current folder") << "./session.cfs" << true;
        QTest::newRow("ends in a slash") << "@/" << true;
        QTest::newRow("a folder with the suffix added") << "@/taken" << true;
    }

    void invalidSessionPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, withFiles);
        QTemporaryDir dir;
        // This folder exists so that the "@/taken" row, once ".cfs" is added, names a folder and
        // not a file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.cfs")));
        path.replace(QLatin1Char('@'), dir.path());
        // Even with an empty list an invalid path gets the warning. Compare emptyListRejects,
        // where a valid path with no files closes silently.
        const QStringList files = withFiles ? QStringList{dir.path() + QStringLiteral("/a.nev")} : QStringList{};

        OpenDialog open(dir.path(), files);
        open.typePath(path);
        ModalAnswers answer({QMessageBox::Ok});
        open.pressOk();
        QCOMPARE(answer.seen().size(), 1);
        QCOMPARE(answer.title(), QStringLiteral("Invalid Session Name Path"));
        QCOMPARE(answer.text(), QStringLiteral("Please assign a valid name path to the group of selected files."));
        QCOMPARE(answer.seen().first().icon, QMessageBox::Warning);
        // After the warning the dialog stays open with the list and the typed path untouched, so
        // the user can correct the path.
        QVERIFY(open.dialog.isVisible());
        QCOMPARE(listTexts(open.dialog), files);
        QCOMPARE(child<QLineEdit>(open.dialog, "groupName")->text(), path);
    }

    // ".cfs" is added unless the typed path already ends in exactly ".cfs", letter case included:
    // "s.txt" becomes "s.txt.cfs" and "s.CFS" becomes "s.CFS.cfs". Unlike sessionNameFor, nothing
    // is cut at a dot. Duplicate files and the list's order are kept as they are.
    void accepted_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sessionPath");
        QTest::newRow("one file of any type") << QStringList{"x.pl2"} << "s.cfs" << "s.cfs";
        QTest::newRow("same file twice") << QStringList{"a.ns5", "a.ns5"} << "s.cfs" << "s.cfs";
        QTest::newRow("list order kept") << QStringList{"b.nev", "a.nev", "c.nev"} << "s.cfs" << "s.cfs";
        QTest::newRow("suffix added when typed without") << QStringList{"a.ns5"} << "s" << "s.cfs";
        QTest::newRow("other suffix kept, cfs added") << QStringList{"a.ns5"} << "s.txt" << "s.txt.cfs";
        QTest::newRow("suffix compared exactly") << QStringList{"a.ns5"} << "s.CFS" << "s.CFS.cfs";
    }

    void accepted()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, typed);
        QFETCH(QString, sessionPath);
        QTemporaryDir dir;
        // The files are never created, so acceptance here rests on their names alone.
        for (QString &file : files)
            file.prepend(dir.path() + QLatin1Char('/'));

        OpenDialog open(dir.path(), files);
        open.typePath(dir.path() + QLatin1Char('/') + typed);
        // A responder with no answers still records every box, so an empty seen() proves no
        // message appeared.
        ModalAnswers answer;
        open.pressOk();
        QVERIFY(answer.seen().isEmpty());
        QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(open.dialog.files, files);
        QCOMPARE(open.dialog.sessionPath, dir.path() + QLatin1Char('/') + sessionPath);
    }

    // Extensions must match exactly: ".nev" and ".NEV" differ, and a file with no extension
    // differs from one with an extension. The third row shows that each file is compared, not just
    // the first two.
    void extensionMismatch_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("ns5 and ns6") << QStringList{"a.ns5", "b.ns6"};
        QTest::newRow("case differs") << QStringList{"a.nev", "b.NEV"};
        QTest::newRow("last of three differs") << QStringList{"a.nev", "b.nev", "c"};
    }

    void extensionMismatch()
    {
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        OpenDialog open(dir.path(), files);
        open.typePath(dir.path() + QStringLiteral("/s.cfs"));
        ModalAnswers answer({QMessageBox::Ok});
        open.pressOk();
        QCOMPARE(answer.seen().size(), 1);
        QCOMPARE(answer.title(), QStringLiteral("Extension mismatch"));
        QCOMPARE(answer.text(), QStringLiteral("The selected files have different file extensions and cannot be "
                                               "concatenated. Please review the list of selected files and try "
                                               "again."));
        QVERIFY(open.dialog.isVisible());
        // A refused Ok leaves files empty; only an accepted Ok fills it.
        QVERIFY(open.dialog.files.isEmpty());
        QCOMPARE(listTexts(open.dialog), files);
    }

    // With a valid path but no files, Ok closes the dialog as Rejected without any message and
    // leaves both results empty.
    void emptyListRejects()
    {
        QTemporaryDir dir;
        OpenDialog open(dir.path());
        open.typePath(dir.path() + QStringLiteral("/s.cfs"));
        ModalAnswers answer;
        open.pressOk();
        QVERIFY(answer.seen().isEmpty());
        QCOMPARE(open.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!open.dialog.isVisible());
        QVERIFY(open.dialog.sessionPath.isEmpty());
        QVERIFY(open.dialog.files.isEmpty());
    }

    // The results are set by hand first to show that Cancel clears them, and the list too.
    void cancelEmptiesEverything()
    {
        QTemporaryDir dir;
        OpenDialog open(dir.path(), {QStringLiteral("/d/a.nev")});
        open.typePath(dir.path() + QStringLiteral("/s.cfs"));
        open.dialog.files = QStringList{QStringLiteral("/d/a.nev")};
        open.dialog.sessionPath = QStringLiteral("/d/s.cfs");
        child<QDialogButtonBox>(open.dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(open.dialog.result(), int(QDialog::Rejected));
        QVERIFY(open.dialog.files.isEmpty());
        QVERIFY(open.dialog.sessionPath.isEmpty());
        QVERIFY(listTexts(open.dialog).isEmpty());
    }

    // A session file that exists is replaced only when the user says so.
    void existingSessionFile()
    {
        QTemporaryDir dir;
        const QString session = dir.path() + QStringLiteral("/s.cfs");
        // Typing "/s" below has ".cfs" added, so it names this existing file and brings up the
        // question.
        touch(session);
        const QStringList files{dir.path() + QStringLiteral("/a.nev")};
        {
            OpenDialog open(dir.path(), files);
            open.typePath(dir.path() + QStringLiteral("/s"));
            ModalAnswers answer({QMessageBox::No});
            open.pressOk();
            QCOMPARE(answer.seen().size(), 1);
            QCOMPARE(answer.seen().first().icon, QMessageBox::Question);
            QVERIFY(answer.text().contains(session));
            // The path is shown as plain text, so characters in it are not read as markup.
            QCOMPARE(answer.seen().first().textFormat, Qt::PlainText);
            QVERIFY(open.dialog.isVisible());
            QVERIFY(open.dialog.files.isEmpty());
        }
        {
            OpenDialog open(dir.path(), files);
            open.typePath(session);
            ModalAnswers answer({QMessageBox::Yes});
            open.pressOk();
            QCOMPARE(answer.seen().size(), 1);
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
            QCOMPARE(open.dialog.files, files);
            QCOMPARE(open.dialog.sessionPath, session);
        }
    }

    // Add Files goes through Qt's file dialog, answered here by FileDialogAnswer. The dialog's
    // caption, folder, options and filters are checked. Each answer is appended to the list,
    // duplicates included, and a cancelled dialog adds nothing. Remove deletes every selected row.
    void addAndRemoveFiles()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rat")));
        const QString a = dir.path() + QStringLiteral("/rat/a.ns5");
        const QString b = dir.path() + QStringLiteral("/rat/b.ns5");
        touch(a);
        touch(b);

        MergeFilesDialog dialog(dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            FileDialogAnswer answer({a, b});
            child<QPushButton>(dialog, "addFilesPB")->click();
            QVERIFY(answer.answered());
            QCOMPARE(answer.caption(), QStringLiteral("Please select one or more files to add"));
            QCOMPARE(answer.directory(), QDir(dir.path()).absolutePath());
            QVERIFY(answer.options() & QFileDialog::DontUseNativeDialog);
            QCOMPARE(answer.nameFilters(),
                     (QStringList{"Quarnvale files (*.nev *.ns*)", "Spike files (*.nev)",
                                  "Continuous data files (*.ns*)", "Plexon files (*.pl2)"}));
        }
        QCOMPARE(listTexts(dialog), (QStringList{a, b}));
        // After files are added, folder follows the folder the chosen files are in.
        QCOMPARE(dialog.folder, dir.path() + QStringLiteral("/rat"));
        {
            FileDialogAnswer answer({a});
            child<QPushButton>(dialog, "addFilesPB")->click();
        }
        QCOMPARE(listTexts(dialog), (QStringList{a, b, a}));
        {
            FileDialogAnswer cancel({});
            child<QPushButton>(dialog, "addFilesPB")->click();
            QVERIFY(cancel.answered());
        }
        QCOMPARE(listTexts(dialog), (QStringList{a, b, a}));

        auto *list = child<QListWidget>(dialog, "fileList");
        // The list allows several rows to be selected at once, so both copies of a are removed
        // together, leaving only b.
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        child<QPushButton>(dialog, "removeFilesPB")->click();
        QCOMPARE(listTexts(dialog), (QStringList{b}));
    }

    // Browse sets the path field to sessionNameFor of the chosen file and moves folder there. A
    // cancelled dialog empties the field but leaves folder unchanged.
    void browseSessionName()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rat.12")));
        const QString folder = dir.path() + QStringLiteral("/rat.12");
        MergeFilesDialog dialog(dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *name = child<QLineEdit>(dialog, "groupName");
        {
            FileDialogAnswer answer({folder + QStringLiteral("/trial.2.cfs")});
            child<QPushButton>(dialog, "browsePB")->click();
            QVERIFY(answer.answered());
            QCOMPARE(answer.caption(), QStringLiteral("Select Concatenated File Session Location"));
            QCOMPARE(answer.nameFilters(), QStringList{QStringLiteral("Concatenated File Sessions (*.cfs)")});
            QVERIFY(answer.options() & QFileDialog::DontUseNativeDialog);
        }
        QCOMPARE(name->text(), folder + QStringLiteral("/trial.cfs"));
        QCOMPARE(dialog.folder, folder);
        {
            FileDialogAnswer cancel({});
            child<QPushButton>(dialog, "browsePB")->click();
            QVERIFY(cancel.answered());
        }
        QVERIFY(name->text().isEmpty());
        QCOMPARE(dialog.folder, folder);
    }
};

QTEST_MAIN(TestMergeFilesDialog)
#include "tst_mergefilesdialog.moc"

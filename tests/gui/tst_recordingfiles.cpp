// The file-level steps of opening and saving without a window: the recent-files
// list and its round trip through the preferences, session folders and what is
// removed from them, concatenated file sessions, the NEV files offered beside
// continuous ones, the output names of "Save As...", and which import signals
// belong to the open recording.
#include "app/ImportTracker.h"
#include "app/RecordingFiles.h"
#include "app/SaveTargets.h"
#include "app/SessionFolder.h"
#include "files/FileInterface.h"
#include "model/ConfigModel.h"
#include "support/ModalAnswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly) && f.write(content) == content.size(), qPrintable(path));
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestRecordingFiles : public QObject
{
    Q_OBJECT
private slots:
    void addRecent_data();
    void addRecent();
    void removeRecent();
    void preferencesRoundTrip();
    void sessionFolderOf_data();
    void sessionFolderOf();
    void removingASessionFolderKeepsTheUsersFiles();
    void unreadableSessionIsSetAside();
    void relatedNevFiles_data();
    void relatedNevFiles();
    void concatenatedSessionRoundTrip();
    void outputPath_data();
    void outputPath();
    void outputsThatAreSources();
    void importSignals_data();
    void importSignals();
};

static QStringList numbered(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("/d/f%1.ns5").arg(i);
    return list;
}

void TestRecordingFiles::addRecent_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("nothing opened yet") << QStringList{"/a"} << QString() << QStringList{"/a"};
    QTest::newRow("new file goes first") << QStringList{"/a", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
    QTest::newRow("reopened file moves first") << QStringList{"/a", "/b", "/c"} << "/c"
                                               << QStringList{"/c", "/a", "/b"};
    QTest::newRow("paths compared exactly") << QStringList{"/A"} << "/a" << QStringList{"/a", "/A"};
    QTest::newRow("eleventh drops the oldest") << numbered(1, 10) << "/new" << (QStringList{"/new"} + numbered(1, 9));
    QTest::newRow("reopening the tenth drops nothing") << numbered(1, 10) << "/d/f10.ns5"
                                                       << (QStringList{"/d/f10.ns5"} + numbered(1, 9));
    QTest::newRow("duplicates loaded from a file collapse")
        << QStringList{"/a", "/b", "/a"} << "/a" << QStringList{"/a", "/b"};
}

void TestRecordingFiles::addRecent()
{
    QFETCH(QStringList, before);
    QFETCH(QString, lastFile);
    QFETCH(QStringList, after);
    RecordingFiles files;
    files.recentFiles = before;
    files.lastFile = lastFile;
    files.addRecent();
    QCOMPARE(files.recentFiles, after);
}

void TestRecordingFiles::removeRecent()
{
    RecordingFiles files;
    files.recentFiles = QStringList{"/a", "/b", "/a"};
    QVERIFY(files.removeRecent(QStringLiteral("/a")));
    QCOMPARE(files.recentFiles, (QStringList{"/b", "/a"}));
    QVERIFY(!files.removeRecent(QStringLiteral("/c")));
    QCOMPARE(files.recentFiles, (QStringList{"/b", "/a"}));
}

void TestRecordingFiles::preferencesRoundTrip()
{
    ConfigModel *config = ConfigModel::instance();
    RecordingFiles saved;
    saved.lastPath = QStringLiteral("/data/day 1");
    saved.recentFiles = QStringList{"/data/a&b.ns5", "/data/c#d.nev", "/data/e%20f.ns5"};
    saved.saveToPreferences(config);

    RecordingFiles loaded;
    loaded.loadFromPreferences(config);
    QCOMPARE(loaded.lastPath, saved.lastPath);
    QCOMPARE(loaded.recentFiles, saved.recentFiles);
}

void TestRecordingFiles::sessionFolderOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("recording") << "/data/rec/day1.ns5" << "/data/rec/day1-ns5";
    QTest::newRow("concatenated session") << "/data/rec/all.cfs" << "/data/rec/all-cfs";
    QTest::newRow("last dot of the name") << "/data/a.b.ns5" << "/data/a.b-ns5";
    QTest::newRow("dot in a parent folder only") << "/data/v1.2/rec" << "/data/v1.2/rec-rec";
}

void TestRecordingFiles::sessionFolderOf()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(SessionFolder::of(path), folder);
}

void TestRecordingFiles::removingASessionFolderKeepsTheUsersFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("rec-ns5");
    QVERIFY(SessionFolder::make(folder));
    const QStringList program{"Events", "SpikeChannel0", "SpikeChannel0.b", "SpikeChannel12", "channel0",
                              "channel12", "channelModel.xml"};
    const QStringList users{".hidden", "SpikeChannel0.bak", "channel", "channel-1", "channelA", "notes.txt"};
    for (const QString &name : program + users)
        touch(folder + '/' + name);
    QVERIFY(QDir(folder).mkdir("figures"));
    touch(folder + "/figures/channel0");
    // A link named like a channel file goes as a link; its target stays.
    touch(dir.filePath("elsewhere"));
    QVERIFY(QFile::link(dir.filePath("elsewhere"), folder + "/channel3"));

    QVERIFY(!SessionFolder::removeProgramFiles(folder));
    QStringList kept = users + QStringList{"figures"};
    kept.sort();
    QCOMPARE(entries(folder), kept);
    QCOMPARE(entries(folder + "/figures"), QStringList{"channel0"});
    QVERIFY(QFileInfo::exists(dir.filePath("elsewhere")));

    // A folder holding only the program's files goes with them.
    const QString clean = dir.filePath("clean-ns5");
    QVERIFY(SessionFolder::make(clean));
    for (const QString &name : program)
        touch(clean + '/' + name);
    QVERIFY(SessionFolder::removeProgramFiles(clean));
    QVERIFY(!QFileInfo::exists(clean));
}

void TestRecordingFiles::unreadableSessionIsSetAside()
{
    QTemporaryDir dir;
    touch(dir.filePath("channelModel.xml"), "<KIVO");
    const QString first = SessionFolder::setAsideSession(dir.path());
    QCOMPARE(first, dir.filePath("channelModel-unreadable.xml"));
    touch(dir.filePath("channelModel.xml"), "<KIVO again");
    const QString second = SessionFolder::setAsideSession(dir.path());
    QCOMPARE(second, dir.filePath("channelModel-unreadable-2.xml"));
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<KIVO"));
    // Set aside, it is no longer one of the program's files.
    QVERIFY(!FileInterface::isSessionFileName(QFileInfo(first).fileName()));
    QVERIFY(SessionFolder::setAsideSession(dir.path()).isEmpty()); // nothing left to set aside
}

void TestRecordingFiles::relatedNevFiles_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("related");
    QTest::addColumn<bool>("asked");
    QTest::newRow("continuous file with its NEV") << QStringList{"a.ns5"} << QStringList{"a.ns5", "a.nev"}
                                                  << QStringList{"a.nev"} << true;
    QTest::newRow("NEV chosen already") << QStringList{"a.ns5", "b.NEV"} << QStringList{"a.ns5", "a.nev", "b.NEV"}
                                        << QStringList{} << false;
    QTest::newRow("low-rate file") << QStringList{"a.ns2"} << QStringList{"a.ns2", "a.nev"} << QStringList{}
                                   << false;
    QTest::newRow("PL2 file") << QStringList{"a.pl2"} << QStringList{"a.pl2", "a.nev"} << QStringList{} << false;
    QTest::newRow("no NEV beside") << QStringList{"a.ns5"} << QStringList{"a.ns5"} << QStringList{} << false;
    QTest::newRow("only one of two has its NEV")
        << QStringList{"a.ns5", "b.ns5"} << QStringList{"a.ns5", "b.ns5", "a.nev"} << QStringList{"a.nev"} << false;
}

void TestRecordingFiles::relatedNevFiles()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, present);
    QFETCH(QStringList, related);
    QFETCH(bool, asked);
    QTemporaryDir dir;
    for (const QString &name : present)
        touch(dir.filePath(name));
    QStringList chosenPaths, relatedPaths;
    for (const QString &name : chosen)
        chosenPaths << dir.filePath(name);
    for (const QString &name : related)
        relatedPaths << dir.filePath(name);
    QCOMPARE(RecordingFiles::findRelatedNevFiles(chosenPaths), relatedPaths);

    // The question lists every file; No keeps the choice as it was.
    GuiTest::ModalAnswers answers;
    if (asked) {
        answers.button(QMessageBox::Yes);
        QCOMPARE(RecordingFiles::askRelatedFiles(chosenPaths), relatedPaths);
        answers.button(QMessageBox::No);
        QCOMPARE(RecordingFiles::askRelatedFiles(chosenPaths), QStringList());
        QCOMPARE(answers.titles(), (QStringList{"Open NEV File(s)", "Open NEV File(s)"}));
        QVERIFY(answers.seen().first().text.endsWith('\n' + relatedPaths.join('\n')));
    } else {
        QCOMPARE(RecordingFiles::askRelatedFiles(chosenPaths), QStringList());
        QVERIFY(answers.seen().isEmpty());
    }
}

void TestRecordingFiles::concatenatedSessionRoundTrip()
{
    QTemporaryDir dir;
    const QStringList files{dir.filePath("day 1.ns5"), dir.filePath("d\u00e9j\u00e0.ns5"), dir.filePath("c.nev")};
    const QString session = dir.filePath("all.cfs");
    QVERIFY(RecordingFiles::createSessionFolder(files, session));
    QVERIFY(QFileInfo(dir.filePath("all-cfs")).isDir());
    RecordingFiles record;
    QCOMPARE(record.readFileList(session), files);
    QVERIFY(record.concatenated);
    // A second write replaces the list.
    QVERIFY(RecordingFiles::writeSessionFile(files.mid(1), session));
    QCOMPARE(record.readFileList(session), files.mid(1));

    // Any other path stands for itself, and nothing is written for it.
    const QString single = dir.filePath("one.ns5");
    QVERIFY(RecordingFiles::writeSessionFile(files, single));
    QVERIFY(!QFileInfo::exists(single));
    QCOMPARE(record.readFileList(single), QStringList{single});
    QVERIFY(!record.concatenated);
    QVERIFY(!RecordingFiles::writeSessionFile(files, QString()));

    // A session file without lines is refused with a box.
    touch(dir.filePath("empty.cfs"), QByteArray());
    GuiTest::ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    QCOMPARE(record.readFileList(dir.filePath("empty.cfs")), QStringList());
    QCOMPARE(answers.titles(), QStringList{"Empty file"});
}

void TestRecordingFiles::outputPath_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("output");
    const QStringList filters = SaveTargets::filter().split(";;");
    QCOMPARE(filters.size(), 4);
    QTest::newRow("typed without suffix") << "/d/result" << filters[1] << "/d/result.mat";
    QTest::newRow("suffix of another format") << "/d/result.nev" << filters[2] << "/d/result.csv";
    QTest::newRow("any suffix replaced") << "/d/out.txt" << filters[2] << "/d/out.csv";
    QTest::newRow("cut at the last dot") << "/d/out.v2.txt" << filters[3] << "/d/out.v2.nex";
    QTest::newRow("dotted folder kept") << "/d/v1.2/out" << filters[0] << "/d/v1.2/out.nev";
    QTest::newRow("right suffix kept") << "/d/v1.2/out.nev" << filters[0] << "/d/v1.2/out.nev";
    QTest::newRow("suffix compared by case") << "/d/out.NEV" << filters[0] << "/d/out.nev";
    QTest::newRow("suffix without its dot") << "/d/resultnev" << filters[0] << "/d/resultnev.nev";
}

void TestRecordingFiles::outputPath()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, output);
    QCOMPARE(SaveTargets::outputPath(chosen, SaveTargets::suffixOfFilter(filter)), output);
}

void TestRecordingFiles::outputsThatAreSources()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString source = dir.filePath("rec.nev");
    touch(source);
    QVERIFY(QFile::link(source, dir.filePath("link.nev")));
    const QStringList sources{source};
    const QStringList outputs{dir.filePath("sub/../rec.nev"), dir.filePath("link.nev"), dir.filePath("other.nev"),
                              dir.filePath("sub/rec.nev")};
    QCOMPARE(SaveTargets::sourcesAmong(outputs, sources), outputs.mid(0, 2));
    QCOMPARE(SaveTargets::existing(outputs), outputs.mid(0, 2));

    GuiTest::ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    QVERIFY(!SaveTargets::confirm({dir.filePath("link.nev")}, sources));
    QCOMPARE(answers.seen().value(0).text,
             QStringLiteral("The current file(s) cannot be overwritten. Please choose a different file name(s)."));
    // An existing output is replaced only after a Yes; a new one needs no question.
    touch(dir.filePath("other.nev"));
    answers.button(QMessageBox::No);
    QVERIFY(!SaveTargets::confirm({dir.filePath("other.nev"), dir.filePath("new.nev")}, sources));
    answers.button(QMessageBox::Yes);
    QVERIFY(SaveTargets::confirm({dir.filePath("other.nev")}, sources));
    QVERIFY(SaveTargets::confirm({dir.filePath("new.nev")}, sources));
    QCOMPARE(answers.titles(), (QStringList{"Error", "Replace File(s)", "Replace File(s)"}));
    QVERIFY(answers.seen().at(1).text.endsWith(dir.filePath("other.nev")));
}

// Events: S import started, C recording closed, F<n> first-channel signal
// with channel n (- for -1), E end signal. Expected: one letter per signal,
// a accepted, i ignored.
void TestRecordingFiles::importSignals_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("expected");
    QTest::newRow("import of the open recording") << "S F2 E" << "aa";
    QTest::newRow("no data: no end follows") << "S F- E" << "ai";
    QTest::newRow("closed before the first channel") << "S C F0 E" << "ii";
    QTest::newRow("closed before the end") << "S F0 C E" << "ai";
    QTest::newRow("replaced before the first channel") << "S C S F0 F1 E E" << "iaia";
    QTest::newRow("replaced, the late end after the new one's") << "S F0 C S F1 E E" << "aaia";
    QTest::newRow("failed late import sends no end") << "S C S F- F1 E" << "iaa";
    QTest::newRow("signals without an import") << "F0 E" << "ii";
}

void TestRecordingFiles::importSignals()
{
    QFETCH(QString, events);
    QFETCH(QString, expected);
    ImportTracker tracker;
    QString got;
    for (const QString &e : events.split(' ')) {
        if (e == "S")
            tracker.started();
        else if (e == "C")
            tracker.closed();
        else if (e == "E")
            got += tracker.acceptImported() ? 'a' : 'i';
        else
            got += tracker.acceptFirstChannel(e.mid(1) == "-" ? -1 : e.mid(1).toInt()) ? 'a' : 'i';
    }
    QCOMPARE(got, expected);
}

QTEST_MAIN(TestRecordingFiles)
#include "tst_recordingfiles.moc"

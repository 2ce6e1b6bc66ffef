// The recent-files list: newest first, no duplicates, at most ten, and its
// round trip through the preferences.
#include "app/RecordingFiles.h"
#include "model/ConfigModel.h"

#include <QtTest>

class TestRecordingFiles : public QObject
{
    Q_OBJECT
private slots:
    void addRecent_data();
    void addRecent();
    void removeRecent();
    void preferencesRoundTrip();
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

QTEST_MAIN(TestRecordingFiles)
#include "tst_recordingfiles.moc"

// The update server's version file read against this build's version 1.3.0.
#include "app/MainWindow.h"
#include "app/VersionList.h"

#include <QtTest>

// Needed so that the Result enum can be a test data column.
Q_DECLARE_METATYPE(VersionList::Result)

class TestVersionList : public QObject
{
    Q_OBJECT
private slots:
    void check_data()
    {
        using R = VersionList::Result;
        QTest::addColumn<QString>("text");
        QTest::addColumn<VersionList::Result>("expected");
        QTest::newRow("same version") << "VER 1.3.0" << R::UpToDate;
        QTest::newRow("newer patch") << "VER 1.3.1" << R::Newer;
        QTest::newRow("newer minor") << "VER 1.4.0" << R::Newer;
        QTest::newRow("newer major") << "VER 2.0.0" << R::Newer;
        // The major field is compared first, so the larger minor of 0.9.9 does not make it newer
        // than 1.3.0.
        QTest::newRow("older major, larger minor") << "VER 0.9.9" << R::UpToDate;
        // 10 > 3 as numbers, although "1.10.0" sorts before "1.3.0" as text.
        QTest::newRow("minor compared as a number") << "VER 1.10.0" << R::Newer;
        QTest::newRow("all entries older") << "VER 1.2.9 1.3.0" << R::UpToDate;
        QTest::newRow("any newer entry decides") << "VER 1.2.9 1.3.5" << R::Newer;
        // Only three-field entries count, so 1.2.0 alone decides the result.
        QTest::newRow("two and four fields ignored") << "VER 1.3 1.3.0.1 1.2.0" << R::UpToDate;
        QTest::newRow("line break at the end") << "VER 1.3.0\n" << R::UpToDate;
        QTest::newRow("entries on separate lines") << "VER 1.2.0\r\n1.5.0\r\n" << R::Newer;
        // The second "VER" is removed as well, so 1.4.0 is read as an entry.
        QTest::newRow("repeated prefix removed") << "VER 1.2.0 VER 1.4.0" << R::Newer;
        // The prefix is optional.
        QTest::newRow("without prefix, same version") << "1.3.0" << R::UpToDate;
        QTest::newRow("without prefix, newer") << "1.4.0" << R::Newer;
        QTest::newRow("without prefix, any newer entry decides") << "1.2.9 1.3.5\n" << R::Newer;
        QTest::newRow("without prefix, entries older") << "1.2.9\r\n1.3.0\r\n" << R::UpToDate;
        // Lower-case "ver" is not taken as the prefix; it is skipped as an entry, and 1.4.0 still
        // counts.
        QTest::newRow("prefix in lower case is an ignored entry") << "ver 1.4.0" << R::Newer;
        // Not a version file: never "up to date".
        QTest::newRow("empty") << "" << R::Invalid;
        QTest::newRow("prefix alone") << "VER " << R::Invalid;
        QTest::newRow("without prefix, no three-field entry") << "1.3 1.3.0.1" << R::Invalid;
        QTest::newRow("without prefix, words only") << "Service Unavailable" << R::Invalid;
        QTest::newRow("only two and four fields") << "VER 1.3 1.3.0.1" << R::Invalid;
        QTest::newRow("field not a number") << "VER 1.x.0" << R::Invalid;
        // The tags make the text invalid even though a three-field version appears inside them.
        QTest::newRow("a web page") << "<html><body>VER 9.9.9</body></html>" << R::Invalid;
    }

    void check()
    {
        QFETCH(QString, text);
        QFETCH(VersionList::Result, expected);
        QCOMPARE(VersionList::check(text), expected);
        // Any result other than UpToDate, including Invalid, makes isUpToDate false.
        QCOMPARE(MainWindow::isUpToDate(text), expected == VersionList::Result::UpToDate);
    }
};

QTEST_GUILESS_MAIN(TestVersionList)
#include "tst_versionlist.moc"

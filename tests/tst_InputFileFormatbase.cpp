// The reader factory: format codes of suffixes and the readers made per path.
#include "files/InputFileFormatbase.h"

#include <QtTest>
#include <memory>

// Each test below builds its readers from a path through the free functions, so no recording has
// to exist except where opening is tested.
class TestInputFileFormatbase : public QObject
{
    Q_OBJECT
private slots:
    // The rows show that matching ignores case and that any suffix containing "ns" counts as NSx,
    // so "trans" gives NsxFormat. "plx" and the empty suffix give UnsupportedFormat.
    void inputFormatOf_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("format");
        QTest::newRow("NS5") << "NS5" << int(NsxFormat);
        QTest::newRow("ns6") << "ns6" << int(NsxFormat);
        QTest::newRow("Ns2") << "Ns2" << int(NsxFormat);
        QTest::newRow("trans contains ns") << "trans" << int(NsxFormat);
        QTest::newRow("NEV") << "NEV" << int(NevFormat);
        QTest::newRow("pl2") << "pl2" << int(Pl2Format);
        QTest::newRow("txt") << "txt" << int(UnsupportedFormat);
        QTest::newRow("plx") << "plx" << int(UnsupportedFormat);
        QTest::newRow("empty") << "" << int(UnsupportedFormat);
    }
    void inputFormatOf()
    {
        QFETCH(QString, suffix);
        QFETCH(int, format);
        // The enum is cast to int so both sides of QCOMPARE have the same type as the int column.
        QCOMPARE(int(::inputFormatOf(suffix)), format);
    }

    // The kinds column holds each reader's kind() in the order the factory returns them. A PL2
    // path yields two readers, kind 0 before kind 1.
    void createInputFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVector<int>>("formats");
        QTest::addColumn<QVector<int>>("kinds");
        QTest::newRow("nev") << "/data/rec.nev" << QVector<int>{NevFormat} << QVector<int>{1};
        QTest::newRow("ns5") << "/data/rec.ns5" << QVector<int>{NsxFormat} << QVector<int>{0};
        QTest::newRow("pl2 gives two, continuous first")
            << "/data/rec.pl2" << QVector<int>{Pl2Format, Pl2Format} << QVector<int>{0, 1};
        // An unsupported suffix gives an empty list, not an error.
        QTest::newRow("txt gives none") << "/data/notes.txt" << QVector<int>{} << QVector<int>{};
    }
    void createInputFiles()
    {
        QFETCH(QString, path);
        QFETCH(QVector<int>, formats);
        QFETCH(QVector<int>, kinds);
        // The factory hands back raw pointers that the caller owns.
        const QVector<InputFileFormatbase *> readers = ::createInputFiles(path);
        // The readers are wrapped before any check, so a failing QCOMPARE, which returns early,
        // still deletes them.
        std::vector<std::unique_ptr<InputFileFormatbase>> owned(readers.begin(), readers.end());
        QCOMPARE(readers.size(), formats.size());
        for (int i = 0; i < readers.size(); ++i) {
            QCOMPARE(int(readers[i]->formatCode()), formats[i]);
            QCOMPARE(int(readers[i]->kind()), kinds[i]);
            QCOMPARE(readers[i]->fileName(), path);
            // A freshly made reader is not opened and reports no channels until it reads its file.
            QVERIFY(!readers[i]->isOpen());
            QCOMPARE(readers[i]->channelCount(), 0);
        }
    }

    void relatedSuffixes()
    {
        // Both the order and the leading dots are part of the expected list.
        QCOMPARE(relatedFileSuffixes(), (QStringList{".ns1", ".ns2", ".nev", ".pl"}));
    }

    void openingAMissingFileNamesIt()
    {
        // The temporary directory is empty, so the ".ns5" path inside it names a file that does
        // not exist.
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.ns5");
        for (InputFileFormatbase *reader : ::createInputFiles(path)) {
            // Ownership is taken before the checks so an early return from QVERIFY does not leak
            // the reader.
            std::unique_ptr<InputFileFormatbase> owned(reader);
            QVERIFY(!reader->openFile());
            QVERIFY2(reader->errorText().startsWith("Error opening " + path), qPrintable(reader->errorText()));
            QVERIFY(!reader->isOpen());
        }
    }
};

QTEST_GUILESS_MAIN(TestInputFileFormatbase)
#include "tst_InputFileFormatbase.moc"

// The output file set: routing of packets over a concatenation's files, and
// outputs that replace their targets only when complete.
#include "files/OutputFileSet.h"
#include "support/ChannelRows.h"
#include "support/LeBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Returns an empty array when the file cannot be opened, so a missing target reads the same as an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written; the tests use it to seed targets
// whose old content they check later.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QStringList listing(const QString &folder)
{
    // Includes hidden entries and sorts by name, so any leftover file beside a target, even a
    // hidden one, makes a listing comparison fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Range i covers ticks 100*i up to 100*(i+1), and its last field is also 100*i; the tests below
// show that field being subtracted from each packet's timestamp, e.g. tick 150 is written as 50 in
// part1.
QList<FileRange> threeRanges(const QString &folder, const QString &suffix)
{
    QList<FileRange> ranges;
    for (int i = 0; i < 3; ++i)
        ranges << FileRange{folder + QString("/part%1.%2").arg(i).arg(suffix), quint64(100 * i),
                            quint64(100 * (i + 1)), quint64(100 * i)};
    return ranges;
}

// One channel (row 0) with unit 0, saved through the set's call order up to
// the packets.
bool openSet(OutputFileSet &set)
{
    // Channel 0 is the only saved channel. A packet size of 16 matches the NEV spike and event
    // packets built in eventsRoutedAndRebased, which are 16 bytes each.
    if (!set.createOutputFiles())
        return false;
    set.writeHeaders({0}, 30000, 30000, 16);
    set.setPacketSize(16);
    return set.openAll();
}

} // namespace

class TestOutputFileSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void spikesRoutedHalfOpen();
    void eventsRoutedAndRebased();
    void commitReplacesTargetsOnly();
    void failedSaveLeavesTargetsUntouched_data();
    void failedSaveLeavesTargetsUntouched();
    void unwritableTargets_data();
    void unwritableTargets();
    void failureWhileFinishing_data();
    void failureWhileFinishing();
};

void TestOutputFileSet::init()
{
    // Runs before every test: one channel row (row 0) with unit 0, so SavedSpike{0, 0, ts} always
    // has a row to go to.
    ChannelRows::reset(1);
    ChannelRows::giveUnits(0, {0});
}

void TestOutputFileSet::spikesRoutedHalfOpen()
{
    QTemporaryDir dir;
    OutputFileSet set(threeRanges(dir.path(), "csv"), OutputCsv);
    QVERIFY2(openSet(set), qPrintable(set.errorText()));
    // One open file per range.
    QCOMPARE(set.fileCount(), 3);
    // A packet at a range's first tick belongs to that range; beyond the last
    // range it goes to the last file.
    const QVector<quint64> stamps{0, 99, 100, 199, 200, 300, 1000};
    // Routing: 0 and 99 go to part0; 100 and 199 to part1; 200, 300 and 1000 to part2. The first
    // file whose range holds a tick takes it, and 1000 lies past every range.
    for (quint64 ts : stamps)
        QVERIFY(set.writePacket(SavedSpike{0, 0, ts}, QVector<qint16>()));
    // After the packet at 1000 the set points at the last file, index 2.
    QCOMPARE(set.currentFile(), 2);
    QVERIFY(set.finishAll());
    // The targets are only read after the commit, because before it the data sits in files beside
    // them.
    QVERIFY(set.commitOutputFiles());
    // After rebasing: part0 keeps 0 and 99; part1 gets 100-100 and 199-100; part2 gets 200-200,
    // 300-200 and 1000-200, which gives 0, 100 and 800.
    const QStringList expected{"0, 0, 0, 99\n", "0, 0, 0, 99\n", "0, 0, 0, 100, 800\n"};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QString::fromLatin1(readAll(dir.filePath(QString("part%1.csv").arg(i)))),
                 "Channel, Unit, Timestamps \n" + expected.at(i));
    // The commit leaves only the three targets; no temporary files remain.
    QCOMPARE(listing(dir.path()), (QStringList{"part0.csv", "part1.csv", "part2.csv"}));
}

void TestOutputFileSet::eventsRoutedAndRebased()
{
    QTemporaryDir dir;
    OutputFileSet set(threeRanges(dir.path(), "nev"), OutputNev);
    QVERIFY2(openSet(set), qPrintable(set.errorText()));
    // A 16-byte little-endian event: 32-bit timestamp, 16-bit id, a zero 16-bit field and two
    // fixed 32-bit words.
    auto event = [](quint32 ts, quint16 id) { return LeBytes().u32(ts).u16(id).u16(0).u32(0xabcdef01).u32(7).bytes(); };
    // e50 goes to part0. e100 and e150 go to part1, where they are rebased to 0 and 50.
    const QByteArray e50 = event(50, 0), e100 = event(100, 3000), e150 = event(150, 0);
    QVERIFY(set.writePacket(50, e50.constData(), e50.size()));
    QVERIFY(set.writePacket(100, e100.constData(), e100.size()));
    // A spike at tick 120 lands in part1 between the two events and is stored with timestamp 20.
    QVERIFY(set.writePacket(SavedSpike{0, 0, 120}, QVector<qint16>{-2, 3, 4, 5}));
    QVERIFY(set.writePacket(150, e150.constData(), e150.size()));
    // Rebasing works on the set's own bytes; the caller's buffer keeps timestamp 100.
    QCOMPARE(e100, event(100, 3000)); // the caller's packet stays as it was
    QVERIFY(set.finishAll());
    QVERIFY(set.commitOutputFiles());

    // Every part starts with 336 + 96 = 432 bytes of headers, whatever packets it holds.
    const int dataStart = 336 + 32 * 3;
    // The expected packet stores channel row 0 as 1, and zero in both single-byte fields, followed
    // by the four samples.
    const QByteArray spike = LeBytes().u32(20).u16(1).u8(0).u8(0).i16(-2).i16(3).i16(4).i16(5).bytes();
    QCOMPARE(readAll(dir.filePath("part0.nev")).mid(dataStart), event(50, 0));
    // Packets keep their write order within a file: event (100 to 0), spike (120 to 20), event
    // (150 to 50).
    QCOMPARE(readAll(dir.filePath("part1.nev")).mid(dataStart), event(0, 3000) + spike + event(50, 0));
    QCOMPARE(readAll(dir.filePath("part2.nev")).mid(dataStart), QByteArray());
    // A range that receives no packet still gets a complete file made of headers alone.
    QCOMPARE(readAll(dir.filePath("part2.nev")).size(), dataStart);
}

void TestOutputFileSet::commitReplacesTargetsOnly()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("rec.nev");
    QVERIFY(writeText(target, "old"));
    // The folder that opening rec.nev makes stays: a save never removes a folder.
    QVERIFY(QDir(dir.path()).mkdir("rec-nev"));
    // This file's content is checked after the commit to prove the folder was left alone.
    QVERIFY(writeText(dir.filePath("rec-nev/channel0"), "session"));

    // A single range over ticks 0 to 1000 with no rebasing.
    OutputFileSet set({FileRange{target, 0, 1000, 0}}, OutputNev);
    QVERIFY2(openSet(set), qPrintable(set.errorText()));
    QVERIFY(set.writePacket(SavedSpike{0, 0, 5}, QVector<qint16>(4, 1)));
    QVERIFY(set.finishAll());
    // Until the commit the target is the old file; the new one is beside it.
    QCOMPARE(readAll(target), QByteArray("old"));
    // The three entries are the old rec.nev, the rec-nev folder and the new output beside the
    // target.
    QCOMPARE(listing(dir.path()).size(), 3);
    QVERIFY2(set.commitOutputFiles(), qPrintable(set.errorText()));
    QVERIFY(readAll(target).startsWith("NEURALEV"));
    // Headers for one channel plus the single 16-byte spike.
    QCOMPARE(readAll(target).size(), 336 + 3 * 32 + 16);
    // The new file has taken the target's name, and nothing else is left over.
    QCOMPARE(listing(dir.path()), (QStringList{"rec-nev", "rec.nev"}));
    QCOMPARE(readAll(dir.filePath("rec-nev/channel0")), QByteArray("session"));
}

void TestOutputFileSet::failedSaveLeavesTargetsUntouched_data()
{
    QTest::addColumn<int>("format");
    // When false, the test calls deleteOutputFiles; when true, it relies only on the set's
    // destructor to remove the partial outputs.
    QTest::addColumn<bool>("destroyOnly");
    QTest::newRow("csv, spike without row, abandoned") << int(OutputCsv) << false;
    QTest::newRow("nex, spike without variable, abandoned") << int(OutputNex) << false;
    QTest::newRow("nev, spike of unsaved channel, set destroyed") << int(OutputNev) << true;
    QTest::newRow("mat, timestamp beyond 32 bits, set destroyed") << int(OutputMat) << true;
}

void TestOutputFileSet::failedSaveLeavesTargetsUntouched()
{
    QFETCH(int, format);
    QFETCH(bool, destroyOnly);
    QTemporaryDir dir;
    // Each target is seeded with content unique to it, so a swap or an overwrite would show.
    const QList<FileRange> ranges = threeRanges(dir.path(), "out");
    for (const FileRange &r : ranges)
        QVERIFY(writeText(r.name, "old " + r.name.toLatin1()));
    {
        OutputFileSet set(ranges, format);
        QVERIFY2(openSet(set), qPrintable(set.errorText()));
        // Two good spikes go into part0 and part1 first, so those files already hold data when the
        // save fails.
        QVERIFY(set.writePacket(SavedSpike{0, 0, 10}, QVector<qint16>(4, 1)));
        QVERIFY(set.writePacket(SavedSpike{0, 0, 110}, QVector<qint16>(4, 1)));
        // Each format's refusal: MAT gets a timestamp past 32 bits; NEV gets channel 1, which
        // writeHeaders never saved; CSV and NEX get unit 9, which row 0 lacks.
        const SavedSpike bad = format == OutputMat ? SavedSpike{0, 0, 0x200000000ull}
                             : format == OutputNev ? SavedSpike{1, 0, 150}
                                                   : SavedSpike{0, 9, 150};
        // The refusal is reported as a false return with error text set, not by an exception.
        QVERIFY(!set.writePacket(bad, QVector<qint16>(4, 1)));
        QVERIFY(!set.errorText().isEmpty());
        if (!destroyOnly)
            set.deleteOutputFiles();
    }
    // Whether the outputs were deleted or the set was destroyed, the seeded targets are unchanged
    // and no extra file remains.
    for (const FileRange &r : ranges)
        QCOMPARE(readAll(r.name), "old " + r.name.toLatin1());
    QCOMPARE(listing(dir.path()), (QStringList{"part0.out", "part1.out", "part2.out"}));
}

void TestOutputFileSet::unwritableTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("parent is a file") << "file";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("read-only folder") << "readonly";
}

void TestOutputFileSet::unwritableTargets()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(writeText(dir.filePath("first.csv"), "old"));
    // The default "missing" case points into a folder that does not exist.
    QString second = dir.filePath("missing/second.csv");
    if (kind == "file") {
        QVERIFY(writeText(dir.filePath("plain"), "x"));
        second = dir.filePath("plain/second.csv");
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("second.csv"));
        second = dir.filePath("second.csv");
    } else if (kind == "readonly") {
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        // Owner read and execute without write, so creating a file inside should fail.
        QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        second = dir.filePath("locked/second.csv");
        // Some users, for example root, can still write there; write permission is restored before
        // skipping so the temporary folder can be removed.
        if (writeText(dir.filePath("locked/probe"), "x")) {
            QFile::remove(dir.filePath("locked/probe"));
            QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into read-only folders");
        }
    }
    // Taken before the set exists, to prove a failed create leaves nothing behind.
    const QStringList before = listing(dir.path());
    {
        OutputFileSet set({FileRange{dir.filePath("first.csv"), 0, 10, 0}, FileRange{second, 10, 20, 10}},
                          OutputCsv);
        // The first range could be created, but the failure on the second must undo it.
        QVERIFY(!set.createOutputFiles());
        QVERIFY2(set.errorText().contains(second), qPrintable(set.errorText()));
        // No file is kept open after the failure.
        QCOMPARE(set.fileCount(), 0);
        QCOMPARE(listing(dir.path()), before);
    }
    QCOMPARE(readAll(dir.filePath("first.csv")), QByteArray("old"));
    // Write permission is restored so QTemporaryDir can delete the folder.
    if (kind == "readonly")
        QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestOutputFileSet::failureWhileFinishing_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("nev") << int(OutputNev);
    QTest::newRow("csv") << int(OutputCsv);
    QTest::newRow("nex") << int(OutputNex);
    // Not MAT: the HDF5 library keeps a file whose close failed and crashes
    // closing it again at exit. A MAT file that cannot be made is tested with
    // the writer.
}

// The file-size limit makes every write beyond 64 KiB fail, for any user;
// the writers hold their packets until they finish, so the failure shows
// there and must not pass for a success.
void TestOutputFileSet::failureWhileFinishing()
{
#ifdef Q_OS_UNIX
    QFETCH(int, format);
    QTemporaryDir dir;
    const QString target = dir.filePath("big.out");
    QVERIFY(writeText(target, "old"));
    // One range up to 2^30 ticks, so all 20000 spikes below fall into the same file.
    OutputFileSet set({FileRange{target, 0, 1u << 30, 0}}, format);
    QVERIFY2(openSet(set), qPrintable(set.errorText()));
    // 20000 spikes far exceed 64 KiB in every listed format, yet no write may fail here while the
    // writers are still holding packets.
    for (quint64 i = 0; i < 20000; ++i)
        QVERIFY(set.writePacket(SavedSpike{0, 0, 1000000 + i}, QVector<qint16>(4, 1)));

    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit small = old;
    // Only the soft limit is lowered, so the saved old limit can be restored.
    small.rlim_cur = 64 * 1024;
    // Without ignoring SIGXFSZ, the first write over the limit would kill the test process instead
    // of returning an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool finished = set.finishAll();
    // The limit and the handler are restored before any QVERIFY, because a failed check returns
    // early and would leave the process limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!finished);
    QVERIFY(!set.errorText().isEmpty());
    // Deleting after a failed finish removes the partial output and keeps the old target.
    set.deleteOutputFiles();
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(listing(dir.path()), QStringList{"big.out"});
#else
    QSKIP("needs a file-size limit");
#endif
}

QTEST_GUILESS_MAIN(TestOutputFileSet)
#include "tst_OutputFileSet.moc"

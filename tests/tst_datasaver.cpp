/*
 * Tests the saver jobs that FileInterface creates for exporting an opened recording: which paths
 * get a saver at all, that a NEV export puts spikes and non-neural packets in one time order, that
 * targets overlapping the opened recordings or the session folder are refused without being
 * touched, and that a cancel before writing leaves the previous file alone. initTestCase writes a
 * three-channel synthetic recording, then opens and imports it once for every test. Each test
 * exports through save(), which runs the saver on the global thread pool and waits for its queued
 * finished signal before reading the first reported error.
 */
#include "files/DataSaver.h"
#include "files/FileInterface.h"
#include "model/ChannelConfigModel.h"
#include "support/RecordingFixture.h"
#include "support/SyntheticRecording.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <QtTest>

namespace {

using RecordingFixture::fileBytes;

// One packet's header fields: a little-endian 32-bit timestamp at the packet start and a 16-bit id
// right after it; nevInTimeOrder treats id 0 as a non-neural packet and any other id as channel +
// 1.
struct Packet
{
    quint32 timestamp;
    quint16 id;
};

// The data packets of a NEV image, read by their header fields alone.
QVector<Packet> nevPackets(const QByteArray &nev)
{
    QVector<Packet> out;
    // The fields read at offsets 12 and 16 need at least 20 bytes; a shorter image yields no
    // packets.
    if (nev.size() < 20)
        return out;
    // Offset of the first packet, then the fixed size of every packet.
    const quint32 start = qFromLittleEndian<quint32>(nev.constData() + 12);
    const quint32 size = qFromLittleEndian<quint32>(nev.constData() + 16);
    // Stops at the first packet that would run past the end; a size below 8 yields nothing and
    // also keeps a zero size from looping forever. Example: start 100, size 48, image of 244 bytes
    // gives packets at 100, 148 and 196, and 244 + 48 exceeds 244.
    for (qint64 at = start; size >= 8 && at + size <= nev.size(); at += size)
        out << Packet{qFromLittleEndian<quint32>(nev.constData() + at), qFromLittleEndian<quint16>(nev.constData() + at + 4)};
    return out;
}

} // namespace

// Shares one imported recording across all tests, so each test removes its output to keep later
// directory counts right.
class TestDataSaver : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The process-wide instance; closeAll in cleanupTestCase ends what initTestCase opened.
    FileInterface *m_files = nullptr;
    std::unique_ptr<SyntheticRecording> m_recording;
    QStringList m_paths;
    // The non-neural packet count the NEV export is expected to add beside the spikes.
    int m_events = 0;

    // Runs a save to the paths on the pool; the error it reported, if any.
    QString save(const QStringList &paths, bool cancelFirst = false)
    {
        // Null for paths with no supported saver, as createSaverByExtension checks.
        DataSaver *saver = m_files->createSaver(paths);
        if (!saver)
            return QStringLiteral("no saver");
        // The job emits finished() on its pool thread; it reaches this thread
        // queued, behind the errors it reported before it.
        bool ended = false;
        // The lambda runs on this thread through the receiver, and its connection ends when the
        // receiver goes out of scope.
        QObject receiver;
        connect(saver, &DataSaver::finished, &receiver, [&ended] { ended = true; }, Qt::QueuedConnection);
        // Made before the job starts so no error emitted by the pool thread is missed.
        QSignalSpy errors(m_files, &FileInterface::error);
        if (cancelFirst)
            saver->cancel();
        // Starts the job at pool priority 5.
        QThreadPool::globalInstance()->start(saver, 5);
        QElapsedTimer waited;
        waited.start();
        while (!ended) {
            // After 30 s the test gets "no end" instead of hanging.
            if (waited.elapsed() > 30000)
                return QStringLiteral("no end");
            QTest::qWait(20);
        }
        // One more event pass delivers anything still queued behind finished().
        QCoreApplication::processEvents();
        // The error's second argument carries the message; only the first error counts.
        return errors.isEmpty() ? QString() : errors.first().at(1).toString();
    }

private slots:
    void initTestCase()
    {
        m_files = FileInterface::instance();
        SyntheticRecording::Options o;
        o.channels = 3;
        o.samples = 20000;
        o.spikesPerUnit = 8;
        m_recording = std::make_unique<SyntheticRecording>(o);
        const NevFileWriter nev = m_recording->nev(4);
        // One non-neural event per four spikes, matching the argument given to nev().
        m_events = m_recording->spikes().size() / 4;
        m_paths = RecordingFixture::write(m_dir.filePath("rec"), *m_recording, &nev);
        // The import then starts from an empty channel model.
        ChannelConfigModel::instance()->clear();
        QVERIFY(m_files->openFiles(m_paths, FileInterface::sessionFolderOf(m_paths.first())));
        // Created before importFiles so a fileImported emitted during the import is still caught.
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
    }

    void cleanupTestCase() { m_files->closeAll(); }

    void createSaverByExtension_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("made");
        // The NEV extension is matched regardless of case.
        QTest::newRow("upper-case NEV") << QStringList{"/tmp/x.NEV"} << true;
        QTest::newRow("csv") << QStringList{"/tmp/x.csv"} << true;
        QTest::newRow("text") << QStringList{"/tmp/x.txt"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }

    void createSaverByExtension()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, made);
        // Owned here, since a saver that never runs on the pool would otherwise be leaked.
        std::unique_ptr<DataSaver> saver(m_files->createSaver(paths));
        QCOMPARE(saver != nullptr, made);
    }

    // Spikes of every channel and the non-neural packets come out in one time order.
    void nevInTimeOrder()
    {
        const QString out = m_dir.filePath("out.nev");
        QCOMPARE(save({out}), QString());
        const QVector<Packet> packets = nevPackets(fileBytes(out));
        QCOMPARE(packets.size(), m_recording->spikes().size() + m_events);
        int spikes = 0;
        for (int i = 0; i < packets.size(); ++i) {
            if (i > 0)
                QVERIFY(packets[i].timestamp >= packets[i - 1].timestamp);
            // Spikes are matched in order against the recording's list, so that list must be
            // sorted by sample; channel 0 maps to id 1.
            if (packets[i].id != 0) {
                const auto &s = m_recording->spikes()[spikes++];
                QCOMPARE(qint64(packets[i].timestamp), s.sample);
                QCOMPARE(int(packets[i].id), s.channel + 1);
            }
        }
        QCOMPARE(spikes, m_recording->spikes().size());
        // Only the output is left beside the recordings: no temporary file.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 3);
        // Removed so later tests see the directory as initTestCase left it.
        QFile::remove(out);
    }

    void refusedTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        // Targets are relative to the temporary directory that holds the recording.
        QTest::newRow("an opened recording") << QStringLiteral("rec.nev") << QStringLiteral("is one of the opened recordings");
        QTest::newRow("inside the session folder")
            << QStringLiteral("rec-ns5/out.csv") << QStringLiteral("lies inside the session folder");
    }

    void refusedTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, error);
        const QString path = m_dir.filePath(target);
        // Compared after the save to prove the refused target was not written.
        const QByteArray before = fileBytes(path);
        const QStringList folderBefore = QDir(m_files->sessionFolder()).entryList(QDir::Files);
        const QString text = save({path});
        QVERIFY2(text.contains(error), qPrintable(text));
        QCOMPARE(fileBytes(path), before);
        // The session folder must gain no file either.
        QCOMPARE(QDir(m_files->sessionFolder()).entryList(QDir::Files), folderBefore);
    }

    // A save cancelled before it writes leaves the previous file as it was and
    // reports nothing.
    void cancelBeforeWritingChangesNoFile()
    {
        const QString out = m_dir.filePath("kept.csv");
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        // All entries, directories included, so no leftover of any kind slips through.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Cancelled before the pool runs it: no error and no write.
        QCOMPARE(save({out}, true), QString());
        QCOMPARE(fileBytes(out), QByteArray("old"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QFile::remove(out);
    }
};

QTEST_GUILESS_MAIN(TestDataSaver)
#include "tst_datasaver.moc"

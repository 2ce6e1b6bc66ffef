#include "files/ChannelFileAccess.h"
#include "files/CdFile.h"
#include "files/EvFile.h"
#include "files/FileInterface.h"
#include "files/SdFile.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "support/ChannelRows.h"
#include "support/ProbeWorker.h"
#include "support/RecordingFixture.h"
#include "support/SyntheticRecording.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray bytesOf(const QVector<qint16> &samples)
{
    QByteArray b(samples.size() * 2, '\0');
    qToLittleEndian<qint16>(samples.constData(), samples.size(), b.data());
    return b;
}

using RecordingFixture::fileBytes;

} // namespace

class TestFileInterface : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FileInterface *m_files = nullptr;
    std::unique_ptr<SyntheticRecording> m_recording;
    QStringList m_paths;
    QString m_folder;
    int m_extraEvents = 0;

    // A recording of `channels` x `samples` as NSx with a matching NEV (a
    // non-neural packet after every fifth spike, and one of id 3000 at the end).
    void writeRecording(int channels, qint64 samples)
    {
        SyntheticRecording::Options o;
        o.channels = channels;
        o.samples = samples;
        o.spikesPerUnit = 6;
        m_recording = std::make_unique<SyntheticRecording>(o);
        NevFileWriter nev = m_recording->nev(5);
        nev.addEvent(quint32(samples - 1), 3000);
        m_extraEvents = 1;
        const QString base = m_dir.filePath(QStringLiteral("rec%1").arg(channels * 1000000 + samples));
        m_paths = RecordingFixture::write(base, *m_recording, &nev);
        m_folder = FileInterface::sessionFolderOf(m_paths.first());
    }

    void open()
    {
        QVERIFY2(m_files->openFiles(m_paths, m_folder), qPrintable(m_files->errorText()));
    }

    void importAndWait()
    {
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
    }

    QVector<SyntheticRecording::Spike> spikesOf(int channel) const
    {
        QVector<SyntheticRecording::Spike> out;
        for (const auto &s : m_recording->spikes())
            if (s.channel == channel)
                out << s;
        return out;
    }

    // Every continuous file holds exactly its channel; every spike file the
    // channel's spikes with their waveforms.
    void verifyImported()
    {
        const int channels = m_recording->options().channels;
        for (int c = 0; c < channels; ++c) {
            QCOMPARE(fileBytes(m_folder + "/channel" + QString::number(c)), bytesOf(m_recording->channel(c)));
            QVERIFY(ChannelRows::get(c, ColCDFileInit).toBool());
            QVERIFY(ChannelRows::get(c, ColSdFileInit).toBool());
            ProbeWorker reader(WorkerSpikeSlice, c, 3);
            SdFile *sd = m_files->openSpikeFile(c, QIODevice::ReadOnly, &reader);
            QVERIFY(sd);
            const auto expected = spikesOf(c);
            QCOMPARE(int(sd->recordCount()), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                QVERIFY(sd->readRecord(quint32(i)));
                QCOMPARE(qint64(sd->record().timestamp), expected[i].sample);
                QCOMPARE(sd->record().samples, m_recording->waveform(expected[i]));
            }
            m_files->closeSpikeFile(c, &reader);
        }
    }

private slots:
    void initTestCase()
    {
        m_files = FileInterface::instance();
        ConfigModel::instance()->setValue(ConfigModel::DeletionOfChannelFiles, QStringLiteral("false"));
    }

    void init()
    {
        m_files->closeAll();
        ChannelConfigModel::instance()->clear();
    }

    void sessionFolderOf_data()
    {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("folder");
        QTest::newRow("extension") << "/data/rec/day1.ns5" << "/data/rec/day1-ns5";
        QTest::newRow("last dot only") << "/data/rec/a.b.nev" << "/data/rec/a.b-nev";
        QTest::newRow("dot in a parent folder") << "/data/my.rec/day1" << "/data/my.rec/day1-day1";
        QTest::newRow("concatenation") << "/data/rec/all.cfs" << "/data/rec/all-cfs";
    }

    void sessionFolderOf()
    {
        QFETCH(QString, recording);
        QFETCH(QString, folder);
        QCOMPARE(FileInterface::sessionFolderOf(recording), folder);
    }

    void importCopiesEveryChannel()
    {
        writeRecording(3, 20000);
        open();
        QSignalSpy first(m_files, &FileInterface::sucessImportingFile);
        importAndWait();
        QCOMPARE(first.count(), 1);
        QCOMPARE(first.at(0).at(0).toInt(), 0);
        verifyImported();

        // The events file holds the non-neural packets only, in recording order.
        const QByteArray ev = fileBytes(m_folder + "/Events");
        QVERIFY(ev.size() > EvFile::HeaderSize);
        const quint32 count = qFromLittleEndian<quint32>(ev.constData() + 16);
        const quint32 first32 = qFromLittleEndian<quint32>(ev.constData() + 8);
        QCOMPARE(int(count), m_recording->spikes().size() / 5 + m_extraEvents);
        QCOMPARE(ev.size(), int(first32 + count * 104));
        quint32 last = 0;
        for (quint32 i = 0; i < count; ++i) {
            const char *p = ev.constData() + first32 + i * 104;
            const quint16 id = qFromLittleEndian<quint16>(p + 4);
            QVERIFY(id == 0 || id > 2048);
            QVERIFY(qFromLittleEndian<quint32>(p) >= last);
            last = qFromLittleEndian<quint32>(p);
        }
        QVERIFY(ChannelConfigModel::instance()->rootValue(RootData::KeyCDFileInit, Qt::UserRole).toBool());
    }

    // A pass stopped by a yield leaves the file incomplete at its read cursor; the
    // import then goes on from there and nothing is copied twice.
    void yieldedPassesResumeWithoutCopyingTwice()
    {
        writeRecording(2, 5000);
        open();
        ProbeWorker blocker(WorkerTimeSlice, 1, 3);
        QVERIFY(m_files->diskAccess().acquire(&blocker, -1));
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());

        CdFile *cd = m_files->openContinuousFileForWriting(1, &blocker);
        QVERIFY(cd);
        blocker.setYieldRequested(true);
        QVERIFY(blocker.copyContinuous(&m_files->inputFileSet(), cd));
        QCOMPARE(cd->writtenSamples(), quint64(512));
        QVERIFY(!cd->isComplete());
        QCOMPARE(cd->inputCursor(), quint64(512) << 32);
        m_files->closeContinuousFile(1, &blocker);

        SdFile *sd = m_files->openSpikeFileForWriting(1, &blocker);
        QVERIFY(sd);
        QVERIFY(blocker.copySpikes(&m_files->inputFileSet(), sd));
        QCOMPARE(sd->writtenRecords(), quint32(1));
        QVERIFY(!sd->isComplete());
        m_files->closeSpikeFile(1, &blocker);
        blocker.setYieldRequested(false);
        m_files->diskAccess().release(&blocker);

        QVERIFY(imported.wait(30000));
        verifyImported();
    }

    // Ranges of a channel the import has not reached: near ones are copied into
    // the session file first, far ones read from the recording.
    void readContinuousExtendsOrReadsAhead()
    {
        writeRecording(2, 20000);
        open();
        ProbeWorker job(WorkerTimeSlice, 1, 3);
        QVERIFY(m_files->diskAccess().acquire(&job, -1));  // the import waits meanwhile
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(m_files->hasContinuousFile(1));
        const QVector<qint16> &channel = m_recording->channel(1);

        struct Step { quint64 start; int count; quint64 written; };
        const Step steps[] = {
            {0, 100, 512},        // extend: one block passes the range's end
            {15000, 100, 512},    // far ahead: straight from the recording
            {600, 100, 1024},     // extend again from where the copy stopped
            {0, 10000, 20000},    // the rest is near: the whole channel
        };
        for (const Step &s : steps) {
            QVector<qint16> out;
            QCOMPARE(m_files->readContinuous(1, &job, out, s.start, s.count), s.count);
            QCOMPARE(out, channel.mid(int(s.start), s.count));
            QCOMPARE(fileBytes(m_folder + "/channel1").size(), int(2 * s.written));
        }
        QVERIFY(m_files->continuousFileComplete(1));
        m_files->diskAccess().release(&job);
        QVERIFY(imported.wait(30000));
        verifyImported();
    }

    // A detection-priority job asking for a channel during the import gets it
    // complete; the import yields to it and still copies every channel exactly.
    void jobDuringImportGetsItsChannel()
    {
        writeRecording(6, 200000);
        open();
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        ProbeWorker detection(WorkerTimeScan, 5, 2);
        CdFile *cd = m_files->openContinuousFile(5, QIODevice::ReadOnly, &detection);
        QVERIFY(cd);
        QVERIFY(cd->isComplete());
        QVector<qint16> samples;
        QCOMPARE(cd->readSamplesAt(samples, 0, 200000), qint64(200000));
        QCOMPARE(samples, m_recording->channel(5));
        m_files->closeContinuousFile(5, &detection);
        QVERIFY(!detection.isCancelled());
        QVERIFY(imported.wait(30000));
        verifyImported();
    }

    // Closing while the import waits for the disk: the import is cancelled before
    // copying anything, still reports its end, and the files stay.
    void closeDuringImport()
    {
        writeRecording(2, 5000);
        open();
        ProbeWorker blocker(WorkerTimeSlice, 0, 3);
        QVERIFY(m_files->diskAccess().acquire(&blocker, -1));
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QFuture<bool> closing = QtConcurrent::run([this] { return m_files->closeAll(); });
        QTRY_VERIFY(blocker.isCancelled());
        m_files->diskAccess().release(&blocker);
        closing.waitForFinished();
        QVERIFY(closing.result());
        // The end may have arrived already while the cancel was awaited.
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, 10000);
        for (int c = 0; c < 2; ++c)
            QVERIFY(!ChannelRows::get(c, ColCDFileInit).toBool());
        QVERIFY(QFile::exists(m_folder + "/channel0"));
        QVERIFY(QFile::exists(m_folder + "/SpikeChannel1"));
        QCOMPARE(m_files->channelFileAccess()->openContinuousFile(0, 1, &blocker), nullptr);
    }

    void deletionRemovesOnlyTheProgramsFiles_data()
    {
        QTest::addColumn<bool>("foreignFile");
        QTest::newRow("folder of program files only") << false;
        QTest::newRow("folder with a file of the user") << true;
    }

    void deletionRemovesOnlyTheProgramsFiles()
    {
        QFETCH(bool, foreignFile);
        writeRecording(2, 3000);
        open();
        importAndWait();
        QFile notes(m_folder + "/notes.txt");
        if (foreignFile) {
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("keep");
            notes.close();
        }
        ConfigModel::instance()->setValue(ConfigModel::DeletionOfChannelFiles, QStringLiteral("true"));
        m_files->closeAll();
        ConfigModel::instance()->setValue(ConfigModel::DeletionOfChannelFiles, QStringLiteral("false"));
        QCOMPARE(QDir(m_folder).exists(), foreignFile);
        if (foreignFile) {
            QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{"notes.txt"});
            QCOMPARE(fileBytes(notes.fileName()), QByteArray("keep"));
        }
        QVERIFY(m_files->sessionFolder().isEmpty());
    }

    // Opening the recording again with its editing session: complete files are
    // kept as they are, one that lost samples is copied again.
    void continuedSessionKeepsCompleteFiles()
    {
        writeRecording(3, 8000);
        open();
        importAndWait();
        ChannelConfigModel *model = ChannelConfigModel::instance();
        const QString session = m_folder + "/channelModel.xml";
        m_files->closeAll();
        QVERIFY2(model->saveXml(session, false), qPrintable(model->xmlError()));
        {
            QFile f(m_folder + "/channel0");  // a mark the import would overwrite
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(10);
            f.write("\x7f\x7f", 2);
        }
        QVERIFY(QFile::resize(m_folder + "/channel2", 100));
        model->clear();
        QVERIFY2(model->loadSession(session), qPrintable(model->xmlError()));
        open();
        importAndWait();
        const QByteArray marked = fileBytes(m_folder + "/channel0");
        QCOMPARE(marked.mid(10, 2), QByteArray("\x7f\x7f", 2));
        QCOMPARE(fileBytes(m_folder + "/channel2"), bytesOf(m_recording->channel(2)));
        ProbeWorker reader(WorkerSpikeSlice, 1, 3);
        SdFile *sd = m_files->openSpikeFile(1, QIODevice::ReadOnly, &reader);
        QVERIFY(sd);
        QCOMPARE(int(sd->recordCount()), spikesOf(1).size());
        m_files->closeSpikeFile(1, &reader);
    }

    // A recording that ends early: the channel copy stops without marking the
    // file complete, says why, and the import ends instead of trying forever.
    void unreadableRecordingLeavesChannelsIncomplete()
    {
        writeRecording(2, 6000);
        open();
        QVERIFY(QFile::resize(m_paths[0], QFileInfo(m_paths[0]).size() - 2000));
        importAndWait();
        for (int c = 0; c < 2; ++c) {
            QVERIFY(!ChannelRows::get(c, ColCDFileInit).toBool());
            QVERIFY2(!ChannelRows::get(c, ColLastError).toString().isEmpty(), qPrintable(QString::number(c)));
            QVERIFY(!m_files->continuousFileComplete(c));
        }
        // A job that needs the channel is refused rather than given part of it.
        ProbeWorker detection(WorkerTimeScan, 0, 2);
        QCOMPARE(m_files->openContinuousFile(0, QIODevice::ReadOnly, &detection), nullptr);
        QVERIFY(detection.isCancelled());
        // The spikes were complete in the NEV and are all there.
        ProbeWorker reader(WorkerSpikeSlice, 0, 3);
        SdFile *sd = m_files->openSpikeFile(0, QIODevice::ReadOnly, &reader);
        QVERIFY(sd);
        QCOMPARE(int(sd->recordCount()), spikesOf(0).size());
        m_files->closeSpikeFile(0, &reader);
    }

    // A session folder that cannot be made refuses the opening before anything
    // else: no rows, no session files, and the reason in the service's text.
    void sessionFolderThatCannotBeMade_data()
    {
        QTest::addColumn<bool>("readOnlyParent");
        QTest::newRow("a file in the folder's place") << false;
        QTest::newRow("a parent folder without write permission") << true;
    }
    void sessionFolderThatCannotBeMade()
    {
        QFETCH(bool, readOnlyParent);
        writeRecording(2, 2500);
        const QString parent = QFileInfo(m_folder).absolutePath();
        if (readOnlyParent) {
            QFile::Permissions before = QFile::permissions(parent);
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
            QTemporaryDir probe(parent + "/probe");
            const bool writable = probe.isValid();
            if (writable) {
                QFile::setPermissions(parent, before);
                QSKIP("the user may write into any folder");
            }
            const bool opened = m_files->openFiles(m_paths, m_folder);
            QFile::setPermissions(parent, before);
            QVERIFY(!opened);
        } else {
            QVERIFY(QDir().mkpath(parent));
            QFile blocker(m_folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            QVERIFY(!m_files->openFiles(m_paths, m_folder));
            QVERIFY(QFile::remove(m_folder));
        }
        QCOMPARE(m_files->errorText(), QString("Error creating the session folder."));
        QCOMPARE(ChannelConfigModel::instance()->rowCount(), 0);
        QVERIFY(!QFileInfo(m_folder).isDir());
    }

    // A spike index that cannot be made stops the import before it starts,
    // with the reason as the service's error text.
    void spikeIndexThatCannotBeMade()
    {
        writeRecording(2, 2600);
        open();
        QVERIFY(QDir(m_folder).mkpath("SpikeChannel1.b"));
        QSignalSpy started(m_files, &FileInterface::sucessImportingFile);
        QVERIFY(!m_files->importFiles());
        QVERIFY2(m_files->errorText().contains("SpikeChannel1.b"), qPrintable(m_files->errorText()));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().toInt(), -1);
        QVERIFY(QDir(m_folder).rmdir("SpikeChannel1.b"));
    }

    void jobsOfAnEarlierSessionAreRefused()
    {
        writeRecording(2, 3000);
        open();
        importAndWait();
        ProbeWorker stale(WorkerSpikeSlice, 0, 3);
        m_files->closeAll();
        ChannelConfigModel::instance()->clear();
        open();
        importAndWait();
        QCOMPARE(m_files->openSpikeFile(0, QIODevice::ReadOnly, &stale), nullptr);
        QVERIFY(stale.isCancelled());
        ProbeWorker fresh(WorkerSpikeSlice, 0, 3);
        QVERIFY(m_files->openSpikeFile(0, QIODevice::ReadOnly, &fresh));
        m_files->closeSpikeFile(0, &fresh);
    }

    void cleanupTestCase() { m_files->closeAll(); }
};

QTEST_GUILESS_MAIN(TestFileInterface)
#include "tst_fileinterface.moc"

// The import copies every channel's continuous samples in shared passes over
// the recordings; these tests hold it to what the channel-by-channel copy
// promises: the same bytes, yielding mid-pass, channels finished or extended
// on demand meanwhile, cancelling, and read errors reported per row; and the
// spike pass takes its files' locks in one order only.
#include "files/CdFile.h"
#include "files/ContinuousImportPass.h"
#include "files/FileInterface.h"
#include "files/SdFile.h"
#include "files/SpikeImportPass.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "support/ChannelRows.h"
#include "support/ProbeWorker.h"
#include "support/RecordingFixture.h"
#include "support/SyntheticRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

QByteArray bytesOf(const QVector<qint16> &samples)
{
    QByteArray b(samples.size() * 2, '\0');
    qToLittleEndian<qint16>(samples.constData(), samples.size(), b.data());
    return b;
}

using RecordingFixture::fileBytes;

// One taking or letting go of a session file's lock.
struct LockStep
{
    int row = 0;
    bool taken = false;
};

// A spike file that writes down every taking and letting go of its lock.
class LockLoggingSdFile : public SdFile
{
public:
    LockLoggingSdFile(const QString &path, int row, QVector<LockStep> *log)
        : SdFile(path, row)
        , m_log(log)
    {
    }

    bool open(OpenMode mode) override
    {
        const bool opened = SdFile::open(mode);
        if (opened)
            m_log->append({channel(), true});
        return opened;
    }

    void close() override
    {
        const bool held = holdsLock();
        SdFile::close();
        if (held)
            m_log->append({channel(), false});
    }

private:
    QVector<LockStep> *m_log;
};

// Every lock the log shows taken while a later row's was held, as "row after
// later row": the takings that make a second lock order.
QStringList takenOutOfRowOrder(const QVector<LockStep> &log)
{
    QStringList wrong;
    std::set<int> held;
    for (const LockStep &step : log) {
        if (!step.taken) {
            held.erase(step.row);
            continue;
        }
        if (!held.empty() && *held.rbegin() > step.row)
            wrong << QStringLiteral("%1 after %2").arg(step.row).arg(*held.rbegin());
        held.insert(step.row);
    }
    return wrong;
}

// Blocks the calling thread (the import's) until done() holds; the test
// thread meanwhile serves nothing, so this waits on other threads only.
void waitOnThisThread(const std::function<bool()> &done)
{
    for (int i = 0; i < 10000 && !done(); ++i)
        QThread::msleep(1);
}

} // namespace

class TestImportPass : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FileInterface *m_files = nullptr;
    std::unique_ptr<SyntheticRecording> m_recording;
    QStringList m_paths;
    QString m_folder;
    int m_fixture = 0;

    // The recording split over `files` NSx files, each of `packets` packets
    // 1000 ticks apart: a concatenation with pauses; with spikes, each NSx file
    // has a NEV file beside it holding the spikes that start in its part.
    void writeConcatenation(int channels, qint64 samples, int files, int packets, bool spikes = false)
    {
        SyntheticRecording::Options o;
        o.channels = channels;
        o.samples = samples;
        o.spikesPerUnit = 4;
        m_recording = std::make_unique<SyntheticRecording>(o);
        m_paths.clear();
        const QString base = m_dir.filePath(QStringLiteral("rec%1").arg(++m_fixture));
        for (int f = 0; f < files; ++f) {
            NsxFileWriter w;
            w.channels = NsxFileWriter::numberedChannels(channels);
            w.timeOrigin[5] = quint16(w.timeOrigin[5] + f);
            const qint64 first = samples * f / files, end = samples * (f + 1) / files;
            quint32 timestamp = 0;
            for (int p = 0; p < packets; ++p) {
                const qint64 a = first + (end - first) * p / packets, b = first + (end - first) * (p + 1) / packets;
                NsxFileWriter::Packet packet;
                packet.timestamp = timestamp;
                packet.samples = m_recording->interleaved(a, b - a);
                w.packets << packet;
                timestamp += quint32(b - a) + 1000;
            }
            const QString path = base + QStringLiteral("-%1.ns5").arg(f);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(w.packetForm()), qint64(w.packetForm().size()));
            m_paths << path;
            if (!spikes)
                continue;
            NevFileWriter nev;
            nev.extendedHeaders = m_recording->nev(0).extendedHeaders;
            nev.timeOrigin[5] = quint16(nev.timeOrigin[5] + f);
            int n = 0;
            for (const SyntheticRecording::Spike &spike : m_recording->spikes()) {
                if (spike.sample < first || spike.sample >= end)
                    continue;
                nev.addSpike(quint32(spike.sample - first), quint16(spike.channel + 1), quint8(spike.unit),
                             m_recording->waveform(spike));
                if (++n % 5 == 0)
                    nev.addEvent(quint32(spike.sample - first), 0);
            }
            const QString nevPath = base + QStringLiteral("-%1.nev").arg(f);
            QFile nevOut(nevPath);
            QVERIFY(nevOut.open(QIODevice::WriteOnly));
            QCOMPARE(nevOut.write(nev.image()), qint64(nev.image().size()));
            m_paths << nevPath;
        }
        m_folder = FileInterface::sessionFolderOf(m_paths.first());
    }

    void open()
    {
        QVERIFY2(m_files->openFiles(m_paths, m_folder), qPrintable(m_files->errorText()));
    }

    QByteArray channelFile(int row) const { return fileBytes(m_folder + "/channel" + QString::number(row)); }

    void verifyEveryChannel()
    {
        for (int c = 0; c < m_recording->options().channels; ++c) {
            QCOMPARE(channelFile(c), bytesOf(m_recording->channel(c)));
            QVERIFY(ChannelRows::get(c, ColCDFileInit).toBool());
            QVERIFY(ChannelRows::get(c, ColLastError).toString().isEmpty());
        }
    }

    // Runs `action` on the import's thread once, right after the import has
    // appended a block that took a channel's progress past its first report.
    QMetaObject::Connection onFirstProgress(std::function<void()> action)
    {
        auto fired = std::make_shared<std::atomic<bool>>(false);
        return connect(
            ChannelConfigModel::instance(), &ChannelConfigModel::channelProgressChanged, this,
            [fired, action](int, int, int percent) {
                if (percent < 100 && !fired->exchange(true))
                    action();
            },
            Qt::DirectConnection);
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

    // The import's files against the recording and against the channel-by-channel
    // copy of the same recording, byte for byte.
    void filesEqualTheChannelByChannelCopy_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("packets");
        QTest::addColumn<qint64>("samples");
        QTest::newRow("one file with pauses") << 1 << 3 << qint64(13001);
        QTest::newRow("three files") << 3 << 1 << qint64(20000);
        QTest::newRow("three files with pauses") << 3 << 4 << qint64(30011);
        QTest::newRow("whole blocks only") << 2 << 1 << qint64(4 * ContinuousImportPass::Block);
    }

    void filesEqualTheChannelByChannelCopy()
    {
        QFETCH(int, files);
        QFETCH(int, packets);
        QFETCH(qint64, samples);
        writeConcatenation(5, samples, files, packets, true);
        open();
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
        verifyEveryChannel();
        for (int c = 0; c < 5; ++c)
            QVERIFY(ChannelRows::get(c, ColSdFileInit).toBool());

        QTemporaryDir reference;
        ProbeWorker copier(WorkerExtractSingleCdFile, 0, 3);
        for (int c = 0; c < 5; ++c) {
            CdFile file(reference.filePath(QStringLiteral("channel%1").arg(c)), c);
            file.setExpectedSamples(quint64(m_files->inputFileSet().channelSampleCount(c)));
            QVERIFY(file.openForWriting());
            while (!file.isComplete())
                QVERIFY(copier.copyContinuous(&m_files->inputFileSet(), &file));
            file.close();
            QCOMPARE(channelFile(c), fileBytes(file.fileName()));

            SdFile spikes(reference.filePath(QStringLiteral("SpikeChannel%1").arg(c)), c);
            QVERIFY(spikes.openIndex(false));
            QVERIFY(spikes.openForWriting());
            while (!spikes.isComplete())
                QVERIFY(copier.copySpikes(&m_files->inputFileSet(), &spikes));
            spikes.close();
            for (const QString suffix : {"", ".b"}) {
                const QByteArray imported = fileBytes(m_folder + "/SpikeChannel" + QString::number(c) + suffix);
                QVERIFY(imported.size() > 0);
                QCOMPARE(imported, fileBytes(spikes.fileName() + suffix));
            }
        }
    }

    // The shared spike pass stopped after one spike, twice, with one row's own
    // copy moving it ahead in between: every file goes on from its own cursor,
    // and the import ends with each channel's spikes exactly once.
    void spikePassResumesEveryFileFromItsCursor()
    {
        writeConcatenation(3, 20000, 2, 2, true);
        open();
        ProbeWorker blocker(WorkerTimeSlice, 0, 3);
        QVERIFY(m_files->diskAccess().acquire(&blocker, -1));  // the import waits meanwhile
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        blocker.setYieldRequested(true);
        for (int pass = 0; pass < 2; ++pass) {
            SpikeImportPass shared(&m_files->inputFileSet(), &blocker);
            for (int c = 0; c < 3; ++c) {
                SdFile *sd = m_files->openSpikeFileForWriting(c, &blocker);
                QVERIFY(sd);
                shared.addFile(sd);
            }
            QVERIFY(!shared.run());
            QVERIFY(shared.failedRows().isEmpty());
            for (int c = 0; c < 3; ++c)
                m_files->closeSpikeFile(c, &blocker);
            if (pass == 0) {
                SdFile *sd = m_files->openSpikeFileForWriting(2, &blocker);
                QVERIFY(sd);
                QVERIFY(blocker.copySpikes(&m_files->inputFileSet(), sd));
                m_files->closeSpikeFile(2, &blocker);
            }
        }
        blocker.setYieldRequested(false);
        m_files->diskAccess().release(&blocker);
        QVERIFY(imported.wait(30000));
        verifyEveryChannel();

        // The recording's spikes per channel, timestamps on the merged axis.
        const qint64 secondFile = m_files->inputFileSet().fileEnds().first();
        for (int c = 0; c < 3; ++c) {
            ProbeWorker reader(WorkerSpikeSlice, c, 3);
            SdFile *sd = m_files->openSpikeFile(c, QIODevice::ReadOnly, &reader);
            QVERIFY(sd);
            QVERIFY(sd->isComplete());
            int i = 0;
            for (const SyntheticRecording::Spike &spike : m_recording->spikes()) {
                if (spike.channel != c)
                    continue;
                QVERIFY(sd->readRecord(quint32(i++)));
                const qint64 half = m_recording->options().samples / 2;
                const qint64 stamp = spike.sample < half ? spike.sample : spike.sample - half + secondFile;
                QCOMPARE(qint64(sd->record().timestamp), stamp);
                QCOMPARE(sd->record().samples, m_recording->waveform(spike));
            }
            QCOMPARE(int(sd->recordCount()), i);
            m_files->closeSpikeFile(c, &reader);
        }
    }

    // The spike pass finishes each file while it holds the files of the later
    // rows: finishing may not take a file's lock again behind theirs, or a job
    // that holds one spike file and takes another could deadlock with it.
    void spikePassTakesFileLocksInRowOrder()
    {
        writeConcatenation(3, 20000, 1, 1, true);
        open();
        QTemporaryDir dir;
        QVector<LockStep> log;
        std::vector<std::unique_ptr<LockLoggingSdFile>> files;
        ProbeWorker job(WorkerExtractFile, 0, 1);
        SpikeImportPass pass(&m_files->inputFileSet(), &job);
        for (int c = 0; c < 3; ++c) {
            files.push_back(
                std::make_unique<LockLoggingSdFile>(dir.filePath(QStringLiteral("SpikeChannel%1").arg(c)), c, &log));
            QVERIFY(files.back()->openIndex(false));
            QVERIFY(files.back()->openForWriting());
            pass.addFile(files.back().get());
        }
        QVERIFY(pass.run());
        QVERIFY(pass.failedRows().isEmpty());
        for (const auto &file : files) {
            QVERIFY(file->isComplete());
            QVERIFY(file->recordCount() > 0);
            file->close();
        }
        QVERIFY2(log.size() >= 2 * 3, "every file's lock is taken and let go");
        const QStringList wrong = takenOutOfRowOrder(log);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("taken out of order: ") + wrong.join(", ")));
    }

    // A job of higher priority asks for the disk in the middle of a pass: the
    // import gives it up after the block, the job gets its channel finished or
    // extended on demand, and the import then carries every file on from its
    // own cursor, the one moved ahead joining the others when they reach it.
    void yieldMidPassServesAChannelOnDemand_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::newRow("channel finished on demand") << true;
        QTest::newRow("channel extended on demand") << false;
    }

    void yieldMidPassServesAChannelOnDemand()
    {
        QFETCH(bool, finish);
        const qint64 samples = 40 * ContinuousImportPass::Block + 123;
        writeConcatenation(4, samples, 2, 2);
        open();
        ProbeWorker job(WorkerTimeScan, 2, 2);
        QFuture<QVector<qint16>> served;
        std::atomic<qint64> othersWritten{-1};
        // Just beyond the import's first block: the copy on demand takes the
        // channel on to sample 6144, which is no block boundary of the import.
        const quint64 start = ContinuousImportPass::Block + 500;
        const int count = 1404;
        auto demand = [&]() -> QVector<qint16> {
            QVector<qint16> out;
            if (finish) {
                CdFile *cd = m_files->openContinuousFile(2, QIODevice::ReadOnly, &job);
                if (!cd)
                    return out;
                // The import stands mid-pass: the other channels are partly copied.
                othersWritten = qint64(QFileInfo(m_folder + "/channel0").size() / 2);
                cd->readSamplesAt(out, 0, samples);
                m_files->closeContinuousFile(2, &job);
            } else {
                m_files->readContinuous(2, &job, out, start, count);
            }
            return out;
        };
        const auto connection = onFirstProgress([&] {
            served = QtConcurrent::run(demand);
            waitOnThisThread([&] { return m_files->diskAccess().queuedWorkers().contains(&job); });
        });
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
        disconnect(connection);
        served.waitForFinished();
        QVERIFY(!job.isCancelled());
        if (finish) {
            QVERIFY(othersWritten > 0);
            QVERIFY(othersWritten < samples);
        }
        const QVector<qint16> &channel = m_recording->channel(2);
        QCOMPARE(served.result(), finish ? channel : channel.mid(int(start), count));
        verifyEveryChannel();
    }

    // Closing mid-pass: the pass stops after the block, every file keeps the
    // same whole prefix of its channel, none is complete, the end is reported.
    void closeMidPassCancelsTheImport()
    {
        const qint64 samples = 40 * ContinuousImportPass::Block;
        writeConcatenation(3, samples, 1, 1);
        open();
        QFuture<bool> closing;
        const auto connection = onFirstProgress([&] {
            closing = QtConcurrent::run([this] { return m_files->closeAll(); });
            waitOnThisThread([&] { return m_files->diskAccess().isStopping(); });
        });
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, 30000);
        disconnect(connection);
        closing.waitForFinished();
        const int copied = channelFile(0).size() / 2;
        QVERIFY(copied > 0);
        QVERIFY(copied < samples);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(!ChannelRows::get(c, ColCDFileInit).toBool());
            QCOMPARE(channelFile(c), bytesOf(m_recording->channel(c).mid(0, copied)));
        }
    }

    // The second of two recordings ends before its header's sample count: the
    // first file is copied whole, the copy stops at the failed read, and every
    // row reading that file says why in "Last Error" and stays incomplete.
    void readErrorMidPassMarksTheRowsItAffects()
    {
        const qint64 samples = 20 * ContinuousImportPass::Block;
        writeConcatenation(3, samples, 2, 1);
        open();
        QVERIFY(QFile::resize(m_paths[1], QFileInfo(m_paths[1]).size() - 3 * 2 * 5000));
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
        for (int c = 0; c < 3; ++c) {
            const QString error = ChannelRows::get(c, ColLastError).toString();
            QVERIFY2(error.contains(QFileInfo(m_paths[1]).fileName()), qPrintable(error));
            QVERIFY(!ChannelRows::get(c, ColCDFileInit).toBool());
            QVERIFY(!m_files->continuousFileComplete(c));
            const QByteArray copied = channelFile(c);
            QVERIFY(copied.size() >= 2 * samples / 2);
            QVERIFY(copied.size() < 2 * samples);
            QCOMPARE(copied, bytesOf(m_recording->channel(c).mid(0, copied.size() / 2)));
        }
    }

    // The second spike recording is gone when the spike pass reaches it: the
    // rows copying spikes say so and stay incomplete; the continuous files,
    // read in their own pass, are whole.
    void spikeReadErrorMidPassMarksTheRowsItAffects()
    {
        writeConcatenation(3, 20000, 2, 1, true);
        open();
        const QString secondNev = m_paths[3];
        QVERIFY(QFile::rename(secondNev, secondNev + ".gone"));
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
        QVERIFY(QFile::rename(secondNev + ".gone", secondNev));
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(channelFile(c), bytesOf(m_recording->channel(c)));
            QVERIFY(m_files->continuousFileComplete(c));
            const QString error = ChannelRows::get(c, ColLastError).toString();
            QVERIFY2(!error.isEmpty(), qPrintable(QString::number(c)));
            QVERIFY(!ChannelRows::get(c, ColSdFileInit).toBool());
            QVERIFY(!m_files->spikeFileComplete(c));
        }
    }

    // A file that cannot be reopened for writing cancels the import; its row
    // and the rows after it stay not done, and the end is still reported.
    void unopenableFileLeavesItsRowNotDone()
    {
        writeConcatenation(3, 9000, 1, 1);
        open();
        QVERIFY(QDir().mkpath(m_folder + "/channel1"));
        QSignalSpy imported(m_files, &FileInterface::fileImported);
        QVERIFY(m_files->importFiles());
        QVERIFY(imported.wait(30000));
        for (int c = 0; c < 3; ++c)
            QVERIFY(!m_files->continuousFileComplete(c));
        QVERIFY(QDir().rmdir(m_folder + "/channel1"));
    }

    void cleanupTestCase() { m_files->closeAll(); }
};

QTEST_GUILESS_MAIN(TestImportPass)
#include "tst_importpass.moc"

#include "engine/TimeProxyModel.h"
#include "files/BatchQ.h"
#include "files/FileInterface.h"
#include "files/SdFile.h"
#include "model/ChannelConfigModel.h"
#include "support/ProbeWorker.h"
#include "support/RecordingFixture.h"
#include "support/SyntheticRecording.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The road of a recording from the file to the spike files: open, import, then a
// detection batch over every channel as the Detect button starts it.
class TestImportDetection : public QObject
{
    Q_OBJECT

private slots:
    void detectionBatchFindsTheKnownSpikes()
    {
        QTemporaryDir dir;
        SyntheticRecording::Options o;
        o.channels = 3;
        o.samples = 60000;
        o.spikesPerUnit = 15;
        const SyntheticRecording recording(o);
        const QString path = RecordingFixture::write(dir.filePath("rec"), recording, nullptr).first();

        FileInterface *files = FileInterface::instance();
        TimeProxyModel::instance();
        ChannelConfigModel *model = ChannelConfigModel::instance();
        model->clear();
        QVERIFY2(files->openFiles({path}, FileInterface::sessionFolderOf(path)), qPrintable(files->errorText()));
        QSignalSpy imported(files, &FileInterface::fileImported);
        QVERIFY(files->importFiles());
        QVERIFY(imported.wait(30000));

        // Unit troughs are -200 and -350 over noise of SD 10: -100 (locked by the
        // write) sees every spike and no noise.
        QList<int> rows, none;
        for (int c = 0; c < o.channels; ++c) {
            model->setData(model->index(c, ColT1), -100, Qt::UserRole);
            rows << c;
        }
        model->slotSelectionChanged(rows, none);
        QVERIFY(model->startBatch(4));
        for (int c = 0; c < o.channels; ++c)
            QTRY_VERIFY_WITH_TIMEOUT(model->data(model->index(c, ColDetected), Qt::UserRole).toBool(), 30000);
        QTRY_VERIFY(!model->batchQueue().isBusy());

        for (int c = 0; c < o.channels; ++c) {
            QVector<qint64> known;
            for (const auto &s : recording.spikes())
                if (s.channel == c)
                    known << s.sample;
            ProbeWorker reader(WorkerSpikeSlice, c, 3);
            SdFile *sd = files->openSpikeFile(c, QIODevice::ReadOnly, &reader);
            QVERIFY(sd);
            QVERIFY(sd->isComplete());
            QCOMPARE(int(sd->recordCount()), known.size());
            // The waveform starts 10 samples (the default 333 us) before the
            // crossing, which lies 2 to 3 samples before the trough at sample 12.
            for (int i = 0; i < known.size(); ++i) {
                QVERIFY(sd->readRecord(quint32(i)));
                const qint64 t = sd->record().timestamp;
                QVERIFY2(qAbs(t - known[i]) <= 2, qPrintable(QStringLiteral("channel %1: %2 for %3")
                                                                    .arg(c).arg(t).arg(known[i])));
            }
            files->closeSpikeFile(c, &reader);
        }
        files->closeAll();
    }
};

QTEST_GUILESS_MAIN(TestImportDetection)
#include "tst_importdetection.moc"

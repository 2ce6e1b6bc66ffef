#include "engine/SpikeProxyModel.h"
#include "engine/TimeProxyModel.h"
#include "files/BatchQ.h"
#include "files/FileInterface.h"
#include "files/SdFile.h"
#include "model/ChannelConfigModel.h"
#include "model/ProcessQ.h"
#include "model/UnitSet.h"
#include "support/ProbeWorker.h"
#include "support/RecordingFixture.h"
#include "support/SyntheticRecording.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Opens and imports a recording through the real file service, then detects
// every channel with a detection batch, all channels selected (rows).
void importAndDetect(const QString &path, int channels, QList<int> &rows)
{
    FileInterface *files = FileInterface::instance();
    TimeProxyModel::instance();
    SpikeProxyModel::instance();
    TimeProxyModel::setFileAccess(files->channelFileAccess());
    SpikeProxyModel::setFileAccess(files->spikeFileAccess());
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->clear();
    QVERIFY2(files->openFiles({path}, FileInterface::sessionFolderOf(path)), qPrintable(files->errorText()));
    QSignalSpy imported(files, &FileInterface::fileImported);
    QVERIFY(files->importFiles());
    QVERIFY(imported.wait(30000));

    // Unit troughs are -200 and -350 over noise of SD 10: -100 (locked by the
    // write) sees every spike and no noise.
    rows.clear();
    QList<int> none;
    for (int c = 0; c < channels; ++c) {
        model->setData(model->index(c, ColT1), -100, Qt::UserRole);
        rows << c;
    }
    model->slotSelectionChanged(rows, none);
    QVERIFY(model->startBatch(ProcessQ::Detection));
    for (int c = 0; c < channels; ++c)
        QTRY_VERIFY_WITH_TIMEOUT(model->value(c, ColDetected).toBool(), 30000);
    QTRY_VERIFY(!model->batchQueue().isBusy());
}

// The road of a recording from the file to the sorted spike files: open, import,
// a detection batch over every channel as the Detect button starts it, then a
// sorting batch as the Sort button starts it, through the real file service.
class TestImportDetection : public QObject
{
    Q_OBJECT

private slots:
    void detectionThenSortingBatchesFindTheKnownUnits()
    {
        QTemporaryDir dir;
        SyntheticRecording::Options o;
        o.channels = 3;
        o.samples = 60000;
        o.spikesPerUnit = 15;
        const SyntheticRecording recording(o);
        const QString path = RecordingFixture::write(dir.filePath("rec"), recording, nullptr).first();

        FileInterface *files = FileInterface::instance();
        ChannelConfigModel *model = ChannelConfigModel::instance();
        QList<int> rows, none;
        importAndDetect(path, o.channels, rows);
        if (QTest::currentTestFailed())
            return;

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

        // The sort (k-means, two units by default) runs on the dispatcher's
        // thread and the pool, which reach the spike files through the service
        // handed to the dispatcher above.
        SpikeProxyModel::instance();
        model->slotSelectionChanged(rows, none);
        QVERIFY(model->startBatch(ProcessQ::Sorting));
        for (int c = 0; c < o.channels; ++c)
            QTRY_VERIFY_WITH_TIMEOUT(model->data(model->index(c, ColState), Qt::UserRole).toInt() != StateSorting,
                                     30000);
        QTRY_VERIFY(!model->batchQueue().isBusy());

        // Every known unit becomes one sorted unit of its own, none of them 0.
        for (int c = 0; c < o.channels; ++c) {
            QCOMPARE(model->data(model->index(c, ColLastError), Qt::UserRole).toString(), QString());
            QVector<int> knownUnits;
            for (const auto &s : recording.spikes())
                if (s.channel == c)
                    knownUnits << s.unit;
            ProbeWorker reader(WorkerSpikeSlice, c, 3);
            SdFile *sd = files->openSpikeFile(c, QIODevice::ReadOnly, &reader);
            QVERIFY(sd);
            QCOMPARE(int(sd->recordCount()), knownUnits.size());
            QMap<int, int> sortedOf; // known unit -> sorted unit
            for (int i = 0; i < knownUnits.size(); ++i) {
                QVERIFY(sd->readRecord(quint32(i)));
                const int unit = sd->record().unit;
                QVERIFY2(unit > 0, qPrintable(QStringLiteral("channel %1 spike %2 unsorted").arg(c).arg(i)));
                const int known = sortedOf.value(knownUnits[i], unit);
                QVERIFY2(unit == known, qPrintable(QStringLiteral("channel %1 spike %2: unit %3, its kin %4")
                                                           .arg(c).arg(i).arg(unit).arg(known)));
                sortedOf[knownUnits[i]] = unit;
            }
            files->closeSpikeFile(c, &reader);
            QCOMPARE(sortedOf.size(), o.unitsPerChannel);
            QVERIFY(sortedOf.value(1) != sortedOf.value(2));

            const UnitAccum units = model->data(model->index(c, ColUnits), Qt::UserRole).value<UnitAccum>();
            QVERIFY(units);
            QVector<int> numbers = units->unitNumbers(false);
            std::sort(numbers.begin(), numbers.end());
            QVector<int> expected{sortedOf.value(1), sortedOf.value(2)};
            std::sort(expected.begin(), expected.end());
            QVERIFY2(numbers == expected || numbers == QVector<int>{0} + expected,
                     qPrintable(QStringLiteral("channel %1: %2 units").arg(c).arg(numbers.size())));
        }
        files->closeAll();
    }

    // A sort depends on its input alone: sorting the same channels twice with
    // the same settings gives every spike the same unit, although the pool's
    // threads take the channels in another order and have drawn other numbers
    // before. Six units over two known ones leave k-means' start to decide
    // how each known unit splits.
    void sortingTwiceGivesTheSameUnits()
    {
        QTemporaryDir dir;
        SyntheticRecording::Options o;
        o.channels = 4;
        o.samples = 60000;
        o.spikesPerUnit = 40;
        const SyntheticRecording recording(o);
        const QString path = RecordingFixture::write(dir.filePath("rec"), recording, nullptr).first();

        FileInterface *files = FileInterface::instance();
        ChannelConfigModel *model = ChannelConfigModel::instance();
        QList<int> rows, none;
        importAndDetect(path, o.channels, rows);
        if (QTest::currentTestFailed())
            return;
        for (int c = 0; c < o.channels; ++c)
            model->setData(model->index(c, ColNbrUnitsToSort), 6, Qt::UserRole);

        auto sortAll = [&](QVector<QVector<int>> &units) {
            model->slotSelectionChanged(rows, none);
            QVERIFY(model->startBatch(ProcessQ::Sorting));
            for (int c = 0; c < o.channels; ++c)
                QTRY_VERIFY_WITH_TIMEOUT(model->value(c, ColState).toInt() != StateSorting, 30000);
            QTRY_VERIFY(!model->batchQueue().isBusy());
            units.clear();
            for (int c = 0; c < o.channels; ++c) {
                QCOMPARE(model->value(c, ColLastError).toString(), QString());
                ProbeWorker reader(WorkerSpikeSlice, c, 3);
                SdFile *sd = files->openSpikeFile(c, QIODevice::ReadOnly, &reader);
                QVERIFY(sd);
                QVector<int> channelUnits;
                for (quint32 i = 0; i < sd->recordCount(); ++i) {
                    QVERIFY(sd->readRecord(i));
                    channelUnits << sd->record().unit;
                }
                files->closeSpikeFile(c, &reader);
                units << channelUnits;
            }
        };
        QVector<QVector<int>> first, second;
        sortAll(first);
        // Draws on the pool threads in between move any shared generator on.
        arma::arma_rng::set_seed_random();
        sortAll(second);
        for (int c = 0; c < o.channels; ++c) {
            QVERIFY(!first[c].isEmpty());
            QVERIFY2(first[c] == second[c], qPrintable(QStringLiteral("channel %1").arg(c)));
        }
        files->closeAll();
    }
};

QTEST_GUILESS_MAIN(TestImportDetection)
#include "tst_importdetection.moc"

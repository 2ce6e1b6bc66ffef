// The continuous file: samples at byte 2i, range classification before a
// read, reads that stop at the written samples, writing passes, progress in
// column 1 and completion.
#include "files/CdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "support/SessionFileFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Each slot builds its own CdFile for channel 1 at the same path. A file left by an earlier slot
// is therefore still on disk when the next slot opens it for writing. QtTest calls init before
// every slot.
class TestCdFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void samplesAtTwiceTheirIndex();
    void rangeState_data();
    void rangeState();
    void readSamplesAt_data();
    void readSamplesAt();
    void readSamplesFromPosition();
    void writingPasses();
    void progressInSteps();
    void finishWriting_data();
    void finishWriting();

private:
    // A file of `count` samples, sample i = 3i - 1500, of channel 1.
    void writeRamp(CdFile &file, int count);
    // One fixed name inside the temporary directory, which lives as long as the test object and so
    // spans all slots.
    QString path() const { return m_dir.filePath(QStringLiteral("channel1")); }

    QTemporaryDir m_dir;
};

void TestCdFile::init()
{
    SessionFileFixture::prepareModel(2);
}

// Sample i is 3i - 1500, so sample 0 is -1500, sample 10 is -1470 and sample 999 is 1497, all
// inside qint16. The file is closed again before the caller reopens it.
void TestCdFile::writeRamp(CdFile &file, int count)
{
    QVector<qint16> ramp(count);
    for (int i = 0; i < count; ++i)
        ramp[i] = qint16(3 * i - 1500);
    QVERIFY(file.openForWriting());
    QVERIFY(file.appendSamples(ramp.constData(), count));
    file.close();
}

void TestCdFile::samplesAtTwiceTheirIndex()
{
    CdFile file(path(), 1);
    file.setExpectedSamples(3);
    const qint16 samples[] = {1, -2, 0x1234};
    QVERIFY(file.openForWriting());
    QVERIFY(file.appendSamples(samples, 3));
    file.close();
    // Each sample is two little-endian bytes: 1 gives 01 00, -2 gives fe ff and 0x1234 gives 34
    // 12, so sample i begins at byte 2i.
    QCOMPARE(SessionFileFixture::fileBytes(path()), QByteArray::fromHex("0100feff3412"));
    QCOMPARE(file.writtenSamples(), quint64(3));
}

void TestCdFile::rangeState_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<quint64>("start");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<int>("expected");
    // 1000 samples written of 10000 expected.
    QTest::newRow("copied part is ready") << false << quint64(0) << quint64(1000) << int(CdFile::RangeReady);
    // Range 900 to 1100 starts inside the 1000 written samples and ends just past them. 990 plus
    // 5000 reaches far beyond them from near the end. 5000 to 5100 starts far beyond them.
    QTest::newRow("just beyond extends") << false << quint64(900) << quint64(200) << int(CdFile::RangeExtend);
    QTest::newRow("near the end finishes first") << false << quint64(990) << quint64(5000)
                                                 << int(CdFile::RangeFinishFirst);
    QTest::newRow("far ahead reads the recording") << false << quint64(5000) << quint64(100)
                                                   << int(CdFile::RangeFromRecording);
    // Once finishWriting has run, the same far or long ranges count as ready.
    QTest::newRow("complete is ready far ahead") << true << quint64(5000) << quint64(100) << int(CdFile::RangeReady);
    QTest::newRow("complete is ready near the end") << true << quint64(990) << quint64(5000)
                                                    << int(CdFile::RangeReady);
}

void TestCdFile::rangeState()
{
    QFETCH(bool, complete);
    QFETCH(quint64, start);
    QFETCH(quint64, count);
    QFETCH(int, expected);
    CdFile file(path(), 1);
    file.setExpectedSamples(10000);
    writeRamp(file, 1000);
    if (complete)
        file.finishWriting();
    // The enum is compared as int, the form the data table stores it in.
    QCOMPARE(file.rangeState(start, count), expected);
}

void TestCdFile::readSamplesAt_data()
{
    QTest::addColumn<quint64>("start");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("read");
    QTest::addColumn<QVector<qint16>>("expected");
    const QVector<qint16> untouched{7, 7};
    // Rows are traced on the ramp: samples 10 to 12 are -1470, -1467 and -1464, and samples 998
    // and 999 are 1494 and 1497. Beyond 1000 the vector is resized and zeroed. Exactly at 1000, or
    // with a zero or negative count, it is left as {7, 7}.
    QTest::newRow("inside") << quint64(10) << qint64(3) << qint64(3) << QVector<qint16>{-1470, -1467, -1464};
    QTest::newRow("past the end stays zero") << quint64(998) << qint64(4) << qint64(2)
                                             << QVector<qint16>{1494, 1497, 0, 0};
    QTest::newRow("at the end leaves the vector") << quint64(1000) << qint64(4) << qint64(0) << untouched;
    QTest::newRow("beyond the end is all zero") << quint64(1200) << qint64(3) << qint64(0)
                                                << QVector<qint16>{0, 0, 0};
    QTest::newRow("count 0 leaves the vector") << quint64(5) << qint64(0) << qint64(0) << untouched;
    QTest::newRow("negative count leaves the vector") << quint64(5) << qint64(-3) << qint64(0) << untouched;
}

void TestCdFile::readSamplesAt()
{
    QFETCH(quint64, start);
    QFETCH(qint64, count);
    QFETCH(qint64, read);
    QFETCH(QVector<qint16>, expected);
    CdFile file(path(), 1);
    file.setExpectedSamples(1000);
    writeRamp(file, 1000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVector<qint16> samples{7, 7};
    // The return value is the number of samples actually read, not the requested count.
    QCOMPARE(file.readSamplesAt(samples, start, count), read);
    QCOMPARE(samples, expected);
    file.close();
}

void TestCdFile::readSamplesFromPosition()
{
    CdFile file(path(), 1);
    file.setExpectedSamples(1000);
    writeRamp(file, 1000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVector<qint16> samples{7, 7};
    // Sample 997 begins at byte 1994. A read of 10 from there yields only the three written
    // samples 997 to 999 and shrinks the vector to three entries.
    QVERIFY(file.seekSample(997));
    QCOMPARE(file.readSamples(samples, 10), qint64(3));
    QCOMPARE(samples, (QVector<qint16>{1491, 1494, 1497}));
    // Standing at the end of the written samples nothing is read.
    QCOMPARE(file.readSamples(samples, 10), qint64(0));
    QCOMPARE(samples, (QVector<qint16>{1491, 1494, 1497}));
    file.close();
}

void TestCdFile::writingPasses()
{
    // Bytes from an earlier copy must not survive: the first writing pass truncates the file, as
    // the final byte comparison shows.
    QFile old(path());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stale bytes of an earlier copy");
    old.close();

    CdFile file(path(), 1);
    file.setExpectedSamples(4);
    const qint16 first[] = {1, 2};
    const qint16 second[] = {3, 4};
    // The first pass starts an empty file, the next one appends.
    QVERIFY(file.openForWriting());
    QVERIFY(file.appendSamples(first, 2));
    file.close();
    QVERIFY(file.openForWriting());
    QVERIFY(file.appendSamples(second, 2));
    file.close();
    QCOMPARE(SessionFileFixture::fileBytes(path()), QByteArray::fromHex("0100020003000400"));

    // After completion writing is refused: openForWriting fails, the file stays closed and
    // lastError holds a message.
    file.finishWriting();
    QVERIFY(!file.openForWriting());
    QVERIFY(!file.isOpen());
    QVERIFY(!file.lastError().isEmpty());
    // A reset file starts over.
    file.reset();
    QCOMPARE(file.writtenSamples(), quint64(0));
    QVERIFY(!file.isComplete());
    QVERIFY(file.openForWriting());
    file.close();
    // reset makes the next openForWriting a first pass again, so the file is truncated to nothing.
    QCOMPARE(SessionFileFixture::fileBytes(path()), QByteArray());
}

void TestCdFile::progressInSteps()
{
    // Progress goes out through the model's signal, so the spy watches the model instance rather
    // than the file.
    QSignalSpy spy(ChannelConfigModel::instance(), &ChannelConfigModel::channelProgressChanged);
    CdFile file(path(), 1);
    file.setExpectedSamples(1000);
    QVERIFY(file.openForWriting());
    const QVector<qint16> block(7, 0);
    int blocksAtFirstReport = 0;
    // 142 blocks of 7 samples are appended, 994 in all, since a further block would pass 1000.
    for (int written = 0; written + 7 <= 1000; written += 7) {
        QVERIFY(file.appendSamples(block.constData(), 7));
        file.reportProgress();
        // Block count at the first report: after block n, 7n samples are written. 14 samples is
        // 1.4 percent and gives no report; 21 is 2.1 percent and gives the first.
        if (blocksAtFirstReport == 0 && !spy.isEmpty())
            blocksAtFirstReport = written / 7 + 1;
    }
    file.close();
    // 21 of 1000 samples is the first time 2 percent is reached.
    QCOMPARE(blocksAtFirstReport, 3);
    int last = 0;
    for (const QList<QVariant> &report : qAsConst(spy)) {
        // Each report carries the channel number, the ColName column and the percent.
        QCOMPARE(report.at(0).toInt(), 1);
        QCOMPARE(report.at(1).toInt(), int(ColName));
        // A new report needs the percent to have risen by at least 2 since the last one, starting
        // from 0.
        QVERIFY2(report.at(2).toInt() >= last + 2, qPrintable(QString::number(report.at(2).toInt())));
        last = report.at(2).toInt();
    }
    // Percent grows by at most 1 a block, so every even percent from 2 to 98
    // is reported; 99 (994 samples) is only 1 above 98.
    QCOMPARE(last, 98);
    QCOMPARE(spy.size(), 49);
    spy.clear();
    // finishWriting reports 100 percent even though the samples stopped at 994.
    file.finishWriting();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(2).toInt(), 100);
}

void TestCdFile::finishWriting_data()
{
    QTest::addColumn<bool>("initBefore");
    QTest::addColumn<int>("written");
    QTest::addColumn<quint64>("writtenAfter");
    QTest::newRow("first completion sets the column") << false << 500 << quint64(500);
    // With the init flag already set and nothing written, completion takes the expected 800
    // samples as written. With samples written, completion keeps their count.
    QTest::newRow("earlier run's file is taken whole") << true << 0 << quint64(800);
    QTest::newRow("written samples are kept") << true << 300 << quint64(300);
}

void TestCdFile::finishWriting()
{
    QFETCH(bool, initBefore);
    QFETCH(int, written);
    QFETCH(quint64, writtenAfter);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QModelIndex init = model->index(1, ColCDFileInit);
    // The init flag of row 1 is set through the raw role before the file exists.
    model->setData(init, initBefore, Qt::UserRole);
    QSignalSpy spy(model, &ChannelConfigModel::channelProgressChanged);

    CdFile file(path(), 1);
    file.setExpectedSamples(800);
    if (written > 0)
        writeRamp(file, written);
    file.finishWriting();
    QVERIFY(file.isComplete());
    QCOMPARE(file.writtenSamples(), writtenAfter);
    // Completion always leaves the init flag set and sends exactly one 100 percent report.
    QCOMPARE(model->data(init, Qt::UserRole).toBool(), true);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0), (QList<QVariant>{1, int(ColName), 100}));
}

QTEST_GUILESS_MAIN(TestCdFile)
#include "tst_cdfile.moc"

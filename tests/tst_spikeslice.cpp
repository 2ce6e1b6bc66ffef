// The spike slice job: which records a moved start or end delivers, aligned
// samples, invalid spikes left out, and the timestamps of a time window.
#include "engine/SpikeProxyModel.h"
#include "engine/SpikeSlice.h"
#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/ClusteringTendencyAccum.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "support/ChannelRows.h"
#include "support/SpikeFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int Ch = 1;

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

// Writes the count as text into row 0 of the preferences model; cleanup puts 10000 back so the
// limit set by one test does not shrink the slices of the next.
void setSpikesToDisplay(int k)
{
    ConfigModel *prefs = ConfigModel::instance();
    prefs->setData(prefs->index(0, ConfigModel::NumberSpikesToDisplay), QString::number(k));
}

// 20 spikes at timestamps 100, 200, ..., 2000; sample 0 holds the record index.
QVector<SpikeFiles::Spike> twenty()
{
    // The file helper gives these spikes timestamps 100 apart, so record i sits at 100 * (i + 1).
    // Sample 0 holds the record index so a delivered record names itself. The trough moves over
    // samples 5 to 8: record 3, for example, has -330 at sample 8.
    QVector<SpikeFiles::Spike> spikes(20);
    for (int i = 0; i < 20; ++i) {
        spikes[i].samples = QVector<qint16>(16, 0);
        spikes[i].samples[0] = qint16(i);
        spikes[i].samples[5 + i % 4] = qint16(-300 - 10 * i);
    }
    return spikes;
}

} // namespace

class TestSpikeSlice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { setSpikesToDisplay(10000); }
    void range_data();
    void range();
    void invalidAndAlignedSpikes();
    void timestampsOfAWindow();
    void unitsCorrelogramsAndTendency_data();
    void unitsCorrelogramsAndTendency();
    void closedSessionIsIgnored_data();
    void closedSessionIsIgnored();

private:
    // Runs the job synchronously on this thread and reads back what it published in the Features
    // column; the result is a null accumulator when the job published nothing.
    FeaturesAccum run(SpikeSlice &job)
    {
        job.setFiles(m_files.get());
        job.doWork();
        return ChannelRows::get(Ch, ColFeatures).value<FeaturesAccum>();
    }
    QTemporaryDir m_dir;
    std::unique_ptr<SpikeFiles> m_files;
};

void TestSpikeSlice::init()
{
    ChannelRows::reset(2);
    model()->slotRowChanged(Ch);
    m_files.reset(new SpikeFiles(m_dir.path()));
}

void TestSpikeSlice::range_data()
{
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // K = 5 spikes to display.
    QTest::newRow("start inside") << 0 << 350 << 3 << 7 << 400 << 800;
    // Start 1700 would leave only records 16 to 19, so the window moves back to records 15 to 19,
    // starting at 1600.
    QTest::newRow("start into the last K") << 0 << 1700 << 15 << 19 << 1600 << 2000;
    // End 250 lies before record 4 at 500, so the first five records, 0 to 4, are delivered.
    QTest::newRow("end before spike K") << 1 << 250 << 0 << 4 << 100 << 500;
    // End 600 is record 5's own timestamp; records 0 to 5 come back, six in all.
    QTest::newRow("end at spike K") << 1 << 600 << 0 << 5 << 100 << 600;
    // End 1500 is record 14; counting five back gives records 10 to 14 and a start of 1100.
    QTest::newRow("end further on") << 1 << 1500 << 10 << 14 << 1100 << 1500;
}

void TestSpikeSlice::range()
{
    QFETCH(int, reference);
    QFETCH(int, value);
    QFETCH(int, first);
    QFETCH(int, last);
    QVERIFY(m_files->create(Ch, twenty()));
    setSpikesToDisplay(5);
    SpikeSlice job(Ch, SpikeSlice::Slice);
    job.setReference(reference);
    if (reference == 0)
        job.setStart(value);
    else
        job.setEnd(value);
    const FeaturesAccum features = run(job);
    QCOMPARE(job.firstRecord(), first);
    QCOMPARE(job.lastRecord(), last);
    QTEST(int(job.start()), "start");
    QTEST(int(job.end()), "end");
    QVERIFY(features);
    QCOMPARE(features->recordCount(), last - first + 1);
    QVector<qint16> samples;
    features->samples(0, samples);
    // value(0, -1) gives -1 for an empty vector, so a missing first record fails here instead of
    // reading out of range.
    QCOMPARE(samples.value(0, -1), qint16(first));
}

void TestSpikeSlice::invalidAndAlignedSpikes()
{
    QVector<SpikeFiles::Spike> spikes = twenty();
    spikes[2].valid = false;
    spikes[3].shift = 2;
    QVERIFY(m_files->create(Ch, spikes));
    // Fewer spikes than the display count: all of them, bounded by Start and End.
    ChannelRows::set(Ch, ColStart, 50);
    ChannelRows::set(Ch, ColEnd, 2050);
    SpikeSlice job(Ch, SpikeSlice::Slice);
    const FeaturesAccum features = run(job);
    QVERIFY(features);
    QCOMPARE(job.firstRecord(), 0);
    QCOMPARE(job.lastRecord(), 19);
    QCOMPARE(int(job.start()), 50);
    QCOMPARE(int(job.end()), 2050);
    // Twenty records less the invalid record 2.
    QCOMPARE(features->recordCount(), 19);
    // Record 3 sits at place 2; its samples moved two to the left, zeros behind.
    QVERIFY(features->record(2));
    QCOMPARE(features->record(2)->spikeIndex, 3);
    QVector<qint16> aligned;
    features->samples(2, aligned);
    QCOMPARE(aligned.size(), 16);
    QCOMPARE(aligned[0], qint16(0));
    // The trough of -300 - 10 * 3 sat at sample 5 + 3 = 8; a shift of 2 brings it to sample 6.
    QCOMPARE(aligned[6], qint16(-330));
    // The last two samples have nothing to move into them, so they are zero.
    QCOMPARE(aligned[14], qint16(0));
    QCOMPARE(aligned[15], qint16(0));
}

void TestSpikeSlice::timestampsOfAWindow()
{
    QVector<SpikeFiles::Spike> spikes = twenty();
    spikes[5].valid = false; // invalid spikes are listed too
    QVERIFY(m_files->create(Ch, spikes));
    QSignalSpy ready(model(), &ChannelConfigModel::timestampsReady);
    SpikeSlice job(Ch, SpikeSlice::Timestamps);
    job.setStart(350);
    job.setEnd(1250);
    job.setFiles(m_files.get());
    job.doWork();
    // The window 350 to 1250 narrows to the first and last timestamps inside it, 400 and 1200.
    QCOMPARE(int(job.start()), 400);
    QCOMPARE(int(job.end()), 1200);
    // QTRY_COMPARE runs the event loop until the signal arrives, so the test passes whether the
    // emission is direct or queued.
    QTRY_COMPARE(ready.count(), 1);
    // The second signal argument is the timestamp list; 600 stays in it although record 5 is
    // invalid.
    QCOMPARE(ready.at(0).at(1).value<QVector<quint32>>(),
             (QVector<quint32>{400, 500, 600, 700, 800, 900, 1000, 1100, 1200}));
}

void TestSpikeSlice::unitsCorrelogramsAndTendency_data()
{
    QTest::addColumn<bool>("withUnits");
    QTest::addColumn<bool>("recompute");
    QTest::newRow("channel without units") << false << true;
    QTest::newRow("units, tendency asked for") << true << true;
    QTest::newRow("units, tendency kept") << true << false;
}

void TestSpikeSlice::unitsCorrelogramsAndTendency()
{
    QFETCH(bool, withUnits);
    QFETCH(bool, recompute);
    QVector<SpikeFiles::Spike> spikes = twenty();
    for (int i = 0; i < spikes.size(); ++i)
        spikes[i].unit = 1 + i % 2;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    // The file's spikes gave the channel units 1 and 2; without units the set is dropped.
    if (!withUnits)
        model()->setWaveformLength(Ch, 16, 0);
    QCOMPARE(bool(ChannelRows::get(Ch, ColUnits).value<UnitAccum>()), withUnits);

    SpikeSlice job(Ch, SpikeSlice::Slice);
    job.setRecomputeTendency(recompute);
    const FeaturesAccum features = run(job);

    // The features always arrive, with the file's principal components.
    QVERIFY(features);
    QCOMPARE(features->recordCount(), 20);
    QVERIFY(file->readMatrices());
    QVERIFY(file->pcaVariances().n_elem > 0);
    // A tolerance of zero demands exactly the stored variances and directions.
    QVERIFY(arma::approx_equal(features->pcaVariances(), file->pcaVariances(), "absdiff", 0.0));
    QVERIFY(arma::approx_equal(features->pcaDirections(), file->pcaDirections(), "absdiff", 0.0));

    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    const ClusteringTendencyAccum tendency = ChannelRows::get(Ch, ColClusteringMatrix).value<ClusteringTendencyAccum>();
    if (!withUnits) {
        QVERIFY(!units);
        QVERIFY(!tendency);
        return;
    }
    // Units 1 and 2: two autocorrelograms and one pair.
    QVERIFY(units);
    QCOMPARE(int(units->correlograms().size()), 3);
    QCOMPARE(bool(tendency), recompute);
    if (!tendency)
        return;
    QCOMPARE(tendency->rows(), 17);
    QCOMPARE(tendency->columns(), 17);
    double largest = 0;
    // Only cells strictly below the diagonal may be nonzero, and every cell must lie between 0 and
    // 1.
    for (int i = 0; i < 17; ++i) {
        for (int j = 0; j < 17; ++j) {
            if (j >= i)
                QCOMPARE(tendency->at(i, j), 0.0);
            QVERIFY(tendency->at(i, j) >= 0.0 && tendency->at(i, j) <= 1.0);
            largest = std::max(largest, tendency->at(i, j));
        }
    }
    QCOMPARE(largest, 1.0); // scaled by the largest pair
}

void TestSpikeSlice::closedSessionIsIgnored_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("slice") << int(SpikeSlice::Slice);
    QTest::newRow("timestamps") << int(SpikeSlice::Timestamps);
    QTest::newRow("unit of selected spikes") << int(SpikeSlice::AssignUnit);
}

void TestSpikeSlice::closedSessionIsIgnored()
{
    QFETCH(int, mode);
    SdFile *file = m_files->create(Ch, twenty());
    QVERIFY(file);
    SpikeSlice job(Ch, mode);
    // Window and assignment are both set so each mode has its inputs; the unused ones go unread.
    job.setStart(350);
    job.setEnd(1250);
    job.setAssignment({1, 2, 3}, 4);
    // The session closes before the job gets the disk; the next one has a
    // request of the same channel in service.
    ChannelRows::reset(2);
    model()->slotRowChanged(Ch);
    QVERIFY(model()->startOperation(Ch, 5));
    QSignalSpy ready(model(), &ChannelConfigModel::timestampsReady);
    QSignalSpy finished(&job, &SpikeSlice::setUnitFinished);
    job.setFiles(m_files.get());
    job.doWork();

    QVERIFY(job.isCancelled());
    ProcessRequest request;
    QVERIFY(model()->currentRequest(Ch, &request));
    QVERIFY(!ChannelRows::get(Ch, ColFeatures).value<FeaturesAccum>());
    QCOMPARE(ChannelRows::get(Ch, ColLastError).toString(), QString());
    // Delivers any queued timestampsReady, so a late emission would still be counted below.
    QCoreApplication::processEvents();
    QCOMPARE(ready.count(), 0);
    // The assignment of records 1 to 3 to unit 4 must not have reached the file, so every unit is
    // still 0.
    for (quint32 i = 0; i < file->recordCount(); ++i) {
        QVERIFY(file->readRecord(i));
        QCOMPARE(file->record().unit, 0);
    }
    // The assignment still tells the model that it ended, as it does without a file.
    QCOMPARE(finished.count(), mode == SpikeSlice::AssignUnit ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestSpikeSlice)
#include "tst_spikeslice.moc"

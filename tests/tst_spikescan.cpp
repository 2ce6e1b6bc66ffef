// The spike scan job over real spike files: automatic sorting with its slices,
// whole-unit edits, line cuts, alignment, undo and redo, failures and cancel.
#include "engine/SlicePca.h"
#include "engine/SpikeScan.h"
#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"
#include "support/ChannelRows.h"
#include "support/SpikeFiles.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Ch = 1;

// Three unit shapes of 32 samples with a little deterministic noise: a deep
// trough, a shallow trough with a peak, and a peak alone.
QVector<qint16> shape(int kind, quint32 seed)
{
    static const double depth[3] = {-800, -350, 0};
    static const double peak[3] = {50, 250, 600};
    QVector<qint16> s(32);
    for (int i = 0; i < 32; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) % 21) - 10;
        s[i] = qint16(std::lround(depth[kind] * std::exp(-(i - 8) * (i - 8) / 4.0) +
                                  peak[kind] * std::exp(-(i - 14) * (i - 14) / 9.0)) +
                      noise);
    }
    return s;
}

QVector<SpikeFiles::Spike> threeUnits(int count)
{
    QVector<SpikeFiles::Spike> spikes(count);
    for (int i = 0; i < count; ++i)
        spikes[i].samples = shape(i % 3, quint32(i));
    return spikes;
}

// 0, k, 2k, k, 0, -k, -2k, -k.
QVector<qint16> wave(int k)
{
    return {0, qint16(k), qint16(2 * k), qint16(k), 0, qint16(-k), qint16(-2 * k), qint16(-k)};
}

struct Stored
{
    QVector<int> units;
    QVector<bool> valid;
    QVector<int> stamps;
    QVector<int> shifts;
};

Stored stored(SdFile &file)
{
    Stored out;
    for (quint32 i = 0; i < file.recordCount(); ++i) {
        if (!file.readRecord(i))
            break;
        out.units.append(file.record().unit);
        out.valid.append(file.record().valid);
        out.stamps.append(file.record().changeStamp);
        out.shifts.append(file.record().alignmentShift);
    }
    return out;
}

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

QVariant col(int c)
{
    return ChannelRows::get(Ch, c);
}

int counter()
{
    return col(ColChangeCounter).toInt();
}

bool requestInService()
{
    ProcessRequest r;
    return ChannelConfigModel::instance()->currentRequest(Ch, &r);
}

} // namespace

class TestSpikeScan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sortJoinsUnitsAcrossSlices();
    void failedSorts_data();
    void failedSorts();
    void unitUpdate_data();
    void unitUpdate();
    void undoAndRedoRestoreExactUnits();
    void lineCutsEndWithoutRequest();
    void alignmentAndPrincipalComponents();
    void cancelByClosing();
    void closedSessionIsIgnored_data();
    void closedSessionIsIgnored();
    void recordLoopsYield_data();
    void recordLoopsYield();
    void missingFileFailsTheRequest();
    void sliceComponents();

private:
    void runJob(SpikeScan &job)
    {
        job.setFiles(m_files.get());
        job.doWork();
    }
    void sortSettings(int method, int units, quint32 features)
    {
        ChannelRows::set(Ch, ColSortMethod, method);
        ChannelRows::set(Ch, ColNbrUnitsToSort, units);
        ChannelRows::set(Ch, ColSortFeatures, features);
    }
    QTemporaryDir m_dir;
    std::unique_ptr<SpikeFiles> m_files;
};

void TestSpikeScan::init()
{
    ChannelRows::reset(2);
    m_files.reset(new SpikeFiles(m_dir.path()));
}

void TestSpikeScan::sortJoinsUnitsAcrossSlices()
{
    // 10200 valid spikes and 6 invalid ones: slices of 5000, 5000 and 200.
    QVector<SpikeFiles::Spike> spikes = threeUnits(10206);
    for (int i = 0; i < 6; ++i)
        spikes[1000 * i + 7].valid = false;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    sortSettings(0, 3, 0xC00); // PeakValue and ValleyValue
    // The picked centres: the first spike of each kind, all 17 features.
    arma::mat centres(17, 3, arma::fill::zeros);
    for (quint32 k = 0; k < 3; ++k) {
        QVERIFY(file->readRecord(k));
        centres(10, k) = file->record().peakValue;
        centres(11, k) = file->record().valleyValue;
        centres(0, k) = 1e9; // a PCA value the mask must leave out
    }
    const int before = counter();
    QVERIFY(model()->startOperation(Ch, 5));
    QVERIFY(requestInService());

    SpikeScan job(SpikeScan::Sort, Ch);
    job.setCentroids(centres);
    runJob(job);

    QCOMPARE(col(ColLastError).toString(), QString());
    QCOMPARE(counter(), before + 1);
    QVERIFY(!requestInService());
    QCOMPARE(m_files->openNow(), 0);
    const Stored s = stored(*file);
    QHash<int, int> unitOfKind;
    QHash<int, int> spikesOfUnit;
    for (int i = 0; i < spikes.size(); ++i) {
        if (!spikes[i].valid) {
            QCOMPARE(s.units[i], 0);
            QVERIFY(s.stamps[i] != before + 1);
            continue;
        }
        const int kind = i % 3;
        if (!unitOfKind.contains(kind))
            unitOfKind[kind] = s.units[i];
        QCOMPARE(s.units[i], unitOfKind[kind]);
        ++spikesOfUnit[s.units[i]];
    }
    // Every slice's clusters joined the first slice's three units.
    QCOMPARE(QSet<int>(unitOfKind.begin(), unitOfKind.end()), (QSet<int>{1, 2, 3}));
    // The unit statistics follow the records.
    const UnitAccum units = col(ColUnits).value<UnitAccum>();
    QVERIFY(units);
    for (int u : {1, 2, 3})
        QCOMPARE(units->waveformCount(u), spikesOfUnit[u]);
}

void TestSpikeScan::failedSorts_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("spikes");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("changed");
    QTest::newRow("template method runs nothing") << 3 << 30 << 3 << 0;
    QTest::newRow("nearest neighbours runs nothing") << 1 << 30 << 3 << 0;
    QTest::newRow("valley seeking runs nothing") << 4 << 30 << 3 << 0;
    // The second slice of 5 spikes cannot hold 6 units: the first slice stays sorted.
    QTest::newRow("settings refuse the second slice") << 0 << 5005 << 6 << 5000;
}

void TestSpikeScan::failedSorts()
{
    QFETCH(int, method);
    QFETCH(int, spikes);
    QFETCH(int, units);
    QFETCH(int, changed);
    SdFile *file = m_files->create(Ch, threeUnits(spikes));
    QVERIFY(file);
    sortSettings(method, units, 0x3);
    QVERIFY(model()->startOperation(Ch, 5));
    SpikeScan job(SpikeScan::Sort, Ch);
    runJob(job);
    QVERIFY(!col(ColLastError).toString().isEmpty());
    QVERIFY(job.isCancelled());
    QVERIFY(!requestInService());
    const Stored s = stored(*file);
    QCOMPARE(int(std::count_if(s.units.begin(), s.units.end(), [](int u) { return u != 0; })), changed);
    for (int i = changed; i < spikes; ++i)
        QCOMPARE(s.units[i], 0);
}

void TestSpikeScan::unitUpdate_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("newUnit");
    QTest::addColumn<int>("op");
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<QVector<bool>>("valid");
    QTest::addColumn<QVector<int>>("stamped");
    // Start: units 1, 1, 2, 2, 0 (invalid), 3.
    QTest::newRow("assign moves unit 1") << 1 << 4 << 0 << QVector<int>{4, 4, 2, 2, 0, 3}
                                         << QVector<bool>{true, true, true, true, false, true} << QVector<int>{0, 1};
    QTest::newRow("delete moves unit 2 to 0") << 2 << 0 << 1 << QVector<int>{1, 1, 0, 0, 0, 3}
                                              << QVector<bool>{true, true, true, true, false, true} << QVector<int>{2, 3};
    QTest::newRow("invalidate unit 2") << 2 << 2 << 2 << QVector<int>{1, 1, 0, 0, 0, 3}
                                       << QVector<bool>{true, true, false, false, false, true} << QVector<int>{2, 3};
    QTest::newRow("revalidate every invalid spike") << 0 << 7 << 3 << QVector<int>{1, 1, 2, 2, 0, 3}
                                                    << QVector<bool>{true, true, true, true, true, true}
                                                    << QVector<int>{4};
    QTest::newRow("same unit stamps nothing") << 1 << 1 << 0 << QVector<int>{1, 1, 2, 2, 0, 3}
                                              << QVector<bool>{true, true, true, true, false, true} << QVector<int>{};
}

void TestSpikeScan::unitUpdate()
{
    QFETCH(int, deleted);
    QFETCH(int, newUnit);
    QFETCH(int, op);
    QVector<SpikeFiles::Spike> spikes = threeUnits(6);
    const int start[6] = {1, 1, 2, 2, 0, 3};
    for (int i = 0; i < 6; ++i)
        spikes[i].unit = start[i];
    spikes[4].valid = false;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    SpikeScan job(SpikeScan::UnitUpdated, Ch);
    job.setUnitUpdate(deleted, newUnit, op);
    QSignalSpy finished(&job, &SpikeScan::setUnitFinished);
    runJob(job);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), Ch);
    const Stored s = stored(*file);
    QTEST(s.units, "units");
    QTEST(s.valid, "valid");
    QVector<int> stamped;
    for (int i = 0; i < 6; ++i)
        if (s.stamps[i] == counter())
            stamped.append(i);
    QTEST(stamped, "stamped");
}

void TestSpikeScan::undoAndRedoRestoreExactUnits()
{
    QVector<SpikeFiles::Spike> spikes = threeUnits(60);
    for (int i = 0; i < 60; ++i)
        spikes[i].unit = (i * 7) % 5;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    const Stored original = stored(*file);
    sortSettings(0, 3, 0x3);
    arma::arma_rng::set_seed(7);
    SpikeScan sort(SpikeScan::Sort, Ch);
    runJob(sort);
    const Stored sorted = stored(*file);
    QVERIFY(sorted.units != original.units);

    SpikeScan undo(SpikeScan::UndoSetUnit, Ch);
    runJob(undo);
    QCOMPARE(stored(*file).units, original.units);
    SpikeScan redo(SpikeScan::UndoSetUnit, Ch);
    runJob(redo);
    QCOMPARE(stored(*file).units, sorted.units);

    // An invalidation leaves unit 0; its undo makes the spikes valid there, a
    // second undo invalidates them again.
    const int unit = sorted.units[0];
    SpikeScan invalidate(SpikeScan::UnitUpdated, Ch);
    invalidate.setUnitUpdate(unit, unit, 2);
    runJob(invalidate);
    SpikeScan undoInvalid(SpikeScan::UndoSetUnit, Ch);
    runJob(undoInvalid);
    Stored s = stored(*file);
    for (int i = 0; i < 60; ++i) {
        QVERIFY(s.valid[i]);
        QCOMPARE(s.units[i], sorted.units[i] == unit ? 0 : sorted.units[i]);
    }
    SpikeScan redoInvalid(SpikeScan::UndoSetUnit, Ch);
    runJob(redoInvalid);
    s = stored(*file);
    for (int i = 0; i < 60; ++i)
        QCOMPARE(s.valid[i], sorted.units[i] != unit);
}

void TestSpikeScan::lineCutsEndWithoutRequest()
{
    // Unit 3's line crosses wave(k) between samples 2 and 3 for k near 20.
    QVector<SpikeFiles::Spike> spikes(4);
    spikes[0].samples = wave(20);
    spikes[1].samples = wave(10);
    spikes[1].unit = 3;
    // Stored two samples late; shift 2 shows it as wave(20) with two zeros at the end.
    spikes[2].samples = {0, 0, 0, 20, 40, 20, 0, -20};
    spikes[2].shift = 2;
    spikes[3].samples = wave(20);
    spikes[3].valid = false;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    const int stampBefore = stored(*file).stamps[3];
    QVERIFY(model()->startOperation(Ch, 5));

    SpikeScan job(SpikeScan::ManualSort, Ch);
    job.setManualSort({3}, {{QLineF(2.5, -40, 2.5, -25)}});
    QSignalSpy finished(&job, &SpikeScan::setUnitFinished);
    runJob(job);

    const Stored s = stored(*file);
    QCOMPARE(s.units, (QVector<int>{3, 0, 3, 0}));
    QCOMPARE(s.valid, (QVector<bool>{true, true, true, false}));
    QCOMPARE(s.stamps[3], stampBefore); // claimed, but an invalid spike keeps its unit
    QCOMPARE(finished.count(), 1);
    // Another request stays in service: line cuts are not a queued request.
    QVERIFY(requestInService());
}

void TestSpikeScan::alignmentAndPrincipalComponents()
{
    // Troughs at samples 8, 9, 10 and, invalid, 11.
    QVector<SpikeFiles::Spike> spikes(4);
    for (int i = 0; i < 4; ++i) {
        spikes[i].samples = QVector<qint16>(32, 0);
        for (int j = 0; j < 32; ++j)
            spikes[i].samples[j] = qint16(std::lround(-500 * std::exp(-(j - 8 - i) * (j - 8 - i) / 2.0) + 10 * (j % 3)));
    }
    spikes[3].valid = false;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    QVERIFY(file->readMatrices());
    const arma::vec before = file->pcaVariances();
    QVERIFY(before.n_elem > 0);
    ChannelRows::set(Ch, ColWaveformAlignment, 1); // lowest minimum
    ChannelRows::set(Ch, ColMaxShift, 5);
    ChannelRows::set(Ch, ColUnitsAligned, QStringList());
    SpikeScan job(SpikeScan::Align, Ch);
    QSignalSpy finished(&job, &SpikeScan::setUnitFinished);
    runJob(job);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(stored(*file).shifts, (QVector<int>{0, 1, 2, 0}));
    // Aligned, the three valid waveforms nearly agree: the stored components,
    // computed again, show a first variance far below the misaligned one.
    QVERIFY(file->readMatrices());
    QVERIFY(file->pcaVariances().n_elem > 0);
    QVERIFY(file->pcaVariances()[0] < before[0] / 10);
}

void TestSpikeScan::cancelByClosing()
{
    SdFile *file = m_files->create(Ch, threeUnits(30));
    QVERIFY(file);
    sortSettings(0, 3, 0x3);
    QVERIFY(model()->startOperation(Ch, 5));
    // The write-back finds the recording closing.
    m_files->refuseFromOpen(2);
    SpikeScan sort(SpikeScan::Sort, Ch);
    runJob(sort);
    QVERIFY(!requestInService());
    QCOMPARE(col(ColLastError).toString(), QString());
    QCOMPARE(stored(*file).units, QVector<int>(30, 0));

    SpikeScan edit(SpikeScan::UnitUpdated, Ch);
    edit.setUnitUpdate(0, 2, 0);
    QSignalSpy finished(&edit, &SpikeScan::setUnitFinished);
    runJob(edit);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(stored(*file).units, QVector<int>(30, 0));
}

void TestSpikeScan::closedSessionIsIgnored_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("closeAtOpen");
    // The sort closes between gathering its slice and writing it back.
    QTest::newRow("sort") << int(SpikeScan::Sort) << 2;
    QTest::newRow("unit update") << int(SpikeScan::UnitUpdated) << 1;
    QTest::newRow("line cuts") << int(SpikeScan::ManualSort) << 1;
    QTest::newRow("undo") << int(SpikeScan::UndoSetUnit) << 1;
}

void TestSpikeScan::closedSessionIsIgnored()
{
    QFETCH(int, mode);
    QFETCH(int, closeAtOpen);
    QVector<SpikeFiles::Spike> spikes = threeUnits(30);
    for (int i = 0; i < 30; ++i)
        spikes[i].unit = i % 2;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    const Stored before = stored(*file);
    sortSettings(0, 3, 0x3);
    SpikeScan job(mode, Ch);
    job.setUnitUpdate(1, 5, 0);
    job.setManualSort({5}, {{QLineF(0, -2000, 31, 2000)}});
    // The session closes while the job waits for the disk; the next one has a
    // sort of the same channel in service.
    m_files->onOpen([&](int open) {
        if (open != closeAtOpen)
            return;
        ChannelRows::reset(2);
        QVERIFY(model()->startOperation(Ch, 5));
    });
    QSignalSpy finished(&job, &SpikeScan::setUnitFinished);
    runJob(job);
    m_files->onOpen(nullptr);

    QVERIFY(job.isCancelled());
    QCOMPARE(stored(*file).units, before.units);
    QCOMPARE(stored(*file).stamps, before.stamps);
    QCOMPARE(finished.count(), 0);
    // The next session's request and columns are not touched.
    QVERIFY(requestInService());
    QCOMPARE(col(ColLastError).toString(), QString());
    QCOMPARE(m_files->openNow(), 0);
}

void TestSpikeScan::recordLoopsYield_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("refuseFrom");
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<int>("finished");
    // Start: wave(20) unit 0, wave(10) unit 1, wave(20) unit 2, wave(20) invalid,
    // wave(10) unit 0, wave(20) unit 1. The first three opens ask the job to
    // yield, so it gives the disk up before records 0, 1 and 2 and goes on
    // where it stopped.
    QTest::newRow("unit update") << int(SpikeScan::UnitUpdated) << 0 << QVector<int>{0, 4, 2, 0, 0, 4} << 1;
    QTest::newRow("line cuts") << int(SpikeScan::ManualSort) << 0 << QVector<int>{3, 1, 3, 0, 0, 3} << 1;
    QTest::newRow("undo of line cuts") << int(SpikeScan::UndoSetUnit) << 0 << QVector<int>{0, 1, 2, 0, 0, 1} << 1;
    // The disk is not given back after the second yield: only record 0 changed.
    QTest::newRow("reopen refused") << int(SpikeScan::ManualSort) << 3 << QVector<int>{3, 1, 2, 0, 0, 1} << 0;
}

void TestSpikeScan::recordLoopsYield()
{
    QFETCH(int, mode);
    QFETCH(int, refuseFrom);
    QFETCH(int, finished);
    QVector<SpikeFiles::Spike> spikes(6);
    const int k[6] = {20, 10, 20, 20, 10, 20};
    const int start[6] = {0, 1, 2, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        spikes[i].samples = wave(k[i]);
        spikes[i].unit = start[i];
    }
    spikes[3].valid = false;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    const QVector<QVector<QLineF>> cut{{QLineF(2.5, -40, 2.5, -25)}};
    if (mode == SpikeScan::UndoSetUnit) {
        SpikeScan edit(SpikeScan::ManualSort, Ch);
        edit.setManualSort({3}, cut);
        runJob(edit);
        QCOMPARE(stored(*file).units, (QVector<int>{3, 1, 3, 0, 0, 3}));
    }
    const int opensBefore = m_files->opens();
    m_files->yieldOnOpens(opensBefore + 3);
    if (refuseFrom > 0)
        m_files->refuseFromOpen(opensBefore + refuseFrom);

    SpikeScan job(mode, Ch);
    job.setUnitUpdate(1, 4, 0);
    job.setManualSort({3}, cut);
    QSignalSpy done(&job, &SpikeScan::setUnitFinished);
    runJob(job);

    QTEST(stored(*file).units, "units");
    QCOMPARE(done.count(), finished);
    QCOMPARE(m_files->opens() - opensBefore, refuseFrom > 0 ? refuseFrom : 4);
    // Every open was closed once, and the refused one not at all.
    QCOMPARE(m_files->openNow(), 0);
    QVERIFY(!job.yieldRequested());
}

void TestSpikeScan::missingFileFailsTheRequest()
{
    // No spike file for the channel, and the job was not cancelled.
    sortSettings(0, 3, 0x3);
    QVERIFY(model()->startOperation(Ch, 5));
    SpikeScan sort(SpikeScan::Sort, Ch);
    runJob(sort);
    QVERIFY(!requestInService());
    QVERIFY(!col(ColLastError).toString().isEmpty());
}

void TestSpikeScan::sliceComponents()
{
    // Two spikes of 2 samples around their mean (1, 1): deviations (-1, +1) and
    // (+1, -1); a direction (1, -1)/sqrt(2) gives -sqrt(2) and +sqrt(2).
    std::vector<SpikeRecord> records(2);
    records[0].samples = {0, 2};
    records[1].samples = {2, 0};
    records[0].pca[1] = 7;
    arma::mat q(2, 1);
    q(0, 0) = 1.0 / std::sqrt(2.0);
    q(1, 0) = -1.0 / std::sqrt(2.0);
    QString error;
    QVERIFY(projectSlice(q, records, error));
    QVERIFY(std::abs(records[0].pca[0] + std::sqrt(2.0)) < 1e-12);
    QVERIFY(std::abs(records[1].pca[0] - std::sqrt(2.0)) < 1e-12);
    QCOMPARE(records[0].pca[1], 7.0); // only as many values as components

    // Directions of another waveform length keep the stored values.
    const arma::mat wrong(5, 2, arma::fill::ones);
    QVERIFY(!projectSlice(wrong, records, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(std::abs(records[0].pca[0] + std::sqrt(2.0)) < 1e-12);
}

QTEST_GUILESS_MAIN(TestSpikeScan)
#include "tst_spikescan.moc"

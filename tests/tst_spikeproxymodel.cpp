// The spike dispatcher and unit assignment: requests of the channel model and
// unit edits reach the spike jobs through "SpikePM", undo runs through the
// edit history's hook, every edit is routed to the right job, and the
// channel's unit count cell is announced after every change of its units.
#include "engine/SpikeProxyModel.h"
#include "engine/SpikeScan.h"
#include "engine/SpikeSlice.h"
#include "engine/UnitAssignment.h"
#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/EditLinesData.h"
#include "model/FeaturesAccum.h"
#include "model/ProcessQ.h"
#include "model/UnitSet.h"
#include "support/ChannelRows.h"
#include "support/SpikeFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Row 1 is the channel under test. init makes two rows, so row 0 can stand for a channel that is
// not shown.
constexpr int Ch = 1;

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

// Two kinds of 16-sample waveforms: a trough and a peak.
QVector<SpikeFiles::Spike> twoKinds(int count)
{
    QVector<SpikeFiles::Spike> spikes(count);
    for (int i = 0; i < count; ++i) {
        // Every sample is i % 5 except sample 6, which is -400 for even spikes and 400 for odd
        // ones. A two-unit sort is expected to split the spikes by parity.
        spikes[i].samples = QVector<qint16>(16, qint16(i % 5));
        spikes[i].samples[6] = qint16(i % 2 ? 400 : -400);
    }
    return spikes;
}

QVector<int> unitsOf(SdFile &file)
{
    QVector<int> out;
    // Reading stops at the first record that fails to read. An invalid record reads as -1 whatever
    // unit it stores.
    for (quint32 i = 0; i < file.recordCount() && file.readRecord(i); ++i)
        out.append(file.record().valid ? file.record().unit : -1);
    return out;
}

// Lets the dispatcher's thread and the pool finish what they were given.
void settle()
{
    // Several rounds, because work run on the pool or the dispatcher thread can post further work
    // that only a later round of events picks up.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
        QThreadPool::globalInstance()->waitForDone();
    }
}

} // namespace

class TestSpikeProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sortUndoRedoThroughTheDispatcher();
    void assignUnitRoutes_data();
    void assignUnitRoutes();
    void selectionAssignment();
    void lineCutThroughUnitAssignment();
    void unsortedMergedIntoAUnit();
    void unitCountCellFollowsEveryEdit_data();
    void unitCountCellFollowsEveryEdit();
    void manualSortJob();
    void tendencyRecomputedOncePerChange();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SpikeFiles> m_files;
};

void TestSpikeProxyModel::initTestCase()
{
    // The dispatcher must live on its own thread named "SpikePM".
    QCOMPARE(SpikeProxyModel::instance()->thread()->objectName(), QStringLiteral("SpikePM"));
}

void TestSpikeProxyModel::init()
{
    // Each test starts from two fresh rows and a new file service in its own folder, so no unit or
    // file carries over.
    ChannelRows::reset(2);
    m_files.reset(new SpikeFiles(m_dir.path()));
    SpikeProxyModel::setFileAccess(m_files.get());
}

void TestSpikeProxyModel::cleanup()
{
    // Jobs are let finish while the file service is still set, before the dispatcher loses it.
    settle();
    SpikeProxyModel::setFileAccess(nullptr);
}

void TestSpikeProxyModel::sortUndoRedoThroughTheDispatcher()
{
    SdFile *file = m_files->create(Ch, twoKinds(40));
    QVERIFY(file);
    const QVector<int> before = unitsOf(*file);
    ChannelRows::set(Ch, ColSortMethod, 0);
    ChannelRows::set(Ch, ColNbrUnitsToSort, 2);
    ChannelRows::set(Ch, ColSortFeatures, 0xC00);
    QVERIFY(model()->startOperation(Ch, 5));
    ProcessRequest request;
    // Polls for up to 10 s until the channel has no request or its request is no longer a sort.
    QTRY_VERIFY_WITH_TIMEOUT(!model()->currentRequest(Ch, &request) || request.type != ProcessQ::Sorting, 10000);
    settle();
    const QVector<int> sorted = unitsOf(*file);
    for (int i = 0; i < sorted.size(); ++i) {
        QVERIFY(sorted[i] == 1 || sorted[i] == 2);
        QCOMPARE(sorted[i], sorted[i % 2]);
    }
    QVERIFY(sorted[0] != sorted[1]);

    // The sort left its undo entry; undo and redo run the undo job.
    model()->undo(Ch);
    settle();
    QCOMPARE(unitsOf(*file), before);
    model()->redo(Ch);
    settle();
    QCOMPARE(unitsOf(*file), sorted);
}

typedef QVector<quint32> Ids;

void TestSpikeProxyModel::assignUnitRoutes_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("unit");
    // The int is cast to UnitOperation. route names the signal expected: unitChangedForSelection,
    // unitUpdated, or neither.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("route");
    QTest::newRow("selection takes a unit") << true << 4 << 0 << 0 << "selection";
    QTest::newRow("selection invalidated") << true << -1 << 2 << 0 << "selection";
    QTest::newRow("delete with a selection names the unit") << true << 0 << 1 << 3 << "update";
    QTest::newRow("revalidate with a selection") << true << 0 << 3 << 0 << "update";
    QTest::newRow("whole unit invalidated despite a selection") << true << 3 << 2 << 3 << "update";
    QTest::newRow("merge without a selection") << false << 2 << 1 << 3 << "update";
    QTest::newRow("unsorted spikes as deleted unit refused") << false << 4 << 0 << 0 << "none";
    QTest::newRow("unsorted spikes merged into a unit") << false << 3 << 1 << 0 << "update";
    QTest::newRow("unsorted spikes merged despite a selection") << true << 3 << 1 << 0 << "update";
}

void TestSpikeProxyModel::assignUnitRoutes()
{
    QFETCH(bool, selected);
    QFETCH(int, unit);
    QFETCH(int, operation);
    QFETCH(int, deleted);
    QFETCH(QString, route);
    // No file service: the jobs started find no file and change nothing.
    SpikeProxyModel::setFileAccess(nullptr);
    model()->slotRowChanged(Ch);
    QCOMPARE(model()->currentChannel(), Ch);
    ChannelRows::giveUnits(Ch, {1, 2, 3});
    FeaturesAccum features(new AccumulatorDataWfs);
    std::vector<SpikeRecord> records(3);
    for (int i = 0; i < 3; ++i)
        records[size_t(i)].spikeIndex = 10 + i;
    features->setRecords(records);
    if (selected)
        features->setSelection({0, 2});
    ChannelRows::set(Ch, ColFeatures, QVariant::fromValue(features));

    UnitAssignment edit;
    QSignalSpy forSelection(&edit, &UnitAssignment::unitChangedForSelection);
    QSignalSpy updated(&edit, &UnitAssignment::unitUpdated);
    edit.assignUnit(unit, 0, UnitOperation(operation), deleted);

    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    QVERIFY(units);
    if (route == "selection") {
        QCOMPARE(forSelection.count(), 1);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(forSelection.at(0).at(0).value<Ids>(), (Ids{10, 12}));
        QCOMPARE(forSelection.at(0).at(1).toInt(), unit);
        // After the selection route, the unit number is listed in the channel's units.
        QVERIFY(units->unitNumbers(true).contains(unit));
    } else if (route == "update") {
        QCOMPARE(forSelection.count(), 0);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).toInt(), deleted);
        QCOMPARE(updated.at(0).at(1).toInt(), unit);
        QCOMPARE(updated.at(0).at(2).value<UnitOperation>(), UnitOperation(operation));
    } else {
        QCOMPARE(forSelection.count() + updated.count(), 0);
        // A refused edit leaves the unit number unlisted.
        QVERIFY(!units->unitNumbers(true).contains(unit));
    }
}

void TestSpikeProxyModel::selectionAssignment()
{
    QVector<SpikeFiles::Spike> spikes = twoKinds(6);
    spikes[1].unit = 2;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    model()->slotRowChanged(Ch);
    // The stamp expected on each spike this edit changes: the channel's counter plus one.
    const int stamp = ChannelRows::get(Ch, ColChangeCounter).toInt() + 1;

    // Spike 1 holds unit 2 already: it keeps its stamp.
    SpikeProxyModel::instance()->slotUnitChangedForSelection({0, 1, 4}, 2, UnitAssign);
    settle();
    // Spikes 0 and 4 move to unit 2. Spike 1 already held it.
    QCOMPARE(unitsOf(*file), (QVector<int>{2, 2, 0, 0, 2, 0}));
    QVERIFY(file->readRecord(1));
    QVERIFY(file->record().changeStamp != stamp);
    QVERIFY(file->readRecord(4));
    QCOMPARE(file->record().changeStamp, stamp);

    // Unit -1 invalidates.
    SpikeProxyModel::instance()->slotUnitChangedForSelection({4, 5}, -1, UnitInvalidate);
    settle();
    QCOMPARE(unitsOf(*file), (QVector<int>{2, 2, 0, 0, -1, -1}));
    QVERIFY(file->readRecord(4));
    // Besides losing its validity, the invalidated record stores unit 0, not the 2 it held.
    QCOMPARE(file->record().unit, 0);
}

// 0, k, 2k, k, 0, -k, -2k, -k: drawn at y = -value, the segment from sample 2
// to sample 3 passes x = 2.5 at y = -1.5 k.
QVector<qint16> wave(int k)
{
    return {0, qint16(k), qint16(2 * k), qint16(k), 0, qint16(-k), qint16(-2 * k), qint16(-k)};
}

void TestSpikeProxyModel::lineCutThroughUnitAssignment()
{
    // The cut x = 2.5, y from -40 to -25 claims k = 20 (y = -30), not 10 or 30.
    QVector<SpikeFiles::Spike> spikes(4);
    spikes[0].samples = wave(20);
    spikes[1].samples = wave(10);
    spikes[2].samples = wave(20);
    spikes[2].unit = 2;
    spikes[3].samples = wave(30);
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    model()->slotRowChanged(Ch);
    const QLineF cut(2.5, -40, 2.5, -25);
    // The line is appended to the channel's drawn edit lines, which the assignment below consumes.
    ChannelRows::get(Ch, ColEditLines).value<EditLinesData>().append(cut);
    const QVector<int> before = unitsOf(*file);

    {
        UnitAssignment edit;
        QSignalSpy manual(&edit, &UnitAssignment::applyManualSort);
        QSignalSpy forSelection(&edit, &UnitAssignment::unitChangedForSelection);
        QSignalSpy updated(&edit, &UnitAssignment::unitUpdated);
        // With mode 1 the edit asks for a manual sort of the channel and emits neither per-spike
        // signal.
        edit.assignUnit(3, 1, UnitAssign, 0);
        QCOMPARE(manual.count(), 1);
        QCOMPARE(manual.at(0).at(0).toInt(), Ch);
        QCOMPARE(forSelection.count() + updated.count(), 0);
    }
    // The drawn lines became unit 3's, which the edit created.
    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    QVERIFY(units);
    const std::optional<UnitRecord> unit3 = units->find(3);
    QVERIFY(unit3);
    QCOMPARE(unit3->lines, QVector<QLineF>{cut});
    QCOMPARE(ChannelRows::get(Ch, ColEditLines).value<EditLinesData>().size(), 0);
    settle();
    // Spikes 0 and 2 (k = 20) move to unit 3, the second from unit 2. The others keep unit 0.
    QCOMPARE(unitsOf(*file), (QVector<int>{3, 0, 3, 0}));

    // The edit left its undo entry.
    model()->undo(Ch);
    settle();
    QCOMPARE(unitsOf(*file), before);

    // Any other mode adds the unit and the undo entry, and starts nothing.
    UnitAssignment other;
    QSignalSpy any(&other, &UnitAssignment::applyManualSort);
    QSignalSpy forSelection(&other, &UnitAssignment::unitChangedForSelection);
    QSignalSpy updated(&other, &UnitAssignment::unitUpdated);
    // Mode 2: nothing is emitted, yet unit 6 is still added.
    other.assignUnit(6, 2, UnitAssign, 0);
    QCOMPARE(any.count() + forSelection.count() + updated.count(), 0);
    // units was fetched before this edit and still sees unit 6, so it follows the channel's unit
    // set.
    QVERIFY(units->find(6));
}

void TestSpikeProxyModel::unsortedMergedIntoAUnit()
{
    // Spikes 0, 2 and 5 unsorted; spike 4 invalid, which files it under 0 too.
    QVector<SpikeFiles::Spike> spikes = twoKinds(6);
    const int start[6] = {0, 1, 0, 2, 0, 0};
    for (int i = 0; i < 6; ++i)
        spikes[i].unit = start[i];
    spikes[4].valid = false;
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    model()->slotRowChanged(Ch);
    const QVector<int> before = unitsOf(*file);
    // Spike 4 reads -1 because it is invalid.
    QCOMPARE(before, (QVector<int>{0, 1, 0, 2, -1, 0}));
    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    QVERIFY(units);

    // What "Combine With... > Unit 2" of the Unsorted unit asks for.
    {
        UnitAssignment edit;
        edit.assignUnit(2, 0, UnitDelete, 0);
    }
    settle();
    // Spikes 0, 2 and 5 move to unit 2 and spike 4 stays invalid.
    const QVector<int> merged{2, 1, 2, 2, -1, 2};
    QCOMPARE(unitsOf(*file), merged);
    QCOMPARE(units->unitNumbers(true), (QVector<int>{1, 2}));
    // Unit 2 holds 4 waveforms: spikes 0, 2, 3 and 5.
    QCOMPARE(units->waveformCount(2), 4);

    // One step: undo gives every moved spike back to Unsorted, redo repeats it.
    model()->undo(Ch);
    settle();
    QCOMPARE(unitsOf(*file), before);
    QCOMPARE(units->waveformCount(0), 3);
    QCOMPARE(units->waveformCount(2), 1);
    model()->redo(Ch);
    settle();
    QCOMPARE(unitsOf(*file), merged);
    // After redo, unit 0 is no longer listed.
    QVERIFY(!units->find(0));
}

void TestSpikeProxyModel::unitCountCellFollowsEveryEdit_data()
{
    // The edits in order; the last one is watched. Units 0, 1, 1, 2, 2, 3 at
    // the start (count 4).
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("count");
    // The sort leaves 2 units. The key adds unit 4 (5 units), the delete removes one (3), and the
    // cut adds unit 5 (5). Undo restores 4 and redo removes again (3).
    QTest::newRow("automatic sort of a channel not shown") << QStringList{"sort"} << 2;
    QTest::newRow("unit key on selected spikes") << QStringList{"key"} << 5;
    QTest::newRow("unit menu deletes a unit") << QStringList{"delete"} << 3;
    QTest::newRow("line cut into a new unit") << QStringList{"cut"} << 5;
    QTest::newRow("undo") << QStringList{"delete", "undo"} << 4;
    QTest::newRow("redo") << QStringList{"delete", "undo", "redo"} << 3;
}

void TestSpikeProxyModel::unitCountCellFollowsEveryEdit()
{
    QFETCH(QStringList, edits);
    QFETCH(int, count);
    // The cut x = 2.5, y from -40 to -25 claims spike 1 alone (wave(20)).
    const int amplitude[6] = {10, 20, 10, 30, 10, 30};
    const int start[6] = {0, 1, 1, 2, 2, 3};
    QVector<SpikeFiles::Spike> spikes(6);
    for (int i = 0; i < 6; ++i) {
        spikes[i].samples = wave(amplitude[i]);
        spikes[i].unit = start[i];
    }
    SdFile *file = m_files->create(Ch, spikes);
    QVERIFY(file);
    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    QVERIFY(units);
    QCOMPARE(units->unitCount(false), 4);
    // A batch sorts channels that are not shown; every other edit is the shown channel's.
    model()->slotRowChanged(edits.last() == "sort" ? 0 : Ch);

    // What the channel table would show of the count, each time it is told to look.
    QVector<int> shown;
    bool offGuiThread = false;
    QObject watch;
    // Records the cell's value each time an announcement covers row Ch and the unit count column,
    // and flags any announcement made off the model's thread.
    connect(model(), &QAbstractItemModel::dataChanged, &watch,
            [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (topLeft.row() <= Ch && Ch <= bottomRight.row() && topLeft.column() <= ColUnitCount
                    && ColUnitCount <= bottomRight.column()) {
                    offGuiThread |= QThread::currentThread() != model()->thread();
                    shown << model()->index(Ch, ColUnitCount).data().toInt();
                }
            });

    for (const QString &e : qAsConst(edits)) {
        // Cleared for each edit, so the checks below see only the last edit's announcements.
        shown.clear();
        if (e == "sort") {
            ChannelRows::set(Ch, ColSortMethod, 0);
            ChannelRows::set(Ch, ColNbrUnitsToSort, 2);
            ChannelRows::set(Ch, ColSortFeatures, 0xC00);
            QVERIFY(model()->startOperation(Ch, ProcessQ::Sorting));
            ProcessRequest request;
            QTRY_VERIFY_WITH_TIMEOUT(!model()->currentRequest(Ch, &request) || request.type != ProcessQ::Sorting,
                                     10000);
        } else if (e == "key") {
            FeaturesAccum features(new AccumulatorDataWfs);
            std::vector<SpikeRecord> records(6);
            for (int i = 0; i < 6; ++i)
                records[size_t(i)].spikeIndex = i;
            features->setRecords(records);
            features->setSelection({1});
            ChannelRows::set(Ch, ColFeatures, QVariant::fromValue(features));
            // The temporary edit assigns unit 4 to the selected spike 1.
            UnitAssignment().assignUnit(4, 0, UnitAssign, 0);
        } else if (e == "delete") {
            // Removes unit 3, named by the fourth argument, leaving three units.
            UnitAssignment().assignUnit(0, 0, UnitDelete, 3);
        } else if (e == "cut") {
            ChannelRows::get(Ch, ColEditLines).value<EditLinesData>().append(QLineF(2.5, -40, 2.5, -25));
            // The cut claims spike 1 (wave(20)) for the new unit 5.
            UnitAssignment().assignUnit(5, 1, UnitAssign, 0);
        } else if (e == "undo") {
            model()->undo(Ch);
        } else if (e == "redo") {
            model()->redo(Ch);
        }
        settle();
    }
    QCOMPARE(units->unitCount(false), count);
    QVERIFY2(!shown.isEmpty(), "the count cell was never announced");
    // The last announced value must equal the final count, not a stale earlier one.
    QCOMPARE(shown.last(), count);
    QVERIFY(!offGuiThread);
}

void TestSpikeProxyModel::manualSortJob()
{
    SpikeProxyModel *d = SpikeProxyModel::instance();
    // A channel without units starts no manual sort.
    QVERIFY(!ChannelRows::get(Ch, ColUnits).value<UnitAccum>());
    // With no unit set the dispatcher builds no job.
    QVERIFY(!d->buildManualSort(Ch));
    ChannelRows::giveUnits(Ch, {1, 2});
    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    QVERIFY(units);
    units->appendLines(2, {QLineF(1, 2, 3, 4)});
    // The job is owned here and is never started.
    std::unique_ptr<SpikeScan> job(d->buildManualSort(Ch));
    QVERIFY(job);
    QCOMPARE(job->unitNumbers(), units->unitNumbers(true));
    QCOMPARE(job->lineSets(), units->allLines());
    // The lines appended to unit 2 land at unit 2's position in the job's list.
    QCOMPARE(job->lineSets().at(job->unitNumbers().indexOf(2)), (QVector<QLineF>{QLineF(1, 2, 3, 4)}));
}

void TestSpikeProxyModel::tendencyRecomputedOncePerChange()
{
    SpikeProxyModel::setFileAccess(nullptr);
    SpikeProxyModel *d = SpikeProxyModel::instance();
    // Builds a slice moved to 1234 from the given end and reports whether that end is 1234 and the
    // job recomputes the tendency.
    const auto sliceFlag = [d](SpikeMoveReference reference) {
        std::unique_ptr<SpikeSlice> job(d->buildSlice(Ch, 1234, reference));
        if (reference == MoveFromStart)
            return job->start() == 1234 && job->recomputesTendency();
        return job->end() == 1234 && job->recomputesTendency();
    };
    // After a channel change, only the first slice built asks for the recomputation; the next one
    // does not.
    d->slotChannelChanged(Ch);
    QVERIFY(sliceFlag(MoveFromStart));
    QVERIFY(!sliceFlag(MoveFromEnd));
    // An alignment started from the GUI thread asks the next slice again.
    d->slotAlignWaveforms(Ch);
    QVERIFY(sliceFlag(MoveFromEnd));
    QVERIFY(!sliceFlag(MoveFromStart));
}

QTEST_GUILESS_MAIN(TestSpikeProxyModel)
#include "tst_spikeproxymodel.moc"

// The sorting state that "SpikePM", pool jobs and the GUI thread share: a
// channel's centroid picks, its unit set and the dispatcher's
// recompute-tendency flag, used from all three at once while the session is
// closed and opened again. Meant to run under ThreadSanitizer as well.
#include "engine/SpikeProxyModel.h"
#include "engine/SpikeScan.h"
#include "engine/SpikeSlice.h"
#include "engine/UnitAssignment.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "model/WfFeaturesVec.h"
#include "support/ChannelRows.h"

#include <QSet>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Ch = 1;
constexpr int Picks = 40;
constexpr int Rounds = 300;

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

// A slice whose record k has PCA 1 = k and PeakValue = 1000 + k: a column of a
// centroid matrix comes from one record when its two values differ by 1000.
FeaturesAccum pickSource()
{
    std::vector<SpikeRecord> records(Picks);
    for (int k = 0; k < Picks; ++k) {
        records[size_t(k)].pca[0] = k;
        records[size_t(k)].peakValue = 1000 + k;
        records[size_t(k)].timestamp = quint32(100 * (k + 1));
        records[size_t(k)].spikeIndex = k;
        records[size_t(k)].samples = QVector<qint16>(8, qint16(k));
    }
    FeaturesAccum source(new AccumulatorDataWfs);
    source->setRecords(std::move(records));
    return source;
}

// Every line of unit u starts at x = u, so a line set tells whose it is.
QLineF lineOf(int unit)
{
    return QLineF(unit, 0, unit, 1);
}

struct ReaderTally
{
    std::atomic<int> rounds{0};
    std::atomic<int> tornColumns{0};
    std::atomic<int> mispairedLines{0};
    std::atomic<int> flagsTaken{0};
    std::atomic<bool> done{false};
};

// One round of what "SpikePM" does with the shared state: the starting
// centres of a sort, the units and lines of a manual sort, the flag of a slice.
void readerRound(SpikeProxyModel *d, ReaderTally &tally)
{
    std::unique_ptr<SpikeScan> sort(d->buildSort(Ch));
    const arma::mat &c = sort->centroids();
    for (arma::uword i = 0; i < c.n_cols; ++i)
        if (c.n_rows != 17 || c(10, i) != c(0, i) + 1000)
            ++tally.tornColumns;
    if (std::unique_ptr<SpikeScan> manual{d->buildManualSort(Ch)}) {
        const QVector<int> numbers = manual->unitNumbers();
        const QVector<QVector<QLineF>> lines = manual->lineSets();
        for (int e = 0; e < qMin(numbers.size(), lines.size()); ++e)
            for (const QLineF &l : lines[e])
                if (l.x1() != numbers[e])
                    ++tally.mispairedLines;
    }
    std::unique_ptr<SpikeSlice> slice(d->buildSlice(Ch, 0, MoveFromStart));
    if (slice->recomputesTendency())
        ++tally.flagsTaken;
    ++tally.rounds;
}

// What the spike jobs do on pool threads: unit statistics kept in step with the
// spike file, correlograms, new slices, and reading the picked centres.
void poolWriter(unsigned seed, const std::atomic<bool> *stop)
{
    std::mt19937 rng(seed);
    const arma::vec w(48, arma::fill::ones);
    std::vector<SpikeRecord> records(20);
    while (!stop->load()) {
        ChannelConfigModel *m = model();
        const int unit = 1 + int(rng() % 4);
        if (const UnitAccum units = m->data(m->index(Ch, ColUnits), Qt::UserRole).value<UnitAccum>()) {
            units->addWaveform(unit, w * double(rng() % 100));
            if (rng() % 3 == 0)
                units->removeWaveform(unit, w);
            units->ensureUnit(unit);
            units->setCorrelograms(std::vector<Correlogram>(rng() % 3));
            (void)units->records();
        }
        if (const ClusterDataPtr seeds = m->data(m->index(Ch, ColCentroids), Qt::UserRole).value<ClusterDataPtr>()) {
            (void)seeds->featureValue(int(rng() % 4), 10, true, false);
            (void)seeds->valuesFromStart(17);
        }
        FeaturesAccum slice(new AccumulatorDataWfs(arma::vec(3, arma::fill::ones), arma::mat(8, 3, arma::fill::ones)));
        slice->setRecords(records);
        m->setData(m->index(Ch, ColFeatures), QVariant::fromValue(slice), Qt::UserRole);
    }
}

void openSession()
{
    ChannelRows::reset(2);
    ChannelRows::giveUnits(Ch, {1, 2, 3});
    model()->slotRowChanged(Ch);
}

} // namespace

class TestSortingThreads : public QObject
{
    Q_OBJECT
private slots:
    void sharedSortingStateAcrossThreads();
};

void TestSortingThreads::sharedSortingStateAcrossThreads()
{
    SpikeProxyModel *d = SpikeProxyModel::instance();
    SpikeProxyModel::setFileAccess(nullptr); // the jobs started find no file and change nothing
    openSession();
    const FeaturesAccum source = pickSource();

    std::atomic<bool> stop{false};
    ReaderTally tally;
    std::function<void()> round;
    round = [&] {
        readerRound(d, tally);
        if (stop.load())
            tally.done = true;
        else
            QMetaObject::invokeMethod(d, round, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(d, round, Qt::QueuedConnection);
    std::vector<std::thread> writers;
    for (unsigned i = 0; i < 3; ++i)
        writers.emplace_back(poolWriter, 77 + i, &stop);

    for (int i = 0; i < Rounds; ++i) {
        const int unit = 1 + i % 4;
        if (const ClusterDataPtr seeds = ChannelRows::get(Ch, ColCentroids).value<ClusterDataPtr>()) {
            seeds->keepSpikes(source, {i % Picks, (7 * i) % Picks});
            if (i % 11 == 10)
                seeds->clearRecords();
        }
        if (i % 7 == 6) // the 3-D view's edit state empties the picks under the model's lock
            ChannelRows::set(Ch, ColThreeDEditState, i % 2 ? int(GLClusters) : int(GLRotate));
        if (const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>()) {
            units->appendLines(unit, {lineOf(unit)});
            if (i % 5 == 0)
                units->removeUnit(1 + (i / 5) % 4);
            if (i % 13 == 0)
                units->clearLines();
        }
        {
            UnitAssignment edit;
            edit.assignUnit(unit, 1, UnitAssign, 0);
        }
        if (i % 3 == 0) {
            model()->slotRowChanged(0);
            model()->slotRowChanged(Ch);
        }
        if (i % 4 == 0)
            d->slotAlignWaveforms(Ch);
        if (i % 60 == 59) // the session closes and another opens while the others hold its values
            openSession();
        QCoreApplication::processEvents();
    }

    stop = true;
    for (std::thread &t : writers)
        t.join();
    QTRY_VERIFY_WITH_TIMEOUT(tally.done.load(), 20000);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QVERIFY(tally.rounds.load() > 0);
    QCOMPARE(tally.tornColumns.load(), 0);
    QCOMPARE(tally.mispairedLines.load(), 0);
    QVERIFY(tally.flagsTaken.load() > 0);
    // Units given slots from several threads at once got one slot each.
    const UnitAccum units = ChannelRows::get(Ch, ColUnits).value<UnitAccum>();
    QVERIFY(units);
    const QVector<int> numbers = units->unitNumbers(true);
    QCOMPARE(QSet<int>(numbers.begin(), numbers.end()).size(), numbers.size());
    // The last pick wrote the number of picked centres.
    const ClusterDataPtr seeds = ChannelRows::get(Ch, ColCentroids).value<ClusterDataPtr>();
    QVERIFY(seeds);
    seeds->keepSpikes(source, {3});
    QCOMPARE(ChannelRows::get(Ch, ColNbrUnitsToSort).toInt(), seeds->recordCount());
}

QTEST_GUILESS_MAIN(TestSortingThreads)
#include "tst_sortingthreads.moc"

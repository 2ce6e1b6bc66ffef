// Concurrent use of the channel model: pool-like threads write result columns
// and hand over display data while the GUI thread reads merged cells,
// follows the table selection, switches the current channel and empties and
// refills the model. Meant to run under ThreadSanitizer as well.
#include "model/ChannelConfigModel.h"
#include "model/ClusteringTendencyAccum.h"
#include "model/FeaturesAccum.h"

#include <QtTest>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

// Runs four writer threads against the GUI thread for 1500 passes and then checks which thread
// emitted the item signals, which rows those signals named, how many channels were shown at once
// and how many rows remain.
class TestChannelModelThreads : public QObject
{
    Q_OBJECT
private slots:
    void writersAgainstGuiThread();
};

namespace {

// Row count of the first table; each refill takes 0 to 3 rows fewer, so the final check only asks
// for at least Channels - 3 rows.
constexpr int Channels = 12;

// One job-like writer: result columns, counts, errors and display data for
// random channels, each call with the session it started in.
void writer(ChannelConfigModel *m, unsigned seed, const std::atomic<bool> *stop)
{
    // Each writer gets its own fixed seed (1234 to 1237), so every run repeats the same row
    // sequence per thread.
    std::mt19937 rng(seed);
    RawDataAccum samples;
    samples.samples().fill(7, 64);
    while (!stop->load()) {
        // Taken once per pass, before the row count, so the four calls that carry a generation
        // name the session this pass started in even if the GUI thread refills the model
        // meanwhile.
        const quint64 generation = m->sessionGeneration();
        const int rows = m->rowCount();
        // Between clear() and createChannels() the model is empty; the yield also keeps rng() % 0
        // from running.
        if (rows == 0) {
            std::this_thread::yield();
            continue;
        }
        const int row = int(rng() % unsigned(rows));
        const int n = int(rng() % 1000);
        // Writes with Qt::UserRole, as a job delivering results does, while the GUI thread edits
        // with Qt::EditRole.
        m->setData(m->index(row, ColWaveforms), n, Qt::UserRole);
        m->setData(m->index(row, ColInvalidWaveforms), n / 3, Qt::UserRole);
        m->setData(m->index(row, ColLastError), QStringLiteral("error %1").arg(n % 5), Qt::UserRole);
        m->setData(m->index(row, ColChangeCounter), n, Qt::UserRole);
        m->setData(m->index(row, ColFeatures), QVariant::fromValue(FeaturesAccum(new AccumulatorDataWfs)),
                   Qt::UserRole);
        m->setData(m->index(row, ColClusteringMatrix),
                   QVariant::fromValue(ClusteringTendencyAccum(new ClusteringTendencyData)), Qt::UserRole);
        m->setData(m->index(row, ColUnits), n % 2 == 0, Qt::UserRole);
        m->setData(m->index(row, ColT1), -n, Qt::UserRole);
        m->setWaveformLength(row, 48, n % 4, generation);
        m->setSpikeTimeline(row, quint64(n), quint64(n) * 2, 0, quint64(n), generation);
        m->deliverTimeseries(row, samples, generation);
        m->reportProgress(row, ColWaveforms, n % 100, generation);
        (void)m->isUnitVisible(row, 1);
        (void)m->data(m->index(row, ColWaveforms), Qt::DisplayRole);
    }
}

} // namespace

void TestChannelModelThreads::writersAgainstGuiThread()
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(Channels, 30000);

    // Atomic because, with Qt::DirectConnection, the slots run on whichever thread emits,
    // including writer threads.
    std::atomic<int> offGuiItemSignals{0};
    std::atomic<int> badRanges{0};
    QThread *gui = QThread::currentThread();
    connect(m, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &a, const QModelIndex &b) {
        if (QThread::currentThread() != gui)
            ++offGuiItemSignals;
        // A range past the current row count would name a row that an earlier session had but the
        // current table lacks.
        if (!a.isValid() || !b.isValid() || b.row() >= m->rowCount())
            ++badRanges;
    }, Qt::DirectConnection);
    connect(m, &QAbstractItemModel::modelReset, this, [&] {
        if (QThread::currentThread() != gui)
            ++offGuiItemSignals;
    }, Qt::DirectConnection);
    int errors = 0;
    connect(m, &ChannelConfigModel::errorFound, this, [&](int, const QString &) { ++errors; });

    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (unsigned i = 0; i < 4; ++i)
        writers.emplace_back(writer, m, 1234 + i, &stop);

    std::mt19937 rng(99);
    int maxDisplayed = 0;
    // Of the 1500 passes, every hundredth also empties and refills the model, so 15 refills in
    // all.
    for (int i = 0; i < 1500; ++i) {
        const int rows = m->rowCount();
        QList<int> now, before;
        for (int r = 0; r < rows; ++r)
            if (rng() % 3 == 0)
                now.append(r);
        // Selects about a third of the rows, and then deselects the same rows by swapping the
        // lists.
        m->slotSelectionChanged(now, before);
        for (int c : {ColHpFilter, ColCutoffFreq, ColSortFeatures, ColLastError, ColT1, ColChangeCounter})
            (void)m->data(m->index(int(rng() % unsigned(qMax(1, rows))), c), Qt::DisplayRole);
        m->setData(m->index(0, ColHpOrder), QString::number(2 + i % 6), Qt::EditRole);
        m->slotRowChanged(int(rng() % unsigned(qMax(1, rows))));
        m->slotSelectionChanged(before, now);

        int displayed = 0;
        // ColDisplayed adds up to the number of channels shown; the test requires this never to
        // exceed one.
        for (int r = 0; r < m->rowCount(); ++r)
            displayed += m->data(m->index(r, ColDisplayed), Qt::UserRole).toInt();
        maxDisplayed = qMax(maxDisplayed, displayed);

        if (i % 100 == 99) {
            m->clear();
            // The new table has 9 to 12 rows.
            m->createChannels(Channels - int(rng() % 4), 30000);
        }
        // Lets the GUI thread deliver queued work so that signals it emits are counted during the
        // run.
        QCoreApplication::processEvents();
    }
    // Writers are stopped and joined before the last processEvents(), so nothing is still posting
    // when the checks run.
    stop = true;
    for (std::thread &t : writers)
        t.join();
    QCoreApplication::processEvents();

    QCOMPARE(offGuiItemSignals.load(), 0);
    QCOMPARE(badRanges.load(), 0);
    QVERIFY(maxDisplayed <= 1);
    QVERIFY(m->rowCount() >= Channels - 3);
    Q_UNUSED(errors)
}

QTEST_GUILESS_MAIN(TestChannelModelThreads)
#include "tst_channelmodelthreads.moc"

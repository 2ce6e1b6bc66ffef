// Detection and sorting batches through the channel model: which channels
// are queued and in what order, the states and signals on the way, cancelling
// one channel or every detection, emptying the queue, a closed session, and a
// batch whose requests end on pool threads while the GUI thread keeps using
// the model (also meant for ThreadSanitizer).
#include "files/BatchQ.h"
#include "model/ChannelConfigModel.h"
#include "support/ModelSignalLog.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <thread>

class TestBatches : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sortingSkipsChannelsWithoutWaveforms();
    void nothingSelected();
    void entriesRunInRowOrder();
    void secondBatchAppends();
    void cancelChannel_data();
    void cancelChannel();
    void cancelAllDetectionLeavesSortings();
    void clearBatchQueueLetsRunningEntryEnd();
    void requestsEndOnPoolThreads();

private:
    QModelIndex idx(int row, int column) const { return m->index(row, column); }
    int state(int row) const { return m->data(idx(row, ColState), Qt::UserRole).toInt(); }
    void setRaw(int row, int column, const QVariant &v) { m->setData(idx(row, column), v, Qt::UserRole); }
    // The channel table's selection: exactly these rows selected.
    void select(QList<int> rows)
    {
        QList<int> before;
        for (int r = 0; r < m->rowCount(); ++r)
            if (state(r) == StateSelected)
                before.append(r);
        m->slotSelectionChanged(rows, before);
    }
    // What the channel table does on clearSelection.
    void tableClearsSelection(QList<int> wereSelected)
    {
        QList<int> none;
        m->slotSelectionChanged(none, wereSelected);
    }

    ChannelConfigModel *m = nullptr;
    ModelSignalLog *log = nullptr;
    QVector<int> cancelledChannels;
    int cancelAllCalls = 0;
};

void TestBatches::init()
{
    m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(6, 30000);
    cancelledChannels.clear();
    cancelAllCalls = 0;
    m->setDetectionCancelHooks([this](int channel) { cancelledChannels.append(channel); },
                               [this] { ++cancelAllCalls; });
    log = new ModelSignalLog(m);
}

void TestBatches::cleanup()
{
    delete log;
    log = nullptr;
    m->setDetectionCancelHooks({}, {});
}

void TestBatches::sortingSkipsChannelsWithoutWaveforms()
{
    setRaw(0, ColWaveforms, 5);
    setRaw(2, ColWaveforms, 7);
    select({0, 1, 2});
    log->take();
    QVERIFY(m->startBatch(5));
    // Queued rows take the sorting state, the selection is cleared, then the
    // first entry starts (state again, its row refreshed, the request).
    QCOMPARE(log->take(), (QStringList{"selection", "state 0 3", "selection", "state 2 3", "clearSelection",
                                       "state 0 3", "dataChanged 0,0-0,79", "sort 0"}));
    QCOMPARE(m->batchQueueSize(), 1);
    QCOMPARE(state(1), int(StateSelected));
    QVERIFY(!m->isDetecting());
}

void TestBatches::nothingSelected()
{
    QVERIFY(!m->startBatch(4));
    QCOMPARE(log->take(), QStringList{"clearSelection"});
    select({1});
    QVERIFY(!m->startBatch(5)); // the one selected channel has no waveforms
    QVERIFY(!m->startBatch(6)); // not an operation
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList());
    QCOMPARE(m->batchQueueSize(), 0);
    QVERIFY(!m->batchQueue().isBusy());
}

void TestBatches::entriesRunInRowOrder()
{
    select({3, 0, 2});
    QVERIFY(m->startBatch(4));
    tableClearsSelection({0, 2, 3});
    QCOMPARE(state(0), int(StateIdle)); // the table's reaction, the running one included
    QCOMPARE(state(2), int(StateIdle));
    QVERIFY(!m->isDetecting());
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 0"});
    QCOMPARE(m->batchQueueSize(), 2);

    // A failed detection advances the batch like a successful one.
    m->requestFinished(0, false);
    QCOMPARE(log->take(), (QStringList{"state 0 0", "dataChanged 0,0-0,79", "state 2 2", "dataChanged 0,0-0,79",
                                       "detect 2"}));
    QCOMPARE(state(2), int(StateDetecting)); // taken again when its entry starts
    QVERIFY(m->isDetecting());
    m->requestFinished(2, true);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 3"});
    QCOMPARE(m->batchQueueSize(), 0);
    m->requestFinished(3, true);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList());
    QVERIFY(!m->batchQueue().isBusy());
    QVERIFY(!m->isDetecting());
    for (int r : {0, 2, 3})
        QVERIFY(m->data(idx(r, ColDetected), Qt::UserRole).toBool());
    QVERIFY(!m->data(idx(1, ColDetected), Qt::UserRole).toBool());
}

void TestBatches::secondBatchAppends()
{
    select({1, 2});
    QVERIFY(m->startBatch(4));
    tableClearsSelection({1, 2});
    // Channel 2 still waits: it keeps its detection entry and its state.
    setRaw(2, ColWaveforms, 3);
    setRaw(4, ColWaveforms, 3);
    select({2, 4});
    log->take();
    QVERIFY(!m->startBatch(5)); // an entry runs: the new ones wait behind it
    QCOMPARE(log->take(), (QStringList{"selection", "state 4 3", "clearSelection"}));
    QCOMPARE(state(2), int(StateSelected));
    tableClearsSelection({2, 4});
    QCOMPARE(m->batchQueueSize(), 2);

    m->requestFinished(1, true);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 2"});
    m->requestFinished(2, true);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"sort 4"});
    QCOMPARE(state(4), int(StateSorting));
    m->requestFinished(4, true);
    QCOMPARE(state(4), int(StateIdle));
    QVERIFY(!m->batchQueue().isBusy());
}

void TestBatches::cancelChannel_data()
{
    // Detections of 0 (running), 2 and 3 (waiting); channel 3 is the current one.
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("queueSize");
    QTest::addColumn<QVector<int>>("cancelledJobs");
    QTest::addColumn<int>("stateAfter");
    QTest::newRow("waiting, not current") << 2 << 1 << QVector<int>{} << int(StateIdle);
    QTest::newRow("waiting, current") << 3 << 1 << QVector<int>{} << int(StateSelected);
    QTest::newRow("running") << 0 << 2 << QVector<int>{0} << int(StateDetecting);
    QTest::newRow("not in the batch") << 5 << 2 << QVector<int>{5} << int(StateIdle);
    QTest::newRow("negative") << -1 << 2 << QVector<int>{} << -1;
    QTest::newRow("past the last row") << 6 << 2 << QVector<int>{} << -1;
}

void TestBatches::cancelChannel()
{
    QFETCH(int, channel);
    QFETCH(int, queueSize);
    QFETCH(QVector<int>, cancelledJobs);
    QFETCH(int, stateAfter);
    m->slotRowChanged(3);
    m->requestFinished(3, true); // its display refresh
    select({0, 2, 3});
    QVERIFY(m->startBatch(4));
    log->take();

    m->cancelChannel(channel);
    QCOMPARE(m->batchQueueSize(), queueSize);
    QCOMPARE(cancelledChannels, cancelledJobs);
    if (stateAfter >= 0)
        QCOMPARE(state(channel), stateAfter);
    // The running entry goes on: nothing new starts until it ends.
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList());
    QVERIFY(m->batchQueue().isBusy());
    m->requestFinished(0, false); // the (possibly cancelled) job ends its request
    const QStringList next = ModelSignalLog::requestLines(log->take());
    QCOMPARE(next, QStringList{channel == 2 ? "detect 3" : "detect 2"});
}

void TestBatches::cancelAllDetectionLeavesSortings()
{
    m->slotRowChanged(1);
    m->requestFinished(1, true);
    select({0, 1});
    QVERIFY(m->startBatch(4));
    setRaw(4, ColWaveforms, 9);
    select({4});
    QVERIFY(!m->startBatch(5));
    QCOMPARE(m->batchQueueSize(), 2);
    log->take();

    m->cancelAllDetection();
    QCOMPARE(m->batchQueueSize(), 1);
    const QVector<BatchQ::Entry> left = m->batchQueue().entries();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().channel, 4);
    QCOMPARE(left.first().operation, 5);
    QCOMPARE(cancelAllCalls, 1);
    QCOMPARE(state(0), int(StateIdle));      // running, not current
    QCOMPARE(state(1), int(StateSelected));  // waiting, current
    QCOMPARE(state(4), int(StateSorting));
    QVERIFY(!m->isDetecting());
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList());

    // The cancelled job ends its request; then the sorting starts.
    m->requestFinished(0, false);
    QVERIFY(m->data(idx(0, ColDetected), Qt::UserRole).toBool());
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"sort 4"});
}

void TestBatches::clearBatchQueueLetsRunningEntryEnd()
{
    select({0, 1, 2});
    QVERIFY(m->startBatch(4));
    m->clearBatchQueue();
    QCOMPARE(m->batchQueueSize(), 0);
    QVERIFY(m->batchQueue().isBusy());
    // A new batch must wait for the running entry, not start beside it.
    select({5});
    QVERIFY(!m->startBatch(4));
    log->take();
    m->requestFinished(0, true);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 5"});
    m->requestFinished(5, true);
    QVERIFY(!m->batchQueue().isBusy());
}

namespace {

// Stands in for both dispatchers: every started request becomes a pool job
// that ends it after a short while, detections and sortings with mixed
// success. Counts how many detections or sortings run at once.
class PoolServer
{
public:
    explicit PoolServer(ChannelConfigModel *m) : m_model(m)
    {
        auto display = [this](int channel) { serve(channel, false, true); };
        QObject::connect(m, &ChannelConfigModel::timeSliceChanged, &m_context, display, Qt::DirectConnection);
        QObject::connect(m, &ChannelConfigModel::spikeSliceChanged, &m_context, display, Qt::DirectConnection);
        QObject::connect(m, &ChannelConfigModel::spikeSliceTimestamps, &m_context, display, Qt::DirectConnection);
        QObject::connect(m, &ChannelConfigModel::updatePCARequested, &m_context, display, Qt::DirectConnection);
        auto batch = [this](int channel) {
            std::lock_guard<std::mutex> l(m_lock);
            m_order.append(channel);
            serve(channel, true, channel % 3 != 0);
        };
        QObject::connect(m, &ChannelConfigModel::detectWaveforms, &m_context, batch, Qt::DirectConnection);
        QObject::connect(m, &ChannelConfigModel::sortWaveforms, &m_context, batch, Qt::DirectConnection);
    }
    QVector<int> order()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_order;
    }
    int overlaps() const { return m_overlaps.load(); }
    int ended() const { return m_ended.load(); }

private:
    void serve(int channel, bool batchEntry, bool success)
    {
        if (batchEntry && m_running.fetch_add(1) != 0)
            ++m_overlaps;
        QThreadPool::globalInstance()->start(QRunnable::create([=] {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            if (batchEntry)
                --m_running;
            m_model->requestFinished(channel, success);
            if (batchEntry)
                ++m_ended;
        }));
    }

    ChannelConfigModel *m_model;
    QObject m_context;
    std::mutex m_lock;
    QVector<int> m_order;
    std::atomic<int> m_running{0}, m_overlaps{0}, m_ended{0};
};

} // namespace

void TestBatches::requestsEndOnPoolThreads()
{
    constexpr int Rows = 12;
    m->clear();
    m->createChannels(Rows, 30000);
    PoolServer server(m);
    // Rows 0-7 are detected, rows 8-11 sorted; every row has waveforms, so
    // that each end also queues display follow-ups for the current channel.
    QList<int> detected, sortable;
    for (int r = 0; r < Rows; ++r) {
        setRaw(r, ColWaveforms, 10 + r);
        if (r < 8)
            detected.append(r);
        else
            sortable.append(r);
    }
    select(detected);
    QVERIFY(m->startBatch(4));
    tableClearsSelection(detected);
    select(sortable);
    QVERIFY(!m->startBatch(5));
    tableClearsSelection(sortable);

    // The GUI thread goes on using the model while the batch runs.
    QElapsedTimer timer;
    timer.start();
    int row = 0;
    while (server.ended() < Rows && timer.elapsed() < 20000) {
        m->slotRowChanged(row++ % Rows); // refused while the row is busy
        (void)m->isDetecting();
        (void)m->batchQueueSize();
        (void)m->data(idx(row % Rows, ColState), Qt::DisplayRole);
        QCoreApplication::processEvents();
    }
    QCOMPARE(server.ended(), Rows);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();

    QVector<int> expected;
    for (int r = 0; r < Rows; ++r)
        expected.append(r);
    QCOMPARE(server.order(), expected);
    QCOMPARE(server.overlaps(), 0);
    QVERIFY(!m->batchQueue().isBusy());
    QCOMPARE(m->batchQueueSize(), 0);
    QVERIFY(!m->isDetecting());
    for (int r = 0; r < Rows; ++r) {
        QVERIFY(state(r) == StateIdle || state(r) == StateSelected);
        QCOMPARE(m->data(idx(r, ColDetected), Qt::UserRole).toBool(), r < 8);
    }
}

QTEST_GUILESS_MAIN(TestBatches)
#include "tst_batches.moc"

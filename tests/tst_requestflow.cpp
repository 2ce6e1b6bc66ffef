// Requests of a channel through the channel model: the signal each started
// request emits, the follow-ups of each finished type, requests nobody
// serves, and ends that come twice, late or for nothing. The test itself
// stands in for the dispatchers: it ends requests with requestFinished.
#include "model/ChannelConfigModel.h"
#include "support/ModelSignalLog.h"

#include <QtTest>

class TestRequestFlow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startedRequestSignals_data();
    void startedRequestSignals();
    void followUps_data();
    void followUps();
    void unservedRequestEndsAtOnce();
    void endActsOncePerRequest();

private:
    QModelIndex idx(int row, int column) const { return m->index(row, column); }
    quint64 raw(int row, int column) const { return m->data(idx(row, column), Qt::UserRole).toULongLong(); }
    void setRaw(int row, int column, const QVariant &v) { m->setData(idx(row, column), v, Qt::UserRole); }
    // Ends the channel's requests until none is in service.
    void drain(int channel)
    {
        for (int i = 0; i < 10 && m->currentRequest(channel, nullptr); ++i)
            m->requestFinished(channel, true);
        QVERIFY(!m->currentRequest(channel, nullptr));
    }
    // Puts a request of the given type in service on channel 1, the current one.
    void putInService(int type);
    void toSortPage()
    {
        setRaw(1, ColPage, int(PageSort));
        drain(1);
    }

    ChannelConfigModel *m = nullptr;
    ModelSignalLog *log = nullptr;
};

void TestRequestFlow::init()
{
    m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(4, 30000);
    m->slotRowChanged(1);
    drain(1);
    log = new ModelSignalLog(m);
}

void TestRequestFlow::cleanup()
{
    delete log;
    log = nullptr;
}

void TestRequestFlow::putInService(int type)
{
    switch (type) {
    case 0: m->setData(idx(1, ColHpFilter), QStringLiteral("Bessel"), Qt::EditRole); break;
    case 1: m->moveCurrentSlice(0, 0); break; // the window stays where it is
    case 2:
        toSortPage();
        m->moveCurrentSlice(777, 1);
        break;
    case 3: // the timestamps that follow a time slice of a channel with waveforms
        setRaw(1, ColWaveforms, 12);
        m->slotUpdateChannel(1);
        m->requestFinished(1, true);
        break;
    case 4:
    case 5: QVERIFY(m->startOperation(1, type)); break;
    case 6: m->slotUpdatePCA(); break;
    case 7:
        toSortPage();
        setRaw(1, ColTimespikeStart, 300);
        m->slotUpdateChannel(1);
        break;
    case 8: m->slotUpdateChannel(1); break;
    }
    ProcessRequest r;
    QVERIFY(m->currentRequest(1, &r));
    QCOMPARE(r.type, type);
}

void TestRequestFlow::startedRequestSignals_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");
    QTest::newRow("0 filtering") << 0 << "timeSlice 1 1000";
    QTest::newRow("1 window moved") << 1 << "timeSlice 1 1000";
    QTest::newRow("2 spike slice moved") << 2 << "spikeSlice 1 777 1";
    QTest::newRow("3 timestamps") << 3 << "timestamps 1";
    QTest::newRow("4 detection") << 4 << "detect 1";
    QTest::newRow("5 sorting") << 5 << "sort 1";
    QTest::newRow("6 components") << 6 << "pca 1";
    QTest::newRow("7 spike slice refresh") << 7 << "spikeSlice 1 300 0";
    QTest::newRow("8 time slice refresh") << 8 << "timeSlice 1 1000";
}

void TestRequestFlow::startedRequestSignals()
{
    QFETCH(int, type);
    QFETCH(QString, line);
    setRaw(1, ColTimelineStart, 1000);
    putInService(type);
    QCOMPARE(ModelSignalLog::requestLines(log->take()).last(), line);
}

typedef QPair<quint64, quint64> Range;
Q_DECLARE_METATYPE(Range)

void TestRequestFlow::followUps_data()
{
    // Channel 1 holds Timeline 1000-5000, visible 10-20, Timespike 300-900,
    // visible spikes 5-6. "Not displayed": channel 2 became current while
    // the request was in service.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("displayed");
    QTest::addColumn<int>("waveforms");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("next"); // the request then in service: "type value"
    QTest::addColumn<Range>("visible");
    QTest::addColumn<Range>("spikeVisible");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("detected");

    const Range v{10, 20}, s{5, 6};
    const QStringList none;
    QTest::newRow("0 with waveforms") << 0 << true << 12 << true << QStringList{"timestamps 1"} << "3 1000" << v << s
                                      << 1 << false;
    QTest::newRow("0 without waveforms") << 0 << true << 0 << true << none << "" << v << s << 1 << false;
    QTest::newRow("0 not displayed") << 0 << false << 12 << true << none << "" << v << s << 1 << false;
    QTest::newRow("0 failed") << 0 << true << 12 << false << none << "" << v << s << 1 << false;
    QTest::newRow("1 with waveforms")
        << 1 << true << 12 << true << QStringList{"timestamps 1", "slider 1 8", "timeRange 1 0 4000"} << "3 1000"
        << Range{0, 4000} << s << 1 << false;
    QTest::newRow("1 without waveforms") << 1 << true << 0 << true
                                         << QStringList{"slider 1 8", "timeRange 1 0 4000"} << "" << Range{0, 4000}
                                         << s << 1 << false;
    QTest::newRow("1 not displayed") << 1 << false << 12 << true << none << "" << Range{0, 4000} << s << 1 << false;
    QTest::newRow("1 failed") << 1 << true << 12 << false << none << "" << v << s << 1 << false;
    QTest::newRow("2 with waveforms") << 2 << true << 12 << true << QStringList{"slider 1 8"} << "" << v
                                      << Range{0, 600} << 1 << false;
    QTest::newRow("2 without waveforms") << 2 << true << 0 << true << none << "" << v << Range{0, 600} << 1 << false;
    QTest::newRow("2 failed") << 2 << true << 12 << false << none << "" << v << s << 1 << false;
    QTest::newRow("3") << 3 << true << 12 << true << none << "" << v << s << 1 << false;
    QTest::newRow("4 with waveforms")
        << 4 << true << 12 << true << QStringList{"state 1 1", "dataChanged 1,0-1,79", "timestamps 1"} << "3 1000"
        << v << s << 1 << true;
    QTest::newRow("4 failed") << 4 << true << 12 << false
                              << QStringList{"state 1 1", "dataChanged 1,0-1,79", "timestamps 1"} << "3 1000" << v
                              << s << 1 << true;
    QTest::newRow("4 without waveforms") << 4 << true << 0 << true
                                         << QStringList{"state 1 1", "dataChanged 1,0-1,79"} << "" << v << s << 1
                                         << true;
    QTest::newRow("4 not displayed") << 4 << false << 12 << true
                                     << QStringList{"state 1 0", "dataChanged 2,0-2,79"} << "" << v << s << 0 << true;
    QTest::newRow("5 with waveforms")
        << 5 << true << 12 << true << QStringList{"state 1 1", "dataChanged 1,0-1,79", "spikeSlice 1 300 0"}
        << "7 300" << v << s << 1 << false;
    QTest::newRow("5 failed, not displayed") << 5 << false << 12 << false
                                             << QStringList{"state 1 0", "dataChanged 2,0-2,79"} << "" << v << s << 0
                                             << false;
    QTest::newRow("6") << 6 << true << 12 << true << none << "" << v << s << 1 << false;
    QTest::newRow("7") << 7 << true << 12 << true << none << "" << v << s << 1 << false;
    QTest::newRow("8 with waveforms") << 8 << true << 12 << true
                                      << QStringList{"timestamps 1", "timeRange 1 10 20"} << "3 1000" << v << s << 1
                                      << false;
    QTest::newRow("8 without waveforms") << 8 << true << 0 << true << none << "" << v << s << 1 << false;
    QTest::newRow("8 failed") << 8 << true << 12 << false << none << "" << v << s << 1 << false;
}

void TestRequestFlow::followUps()
{
    QFETCH(int, type);
    QFETCH(bool, displayed);
    QFETCH(int, waveforms);
    QFETCH(bool, success);
    QFETCH(QStringList, lines);
    QFETCH(QString, next);
    QFETCH(Range, visible);
    QFETCH(Range, spikeVisible);
    QFETCH(int, state);
    QFETCH(bool, detected);

    putInService(type);
    setRaw(1, ColWaveforms, waveforms);
    setRaw(1, ColTimelineStart, 1000);
    setRaw(1, ColTimelineEnd, 5000);
    setRaw(1, ColVisibleStart, 10);
    setRaw(1, ColVisibleEnd, 20);
    setRaw(1, ColTimespikeStart, 300);
    setRaw(1, ColTimespikeEnd, 900);
    setRaw(1, ColVisibleSpikeStart, 5);
    setRaw(1, ColVisibleSpikeEnd, 6);
    if (!displayed) {
        m->slotRowChanged(2);
        drain(2);
    }
    log->take();

    m->requestFinished(1, success);
    QCOMPARE(log->take(), lines);
    ProcessRequest r;
    const bool busy = m->currentRequest(1, &r);
    QCOMPARE(busy ? QStringLiteral("%1 %2").arg(r.type).arg(r.value) : QString(), next);
    QVERIFY(m->waitingRequests(1).isEmpty());
    QCOMPARE(Range(raw(1, ColVisibleStart), raw(1, ColVisibleEnd)), visible);
    QCOMPARE(Range(raw(1, ColVisibleSpikeStart), raw(1, ColVisibleSpikeEnd)), spikeVisible);
    QCOMPARE(int(raw(1, ColState)), state);
    QCOMPARE(m->data(idx(1, ColDetected), Qt::UserRole).toBool(), detected);
}

void TestRequestFlow::unservedRequestEndsAtOnce()
{
    // A time slice is in service; a component update and a detection wait.
    m->slotUpdateChannel(1);
    m->slotUpdatePCA();
    QVERIFY(m->startOperation(1, 4));
    QCOMPARE(m->waitingRequests(1).size(), 2);
    m->slotRowChanged(2);
    drain(2);
    log->take();

    // Channel 1 is no longer current: its component update emits nothing and
    // ends at once; the detection is for any channel and starts.
    m->requestFinished(1, true);
    QCOMPARE(log->take(), QStringList{"detect 1"});
    ProcessRequest r;
    QVERIFY(m->currentRequest(1, &r));
    QCOMPARE(r.type, 4);
    m->requestFinished(1, true);
    QCOMPARE(log->take(), (QStringList{"state 1 0", "dataChanged 2,0-2,79"}));
    QVERIFY(!m->currentRequest(1, nullptr));

    // A display request that waits while its channel stops being current
    // never keeps the queue busy.
    m->slotRowChanged(1);
    m->moveCurrentSlice(0, 0);
    QCOMPARE(m->waitingRequests(1).size(), 1);
    m->slotRowChanged(3);
    drain(3);
    m->requestFinished(1, true);
    QVERIFY(!m->currentRequest(1, nullptr));
    QVERIFY(m->waitingRequests(1).isEmpty());
}

void TestRequestFlow::endActsOncePerRequest()
{
    // A detection batch over channels 0 and 3: 0 runs, 3 waits.
    QList<int> rows{0, 3}, none, current{1};
    m->slotSelectionChanged(rows, current);
    QVERIFY(m->startBatch(4));
    QCOMPARE(m->batchQueueSize(), 1);
    log->take();

    // Ends for nothing: no request in service, rows that do not exist, an older session.
    m->requestFinished(2, true);
    m->requestFinished(4, true);
    m->requestFinished(-1, true);
    m->requestFinished(0, true, m->sessionGeneration() + 1);
    QCOMPARE(log->take(), QStringList());
    QCOMPARE(m->batchQueueSize(), 1);
    QVERIFY(m->currentRequest(0, nullptr));

    // The real end advances the batch once; its repetition changes nothing.
    m->requestFinished(0, false);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 3"});
    m->requestFinished(0, false);
    QCOMPARE(log->take(), QStringList());
    QCOMPARE(int(raw(3, ColState)), int(StateDetecting));

    // A late end of the closed session's job: the new session's batch stays
    // where it is, though its channel 3 runs a detection too.
    const quint64 old = m->sessionGeneration();
    m->clear();
    m->createChannels(4, 30000);
    QList<int> again{3, 1};
    m->slotSelectionChanged(again, none);
    QVERIFY(m->startBatch(4)); // the closed session's running entry no longer holds the turn
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 1"});
    m->requestFinished(1, true, old);
    m->requestFinished(3, true, old);
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList());
    QCOMPARE(m->batchQueueSize(), 1);
    m->requestFinished(1, true, m->sessionGeneration());
    QCOMPARE(ModelSignalLog::requestLines(log->take()), QStringList{"detect 3"});
}

QTEST_GUILESS_MAIN(TestRequestFlow)
#include "tst_requestflow.moc"

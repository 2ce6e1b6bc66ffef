// The continuous jobs over in-memory channel files: the dispatcher's job set-up,
// detection end to end (thresholds, yield, cancel, stream ends) and the display data
// of a time slice, against the filtered stream computed separately.

#include "engine/AccumulatorExtractWaveforms.h"
#include "engine/ContinuousBase.h"
#include "engine/TimeProxyModel.h"
#include "engine/TimeScan.h"
#include "engine/TimeSlice.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/ProcessQ.h"
#include "support/ChannelRows.h"
#include "support/MemoryChannelFiles.h"
#include "support/PlainHistogram.h"

#include <QtTest>

#include <cmath>
#include <random>

namespace {

// Samples per second. It drives the 3 Hz drift in channelWithSpikes and every ChannelRows::reset,
// so microsecond settings convert at 30 samples per millisecond.
constexpr int rate = 30000;

// Noise with large negative spikes (troughs of about -600) at known samples.
QVector<qint16> channelWithSpikes(int length, const QVector<int> &troughs, quint32 seed)
{
    // Each sample is Gaussian noise with standard deviation 15 plus a 3 Hz sine of amplitude 300,
    // a slow drift for the high-pass filter to remove. The fixed seed makes each channel
    // repeatable.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 15.0);
    QVector<qint16> s(length);
    for (int i = 0; i < length; ++i)
        s[i] = qint16(std::lround(noise(rng) + 300 * std::sin(2 * M_PI * 3.0 * i / rate)));
    // The nine-sample spike shape is laid down from two samples before the trough, so shape[2] =
    // -600 lands on the trough itself. Parts that fall outside the channel are dropped.
    const double shape[] = {-100, -300, -600, -400, -150, 80, 150, 100, 40};
    for (int t : troughs)
        for (int j = 0; j < 9; ++j)
            if (t - 2 + j >= 0 && t - 2 + j < length)
                s[t - 2 + j] = qint16(s[t - 2 + j] + shape[j]);
    return s;
}

// Returns the trough positions first, first + every, and so on below length. Example: (100000,
// 997, 500) gives 500, 1497, ..., 99203, which is 100 troughs.
QVector<int> evenTroughs(int length, int every, int first)
{
    QVector<int> t;
    for (int i = first; i < length; i += every)
        t.append(i);
    return t;
}

// The whole stream filtered in one call, after the same run-in of first samples.
QVector<qint16> filtered(const QVector<qint16> &s, const FilterParameters &p)
{
    // Prepends settleLength copies of the first sample (zeros when the stream is empty), filters
    // everything in one pass, then cuts the padding off. The result has the input's length and
    // starts from a settled filter.
    HighPassFilter f;
    f.setup(p);
    const int pad = f.settleLength();
    QVector<qint16> work(pad, s.isEmpty() ? 0 : s[0]);
    work += s;
    f.process(work.data(), work.size());
    return work.mid(pad);
}

// Crossings of a single negative threshold written out plainly, with waveforms
// dropped where they would need samples past the end.
QVector<int> plainCrossings(const QVector<qint16> &s, int high, int refractory, int post)
{
    // State 0 takes the side of the next sample against high and consumes that sample. A crossing
    // is recorded when a sample passes to the other side, in either direction, and is kept only if
    // post more samples follow it. The state is then cleared and refractory samples are skipped.
    QVector<int> out;
    int state = 0;  // 0 unset, 1 above, 2 between
    for (int k = 0; k < s.size();) {
        if (state == 0) {
            state = s[k] > high ? 1 : 2;
            ++k;
        } else if ((state == 1 && s[k] < high) || (state == 2 && s[k] > high)) {
            if (k + post < s.size())
                out.append(k);
            state = 0;
            k += refractory;
        } else {
            ++k;
        }
    }
    return out;
}

ChannelConfigModel *model() { return ChannelConfigModel::instance(); }

QVariant get(int column) { return ChannelRows::get(0, column); }

} // namespace

class TestTimeJobs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void operationsAndKinds_data();
    void operationsAndKinds();
    void detectionParametersFromColumns();
    void refusedFilterDesign();
    void detectionFindsTheSpikes_data();
    void detectionFindsTheSpikes();
    void yieldResumesWithTheSameSpikes();
    void cancelEmptiesTheSpikeFile();
    void spikeFileWriteFailures_data();
    void spikeFileWriteFailures();
    void streamEdgeCases_data();
    void streamEdgeCases();
    void detectionThroughTheDispatcher();
    void sliceWindowRules_data();
    void sliceWindowRules();
    void sliceDisplayData();
    void closedSessionIsIgnored_data();
    void closedSessionIsIgnored();

private:
    // Replaced before every test by init, which also points the time proxy at the current
    // instance.
    MemoryChannelFiles *m_files = nullptr;
};

void TestTimeJobs::init()
{
    // Sets up two rows at 30 kHz and a fresh in-memory file set before each test. Spike files,
    // read counts and injected limits therefore never carry over from an earlier test.
    ChannelRows::reset(2, rate);
    delete m_files;
    m_files = new MemoryChannelFiles;
    TimeProxyModel::setFileAccess(m_files);
}

void TestTimeJobs::operationsAndKinds_data()
{
    QTest::addColumn<QVector<int>>("operations");
    QTest::addColumn<QVector<qint32>>("requested");
    QTest::addColumn<QVector<qint32>>("kinds");
    QTest::newRow("time slice") << QVector<int>{2, 4} << QVector<qint32>{2, 4} << QVector<qint32>{0};
    QTest::newRow("with energy") << QVector<int>{3, 2, 4} << QVector<qint32>{3, 2, 4} << QVector<qint32>{0, 1, 2};
    QTest::newRow("detection") << QVector<int>{5, 5, 3, 3} << QVector<qint32>{5, 3} << QVector<qint32>{0, 1, 2};
    QTest::newRow("unknown operations") << QVector<int>{-1, 7, 6} << QVector<qint32>{6} << QVector<qint32>{};
}

void TestTimeJobs::operationsAndKinds()
{
    QFETCH(QVector<int>, operations);
    TimeSlice job(0);
    for (int op : operations)
        job.addOperation(op);
    QTEST(job.requestedOperations(), "requested");
    QTEST(job.neededKinds(), "kinds");
}

void TestTimeJobs::detectionParametersFromColumns()
{
    // Defaults at 30 kHz: 333 us before, 1600 us long, 1000 us refractory.
    DetectionParameters p = TimeProxyModel::readDetectionParameters(0);
    // 333 us is 9.99 samples, which gives 10 before the threshold. 1600 us is 48 samples in all,
    // so 48 - 10 - 1 = 37 come after the threshold sample, and 1000 us is 30. The same 48 samples
    // appear later as 96 waveform bytes.
    QCOMPARE(p.pre, 10);
    QCOMPARE(p.post, 37);
    QCOMPARE(p.refractory, 30);

    // Threshold type 1 reads as dual, with the high threshold taken from T2 and the low one from
    // T1.
    ChannelRows::set(0, ColThreshold, 1);
    ChannelRows::set(0, ColT1, -70);
    ChannelRows::set(0, ColT2, 90);
    p = TimeProxyModel::readDetectionParameters(0);
    QVERIFY(p.dual);
    QCOMPARE(p.high, 90);
    QCOMPARE(p.low, -70);

    // With ColSe on and type 3, high is taken from the energy threshold column instead.
    ChannelRows::set(0, ColSe, 1);
    ChannelRows::set(0, ColThreshold, 3);
    ChannelRows::set(0, ColTEnergy, 5000);
    p = TimeProxyModel::readDetectionParameters(0);
    QCOMPARE(p.thresholdType, 3);
    QCOMPARE(p.high, qint32(get(ColTEnergy).toLongLong()));
}

void TestTimeJobs::refusedFilterDesign()
{
    // The rows in turn: a third field equal to half the fourth is refused, and a zero fourth field
    // is refused. Each refusal leaves no active filter and a non-empty error. Asking for 40 in the
    // second field is accepted as order 12, and a first field of 0 is accepted while leaving the
    // filter off.
    TimeScan job(0);
    QVERIFY(!job.setFilter(FilterParameters{1, 4, 15000, 30000}));
    QVERIFY(!job.filterActive());
    QVERIFY(!job.filterError().isEmpty());
    QVERIFY(!job.setFilter(FilterParameters{2, 4, 250, 0}));
    QVERIFY(!job.filterActive());
    QVERIFY(job.setFilter(FilterParameters{3, 40, 250, 30000}));
    QCOMPARE(job.filter().parameters().order, 12);
    QVERIFY(job.setFilter(FilterParameters{0, 4, 250, 30000}));
    QVERIFY(!job.filterActive());
}

void TestTimeJobs::detectionFindsTheSpikes_data()
{
    QTest::addColumn<int>("thresholdType");
    QTest::addColumn<bool>("locked");
    QTest::newRow("single, automatic") << 0 << false;
    QTest::newRow("single, locked T1") << 0 << true;
    QTest::newRow("dual, automatic") << 1 << false;
    QTest::newRow("noise RMS") << 2 << false;
}

// Spikes every 997 samples over 100000 samples (three block borders), default
// settings with Butterworth 4 at 250 Hz.
void TestTimeJobs::detectionFindsTheSpikes()
{
    QFETCH(int, thresholdType);
    QFETCH(bool, locked);
    const QVector<int> troughs = evenTroughs(100000, 997, 500);
    const QVector<qint16> s = channelWithSpikes(100000, troughs, 21);
    m_files->setSamples(0, s);
    ChannelRows::set(0, ColThreshold, thresholdType);
    ChannelRows::set(0, ColRmsMult, -5.0);
    if (locked)
        ChannelRows::set(0, ColT1, -250);  // writing T 1 locks it
    if (thresholdType == 1)
        ChannelRows::set(0, ColT2, 400);   // the switch to dual has locked T 2
    // T1 as it stood before the run, used to show that the noise-RMS type leaves it untouched.
    const qint64 t1Before = get(ColT1).toLongLong();

    std::unique_ptr<TimeScan> job(TimeProxyModel::instance()->buildScan(0));
    QVERIFY(job->filterActive());
    job->doWork();

    // The reference filter uses the parameters read back from the same row, so both sides filter
    // alike.
    FilterParameters fp;
    EnergyParameters ep;
    TimeProxyModel::readFilterParameters(0, fp, ep);
    const QVector<qint16> f = filtered(s, fp);
    const QVector<qint16> first = f.mid(0, TimeScan::blockSize);
    // The automatic threshold is a quarter of the first filtered block's range: a block from -700
    // to 500 gives 300 and T1 = -300. Dual detection writes this to T1 and keeps the locked T2 of
    // 400.
    const qint32 span = (*std::max_element(first.begin(), first.end())
                         - *std::min_element(first.begin(), first.end())) / 4;
    const int high = locked ? -250 : -span;
    switch (thresholdType) {
    case 0:
        QCOMPARE(get(ColT1).toInt(), high);
        QVERIFY(get(ColT1Set).toBool());
        break;
    case 1:
        QCOMPARE(get(ColT1).toInt(), -span);
        QCOMPARE(get(ColT2).toInt(), 400);
        break;
    default:  // the noise threshold is not written
        QCOMPARE(get(ColT1).toLongLong(), t1Before);
    }

    // The run must finalize the spike file once, store 96 bytes per waveform (48 samples of two
    // bytes) and leave no file open.
    const MemoryChannelFiles::Spikes &file = m_files->spikeFile(0);
    QCOMPARE(file.finalizes, 1);
    QCOMPARE(file.waveformBytes, 96);
    QCOMPARE(m_files->openFiles(), 0);
    // Every spike found at its trough (the filter moves it by at most a sample or
    // two); the spike file holds nothing else.
    for (int t : troughs) {
        // Timestamps mark the waveform start, which lies 10 samples (the pre length) before the
        // threshold sample, hence the +10.
        const bool found = std::any_of(file.saved.begin(), file.saved.end(), [t](const auto &x) {
            return qAbs(int(x.timestamp) + 10 - t) <= 3;
        });
        QVERIFY2(found, qPrintable(QString::number(t)));
    }
    if (thresholdType != 0)
        return;
    // With a single threshold the file must match the plain reference exactly. The counts are the
    // same, each timestamp is 10 before its crossing, and each waveform is the 48 filtered samples
    // from there. 30 and 37 are the refractory and post lengths derived above.
    const QVector<int> crossings = plainCrossings(f, high, 30, 37);
    QCOMPARE(file.saved.size(), crossings.size());
    for (int i = 0; i < crossings.size(); ++i) {
        QCOMPARE(file.saved[i].timestamp, quint32(crossings[i] - 10));
        QCOMPARE(file.saved[i].waveform, f.mid(crossings[i] - 10, 48));
    }
}

void TestTimeJobs::yieldResumesWithTheSameSpikes()
{
    // Troughs every 1500 from 700 below 120000 make 80 spikes, and the plain run must keep at
    // least 79.
    const QVector<qint16> s = channelWithSpikes(120000, evenTroughs(120000, 1500, 700), 4);
    m_files->setSamples(0, s);
    std::unique_ptr<TimeScan> plain(TimeProxyModel::instance()->buildScan(0));
    plain->doWork();
    const auto expected = m_files->spikeFile(0).saved;
    QVERIFY(expected.size() >= 79);

    // Resetting the rows lets the second run compute its automatic threshold afresh, as the first
    // run did.
    ChannelRows::reset(2, rate);  // the automatic threshold unlocked again
    // Makes the job yield after two more reads. doWork must reopen the stream, resume from one
    // saved position and end with the same spikes as the uninterrupted run.
    m_files->yieldAfterRead(m_files->reads() + 2);
    std::unique_ptr<TimeScan> yielding(TimeProxyModel::instance()->buildScan(0));
    yielding->doWork();
    const auto &file = m_files->spikeFile(0);
    QCOMPARE(file.savedPositions, 1);
    QCOMPARE(m_files->continuousOpens(), 3);  // the plain run, then twice for this one
    QCOMPARE(m_files->openFiles(), 0);
    QCOMPARE(file.saved.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(file.saved[i].timestamp, expected[i].timestamp);
        QCOMPARE(file.saved[i].waveform, expected[i].waveform);
    }
}

void TestTimeJobs::cancelEmptiesTheSpikeFile()
{
    m_files->setSamples(0, channelWithSpikes(100000, evenTroughs(100000, 997, 500), 8));
    // The page is set to sort first so that a cancel can be seen putting it back to detect.
    ChannelRows::set(0, ColPage, int(PageSort));
    // Cancels after the second read. The spike file is still finalized once, but it ends empty.
    m_files->cancelAfterRead(2);
    std::unique_ptr<TimeScan> job(TimeProxyModel::instance()->buildScan(0));
    job->doWork();
    const auto &file = m_files->spikeFile(0);
    QCOMPARE(file.finalizes, 1);
    QVERIFY(file.saved.isEmpty());
    QCOMPARE(get(ColPage).toInt(), int(PageDetect));
    QCOMPARE(m_files->openFiles(), 0);
}

void TestTimeJobs::spikeFileWriteFailures_data()
{
    QTest::addColumn<int>("appendLimit");
    QTest::addColumn<bool>("refuseFinalize");
    QTest::addColumn<bool>("refuseReset");
    QTest::addColumn<int>("reads");  // blocks read before the job stops
    // An appendLimit of -1 means no limit. The reads column shows where each failure stops: a full
    // disk after 30 spikes stops after the first read, a refused header stops before any read, and
    // a refused closing pass stops only after all four reads.
    QTest::newRow("disk full after 30 spikes") << 30 << false << false << 1;
    QTest::newRow("closing pass refused") << -1 << true << false << 4;
    QTest::newRow("header refused") << -1 << false << true << 0;
    QTest::newRow("every write stored") << -1 << false << false << 4;
}

// 100000 samples with a spike every 997: every batch reaches the file, so a refused
// write must stop the detection with the reason, never end it as a success.
void TestTimeJobs::spikeFileWriteFailures()
{
    QFETCH(int, appendLimit);
    QFETCH(bool, refuseFinalize);
    QFETCH(bool, refuseReset);
    m_files->setSamples(0, channelWithSpikes(100000, evenTroughs(100000, 997, 500), 8));
    MemoryChannelFiles::Spikes &file = m_files->spikeFile(0);
    file.appendLimit = appendLimit;
    file.refuseFinalize = refuseFinalize;
    file.refuseReset = refuseReset;
    std::unique_ptr<TimeScan> job(TimeProxyModel::instance()->buildScan(0));
    job->doWork();

    // Any injected refusal must set failed() and put the write error text in ColLastError. A clean
    // run leaves the column empty and stores at least 99 of the 100 troughs.
    const bool fails = appendLimit >= 0 || refuseFinalize || refuseReset;
    QCOMPARE(job->failed(), fails);
    QCOMPARE(get(ColLastError).toString(),
             fails ? AccumulatorExtractWaveforms::writeErrorText() : QString());
    QTEST(m_files->reads(), "reads");
    QCOMPARE(m_files->openFiles(), 0);
    if (appendLimit >= 0)
        QCOMPARE(file.spikes.size(), appendLimit);
    else if (!fails)
        QVERIFY(file.saved.size() >= 99);
}

void TestTimeJobs::streamEdgeCases_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("prethreshold");  // us
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("finalizes");
    // Reads include the one that finds the end: an empty channel takes one read and two full
    // blocks take three. A prethreshold of 0 requests no detection, so nothing finalizes the spike
    // file.
    QTest::newRow("empty channel") << 0 << 333 << 1 << 1;
    QTest::newRow("one sample") << 1 << 333 << 1 << 1;
    QTest::newRow("two full blocks") << 2 * TimeScan::blockSize << 333 << 3 << 1;
    QTest::newRow("no waveform cutting") << 40000 << 0 << 2 << 0;
}

void TestTimeJobs::streamEdgeCases()
{
    QFETCH(int, length);
    QFETCH(int, prethreshold);
    QVector<qint16> s = channelWithSpikes(length, evenTroughs(length, 997, 500), 2);
    // A single extreme sample still gives no spike and no threshold, because the automatic
    // threshold needs at least two samples.
    if (length == 1)
        s[0] = -30000;
    m_files->setSamples(0, s);
    ChannelRows::set(0, ColPrethreshold, prethreshold);
    const qint64 t1 = get(ColT1).toLongLong();
    std::unique_ptr<TimeScan> job(TimeProxyModel::instance()->buildScan(0));
    // Detection is requested only when the prethreshold is positive.
    QCOMPARE(job->isRequested(ContinuousBase::OpDetection), prethreshold > 0);
    job->doWork();
    QTEST(m_files->reads(), "reads");
    QTEST(m_files->spikeFile(0).finalizes, "finalizes");
    if (length < 2) {
        QCOMPARE(get(ColT1).toLongLong(), t1);  // no automatic threshold from < 2 samples
        QVERIFY(m_files->spikeFile(0).saved.isEmpty());
    }
    QCOMPARE(m_files->openFiles(), 0);
}

void TestTimeJobs::detectionThroughTheDispatcher()
{
    // Channel 1 gets troughs every 2000 from 900 below 50000, which is 25 spikes.
    m_files->setSamples(1, channelWithSpikes(50000, evenTroughs(50000, 2000, 900), 6));
    TimeProxyModel::instance();
    // startOperation runs the job off this thread, so the checks poll: up to 20 s for the detected
    // flag, then until every file is closed.
    QVERIFY(model()->startOperation(1, 4));
    QTRY_VERIFY_WITH_TIMEOUT(ChannelRows::get(1, ColDetected).toBool(), 20000);
    QTRY_COMPARE(m_files->openFiles(), 0);
    QCOMPARE(m_files->spikeFile(1).finalizes, 1);
    QVERIFY(m_files->spikeFile(1).saved.size() >= 25);
}

void TestTimeJobs::sliceWindowRules_data()
{
    QTest::addColumn<qulonglong>("end");
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("first");
    QTest::addColumn<qulonglong>("count");
    // w is the display width. A start well inside is kept and shows w samples. A start 5 from the
    // end is pulled back to 9w so the window ends at the channel end. A 5000-sample channel,
    // shorter than w, is shown whole from 0. An empty channel builds no slice.
    const qulonglong w = ConfigModel::numberSamplesToDisplay();
    QTest::newRow("inside") << 10 * w << 100ull << 100ull << w;
    QTest::newRow("near the end") << 10 * w << 10 * w - 5 << 9 * w << w;
    QTest::newRow("shorter than the width") << 5000ull << 300ull << 0ull << 5000ull;
    QTest::newRow("empty channel") << 0ull << 0ull << 0ull << 0ull;
}

void TestTimeJobs::sliceWindowRules()
{
    QFETCH(qulonglong, end);
    QFETCH(qulonglong, start);
    model()->initTimeWindow(0, 0, qint64(end));
    std::unique_ptr<TimeSlice> job(TimeProxyModel::instance()->buildSlice(0, start));
    if (end == 0) {
        QVERIFY(!job);
        return;
    }
    QVERIFY(job);
    QTEST(qulonglong(job->first()), "first");
    QTEST(qulonglong(job->count()), "count");
    // The slice also writes the end of its window to ColTimelineEnd.
    QCOMPARE(get(ColTimelineEnd).toULongLong(), job->first() + job->count());
}

// A window near the channel's start (run-in from copies of the first sample) and
// one further in (run-in from the samples before it), with signal energy.
void TestTimeJobs::sliceDisplayData()
{
    const int length = 60000;
    const QVector<qint16> s = channelWithSpikes(length, evenTroughs(length, 997, 500), 12);
    m_files->setSamples(0, s);
    // Only this test's slices run: the set-up's own requests would write (and so
    // lock) the automatic thresholds first.
    QObject::disconnect(model(), &ChannelConfigModel::timeSliceChanged, TimeProxyModel::instance(), nullptr);
    // Waiting for the pool lets any slice already queued finish before this test's own slices run.
    QThreadPool::globalInstance()->waitForDone();
    for (int start : {100, 30000}) {
        // A fresh channel: the thresholds a slice writes lock themselves.
        ChannelRows::reset(2, rate);
        // The window covers the whole channel. Signal energy is then switched on with width 4 for
        // this pass.
        model()->initTimeWindow(0, 0, length);
        model()->slotRowChanged(0);
        ChannelRows::set(0, ColSe, 1);
        ChannelRows::set(0, ColSeWidth, 4);
        FilterParameters fp;
        EnergyParameters ep;
        TimeProxyModel::readFilterParameters(0, fp, ep);
        // The reference stream is filtered with the parameters the row now holds.
        const QVector<qint16> whole = filtered(s, fp);

        QSignalSpy series(model(), &ChannelConfigModel::timeseriesReady);
        QSignalSpy histograms(model(), &ChannelConfigModel::histogramReady);
        QSignalSpy energies(model(), &ChannelConfigModel::energyReady);
        QSignalSpy spectra(model(), &ChannelConfigModel::fftReady);
        // The slice is built by hand with energy, samples and spectrum, covering 20000 samples
        // from start.
        std::unique_ptr<TimeSlice> job(new TimeSlice(0));
        job->setFileAccess(m_files);
        job->addOperation(ContinuousBase::OpEnergy);
        job->addOperation(ContinuousBase::OpSamples);
        job->addOperation(ContinuousBase::OpSpectrum);
        job->setEnergy(ep);
        QVERIFY(job->setFilter(fp));
        job->setRange(quint64(start), 20000);
        job->doWork();

        QCOMPARE(series.count(), 1);
        const QVector<qint16> window = series.first().at(1).value<RawDataAccum>().samples();
        QCOMPARE(window.size(), 20000);
        // A window starting before the settle length runs in differently, so only a later start is
        // compared sample by sample, within one count.
        if (start >= job->filter().settleLength()) {
            // Run in from the samples before: the stream's own filtered samples,
            // up to the truncation of a settled filter.
            for (int i = 0; i < window.size(); ++i)
                QVERIFY(qAbs(window[i] - whole[start + i]) <= 1);
        }
        // The slice writes plus and minus a quarter of its own window's range as T2 and T1; a
        // range of 1200 gives -300 and 300.
        const qint32 span = (*std::max_element(window.begin(), window.end())
                             - *std::min_element(window.begin(), window.end())) / 4;
        QCOMPARE(get(ColT1).toInt(), -span);
        QCOMPARE(get(ColT2).toInt(), span);

        QCOMPARE(energies.count(), 1);
        const QVector<double> energy = energies.first().at(1).value<EnergyDataAccum>().values();
        QCOMPARE(energy.size(), 20000);
        // SignalEnergy, width 4: five squares ending at the sample, divided by 4,
        // zeros before the window.
        for (int i : {0, 1, 4, 777, 19999}) {
            double sum = 0;
            // Worked for i = 1: samples 0 and 1 are squared, the three indices below 0 count as
            // zero, and the sum is divided by 4.
            for (int k = i - 4; k <= i; ++k)
                sum += k >= 0 ? double(window[k]) * window[k] : 0.0;
            QCOMPARE(energy[i], sum / 4);
        }
        // Two histograms arrive, peak height first and waveform energy second, and the first
        // carries five statistics.
        QCOMPARE(histograms.count(), 2);
        QCOMPARE(histograms.at(0).at(0).value<DisplayDataType>(), PeakHeightHistogram);
        QCOMPARE(histograms.at(1).at(0).value<DisplayDataType>(), WaveformEnergyHistogram);
        QCOMPARE(histograms.at(0).at(2).value<HistogramDataAccum>().statistics().size(), 5);
        // Both histograms bin by the plain rule: the window's samples and its
        // log-scaled energy.
        const qint16 lo = *std::min_element(window.begin(), window.end());
        const qint16 hi = *std::max_element(window.begin(), window.end());
        QCOMPARE(histograms.at(0).at(2).value<HistogramDataAccum>().values(),
                 plainHistogramValues(plainTurningPointCounts(QVector<double>(window.begin(), window.end()),
                                                              makePeakHeightHistogramRange(lo, hi))));
        QCOMPARE(histograms.at(1).at(2).value<HistogramDataAccum>().values(),
                 plainHistogramValues(plainTurningPointCounts(plainSignedLogScaled(energy),
                                                              makeEnergyHistogramRange(lo, hi, false))));
        QCOMPARE(spectra.count(), 1);
        // The spectrum has 8192 values.
        QCOMPARE(spectra.first().at(1).value<FftDataAccum>().spectrum().size(), 8192);
    }
}

void TestTimeJobs::closedSessionIsIgnored_data()
{
    QTest::addColumn<bool>("detection");
    QTest::newRow("detection") << true;
    QTest::newRow("time slice") << false;
}

// A job that outlives its session (closed while the job ran) leaves the next
// session alone: its end does not end the next session's request on the same
// row, and it writes no threshold, progress or display data there.
void TestTimeJobs::closedSessionIsIgnored()
{
    QFETCH(bool, detection);
    const int length = 60000;
    m_files->setSamples(0, channelWithSpikes(length, evenTroughs(length, 997, 500), 5));
    QObject::disconnect(model(), &ChannelConfigModel::timeSliceChanged, TimeProxyModel::instance(), nullptr);
    QThreadPool::globalInstance()->waitForDone();
    model()->initTimeWindow(0, 0, length);
    // The job is built before the next session opens, so it belongs to the old one.
    std::unique_ptr<ContinuousBase> job;
    if (detection) {
        job.reset(TimeProxyModel::instance()->buildScan(0));
    } else {
        auto *slice = new TimeSlice(0);
        slice->setFileAccess(m_files);
        slice->addOperation(ContinuousBase::OpSamples);
        slice->setRange(0, 20000);
        job.reset(slice);
    }

    // Resetting the rows and starting operation 4 on row 0 opens the next session. T1 and the
    // waveforms column are then taken as its baseline.
    ChannelRows::reset(2, rate);
    model()->slotRowChanged(0);
    QVERIFY(model()->startOperation(0, 4));
    const QVariant t1 = get(ColT1);
    const QVariant waveforms = get(ColWaveforms);
    QSignalSpy series(model(), &ChannelConfigModel::timeseriesReady);
    QSignalSpy histograms(model(), &ChannelConfigModel::histogramReady);
    job->doWork();
    // processEvents delivers anything the job queued, so a late write would show up in the checks
    // below.
    QCoreApplication::processEvents();

    ProcessRequest request;
    // The next session's request must still be current after the old job ends.
    QVERIFY(model()->currentRequest(0, &request));
    QCOMPARE(get(ColT1), t1);
    QCOMPARE(get(ColWaveforms), waveforms);
    QCOMPARE(series.count(), 0);
    QCOMPARE(histograms.count(), 0);
}

QTEST_GUILESS_MAIN(TestTimeJobs)
#include "tst_timejobs.moc"

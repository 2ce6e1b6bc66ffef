// Threshold crossings and waveform cutting on synthetic streams, compared with a
// plain reference search over the whole stream at once.

#include "engine/AccumulatorExtractWaveforms.h"
#include "engine/BlockStatistics.h"
#include "files/SpikeSink.h"
#include "engine/ThresholdCrossingFinder.h"
#include "files/SpikeRecord.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The search rules written out sample by sample, over the whole stream.
template <typename T>
QVector<qint64> referenceCrossings(const QVector<T> &v, double high, double low, bool dual, int refractory)
{
    QVector<qint64> out;
    // States follow the stream: Unset means the next sample only classifies where the stream is,
    // and a trigger needs a later sample that leaves that region. With a single threshold, Below
    // is never entered. Comparisons are strict, so a sample equal to a threshold neither triggers
    // nor leaves its region.
    enum { Unset, Above, Between, Below } state = Unset;
    qint64 k = 0;
    while (k < v.size()) {
        const double x = double(v[int(k)]);
        bool trigger = false;
        switch (state) {
        case Unset:
            // Classification never triggers, so a stream that starts beyond a threshold reports
            // its first crossing only on the way back.
            state = x > high ? Above : (dual && x < low) ? Below : Between;
            break;
        case Above: trigger = x < high; break;
        case Between: trigger = x > high || (dual && x < low); break;
        case Below: trigger = x > low; break;
        }
        if (trigger) {
            out.append(k);
            state = Unset;
            // The skip is refractory samples, not refractory + 1, so with refractory 0 the
            // triggering sample itself is classified again. For example, {0, -5, -20, -5, 0} with
            // high -10 gives Above, a trigger at 2, Between from sample 2 again, and a trigger at
            // 3. Negative refractory is clamped to 0.
            k += qMax(0, refractory);
        } else {
            ++k;
        }
    }
    return out;
}

// Noise with negative spikes of a fixed shape whose troughs lie at the given samples.
QVector<qint16> spikeTrain(int length, const QVector<int> &troughs, quint32 seed)
{
    // A fixed seed makes every run draw the same stream.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 8.0);
    QVector<qint16> s(length);
    for (int i = 0; i < length; ++i)
        s[i] = qint16(std::lround(noise(rng)));
    // Element 2 is the trough, and the loop below lands it on t because it writes from t - 2.
    // Points outside the stream are skipped, so spikes near either end are cut short.
    const double shape[] = {-40, -120, -300, -180, -60, 40, 70, 40, 10};
    for (int t : troughs) {
        for (int j = 0; j < 9; ++j) {
            const int at = t - 2 + j;
            if (at >= 0 && at < length)
                s[at] = qint16(s[at] + shape[j]);
        }
    }
    return s;
}

class ListSink : public SpikeSink
{
public:
    QVector<quint32> timestamps;
    QVector<QVector<qint16>> waveforms;
    // byteCount counts bytes, so halving it gives the number of qint16 samples. Each call appends
    // to both vectors, so timestamps[i] and waveforms[i] always describe the same spike.
    bool appendSpike(const SpikeRecord &record, const qint16 *waveform, int byteCount) override
    {
        timestamps.append(record.timestamp);
        waveforms.append(QVector<qint16>(waveform, waveform + byteCount / 2));
        return true;
    }
};

// Feeds the stream to the extractor in blocks of the given sizes (repeated).
void feed(AccumulatorExtractWaveforms &acc, const QVector<qint16> &s, const QVector<int> &sizes, ListSink &sink)
{
    int at = 0, k = 0;
    while (at < s.size()) {
        // The block sizes repeat in turn, and the last block is clipped to what remains of the
        // stream.
        const int n = qMin(sizes[k++ % sizes.size()], s.size() - at);
        acc.accumulate(n, SampleBlock{s.constData() + at, nullptr}, &sink);
        at += n;
    }
    // finish is called once, after the last block has been given.
    acc.finish(&sink);
}

// Only these four fields are set; every other field keeps DetectionParameters' own defaults.
DetectionParameters singleThreshold(int high, int pre, int post, int refractory)
{
    DetectionParameters p;
    p.high = high;
    p.pre = pre;
    p.post = post;
    p.refractory = refractory;
    return p;
}

} // namespace

class TestSpikeDetection : public QObject
{
    Q_OBJECT
private slots:
    void crossingsByHand_data();
    void crossingsByHand();
    void crossingsIndependentOfBlocks_data();
    void crossingsIndependentOfBlocks();
    void energyValuesNaNNeverTrigger();
    void waveformsMatchTheStream_data();
    void waveformsMatchTheStream();
    void waveformsAtStreamEnds();
    void batchOverflowKeepsEverySpike();
    void gapMapTimestamps();
    void timestampBeyond32BitsStops();
    void blockStatistics_data();
    void blockStatistics();
    void valuesMinMax_data();
    void valuesMinMax();
};

void TestSpikeDetection::crossingsByHand_data()
{
    QTest::addColumn<QVector<qint16>>("values");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<bool>("dual");
    QTest::addColumn<int>("refractory");
    QTest::addColumn<QVector<qint64>>("expected");
    // Trace: 0 > -10 gives Above, -20 triggers at 2, sample 2 is classified again as Between, and
    // -5 > -10 triggers at 3.
    QTest::newRow("negative single, downward") << QVector<qint16>{0, -5, -20, -5, 0} << -10 << 0 << false << 0
                                               << QVector<qint64>{2, 3};
    // After the trigger at 2 the skip lands on sample 4, so the return at 3 is never seen. Sample
    // 4 (0) is classified Above and nothing follows it.
    QTest::newRow("refractory skips the return") << QVector<qint16>{0, -5, -20, -5, 0} << -10 << 0 << false << 2
                                                 << QVector<qint64>{2};
    QTest::newRow("positive single, upward") << QVector<qint16>{0, 20, 0, 20} << 10 << 0 << false << 1
                                             << QVector<qint64>{1, 3};
    // Sample 0 is classified Between and is no crossing. The return to 0 triggers at 2, and the
    // skip of 5 runs past the end.
    QTest::newRow("starting beyond triggers on the return")
            << QVector<qint16>{-30, -30, 0, 0} << -10 << 0 << false << 5 << QVector<qint64>{2};
    // Trace: -50 < -40 triggers at 1, the skip of 2 classifies sample 3 (0) as Between, and 60 >
    // 40 triggers at 4.
    QTest::newRow("dual below then above") << QVector<qint16>{0, -50, 0, 0, 60, 0} << 40 << -40 << true << 2
                                           << QVector<qint64>{1, 4};
    // Sample 1 triggers and is then classified again as Between, so the next trigger is the return
    // at 3.
    QTest::newRow("refractory 0 classifies the trigger again")
            << QVector<qint16>{0, -20, -20, 0} << -10 << 0 << false << 0 << QVector<qint64>{1, 3};
}

void TestSpikeDetection::crossingsByHand()
{
    QFETCH(QVector<qint16>, values);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(bool, dual);
    QFETCH(int, refractory);
    QFETCH(QVector<qint64>, expected);
    ThresholdCrossingFinder finder;
    finder.setup(high, low, dual, refractory);
    QVector<qint64> found;
    finder.find(values.constData(), values.size(), 0, found);
    QCOMPARE(found, expected);
    // The hand-traced rows also pin the reference search, which the larger tests below use as
    // their only expectation.
    QCOMPARE(referenceCrossings(values, high, low, dual, refractory), expected);
}

void TestSpikeDetection::crossingsIndependentOfBlocks_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<int>("refractory");
    QTest::addColumn<QVector<int>>("sizes");
    QTest::newRow("single, blocks of 1") << false << 30 << QVector<int>{1};
    QTest::newRow("single, blocks of 7") << false << 30 << QVector<int>{7};
    QTest::newRow("single, mixed sizes") << false << 30 << QVector<int>{1000, 3, 32767, 1, 250};
    QTest::newRow("dual, blocks of 13") << true << 30 << QVector<int>{13};
    // A skip of 500 spans several 64-sample blocks, so it must carry on across block boundaries.
    QTest::newRow("refractory longer than blocks") << false << 500 << QVector<int>{64};
    // Expected to match the reference, which clamps the skip to 0.
    QTest::newRow("negative refractory counts as 0") << true << -7 << QVector<int>{5, 11};
}

void TestSpikeDetection::crossingsIndependentOfBlocks()
{
    QFETCH(bool, dual);
    QFETCH(int, refractory);
    QFETCH(QVector<int>, sizes);
    QVector<int> troughs;
    // A step of 997 shifts every trough to a different offset within the fixed block sizes.
    for (int t = 37; t < 60000; t += 997)
        troughs.append(t);
    const QVector<qint16> s = spikeTrain(60000, troughs, 5);
    // Dual: troughs below -150 and their overshoot; single: the troughs' edges.
    const int high = dual ? 150 : -150;
    const int low = -150;
    const QVector<qint64> expected = referenceCrossings(s, high, low, dual, refractory);
    // Guards against thresholds that miss the spikes, which would let two empty lists compare
    // equal.
    QVERIFY(expected.size() >= troughs.size());

    ThresholdCrossingFinder finder;
    finder.setup(high, low, dual, refractory);
    QVector<qint64> found;
    int at = 0, k = 0;
    while (at < s.size()) {
        const int n = qMin(sizes[k++ % sizes.size()], s.size() - at);
        // The same finder is fed every block with that block's absolute start. Matching the
        // whole-stream search therefore needs the search state and any pending skip to carry over
        // between calls.
        finder.find(s.constData() + at, n, at, found);
        at += n;
    }
    QCOMPARE(found, expected);
}

void TestSpikeDetection::energyValuesNaNNeverTrigger()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVector<double> v{0.0, nan, 50.0, nan, 0.0, 80.0};
    ThresholdCrossingFinder finder;
    finder.setup(40, 0, false, 0);
    QVector<qint64> found;
    finder.find(v.constData(), 2, 0, found);
    finder.find(v.constData() + 2, 4, 2, found);
    // NaN compares false both ways, so it neither triggers nor changes the state. Trace: 0 is
    // Between, 50 triggers at 2 (in the second call) and is classified Above, 0 < 40 triggers at 4
    // and is classified Between, and 80 triggers at 5.
    QCOMPARE(found, (QVector<qint64>{2, 4, 5}));  // up, back down, up
}

void TestSpikeDetection::waveformsMatchTheStream_data()
{
    QTest::addColumn<QVector<int>>("sizes");
    // 1 << 20 is longer than the 70000-sample stream, so the whole stream arrives in one block.
    QTest::newRow("one block") << QVector<int>{1 << 20};
    QTest::newRow("detection blocks") << QVector<int>{32767};
    QTest::newRow("shorter than a waveform") << QVector<int>{5};
    QTest::newRow("single samples") << QVector<int>{1};
    QTest::newRow("mixed") << QVector<int>{48, 47, 1, 2000};
}

// Spikes at and next to every kind of border: each waveform is the stream's own
// samples around its crossing, whatever the blocks.
void TestSpikeDetection::waveformsMatchTheStream()
{
    QFETCH(QVector<int>, sizes);
    const int pre = 10, post = 37;
    QVector<int> troughs;
    // The borders are block ends for several of the size sets. The offsets put the trough a full
    // window before a border, just before it, on it, and just past it, so a window of pre + post +
    // 1 samples straddles a block end in each way.
    for (int border : {32767, 65534, 2000, 2048, 4095})
        for (int offset : {-post - 1, -3, 0, 1, pre, pre + 1})
            troughs.append(border + offset);
    std::sort(troughs.begin(), troughs.end());
    troughs.erase(std::unique(troughs.begin(), troughs.end()), troughs.end());
    QVector<int> spread;
    // Troughs closer than 61 samples to the last kept one are dropped, so no two 48-sample windows
    // overlap.
    for (int t : troughs)
        if (spread.isEmpty() || t - spread.last() > 60)
            spread.append(t);
    const QVector<qint16> s = spikeTrain(70000, spread, 11);

    AccumulatorExtractWaveforms acc;
    acc.setup(singleThreshold(-150, pre, post, 20));
    ListSink sink;
    feed(acc, s, sizes, sink);

    // Same thresholds and refractory as the extractor, so the reference gives exactly the
    // crossings it should cut around.
    const QVector<qint64> crossings = referenceCrossings(s, -150, 0, false, 20);
    QCOMPARE(sink.timestamps.size(), crossings.size());
    QVERIFY(crossings.size() >= spread.size());
    for (int i = 0; i < crossings.size(); ++i) {
        const int c = int(crossings[i]);
        // The stamp is the window's first sample: the crossing minus pre.
        QCOMPARE(sink.timestamps[i], quint32(c - pre));
        QCOMPARE(sink.waveforms[i], s.mid(c - pre, pre + post + 1));
    }
}

// A spike whose waveform would start before the stream is padded with zeros and
// stamped 0; one whose waveform would run past the end is dropped.
void TestSpikeDetection::waveformsAtStreamEnds()
{
    const int pre = 10, post = 20;
    QVector<qint16> s(200, 0);
    s[3] = -200;     // starts before the stream
    s[100] = -200;   // an ordinary spike
    s[190] = -200;   // needs samples past the end
    // Whole stream, blocks of 7, and a split at 190 that puts the last spike at the start of a
    // final short block.
    for (const QVector<int> &sizes : {QVector<int>{200}, QVector<int>{7}, QVector<int>{190, 10}}) {
        AccumulatorExtractWaveforms acc;
        acc.setup(singleThreshold(-100, pre, post, 5));
        ListSink sink;
        feed(acc, s, sizes, sink);
        // Crossings are at 3, 100 and 190, and the skip of 5 passes each return. 3 - 10 is
        // negative, so it is stamped 0. 100 - 10 = 90. The window of 190 needs sample 210 of a
        // 200-sample stream, so no spike is written for it.
        QCOMPARE(sink.timestamps, (QVector<quint32>{0, 90}));
        // The window starts at -7: seven zeros, then samples 0 to 23 (3 + post), 31 samples in
        // all.
        QVector<qint16> first(pre - 3, 0);
        first += s.mid(0, post + 4);
        QCOMPARE(sink.waveforms[0], first);
        QCOMPARE(sink.waveforms[1], s.mid(90, pre + post + 1));
    }
}

void TestSpikeDetection::batchOverflowKeepsEverySpike()
{
    QVector<qint16> s(40000, 0);
    // Spikes at 50, 100, ... 39850, which makes 797. The skip of 2 passes each return, so each
    // spike gives one crossing.
    for (int i = 50; i < 39900; i += 50)
        s[i] = -100;
    AccumulatorExtractWaveforms acc;
    acc.setup(singleThreshold(-50, 4, 5, 2));
    // The first 32767-sample block alone holds 655 spikes, well above 256, so several batches fill
    // within one call.
    QCOMPARE(acc.batchCapacity(), 256);
    ListSink sink;
    feed(acc, s, {32767}, sink);
    QCOMPARE(sink.timestamps.size(), 797);
    for (int i = 0; i < sink.timestamps.size(); ++i)
        QCOMPARE(sink.timestamps[i], quint32(50 * (i + 1) - 4));
}

void TestSpikeDetection::gapMapTimestamps()
{
    GapMap map;
    map.setFilePauses({PauseMap{{1000, 200}}});  // positions 800-999 are a pause
    map.buildCombined({0, 5000});
    QVector<qint16> s(2000, 0);
    s[500] = -100;  // before the pause: position = index
    s[900] = -100;  // after it: 200 later
    AccumulatorExtractWaveforms acc;
    acc.setup(singleThreshold(-50, 10, 10, 2), map);
    ListSink sink;
    feed(acc, s, {333}, sink);
    // 500 - 10 = 490. The second spike is placed 200 later, 900 + 200 - 10 = 1090. Blocks of 333
    // put neither spike nor the pause on a block border.
    QCOMPARE(sink.timestamps, (QVector<quint32>{490, 1090}));
}

void TestSpikeDetection::timestampBeyond32BitsStops()
{
    GapMap map;
    // A pause that pushes every later sample beyond 2^32 - 1.
    map.setFilePauses({PauseMap{{4294967290ull, 4294967000ull}}});
    map.buildCombined({0, 4294967295ull});
    QVector<qint16> s(1000, 0);
    s[100] = -100;
    s[600] = -100;
    AccumulatorExtractWaveforms acc;
    acc.setup(singleThreshold(-50, 10, 10, 2), map);
    ListSink sink;
    feed(acc, s, {1000}, sink);
    QVERIFY(acc.failed());
    QVERIFY(!acc.errorText().isEmpty());
    // The spike at 100 is stamped 90 and kept. The one at 600 lies after the pause and would need
    // a stamp beyond 32 bits, so the extractor reports a failure with a message and nothing after
    // it reaches the sink.
    QCOMPARE(sink.timestamps, (QVector<quint32>{90}));
}

void TestSpikeDetection::blockStatistics_data()
{
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<int>("span");
    QTest::addColumn<double>("deviation");
    // The expected spans equal (max - min) / 4 truncated; here 40000 / 4 = 10000, and 40000 does
    // not fit in 16 bits. The deviation divides by n - 1: (4e8 + 0 + 4e8) / 2 = 4e8, whose root is
    // 20000.
    QTest::newRow("range beyond 16 bits") << QVector<qint16>{-20000, 0, 20000} << 10000 << 20000.0;
    // 7 / 4 = 1.75 gives span 1. The mean is 3.5, and 2 × 12.25 / 1 = 24.5, whose root is
    // 4.9497...
    QTest::newRow("truncates toward zero") << QVector<qint16>{0, 7} << 1 << 4.949747468305833;
    // 65535 / 4 = 16383.75 gives 16383. The deviations are ±32767.5, giving 2147418112.5, whose
    // root is 46340.24...
    QTest::newRow("full range") << QVector<qint16>{-32768, 32767} << 16383 << 46340.24290506039;
    // With one sample there is no spread, and the expected deviation is 0.
    QTest::newRow("one sample") << QVector<qint16>{5} << 0 << 0.0;
}

void TestSpikeDetection::blockStatistics()
{
    QFETCH(QVector<qint16>, samples);
    QFETCH(int, span);
    QFETCH(double, deviation);
    qint16 min = 0, max = 0;
    blockMinMax(samples.constData(), samples.size(), min, max);
    QCOMPARE(autoThresholdSpan(min, max), span);
    // Compared within a tolerance because the square root is not exact in double.
    QVERIFY(std::fabs(blockStandardDeviation(samples.constData(), samples.size()) - deviation) < 1e-6);
}

void TestSpikeDetection::valuesMinMax_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("minNegativeZero");
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    // With no values counted, min stays at the largest double and max at its negative.
    QTest::newRow("empty") << QVector<double>{} << big << -big << false;
    QTest::newRow("only NaNs") << QVector<double>(9, nan) << big << -big << false;
    QTest::newRow("NaNs skipped") << QVector<double>{nan, 3, nan, -2, 7, nan, 1, 0.5, nan} << -2.0 << 7.0 << false;
    // Infinities count as ordinary extremes even as the last elements.
    QTest::newRow("infinities in the tail")
        << QVector<double>{1, 2, 3, 4, 5, 6, 7, 8, -inf, inf} << -inf << inf << false;
    // 0.0 and -0.0 compare equal: the first one met stays.
    QTest::newRow("zero before negative zero")
        << QVector<double>{0.0, 5, 1, 2, -0.0, 3, 4, 6, 9} << 0.0 << 9.0 << false;
    QTest::newRow("negative zero before zero")
        << QVector<double>{5, -0.0, 2, 3, 0.0, 4, 1, 6, 9} << -0.0 << 9.0 << true;
    QVector<double> many(1001);
    for (int i = 0; i < many.size(); ++i)
        many[i] = (i % 13) - 6.5;
    // Both extremes are placed inside the run of 1001 repeating values, one near the start and one
    // far in.
    many[700] = -100.25;
    many[3] = 250.5;
    QTest::newRow("many") << many << -100.25 << 250.5 << false;
}

void TestSpikeDetection::valuesMinMax()
{
    QFETCH(QVector<double>, values);
    double min = 0, max = 0;
    ::valuesMinMax(values.constData(), values.size(), min, max);
    QTEST(min, "min");
    QTEST(max, "max");
    // -0.0 == 0.0 holds, so only signbit can tell which zero was kept.
    QTEST(bool(std::signbit(min)) && min == 0.0, "minNegativeZero");
}

QTEST_GUILESS_MAIN(TestSpikeDetection)
#include "tst_spikedetection.moc"

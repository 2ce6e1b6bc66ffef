/*
 * Checks WfFeaturesVec, which holds spike records and derives from them per-feature scales,
 * feature values, sample ranges, unit and id lists and a selection. Features 0 to 17 are valid,
 * with 17 the timestamp (Time); a scale is the largest magnitude a feature reaches, and Time can
 * be measured from the first timestamp. setRecords recomputes the scales, while clearRecords drops
 * only the records. keepSpikes also writes into the ChannelConfigModel singleton, so that test
 * sets it up and clears it again.
 */
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/WfFeaturesVec.h"

#include <QtTest>

#include <random>

namespace {

// Sets only the fields the tests read; all others keep their defaults.
SpikeRecord makeRecord(quint32 timestamp, int unit, qint32 spikeIndex, QVector<qint16> samples = {},
                       int shift = 0)
{
    SpikeRecord r;
    r.timestamp = timestamp;
    r.unit = unit;
    r.spikeIndex = spikeIndex;
    r.samples = samples;
    r.alignmentShift = shift;
    return r;
}

// Three records with hand-picked features: PCA 1 of 2, -4, 1; PeakValue
// 10, 30, -50; Area 0 everywhere; timestamps 1000, 1500, 3000.
std::vector<SpikeRecord> threeRecords()
{
    std::vector<SpikeRecord> v{makeRecord(1000, 1, 7, {1, 2, 3}), makeRecord(1500, 2, 8, {4, 5}),
                               makeRecord(3000, 1, 9, {-6})};
    const double pca[] = {2, -4, 1};
    const qint32 peak[] = {10, 30, -50};
    for (int i = 0; i < 3; ++i) {
        v[size_t(i)].pca[0] = pca[i];
        v[size_t(i)].peakValue = peak[i];
        // ValleyFWHM (feature 16) gets 0, 3 and 6, so its scale is 6.
        v[size_t(i)].valleyFwhm = 3 * i;
    }
    return v;
}

} // namespace

class TestWfFeaturesVec : public QObject
{
    Q_OBJECT

private slots:
    void emptyRecordsKeepFirstTimestamp();
    void scales();
    void featureValues_data();
    void featureValues();
    void scaledFeatureValueUsesOtherVector();
    void recordsUnitsAndSamples();
    void copyRecordMatchesAlignedCopy();
    void sampleRange_data();
    void sampleRange();
    void sampleRangeMatchesAlignedCopies();
    void selection();
    void clearRecordsKeepsTheRest();
    void keepSpikesWritesCentroidCount();
    void valuesFromStartAsAMatrix();
};

void TestWfFeaturesVec::emptyRecordsKeepFirstTimestamp()
{
    WfFeaturesVec v;
    QCOMPARE(v.recordCount(), 0);
    QCOMPARE(v.firstTimestamp(), 0u);
    // Before any setRecords there are no scales, so every index reads 0.
    QCOMPARE(v.scale(0), 0.0); // no scales before records are set
    v.setRecords(threeRecords());
    QCOMPARE(v.firstTimestamp(), 1000u);

    // An empty list keeps the earlier first timestamp and sets features 0 to 16 to the floor scale
    // 1e-10, while Time, with no last timestamp, gets 0.
    v.setRecords({});
    QCOMPARE(v.recordCount(), 0);
    QCOMPARE(v.firstTimestamp(), 1000u);
    for (int f = 0; f < 17; ++f)
        QCOMPARE(v.scale(f), 1e-10);
    QCOMPARE(v.scale(17), 0.0);
    QCOMPARE(v.featureValue(0, 17, true, true), 0.0);
}

void TestWfFeaturesVec::scales()
{
    WfFeaturesVec v;
    v.setRecords(threeRecords());
    QCOMPARE(v.scale(0), 4.0);       // largest magnitude of 2, -4, 1
    QCOMPARE(v.scale(10), 50.0);     // of 10, 30, -50
    QCOMPARE(v.scale(14), 1e-10);    // Area is 0 in every record
    QCOMPARE(v.scale(16), 6.0);
    QCOMPARE(v.scale(17), 3000.0);   // the last timestamp
    for (int bad : {-1, 18, 1000})
        QCOMPARE(v.scale(bad), 0.0);
    double out = -1;
    // featureScale writes 0 for a bad index rather than leaving out at -1.
    v.featureScale(18, out);
    QCOMPARE(out, 0.0);
    v.featureScale(10, out);
    QCOMPARE(out, 50.0);
}

void TestWfFeaturesVec::featureValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("feature");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<double>("expected");
    QTest::newRow("pca raw") << 1 << 0 << false << false << -4.0;
    // Scaled values divide by the feature's scale: 2 / 4 = 0.5 for PCA 1 and -50 / 50 = -1 for
    // PeakValue; a zero feature over the 1e-10 floor gives 0.
    QTest::newRow("pca scaled") << 0 << 0 << true << false << 0.5;
    QTest::newRow("peak scaled") << 2 << 10 << true << false << -1.0;
    QTest::newRow("zero feature scaled") << 1 << 14 << true << false << 0.0;
    QTest::newRow("time absolute") << 1 << 17 << false << false << 1500.0;
    // From the start subtracts the first timestamp 1000: record 2 gives 3000 - 1000 = 2000,
    // divided by the Time scale 3000 when scaled.
    QTest::newRow("time from start, record 0") << 0 << 17 << false << true << 0.0;
    QTest::newRow("time from start") << 2 << 17 << false << true << 2000.0;
    QTest::newRow("time from start scaled") << 2 << 17 << true << true << 2000.0 / 3000.0;
    QTest::newRow("record 0 scaled from start") << 0 << 17 << true << true << 0.0;
    // Every out-of-range index or feature yields 0.
    QTest::newRow("index past end") << 3 << 0 << false << false << 0.0;
    QTest::newRow("negative index") << -1 << 10 << false << false << 0.0;
    QTest::newRow("feature -1") << 0 << -1 << false << false << 0.0;
    QTest::newRow("feature 18") << 0 << 18 << true << false << 0.0;
    QTest::newRow("feature far out") << 0 << 123456 << false << false << 0.0;
}

void TestWfFeaturesVec::featureValues()
{
    QFETCH(int, index);
    QFETCH(int, feature);
    QFETCH(bool, scaled);
    QFETCH(bool, fromStart);
    WfFeaturesVec v;
    v.setRecords(threeRecords());
    QFETCH(double, expected);
    QCOMPARE(v.featureValue(index, feature, scaled, fromStart), expected);
    // featureValueFromStart must match the unscaled from-start form of featureValue.
    if (!scaled && fromStart)
        QCOMPARE(v.featureValueFromStart(index, feature), v.featureValue(index, feature, false, true));
}

void TestWfFeaturesVec::scaledFeatureValueUsesOtherVector()
{
    FeaturesAccum slice(new AccumulatorDataWfs);
    slice->setRecords(threeRecords()); // first timestamp 1000, Time scale 3000, PCA 1 scale 4
    WfFeaturesVec seeds;
    std::vector<SpikeRecord> one{makeRecord(500, 0, 1)};
    one[0].pca[0] = 3;
    seeds.setRecords(one);
    // scaledFeatureValue takes the scale and first timestamp from the other vector: 3 / 4 = 0.75,
    // and Time is 500 - 1000 = -500 over the slice's scale of 3000.
    QCOMPARE(seeds.scaledFeatureValue(slice, 0, 0), 0.75);
    // Time before the slice's first spike counts negative (double arithmetic).
    QCOMPARE(seeds.scaledFeatureValue(slice, 0, 17), -500.0 / 3000.0);
    // An index outside seeds, or an empty FeaturesAccum, gives 0.
    QCOMPARE(seeds.scaledFeatureValue(slice, 1, 0), 0.0);
    QCOMPARE(seeds.scaledFeatureValue(FeaturesAccum(), 0, 0), 0.0);

    // Time from the start wraps as a 32-bit unsigned difference.
    QCOMPARE(seeds.featureValue(0, 17, false, true), 0.0);
    std::vector<SpikeRecord> wrapped{makeRecord(10, 0, 0), makeRecord(5, 0, 1)};
    seeds.setRecords(wrapped);
    // 5 - 10 wraps to 2^32 - 5 = 4294967291 because the difference is taken on quint32 timestamps.
    QCOMPARE(seeds.featureValue(1, 17, false, true), 4294967291.0);
}

void TestWfFeaturesVec::recordsUnitsAndSamples()
{
    WfFeaturesVec v;
    v.setRecords(threeRecords());
    QCOMPARE(v.units(), (QVector<int>{1, 2, 1}));
    QCOMPARE(v.timestamps(), (QVector<quint32>{1000, 1500, 3000}));
    QCOMPARE(v.spikeIds(), (QVector<qint32>{7, 8, 9}));
    QCOMPARE(v.unitOf(1), 2);
    // Outside the records unitOf gives 0, the same value as a real unit 0.
    QCOMPARE(v.unitOf(3), 0);
    QCOMPARE(v.unitOf(-1), 0);

    QVector<qint16> s{99};
    v.samples(0, s);
    QCOMPARE(s, (QVector<qint16>{1, 2, 3}));
    v.samples(2, s);
    QCOMPARE(s, QVector<qint16>{-6});
    v.samples(3, s); // outside: unchanged
    QCOMPARE(s, QVector<qint16>{-6});

    // record tests true only for indices inside the records and gives access to the stored fields.
    QVERIFY(v.record(1));
    QCOMPARE(v.record(1)->timestamp, 1500u);
    QCOMPARE(v.record(1)->spikeIndex, 8);
    QVERIFY(!v.record(3));
    QVERIFY(!v.record(-1));
}

void TestWfFeaturesVec::copyRecordMatchesAlignedCopy()
{
    // Records of differing lengths and shifts, against SpikeRecord::alignedCopy.
    std::mt19937 rng(7);
    std::vector<SpikeRecord> originals;
    for (int i = 0; i < 40; ++i) {
        QVector<qint16> samples(int(rng() % 12));
        for (qint16 &x : samples)
            x = qint16(int(rng() % 2001) - 1000);
        originals.push_back(makeRecord(quint32(i), i % 3, i, samples, int(rng() % 29) - 14));
        originals.back().pca[3] = i * 0.5;
        // Every fourth record is invalid, so copies must carry valid across as well.
        originals.back().valid = i % 4 != 0;
    }
    WfFeaturesVec v;
    v.setRecords(originals);
    for (int i = 0; i < 40; ++i) {
        SpikeRecord expected;
        originals[size_t(i)].alignedCopy(expected);
        SpikeRecord got;
        // With true, copyRecord must match alignedCopy in samples, shift, features and validity;
        // with false the samples are the stored, unshifted ones.
        v.copyRecord(i, true, got);
        QCOMPARE(got.samples, expected.samples);
        QCOMPARE(got.alignmentShift, expected.alignmentShift);
        QCOMPARE(got.pca[3], expected.pca[3]);
        QCOMPARE(got.valid, expected.valid);
        v.copyRecord(i, false, got);
        QCOMPARE(got.samples, originals[size_t(i)].samples);
    }
    std::vector<SpikeRecord> all;
    v.copyRecords(true, all);
    QCOMPARE(int(all.size()), 40);
    SpikeRecord expected;
    originals[5].alignedCopy(expected);
    QCOMPARE(all[5].samples, expected.samples);

    SpikeRecord out = originals[1];
    // An index past the end overwrites out: the timestamp drops from 1 to 0 and no samples remain.
    v.copyRecord(40, true, out);
    QCOMPARE(out.timestamp, 0u);
    QVERIFY(out.valid);
    QVERIFY(out.samples.isEmpty());
}

void TestWfFeaturesVec::sampleRange_data()
{
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("unshifted") << QVector<qint16>{5, 1, 9} << 0 << 1 << 9;
    // Shift 1 moves the samples left and fills the vacated end with 0, so 0 becomes the minimum;
    // shift -1 does the same at the front.
    QTest::newRow("left shift brings a 0") << QVector<qint16>{5, 1, 9} << 1 << 0 << 9;
    QTest::newRow("right shift drops the last") << QVector<qint16>{-5, -1, -9} << -1 << -5 << 0;
    QTest::newRow("shift beyond length") << QVector<qint16>{5, 1, 9} << 3 << 0 << 0;
    QTest::newRow("extremes") << QVector<qint16>{-32768, 32767} << 0 << -32768 << 32767;
    // With no samples the range keeps its start values 2147483647 and -2147483647, as for an empty
    // set.
    QTest::newRow("no samples") << QVector<qint16>{} << 2 << 2147483647 << -2147483647;
}

void TestWfFeaturesVec::sampleRange()
{
    QFETCH(QVector<qint16>, samples);
    QFETCH(int, shift);
    WfFeaturesVec v;
    v.setRecords({makeRecord(0, 0, 0, samples, shift)});
    int lo = 0, hi = 0;
    v.sampleRange(lo, hi);
    QFETCH(int, min);
    QCOMPARE(lo, min);
    QFETCH(int, max);
    QCOMPARE(hi, max);
    int slo = 0, shi = 0;
    // spikeSampleRange gives the same range for a single record and returns false outside the
    // records, after resetting both outputs to those start values.
    QVERIFY(v.spikeSampleRange(0, slo, shi));
    QCOMPARE(slo, lo);
    QCOMPARE(shi, hi);
    QVERIFY(!v.spikeSampleRange(1, slo, shi));
    QVERIFY(!v.spikeSampleRange(-1, slo, shi));
    QCOMPARE(slo, 2147483647);
    QCOMPARE(shi, -2147483647);
}

void TestWfFeaturesVec::sampleRangeMatchesAlignedCopies()
{
    std::mt19937 rng(11);
    std::vector<SpikeRecord> records;
    int lo = 2147483647, hi = -2147483647;
    for (int i = 0; i < 200; ++i) {
        QVector<qint16> samples(1 + int(rng() % 48));
        for (qint16 &x : samples)
            x = qint16(int(rng() % 601) + 5); // all positive: a vacated 0 is the minimum
        // Shifts of -3 to 3 vacate up to three samples, and their zeros must count in the expected
        // range.
        records.push_back(makeRecord(0, 0, i, samples, int(rng() % 7) - 3));
        SpikeRecord aligned;
        records.back().alignedCopy(aligned);
        for (qint16 x : aligned.samples) {
            lo = std::min(lo, int(x));
            hi = std::max(hi, int(x));
        }
    }
    WfFeaturesVec v;
    v.setRecords(records);
    int min = 0, max = 0;
    v.sampleRange(min, max);
    QCOMPARE(min, lo);
    QCOMPARE(max, hi);

    WfFeaturesVec empty;
    empty.sampleRange(min, max);
    QCOMPARE(min, 2147483647);
    QCOMPARE(max, -2147483647);
}

void TestWfFeaturesVec::selection()
{
    WfFeaturesVec v;
    std::vector<SpikeRecord> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(makeRecord(quint32(i), 0, 100 + i));
    v.setRecords(ten);
    // setSelection drops duplicates and indices outside 0 to 9 and sorts what remains: {3, 1, 3,
    // 99, -1} becomes {1, 3}.
    v.setSelection({3, 1, 3, 99, -1});
    QCOMPARE(v.selectedSpikes(), (QVector<int>{1, 3}));
    // Selected indices map to the records' spike ids, 101 and 103.
    QCOMPARE(v.selectedSpikeIds(), (QVector<qint32>{101, 103}));
    v.setSelection({7});
    QCOMPARE(v.selectedSpikes(), QVector<int>{7}); // replaced, not added
    v.clearSelection();
    QVERIFY(v.selectedSpikes().isEmpty());
    QVERIFY(v.selectedSpikeIds().isEmpty());
}

void TestWfFeaturesVec::clearRecordsKeepsTheRest()
{
    WfFeaturesVec v;
    v.setRecords(threeRecords());
    v.setSelection({2});
    // clearRecords drops only the records; ids, scales, first timestamp and selected ids remain
    // from before.
    v.clearRecords();
    QCOMPARE(v.recordCount(), 0);
    QCOMPARE(v.spikeIds(), (QVector<qint32>{7, 8, 9}));
    QCOMPARE(v.scale(10), 50.0);
    QCOMPARE(v.firstTimestamp(), 1000u);
    QCOMPARE(v.selectedSpikeIds(), QVector<qint32>{9});
    QVERIFY(!v.record(0));
    int lo = 0, hi = 0;
    v.sampleRange(lo, hi);
    QCOMPARE(lo, 2147483647);
    // A new selection is checked against the now empty records, so index 0 is dropped.
    v.setSelection({0}); // nothing left to select
    QVERIFY(v.selectedSpikes().isEmpty());
}

void TestWfFeaturesVec::keepSpikesWritesCentroidCount()
{
    // keepSpikes reports to the ChannelConfigModel singleton, so the model is given three channels
    // and channel 1 is made current first.
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(3, 30000);
    m->slotRowChanged(1);
    QCOMPARE(m->currentChannel(), 1);

    FeaturesAccum slice(new AccumulatorDataWfs);
    std::vector<SpikeRecord> sliceRecords;
    for (int i = 0; i < 6; ++i)
        sliceRecords.push_back(makeRecord(quint32(2000 + i), 0, 50 + i, {qint16(i), qint16(-i)}, 1));
    slice->setRecords(sliceRecords);

    WfFeaturesVec seeds;
    seeds.setRecords(threeRecords());
    // Slice indices 4 and 1 are copied in the order given, after the three own records; 6 lies
    // outside the slice and is skipped.
    seeds.keepSpikes(slice, {4, 1, 6});
    QCOMPARE(seeds.recordCount(), 5); // index 6 lies outside the slice
    QCOMPARE(seeds.spikeIds(), (QVector<qint32>{7, 8, 9, 54, 51}));
    // The new record count, 5, is written to the current channel's ColNbrUnitsToSort cell under
    // Qt::UserRole.
    QCOMPARE(m->data(m->index(1, ColNbrUnitsToSort), Qt::UserRole).toInt(), 5);
    // Plain copies: the samples are not aligned, the own records keep theirs.
    QVector<qint16> s;
    seeds.samples(3, s);
    QCOMPARE(s, (QVector<qint16>{4, -4}));
    seeds.samples(0, s);
    QCOMPARE(s, (QVector<qint16>{1, 2, 3}));
    // Scales are recomputed over all five records: Time follows the last record, the slice's index
    // 1 at 2001, while the first timestamp stays 1000.
    QCOMPARE(seeds.scale(17), 2001.0);
    QCOMPARE(seeds.firstTimestamp(), 1000u);
    // The singleton is cleared again so no channels are left behind.
    m->clear();
}

void TestWfFeaturesVec::valuesFromStartAsAMatrix()
{
    WfFeaturesVec v;
    v.setRecords(threeRecords());
    // One column per record: PCA 1, then PeakValue, ValleyFWHM and Time from the start.
    const arma::mat all = v.valuesFromStart(18);
    QCOMPARE(int(all.n_rows), 18);
    QCOMPARE(int(all.n_cols), 3);
    const double pca[] = {2, -4, 1};
    const double peak[] = {10, 30, -50};
    const double time[] = {0, 500, 2000};
    for (arma::uword i = 0; i < 3; ++i) {
        QCOMPARE(all(0, i), pca[i]);
        QCOMPARE(all(10, i), peak[i]);
        QCOMPARE(all(16, i), 3.0 * double(i));
        QCOMPARE(all(17, i), time[i]);
    }
    // With 17 rows, the Time row is left out.
    QCOMPARE(int(v.valuesFromStart(17).n_rows), 17);
    // No records: 17 rows and no column; counts outside 0-18 are clamped.
    WfFeaturesVec empty;
    QCOMPARE(int(empty.valuesFromStart(17).n_rows), 17);
    QCOMPARE(int(empty.valuesFromStart(17).n_cols), 0);
    // 40 is clamped to 18 rows and -1 to 0.
    QCOMPARE(int(v.valuesFromStart(40).n_rows), 18);
    QCOMPARE(int(v.valuesFromStart(-1).n_rows), 0);
}

QTEST_GUILESS_MAIN(TestWfFeaturesVec)
#include "tst_wffeaturesvec.moc"

// The rules of one channel: limits, thresholds, signal-energy coupling, the
// 3-D state, the page windows, and what each edit sets off (events and
// requests, in order).
#include "model/ChannelData.h"
#include "model/FeaturesAccum.h"

#include <QtTest>

#include <limits>

namespace {

// What the channel's edits set off, in order: "E<code>:<value 1>" for an
// event, "Q<type>:<value>:<argument>" for a request. Clears the record.
QStringList trace(ChannelData &channel)
{
    // Each effect is taken out of the context, so a second call sees only the effects raised after
    // the first.
    QStringList out;
    for (const ChannelEffects::Effect &e : channel.context().effects.take()) {
        if (e.kind == ChannelEffects::Effect::Event) {
            // A plain string can also convert to QStringList, so the user-type check keeps strings
            // as they are and joins only real lists with commas, as in "1,2".
            QString v = e.values[0].canConvert<QStringList>() && e.values[0].userType() == QMetaType::QStringList
                            ? e.values[0].toStringList().join(QLatin1Char(','))
                            : e.values[0].toString();
            out << QStringLiteral("E%1:%2").arg(e.code).arg(v);
        } else if (e.kind == ChannelEffects::Effect::Request) {
            out << QStringLiteral("Q%1:%2:%3").arg(e.request.type).arg(e.request.value).arg(e.request.argument);
        }
    }
    return out;
}

void set(ChannelData &c, int column, const QVariant &value)
{
    // Writes raw values in the user role, as opposed to the text accepted in the edit role.
    c.setData(column, value, Qt::UserRole);
}

// Unsigned read of a cell's raw value.
quint64 u(const ChannelData &c, int column)
{
    return c.data(column, Qt::UserRole).toULongLong();
}

// Signed read, used for thresholds, which can be negative.
qint64 s(const ChannelData &c, int column)
{
    return c.data(column, Qt::UserRole).toLongLong();
}

} // namespace

// Each test builds a standalone ChannelData with nullptr as its second argument. Such a channel
// has its own context and is its current channel, row 0.
class TestChannelData : public QObject
{
    Q_OBJECT
private slots:
    void sampleRateAndCutoff_data();
    void sampleRateAndCutoff();
    void waveformLengthLimit_data();
    void waveformLengthLimit();
    void prethresholdLimit_data();
    void prethresholdLimit();
    void dualThresholdSigns_data();
    void dualThresholdSigns();
    void symmetricThresholds();
    void secondThresholdRaisesSliderWhenNotDisplayed();
    void thresholdsClampedToThirtyTwoBits_data();
    void thresholdsClampedToThirtyTwoBits();
    void energyThreshold_data();
    void energyThreshold();
    void signalEnergySwitchesThresholdType();
    void sortMethodAndEditState();
    void eventsOnlyWhileDisplayed();
    void validWaveformsSaturate_data();
    void validWaveformsSaturate();
    void pageSwitchRefusedWithoutWaveforms();
    void pageWindows_data();
    void pageWindows();
    void placeTimeWindow_data();
    void placeTimeWindow();
    void resultColumnsOnlyForCurrentChannel();
    void visibleUnits();
    void usable_data();
    void usable();
    void initChannel();
};

void TestChannelData::sampleRateAndCutoff_data()
{
    QTest::addColumn<QVector<quint64>>("rates");
    QTest::addColumn<quint64>("cutoff");
    QTest::addColumn<quint64>("maxCutoff");
    QTest::addColumn<quint64>("storedCutoff");
    QTest::addColumn<bool>("cutoffChanged");
    // The limit is half the rate times 9/10, but the default rate is not a change. So 30000 keeps
    // 250, 30001 gives 13500 and switching back to 30000 keeps 13500, 20000 gives 9000 and clamps
    // 12000 to 9000, and 40000 gives 18000.
    QTest::newRow("default rate keeps 250") << QVector<quint64>{30000} << quint64(12000) << quint64(250)
                                            << quint64(250) << true;
    QTest::newRow("30001 then 30000") << QVector<quint64>{30001, 30000} << quint64(12000) << quint64(13500)
                                      << quint64(12000) << true;
    QTest::newRow("20000 clamps 12000") << QVector<quint64>{20000} << quint64(12000) << quint64(9000)
                                        << quint64(9000) << true;
    QTest::newRow("20000 keeps 250") << QVector<quint64>{20000} << quint64(250) << quint64(9000) << quint64(250)
                                     << false;
    QTest::newRow("40000") << QVector<quint64>{40000} << quint64(250) << quint64(18000) << quint64(250) << false;
    // A cut-off of 0 is stored as 1. A rate of 0 is refused and keeps the previous rate. Rates 1
    // and 3 still give a limit of 1, so cut-offs of 5 and 0 both store 1.
    QTest::newRow("cut-off 0 stores 1") << QVector<quint64>{} << quint64(0) << quint64(250) << quint64(1) << true;
    QTest::newRow("rate 0 is ignored") << QVector<quint64>{0} << quint64(250) << quint64(250) << quint64(250)
                                       << false;
    QTest::newRow("rate 1 still allows 1 Hz") << QVector<quint64>{1} << quint64(5) << quint64(1) << quint64(1)
                                              << true;
    QTest::newRow("rate 3 still allows 1 Hz") << QVector<quint64>{3} << quint64(0) << quint64(1) << quint64(1)
                                              << true;
}

void TestChannelData::sampleRateAndCutoff()
{
    QFETCH(QVector<quint64>, rates);
    QFETCH(quint64, cutoff);
    QFETCH(quint64, maxCutoff);
    QFETCH(quint64, storedCutoff);
    QFETCH(bool, cutoffChanged);
    ChannelData c(QStringLiteral("c"), nullptr);
    for (quint64 rate : rates) {
        const quint64 before = u(c, ColSampleRate);
        // A rate write reports a change only when the rate differs from the stored one and is not
        // zero.
        QCOMPARE(c.setData(ColSampleRate, rate, Qt::UserRole), rate != before && rate != 0);
    }
    QCOMPARE(u(c, ColMaxCutoffFreq), maxCutoff);
    QCOMPARE(c.setData(ColCutoffFreq, cutoff, Qt::UserRole), cutoffChanged);
    QCOMPARE(u(c, ColCutoffFreq), storedCutoff);
    // The rate is never left at zero.
    QVERIFY(u(c, ColSampleRate) != 0);
}

void TestChannelData::waveformLengthLimit_data()
{
    QTest::addColumn<quint64>("rate");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<quint64>("stored");
    QTest::addColumn<bool>("changed");
    // 30000/s: longest 128e6/30000 = 4266, shortest max(166, 2*33 + 333 + 1) = 400.
    QTest::newRow("too short") << quint64(30000) << QVariant(100) << quint64(400) << true;
    QTest::newRow("too long") << quint64(30000) << QVariant(10000) << quint64(4266) << true;
    // 1600 is the default length (see initChannel), so writing it changes nothing and returns
    // false. 400 differs from the default, so it returns true.
    QTest::newRow("unchanged") << quint64(30000) << QVariant(1600) << quint64(1600) << false;
    QTest::newRow("shortest itself") << quint64(30000) << QVariant(400) << quint64(400) << true;
    // 40000/s: longest 3200, shortest max(125, 2*25 + 333 + 1) = 384.
    QTest::newRow("40000 too long") << quint64(40000) << QVariant(10000) << quint64(3200) << true;
    QTest::newRow("40000 too short") << quint64(40000) << QVariant(1) << quint64(384) << true;
    // 1000/s: longest 128000, shortest max(5000, 2*1000 + 333 + 1) = 5000.
    QTest::newRow("1000 per second") << quint64(1000) << QVariant(1600) << quint64(5000) << true;
}

void TestChannelData::waveformLengthLimit()
{
    QFETCH(quint64, rate);
    QFETCH(QVariant, value);
    QFETCH(quint64, stored);
    QFETCH(bool, changed);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColSampleRate, rate);
    // The length is written as edit text, clamped to the range for the rate, and reported as
    // changed only if the stored value moved.
    QCOMPARE(c.setData(ColWfLength, value, Qt::EditRole), changed);
    QCOMPARE(u(c, ColWfLength), stored);
}

void TestChannelData::prethresholdLimit_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<quint64>("stored");
    QTest::addColumn<bool>("changed");
    // 30000/s, WF Length 1600: limit min(4266, 1600 - 66 - 1) = 1533.
    QTest::newRow("too long") << QVariant(2000) << quint64(1533) << true;
    // The default prethreshold is 333. At 30000 with length 1600 the limit is 1533, and -5 is
    // stored as that limit.
    QTest::newRow("negative gives the limit") << QVariant(-5) << quint64(1533) << true;
    QTest::newRow("unchanged") << QVariant(333) << quint64(333) << false;
    QTest::newRow("shorter") << QVariant(100) << quint64(100) << true;
    QTest::newRow("the limit itself") << QVariant(1533) << quint64(1533) << true;
}

void TestChannelData::prethresholdLimit()
{
    QFETCH(QVariant, value);
    QFETCH(quint64, stored);
    QFETCH(bool, changed);
    ChannelData c(QStringLiteral("c"), nullptr);
    QCOMPARE(c.setData(ColPrethreshold, value, Qt::EditRole), changed);
    QCOMPARE(u(c, ColPrethreshold), stored);
}

void TestChannelData::dualThresholdSigns_data()
{
    QTest::addColumn<qint64>("t1");
    QTest::addColumn<qint64>("t2");
    QTest::addColumn<qint64>("expectedT2");
    QTest::addColumn<QStringList>("events");
    // Dual gives T2 the opposite sign of T1 and keeps its magnitude. T1 -50 turns T2 -40 into 40,
    // and T1 30 turns T2 20 into -20. Each raises event 10 with 3 and event 12 with 21 before
    // event 9.
    QTest::newRow("negative T 1 flips T 2 up") << qint64(-50) << qint64(-40) << qint64(40)
                                               << QStringList{"E10:3", "E12:21", "E9:"};
    QTest::newRow("positive T 1 flips T 2 down") << qint64(30) << qint64(20) << qint64(-20)
                                                 << QStringList{"E10:3", "E12:21", "E9:"};
    // Here T2 already has the opposite sign. With T1 positive only event 9 is raised; with T1
    // negative, event 12 with 21 still comes before it.
    QTest::newRow("a negative T 2 stays") << qint64(30) << qint64(-20) << qint64(-20) << QStringList{"E9:"};
    QTest::newRow("rule applied, T 2 already positive") << qint64(-50) << qint64(40) << qint64(40)
                                                        << QStringList{"E12:21", "E9:"};
}

void TestChannelData::dualThresholdSigns()
{
    QFETCH(qint64, t1);
    QFETCH(qint64, t2);
    QFETCH(qint64, expectedT2);
    QFETCH(QStringList, events);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColT1, t1);
    set(c, ColT2, t2);
    set(c, ColDisplayed, true);
    // Clears the effects raised by the setup writes.
    trace(c);
    QVERIFY(c.setData(ColThreshold, QStringLiteral("Dual"), Qt::EditRole));
    QCOMPARE(s(c, ColT2), expectedT2);
    QCOMPARE(s(c, ColT1), t1);
    QCOMPARE(trace(c), events);
    // The type is always announced, even when unchanged.
    QVERIFY(c.setData(ColThreshold, QStringLiteral("Dual"), Qt::EditRole));
    QCOMPARE(trace(c), QStringList{"E9:"});
}

void TestChannelData::symmetricThresholds()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColDisplayed, true);
    QVERIFY(c.setData(ColSymetrical, true, Qt::UserRole));
    // Turning symmetry on applies T 1 (0) again: T 2 stays 0, nothing moves.
    QCOMPARE(trace(c), QStringList());
    // The write returns false, yet T1 becomes -60, T2 becomes 60 and both set flags become 1.
    // Events 10 with 2 and 3 and events 12 with 20 and 21 follow.
    QVERIFY(!c.setData(ColT1, -60, Qt::EditRole));
    QCOMPARE(s(c, ColT1), qint64(-60));
    QCOMPARE(s(c, ColT2), qint64(60));
    QCOMPARE(c.data(ColT1Set, Qt::UserRole).toInt(), 1);
    QCOMPARE(c.data(ColT2Set, Qt::UserRole).toInt(), 1);
    QCOMPARE(trace(c), (QStringList{"E10:2", "E10:3", "E12:20", "E12:21"}));
    // Editing T2 mirrors back, so T1 becomes -25, with the same four events.
    QVERIFY(!c.setData(ColT2, 25, Qt::EditRole));
    QCOMPARE(s(c, ColT1), qint64(-25));
    QCOMPARE(trace(c), (QStringList{"E10:2", "E10:3", "E12:20", "E12:21"}));
}

void TestChannelData::secondThresholdRaisesSliderWhenNotDisplayed()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    // The channel is not displayed, yet the T2 edit still raises event 10 with 3. The T1 edit
    // raises nothing, and repeating the same value returns false.
    QVERIFY(c.setData(ColT2, 12, Qt::EditRole));
    QCOMPARE(trace(c), QStringList{"E10:3"});
    QVERIFY(c.setData(ColT1, 12, Qt::EditRole));
    QCOMPARE(trace(c), QStringList());
    QVERIFY(!c.setData(ColT1, 12, Qt::EditRole));
}

void TestChannelData::thresholdsClampedToThirtyTwoBits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<qint64>("stored");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Columns 20, 21 and 22 are T1, T2 and T Energy. Values are truncated toward zero and clamped
    // to ±2147483647, with -2147483647 as the low bound; infinity clamps high. NaN is refused, and
    // the default of 0, 0 or 20000 stays.
    QTest::newRow("T 1 truncates toward zero") << 20 << QVariant(-12.9) << true << qint64(-12);
    QTest::newRow("T 1 above the range") << 20 << QVariant(1e12) << true << qint64(2147483647);
    QTest::newRow("T 1 below the range") << 20 << QVariant(-1e12) << true << qint64(-2147483647);
    QTest::newRow("T 1 infinite") << 20 << QVariant(std::numeric_limits<double>::infinity()) << true
                                  << qint64(2147483647);
    QTest::newRow("T 1 NaN is refused") << 20 << QVariant(nan) << false << qint64(0);
    QTest::newRow("T 2 above the range") << 21 << QVariant(5e9) << true << qint64(2147483647);
    QTest::newRow("T 2 NaN is refused") << 21 << QVariant(nan) << false << qint64(0);
    QTest::newRow("T Energy above the range") << 22 << QVariant(qint64(1) << 40) << true << qint64(2147483647);
    QTest::newRow("T Energy NaN is refused") << 22 << QVariant(nan) << false << qint64(20000);
}

void TestChannelData::thresholdsClampedToThirtyTwoBits()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, changed);
    QFETCH(qint64, stored);
    ChannelData c(QStringLiteral("c"), nullptr);
    // The edit-role write is checked against the expected change and stored value. Each
    // threshold's set flag sits three columns after it.
    QCOMPARE(c.setData(column, value, Qt::EditRole), changed);
    QCOMPARE(s(c, column), stored);
    // A refused value does not mark the threshold as set either.
    QCOMPARE(c.data(column + 3, Qt::UserRole).toInt(), changed ? 1 : 0);
}

void TestChannelData::energyThreshold_data()
{
    QTest::addColumn<int>("signalEnergy");
    QTest::addColumn<qint64>("old");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("changed");
    // Per the row names, ColSe 1 is signal energy and 3 the signed transform. With signal energy,
    // 0 or a negative value stores 1. With the signed transform, 0 stores -1 after 1 but 1 after
    // 5, and negatives stay.
    QTest::newRow("0 with SignalEnergy") << 1 << qint64(20000) << qint64(0) << qint64(1) << true;
    QTest::newRow("negative with SignalEnergy") << 1 << qint64(20000) << qint64(-7) << qint64(1) << true;
    QTest::newRow("0 signed after 1") << 3 << qint64(1) << qint64(0) << qint64(-1) << true;
    QTest::newRow("0 signed after 5") << 3 << qint64(5) << qint64(0) << qint64(1) << true;
    QTest::newRow("negative signed") << 3 << qint64(20000) << qint64(-7) << qint64(-7) << true;
    QTest::newRow("unchanged") << 1 << qint64(20000) << qint64(20000) << qint64(20000) << false;
    // With ColSe 0, writing 1 onto 1 is no change. Writing 0 onto 1 is clamped to 1 but is still
    // reported as a change.
    QTest::newRow("1 again is clamped, not a change") << 0 << qint64(1) << qint64(1) << qint64(1) << false;
    QTest::newRow("0 again after 1 counts") << 0 << qint64(1) << qint64(0) << qint64(1) << true;
}

void TestChannelData::energyThreshold()
{
    QFETCH(int, signalEnergy);
    QFETCH(qint64, old);
    QFETCH(qint64, value);
    QFETCH(qint64, stored);
    QFETCH(bool, changed);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColTEnergy, old);
    QCOMPARE(s(c, ColTEnergy), old);
    set(c, ColSe, signalEnergy);
    set(c, ColDisplayed, true);
    trace(c);
    // The set flag becomes 1 in every case, changed or not. Events 10 with 4 and 12 with 22 follow
    // only a change.
    QCOMPARE(c.setData(ColTEnergy, value, Qt::EditRole), changed);
    QCOMPARE(s(c, ColTEnergy), stored);
    QCOMPARE(c.data(ColTESet, Qt::UserRole).toInt(), 1);
    QCOMPARE(trace(c), changed ? (QStringList{"E10:4", "E12:22"}) : QStringList());
}

void TestChannelData::signalEnergySwitchesThresholdType()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColThreshold, 1); // Dual
    set(c, ColTimelineStart, 777);
    set(c, ColDisplayed, true);
    trace(c);
    // Switching signal energy on turns Dual into Energy. It raises event 9, then event 12 with 17,
    // then queues request 0 at the timeline start 777, then raises event 1.
    QVERIFY(c.setData(ColSe, QStringLiteral("SignalEnergy"), Qt::EditRole));
    QCOMPARE(c.data(ColThreshold, Qt::DisplayRole).toString(), QStringLiteral("Energy"));
    QCOMPARE(trace(c), (QStringList{"E9:", "E12:17", "Q0:777:0", "E1:"}));

    // Unchanged: only the signal-energy type is announced.
    QVERIFY(!c.setData(ColSe, QStringLiteral("SignalEnergy"), Qt::EditRole));
    QCOMPARE(trace(c), QStringList{"E1:"});

    // Turning it off restores the Dual type that was stored before.
    QVERIFY(c.setData(ColSe, QStringLiteral("None"), Qt::EditRole));
    QCOMPARE(c.data(ColThreshold, Qt::DisplayRole).toString(), QStringLiteral("Dual"));

    // A negative T Energy is kept only for the signed transform; switching to
    // another transform applies the rule to it again.
    set(c, ColSe, 3);
    set(c, ColTEnergy, -7);
    QCOMPARE(s(c, ColTEnergy), qint64(-7));
    // The -7 kept under the signed transform becomes 1 under signal energy, following the rule
    // from energyThreshold.
    QVERIFY(c.setData(ColSe, QStringLiteral("SignalEnergy"), Qt::EditRole));
    QCOMPARE(s(c, ColTEnergy), qint64(1));
}

void TestChannelData::sortMethodAndEditState()
{
    ChannelData c(QStringLiteral("c"), nullptr); // its own context makes it the current channel
    // There are 10 spike records with spikes 1 and 3 selected, and 4 centroid records, so any
    // clearing shows up.
    FeaturesAccum features(new AccumulatorDataWfs);
    features->setRecords(std::vector<SpikeRecord>(10));
    features->setSelection({1, 3});
    set(c, ColFeatures, QVariant::fromValue(features));
    c.centroids()->setRecords(std::vector<SpikeRecord>(4));
    set(c, ColDisplayed, true);
    trace(c);

    set(c, ColSortMethod, SortTDistributionEM);
    trace(c);
    // Under TDistributionEM the Clusters state is refused: it stays GLRotate, nothing is emitted
    // and the spike selection is kept.
    QVERIFY(!c.setData(ColThreeDEditState, QStringLiteral("Clusters"), Qt::EditRole));
    QCOMPARE(c.data(ColThreeDEditState, Qt::UserRole).toInt(), int(GLRotate));
    QCOMPARE(trace(c), QStringList());
    QCOMPARE(features->selectedSpikes(), (QVector<int>{1, 3}));

    set(c, ColSortMethod, SortKmeans);
    trace(c);
    // Under Kmeans the Clusters state is accepted, and both the spike selection and the centroid
    // records are cleared.
    QVERIFY(c.setData(ColThreeDEditState, QStringLiteral("Clusters"), Qt::EditRole));
    QCOMPARE(c.data(ColThreeDEditState, Qt::UserRole).toInt(), int(GLClusters));
    QVERIFY(features->selectedSpikes().isEmpty());
    QCOMPARE(c.centroids()->recordCount(), 0);
    QCOMPARE(trace(c), (QStringList{"E27:", "E7:2", "E12:35"}));

    // Another method while picking centres returns the 3-D view to Rotate.
    QVERIFY(c.setData(ColSortMethod, QStringLiteral("TDistributionEM"), Qt::EditRole));
    QCOMPARE(c.data(ColThreeDEditState, Qt::UserRole).toInt(), int(GLRotate));
    // This time event 12 with 35 comes before event 7 with 0.
    QCOMPARE(trace(c), (QStringList{"E12:35", "E7:0"}));
}

void TestChannelData::eventsOnlyWhileDisplayed()
{
    // A fresh channel is not displayed, so the filter edit below is stored without any effect.
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColTimelineStart, 4000);
    QVERIFY(c.setData(ColHpFilter, QStringLiteral("Bessel"), Qt::EditRole));
    QCOMPARE(trace(c), QStringList());
    set(c, ColDisplayed, true);
    QVERIFY(c.setData(ColHpFilter, QStringLiteral("Chebyshev1"), Qt::EditRole));
    // Once displayed, the filter edit raises event 8 and then queues request 0 at the timeline
    // start 4000. The width edit produces the same two in the opposite order.
    QCOMPARE(trace(c), (QStringList{"E8:", "Q0:4000:0"}));
    QVERIFY(c.setData(ColSeWidth, 30, Qt::EditRole));
    QCOMPARE(trace(c), (QStringList{"Q0:4000:0", "E8:"}));
    // Column 0 and Last Error raise their events whether displayed or not.
    set(c, ColDisplayed, false);
    // The channel is not displayed again. Together the state write and the two error writes leave
    // events 32, 21 with 3, and 29 with the text. The repeated text returns false and adds
    // nothing.
    QVERIFY(!c.setData(ColState, 3, Qt::UserRole));
    QVERIFY(c.setData(ColLastError, QStringLiteral("disk full"), Qt::UserRole));
    QVERIFY(!c.setData(ColLastError, QStringLiteral("disk full"), Qt::UserRole));
    QCOMPARE(trace(c), (QStringList{"E32:", "E21:3", "E29:disk full"}));
}

void TestChannelData::validWaveformsSaturate_data()
{
    QTest::addColumn<quint64>("waveforms");
    QTest::addColumn<quint64>("invalidBefore");
    QTest::addColumn<quint64>("invalid");
    QTest::addColumn<quint64>("valid");
    // Valid equals waveforms minus invalid, stopping at 0. So 50 - 10 = 40, while 10 invalid out
    // of 5 gives 0.
    QTest::newRow("50 minus 10") << quint64(50) << quint64(0) << quint64(10) << quint64(40);
    // Rewriting the same invalid count of 10 returns false, yet valid still reads 40.
    QTest::newRow("recomputed when unchanged") << quint64(50) << quint64(10) << quint64(10) << quint64(40);
    QTest::newRow("more invalid than stored") << quint64(5) << quint64(0) << quint64(10) << quint64(0);
    QTest::newRow("all invalid") << quint64(7) << quint64(0) << quint64(7) << quint64(0);
}

void TestChannelData::validWaveformsSaturate()
{
    QFETCH(quint64, waveforms);
    QFETCH(quint64, invalidBefore);
    QFETCH(quint64, invalid);
    QFETCH(quint64, valid);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColInvalidWaveforms, invalidBefore);
    set(c, ColWaveforms, waveforms);
    // A write reports a change only when the invalid count moves.
    QCOMPARE(c.setData(ColInvalidWaveforms, invalid, Qt::UserRole), invalid != invalidBefore);
    QCOMPARE(u(c, ColValidWaveforms), valid);
}

void TestChannelData::pageSwitchRefusedWithoutWaveforms()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColSamples, 100000);
    set(c, ColDisplayed, true);
    trace(c);
    // The channel has samples but no waveforms, so page 1 is refused, with no effects, and page 0
    // stays.
    QVERIFY(!c.setData(ColPage, 1, Qt::EditRole));
    QCOMPARE(c.data(ColPage, Qt::UserRole).toInt(), 0);
    QCOMPARE(trace(c), QStringList());
    // The same page is accepted and refreshes the slice.
    QVERIFY(c.setData(ColPage, 0, Qt::EditRole));
    // Choosing page 0 again raises event 0 with 0 and queues request 8 at start 0.
    QCOMPARE(trace(c), (QStringList{"E0:0", "Q8:0:0"}));
}

void TestChannelData::pageWindows_data()
{
    // Windows are set, the channel goes Detect -> Sort, the spike window is set,
    // then back Sort -> Detect. N4 = 3600000, N5 = 10000.
    QTest::addColumn<quint64>("waveforms");
    QTest::addColumn<QVector<quint64>>("detect"); // start, end, timeline start, visible start, visible end
    QTest::addColumn<QVector<quint64>>("sort");   // expected timespike start/end, visible spike start/end
    QTest::addColumn<QVector<quint64>>("spikes"); // then set: timespike start/end, visible spike start/end
    QTest::addColumn<QVector<quint64>>("back");   // expected timeline start/end, visible start/end
    // Few waveforms: the spike window spans the channel, 1000 to 9000000. The visible detect range
    // 2000100 to 2005000 becomes 1999100 to 2004000, relative to that window. Back on Detect, the
    // timeline starts at 1000 + 1999100 = 2000100, ends 3600000 later and shows 0 to 4900.
    QTest::newRow("few waveforms: spike window from the channel start")
        << quint64(50) << QVector<quint64>{1000, 9000000, 2000000, 100, 5000}
        << QVector<quint64>{1000, 9000000, 1999100, 2004000} << QVector<quint64>{1000, 9000000, 1999100, 2004000}
        << QVector<quint64>{2000100, 5600100, 0, 4900};
    // Many waveforms: the spike window starts at 2000000 + 100 and ends at the channel end. Going
    // back, 3500000 + 3600000 passes the end of 4000000, so the timeline becomes 400000 to 4000000
    // and the visible range 3100000 to 3500000.
    QTest::newRow("many waveforms: spike window at the visible start")
        << quint64(20000) << QVector<quint64>{1000, 4000000, 2000000, 100, 5000}
        << QVector<quint64>{2000100, 4000000, 0, 4900} << QVector<quint64>{0, 4000000, 3500000, 3900000}
        << QVector<quint64>{400000, 4000000, 3100000, 3500000};
    // The whole channel, 0 to 500000, is the timeline. Going back keeps the visible start of 100
    // and sets the visible end to 100 + 3600000.
    QTest::newRow("short channel is shown whole")
        << quint64(50) << QVector<quint64>{0, 500000, 0, 10, 20} << QVector<quint64>{0, 500000, 10, 20}
        << QVector<quint64>{0, 500000, 100, 90000000} << QVector<quint64>{0, 500000, 100, 3600100};
    // The spike window is 2000000 long, shorter than the 3600000 timeline. So the timeline starts
    // at the spike window start and keeps the visible range 500 to 900.
    QTest::newRow("short spike window: timeline at its start")
        << quint64(50) << QVector<quint64>{0, 9000000, 0, 0, 10} << QVector<quint64>{0, 9000000, 0, 10}
        << QVector<quint64>{1000000, 3000000, 500, 900} << QVector<quint64>{1000000, 4600000, 500, 900};
}

void TestChannelData::pageWindows()
{
    QFETCH(quint64, waveforms);
    QFETCH(QVector<quint64>, detect);
    QFETCH(QVector<quint64>, sort);
    QFETCH(QVector<quint64>, spikes);
    QFETCH(QVector<quint64>, back);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColWaveforms, waveforms);
    set(c, ColSamples, 1);
    set(c, ColStart, detect[0]);
    set(c, ColEnd, detect[1]);
    set(c, ColTimelineStart, detect[2]);
    set(c, ColVisibleStart, detect[3]);
    set(c, ColVisibleEnd, detect[4]);
    // With samples and waveforms both set, the switch to page 1 succeeds.
    QVERIFY(c.setData(ColPage, 1, Qt::UserRole));
    QCOMPARE((QVector<quint64>{u(c, ColTimespikeStart), u(c, ColTimespikeEnd), u(c, ColVisibleSpikeStart),
                               u(c, ColVisibleSpikeEnd)}),
             sort);
    set(c, ColTimespikeStart, spikes[0]);
    set(c, ColTimespikeEnd, spikes[1]);
    set(c, ColVisibleSpikeStart, spikes[2]);
    set(c, ColVisibleSpikeEnd, spikes[3]);
    // Returning to page 0 must recompute the detect windows from the spike window set just above.
    QVERIFY(c.setData(ColPage, 0, Qt::UserRole));
    QCOMPARE((QVector<quint64>{u(c, ColTimelineStart), u(c, ColTimelineEnd), u(c, ColVisibleStart),
                               u(c, ColVisibleEnd)}),
             back);
}

void TestChannelData::placeTimeWindow_data()
{
    QTest::addColumn<quint64>("end");
    QTest::addColumn<quint64>("position");
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint64>("timelineStart");
    QTest::addColumn<quint64>("timelineEnd");
    // N4 = 3600000; the channel starts at 0.
    QTest::newRow("after, inside") << quint64(10000000) << quint64(1000000) << 2 << quint64(1000000)
                                   << quint64(4600000);
    QTest::newRow("after, past the end") << quint64(10000000) << quint64(8000000) << 2 << quint64(6400000)
                                         << quint64(10000000);
    QTest::newRow("before, inside") << quint64(10000000) << quint64(5000000) << 3 << quint64(1400000)
                                    << quint64(5000000);
    // 1000 - 3600000 would fall below the channel start, so the window is 0 to 3600000.
    QTest::newRow("before, near the start") << quint64(10000000) << quint64(1000) << 3 << quint64(0)
                                            << quint64(3600000);
    // Other kinds leave the timeline at 100 to 200 as set, but they still reset the visible range
    // and queue the request.
    QTest::newRow("other kinds stay") << quint64(10000000) << quint64(5000000) << 0 << quint64(100)
                                      << quint64(200);
    // A channel of 200 is shorter than the window, so either kind gives 0 to 200.
    QTest::newRow("after, channel shorter than the window") << quint64(200) << quint64(50) << 2 << quint64(0)
                                                            << quint64(200);
    QTest::newRow("before, channel shorter than the window") << quint64(200) << quint64(150) << 3 << quint64(0)
                                                             << quint64(200);
}

void TestChannelData::placeTimeWindow()
{
    QFETCH(quint64, end);
    QFETCH(quint64, position);
    QFETCH(int, kind);
    QFETCH(quint64, timelineStart);
    QFETCH(quint64, timelineEnd);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColEnd, end);
    set(c, ColTimelineStart, 100);
    set(c, ColTimelineEnd, 200);
    set(c, ColVisibleStart, 30);
    // The visible range is reset to the whole window, and one request of type 1 is queued with the
    // new start and the kind.
    c.moveSlice(position, kind);
    QCOMPARE(u(c, ColTimelineStart), timelineStart);
    QCOMPARE(u(c, ColTimelineEnd), timelineEnd);
    QCOMPARE(u(c, ColVisibleStart), quint64(0));
    QCOMPARE(u(c, ColVisibleEnd), timelineEnd - timelineStart);
    QCOMPARE(trace(c), QStringList{QStringLiteral("Q1:%1:%2").arg(timelineStart).arg(kind)});
}

void TestChannelData::resultColumnsOnlyForCurrentChannel()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    c.context().currentChannel = 5; // the channel (row 0) is not current
    FeaturesAccum features(new AccumulatorDataWfs);
    // While the channel is not current, result columns refuse writes and read back null.
    QVERIFY(!c.setData(ColFeatures, QVariant::fromValue(features), Qt::UserRole));
    QVERIFY(!c.data(ColFeatures, Qt::UserRole).value<FeaturesAccum>());
    ClusteringTendencyAccum matrix(new ClusteringTendencyData);
    QVERIFY(!c.setData(ColClusteringMatrix, QVariant::fromValue(matrix), Qt::UserRole));
    QVERIFY(!c.data(ColClusteringMatrix, Qt::UserRole).value<ClusteringTendencyAccum>());

    c.context().currentChannel = 0;
    set(c, ColDisplayed, true);
    trace(c);
    // Once the channel is current, the write returns false but stores the same shared object.
    // Events 23, 26 and 22 come from the three writes.
    QVERIFY(!c.setData(ColFeatures, QVariant::fromValue(features), Qt::UserRole));
    QCOMPARE(c.data(ColFeatures, Qt::DisplayRole).value<FeaturesAccum>().data(), features.data());
    QVERIFY(!c.setData(ColClusteringMatrix, QVariant::fromValue(matrix), Qt::UserRole));
    QVERIFY(!c.setData(ColSdFileInit, true, Qt::UserRole));
    QCOMPARE(trace(c), (QStringList{"E23:", "E26:", "E22:"}));
    // There are two references: the test's handle and the channel's.
    QCOMPARE(features->ref.loadRelaxed(), 2); // the test and the channel, no copies
}

void TestChannelData::visibleUnits()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColDisplayed, true);
    // Before any unit set exists, the edit returns true but nothing is shown.
    QVERIFY(c.setData(ColUnitsVisible, QStringList{QStringLiteral("1")}, Qt::EditRole));
    QVERIFY(!c.data(ColUnitsVisible, Qt::DisplayRole).isValid());
    trace(c);

    c.sortData()->prepareUnits(48, 3);
    UnitAccum units = c.sortData()->units();
    units->takeUnit(1);
    units->takeUnit(-1);
    // Unit -1 is taken too, yet the count is 2.
    units->takeUnit(2);
    QCOMPARE(c.data(ColUnitCount, Qt::UserRole), QVariant(2));

    // A single byte of 2 hides unit 1 and leaves unit 2 visible. The byte array reads back as
    // written.
    QVERIFY(c.setData(ColUnitsVisible, QByteArray(1, char(2)), Qt::UserRole));
    QVERIFY(!units->isVisible(1));
    QVERIFY(units->isVisible(2));
    QCOMPARE(c.data(ColUnitsVisible, Qt::UserRole).toByteArray(), QByteArray(1, char(2)));
    // A raw edit is announced as the unit numbers shown, not as bytes.
    QCOMPARE(trace(c), (QStringList{"E4:2", "E12:43"}));

    // An edit-role list of unit numbers shows both units and is announced joined, as "1,2".
    QVERIFY(c.setData(ColUnitsVisible, QStringList{QStringLiteral("1"), QStringLiteral("2")}, Qt::EditRole));
    QCOMPARE(c.data(ColUnitsVisible, Qt::DisplayRole).toStringList(),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(trace(c), (QStringList{"E4:1,2", "E12:43"}));

    // The units refresh announces the list only when it changed.
    QVERIFY(!c.setData(ColUnits, false, Qt::UserRole));
    // The first refresh after the edit raises event 12 with 44 and with 43, then the list, then
    // event 24. A repeat raises only event 24, and passing true raises event 25 instead.
    QCOMPARE(trace(c), (QStringList{"E12:44", "E12:43", "E4:1,2", "E24:"}));
    QVERIFY(!c.setData(ColUnits, false, Qt::UserRole));
    QCOMPARE(trace(c), QStringList{"E24:"});
    QVERIFY(!c.setData(ColUnits, true, Qt::UserRole));
    QCOMPARE(trace(c), QStringList{"E25:"});
}

void TestChannelData::usable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<quint64>("samples");
    QTest::addColumn<quint64>("waveforms");
    QTest::addColumn<bool>("spikeFile");
    QTest::addColumn<bool>("usable");
    // The busy states 2, 3 and 4 are never usable. A channel with no samples and no waveforms is
    // usable unless it has a spike file, and waveforms alone are enough.
    QTest::newRow("idle, new") << 0 << quint64(0) << quint64(0) << false << true;
    QTest::newRow("selected") << 1 << quint64(10) << quint64(0) << true << true;
    QTest::newRow("detecting") << 2 << quint64(10) << quint64(0) << false << false;
    QTest::newRow("sorting") << 3 << quint64(10) << quint64(5) << true << false;
    QTest::newRow("state 4") << 4 << quint64(10) << quint64(5) << true << false;
    QTest::newRow("empty with a spike file") << 0 << quint64(0) << quint64(0) << true << false;
    QTest::newRow("waveforms only") << 0 << quint64(0) << quint64(3) << true << true;
}

void TestChannelData::usable()
{
    QFETCH(int, state);
    QFETCH(quint64, samples);
    QFETCH(quint64, waveforms);
    QFETCH(bool, spikeFile);
    QFETCH(bool, usable);
    ChannelData c(QStringLiteral("c"), nullptr);
    set(c, ColState, state);
    set(c, ColSamples, samples);
    set(c, ColWaveforms, waveforms);
    set(c, ColSdFileInit, spikeFile);
    QCOMPARE(c.isUsable(), usable);
}

void TestChannelData::initChannel()
{
    ChannelData c(QStringLiteral("c"), nullptr);
    // A rate of 0 keeps the defaults: rate 30000, cut-off and limit 250, length 1600.
    c.initChannel(0);
    QCOMPARE(u(c, ColSampleRate), quint64(30000));
    QCOMPARE(u(c, ColCutoffFreq), quint64(250));
    QCOMPARE(u(c, ColMaxCutoffFreq), quint64(250));
    QCOMPARE(u(c, ColWfLength), quint64(1600));

    ChannelData slow(QStringLiteral("c"), nullptr);
    slow.initChannel(800); // max (400 * 9 / 10) = 360, cut-off min(200, 250)
    QCOMPARE(u(slow, ColMaxCutoffFreq), quint64(360));
    QCOMPARE(u(slow, ColCutoffFreq), quint64(200));
    // 800/s: longest 160000, shortest max(6250, 2*1250 + 333 + 1) = 6250.
    QCOMPARE(u(slow, ColWfLength), quint64(6250));
}

QTEST_GUILESS_MAIN(TestChannelData)
#include "tst_channeldata.moc"

/*
 * Checks UnitSet, a packed table of slots that each hold a unit number, a running mean and
 * deviation of that unit's waveforms, a waveform count, a visibility flag and lines, plus a
 * separate list of correlograms. Slots numbered -2 are free, and the tests expect every used slot
 * to come before them: taking a unit fills the first free slot, and removing one deletes its slot
 * so later slots move up. Waveforms are added and removed one at a time and the statistics are
 * updated in place. The last test writes from a second thread through the shared UnitAccum while
 * this thread reads copies.
 */
#include "model/UnitSet.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

class TestUnitSet : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void slotsStayPacked();
    void takeUnitAppendsWhenFull();
    void lookupsOfAbsentUnits();
    void minusOneIsListedOnRequest();
    void linesPerSlot();
    void ensureUnitGivesOneSlot();
    void resetAndDeleteAll();
    void storeUnitFillsFirstFreeSlot();
    void runningStatisticsMatchHandValues();
    void deviationNeverNaN_data();
    void deviationNeverNaN();
    void removingLastWaveformRemovesUnit();
    void wrongLengthChangesNothing();
    void correlogramsAreKept();
    void readersSeeConsistentCopiesWhileAJobWrites();
};

// Each row pairs constructor arguments with the expected length and slot count; a count of 0, or a
// length of 0 or less, gives an empty set with length 0, so neither argument counts without the
// other.
void TestUnitSet::construction_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expectedLength");
    QTest::addColumn<int>("expectedSlots");
    QTest::newRow("length and count") << 48 << 3 << 48 << 3;
    QTest::newRow("no count") << 48 << 0 << 0 << 0;
    QTest::newRow("no length") << 0 << 3 << 0 << 0;
    QTest::newRow("negative length") << -5 << 3 << 0 << 0;
}

void TestUnitSet::construction()
{
    QFETCH(int, length);
    QFETCH(int, count);
    // UnitAccum wraps the new set and is used through ->, the same way the concurrent test shares
    // one set between threads.
    const UnitAccum set(new UnitSet(length, count));
    QFETCH(int, expectedLength);
    QCOMPARE(set->waveformLength(), expectedLength);
    const std::vector<UnitRecord> all = set->records();
    QFETCH(int, expectedSlots);
    QCOMPARE(int(all.size()), expectedSlots);
    for (const UnitRecord &r : all) {
        // Every fresh slot is free (-2), zero-filled to the set's length, without waveforms and
        // visible, which is also the state resetAll restores.
        QCOMPARE(r.unitNumber, -2);
        QCOMPARE(int(r.mean.n_elem), length);
        QVERIFY(arma::all(r.mean == 0.0) && arma::all(r.deviation == 0.0));
        QCOMPARE(r.waveforms, 0);
        QVERIFY(r.visible);
    }
    QVERIFY(set->correlograms().empty());
    // Free slots never count as units.
    QCOMPARE(set->unitCount(true), 0);
}

void TestUnitSet::slotsStayPacked()
{
    UnitSet set(48, 3);
    // takeUnit returns the index of the slot it filled: 5 gets slot 0, 7 gets slot 1, and slot 2
    // stays free.
    QCOMPARE(set.takeUnit(5), 0);
    QCOMPARE(set.takeUnit(7), 1);
    QCOMPARE(set.records()[2].unitNumber, -2);
    QCOMPARE(set.unitNumbers(true), (QVector<int>{5, 7}));

    // Removing 5 deletes its slot rather than freeing it in place, so three slots become two, with
    // 7 moved up to index 0 and the free slot after it.
    set.removeUnit(5);
    const std::vector<UnitRecord> all = set.records();
    QCOMPARE(int(all.size()), 2);
    QCOMPARE(all[0].unitNumber, 7);
    QCOMPARE(all[1].unitNumber, -2);
    QCOMPARE(set.find(7)->unitNumber, 7);

    // A freed number goes to the first free slot, behind the used ones.
    QCOMPARE(set.takeUnit(5), 1);
    // unitNumbers lists in slot order, not numeric order, so 5 now follows 7.
    QCOMPARE(set.unitNumbers(true), (QVector<int>{7, 5}));
    set.removeUnit(42); // absent: nothing happens
    QCOMPARE(set.unitCount(true), 2);
}

void TestUnitSet::takeUnitAppendsWhenFull()
{
    // With its only slot in use, takeUnit appends a new slot sized to the waveform length and
    // zero-filled, and returns its index 1.
    UnitSet set(4, 1);
    set.takeUnit(1);
    QCOMPARE(set.takeUnit(2), 1);
    const std::vector<UnitRecord> all = set.records();
    QCOMPARE(int(all.size()), 2);
    QCOMPARE(all[1].unitNumber, 2);
    QCOMPARE(int(all[1].mean.n_elem), 4);
    QVERIFY(arma::all(all[1].mean == 0.0));
}

void TestUnitSet::lookupsOfAbsentUnits()
{
    UnitSet set(8, 2);
    set.takeUnit(3);
    // Here -2 never matches the free slot that exists, and -1 is absent like any other untaken
    // number.
    for (int absent : {4, -1, -2}) {
        QVERIFY(!set.find(absent));
        QVERIFY(!set.isVisible(absent));
        QCOMPARE(set.waveformCount(absent), 0);
        // setVisible reports whether the unit was found, so false means nothing changed.
        QVERIFY(!set.setVisible(absent, true));
    }
    QCOMPARE(set.unitNumbers(true), QVector<int>{3});

    QVERIFY(set.isVisible(3));
    QVERIFY(set.setVisible(3, false));
    QVERIFY(!set.isVisible(3));
    QVERIFY(!set.find(3)->visible);
}

void TestUnitSet::minusOneIsListedOnRequest()
{
    // A count of 0 gives no slots, so each takeUnit appends one.
    UnitSet set(8, 0);
    set.takeUnit(2);
    set.takeUnit(-1);
    set.takeUnit(0);
    // The flag decides whether unit -1 is listed and counted; when listed it appears in slot
    // order, between 2 and 0.
    QCOMPARE(set.unitNumbers(false), (QVector<int>{2, 0}));
    QCOMPARE(set.unitNumbers(true), (QVector<int>{2, -1, 0}));
    QCOMPARE(set.unitCount(false), 2);
    QCOMPARE(set.unitCount(true), 3);
    QVERIFY(set.find(-1));
}

void TestUnitSet::linesPerSlot()
{
    UnitSet set(8, 3);
    set.takeUnit(1);
    set.appendLines(1, {QLineF(0, 1, 2, 3)});
    // appendLines on a number without a slot takes the first free slot for it, index 1.
    set.appendLines(2, {QLineF(4, 5, 6, 7), QLineF(8, 9, 10, 11)}); // gives unit 2 a slot
    set.appendLines(1, {QLineF(1, 1, 1, 1)});

    // allLines has one entry per slot, including the free one at index 2, so its indices match
    // records(); appended lines keep their order.
    const QVector<QVector<QLineF>> lines = set.allLines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], (QVector<QLineF>{QLineF(0, 1, 2, 3), QLineF(1, 1, 1, 1)}));
    QCOMPARE(lines[1], (QVector<QLineF>{QLineF(4, 5, 6, 7), QLineF(8, 9, 10, 11)}));
    QVERIFY(lines[2].isEmpty());
    QCOMPARE(set.unitNumbers(true), (QVector<int>{1, 2}));

    // clearLines empties every slot's lines but keeps the units themselves.
    set.clearLines();
    for (const QVector<QLineF> &l : set.allLines())
        QVERIFY(l.isEmpty());
    QCOMPARE(set.unitCount(true), 2);
}

void TestUnitSet::ensureUnitGivesOneSlot()
{
    UnitSet set(8, 2);
    QCOMPARE(set.ensureUnit(4), 0);  // the first free slot
    QCOMPARE(set.ensureUnit(4), 0);  // already there: no second slot
    QCOMPARE(set.ensureUnit(-1), 1);
    QCOMPARE(set.ensureUnit(9), 2);  // no free slot left: appended
    QCOMPARE(set.ensureUnit(-2), -1); // a free slot is not a unit
    QCOMPARE(set.unitNumbers(true), (QVector<int>{4, -1, 9}));

    // Numbers and lines in one step pair up as the two calls do.
    set.appendLines(9, {QLineF(9, 0, 9, 1)});
    QVector<int> numbers;
    QVector<QVector<QLineF>> lines;
    // linesOfUnits fills both vectors in one call; here all three slots are used, so it must equal
    // unitNumbers(true) and allLines, and index 2 belongs to unit 9.
    set.linesOfUnits(numbers, lines);
    QCOMPARE(numbers, set.unitNumbers(true));
    QCOMPARE(lines, set.allLines());
    QCOMPARE(lines[2], (QVector<QLineF>{QLineF(9, 0, 9, 1)}));
}

void TestUnitSet::resetAndDeleteAll()
{
    UnitSet set(2, 1);
    // addWaveform on an absent unit gives it a slot, here the only one.
    set.addWaveform(4, arma::vec{1, 2});
    set.setVisible(4, false);
    set.appendLines(4, {QLineF(0, 0, 1, 1)});
    Correlogram c;
    c.referenceUnit = c.targetUnit = 4;
    set.setCorrelograms({c});

    // resetAll keeps the slot count but returns each slot to the fresh free state.
    set.resetAll();
    const std::vector<UnitRecord> all = set.records();
    QCOMPARE(int(all.size()), 1);
    QCOMPARE(all[0].unitNumber, -2);
    QCOMPARE(all[0].waveforms, 0);
    QVERIFY(all[0].visible);
    QVERIFY(all[0].lines.isEmpty());
    QVERIFY(arma::all(all[0].mean == 0.0) && arma::all(all[0].deviation == 0.0));

    // deleteAll removes the slots themselves but keeps the waveform length and the correlograms,
    // which resetAll did not clear either.
    set.deleteAll();
    QVERIFY(set.records().empty());
    QCOMPARE(set.waveformLength(), 2);
    QCOMPARE(int(set.correlograms().size()), 1);
}

void TestUnitSet::storeUnitFillsFirstFreeSlot()
{
    UnitSet set(3, 2);
    UnitRecord r(5); // too long: cut to the set's length
    r.mean = arma::vec{1, 2, 3, 4, 5};
    r.deviation = arma::vec{0.5, 0.5, 0.5, 0.5, 0.5};
    r.unitNumber = 6;
    r.waveforms = 12;
    r.visible = false;
    // storeUnit copies the record into the first free slot and returns its index, keeping its
    // count, visibility and cut mean.
    QCOMPARE(set.storeUnit(r), 0);

    UnitRecord noNumber(2); // too short: padded with zeros, and the slot stays free
    noNumber.mean = arma::vec{9, 9};
    QCOMPARE(set.storeUnit(noNumber), 1);
    QCOMPARE(set.unitNumbers(true), QVector<int>{6});

    const std::optional<UnitRecord> six = set.find(6);
    QVERIFY(six);
    QCOMPARE(six->waveforms, 12);
    QVERIFY(!six->visible);
    QVERIFY(arma::approx_equal(six->mean, arma::vec{1, 2, 3}, "absdiff", 0.0));
    QCOMPARE(int(set.records()[1].mean.n_elem), 3);
    // The padded record sits in slot 1 with number -2, so it holds data yet still counts as free.
    QVERIFY(arma::approx_equal(set.records()[1].mean, arma::vec{9, 9, 0}, "absdiff", 0.0));

    // The free slot is taken by the next unit.
    QCOMPARE(set.takeUnit(8), 1);
}

void TestUnitSet::runningStatisticsMatchHandValues()
{
    UnitSet set(2, 1);
    // addWaveform returns true when the waveform has the set's length; the first call also gives
    // unit 3 its slot.
    QVERIFY(set.addWaveform(3, arma::vec{1, 2}));
    QVERIFY(set.addWaveform(3, arma::vec{3, 2}));
    QVERIFY(set.addWaveform(3, arma::vec{5, 2}));
    // Mean (1 + 3 + 5) / 3 = 3; population variance ((-2)^2 + 0 + 2^2) / 3 = 8/3.
    std::optional<UnitRecord> r = set.find(3);
    QVERIFY(r);
    QCOMPARE(r->waveforms, 3);
    QVERIFY(arma::approx_equal(r->mean, arma::vec{3, 2}, "absdiff", 1e-12));
    QVERIFY(arma::approx_equal(r->deviation, arma::vec{std::sqrt(8.0 / 3.0), 0}, "absdiff", 1e-12));
    QCOMPARE(set.waveformCount(3), 3);

    // Taking {5, 2} out leaves {1, 2} and {3, 2}: mean 2, deviation 1.
    QVERIFY(set.removeWaveform(3, arma::vec{5, 2}));
    r = set.find(3);
    QCOMPARE(r->waveforms, 2);
    QVERIFY(arma::approx_equal(r->mean, arma::vec{2, 2}, "absdiff", 1e-12));
    // Removal undoes the running update, so the result equals a set built from the two remaining
    // waveforms alone.
    QVERIFY(arma::approx_equal(r->deviation, arma::vec{1, 0}, "absdiff", 1e-12));
}

void TestUnitSet::deviationNeverNaN_data()
{
    // Rows whose rounding drives the running variance just below 0.
    QTest::addColumn<QVector<double>>("added");
    QTest::addColumn<QVector<double>>("removed");
    QTest::addColumn<double>("expectedMean");
    QTest::newRow("fifty equal fractions") << QVector<double>(50, 0.3) << QVector<double>() << 0.3;
    // Adding two -1001s and taking them back leaves three 3s with a true variance of 0, so
    // rounding is all that separates the result from zero.
    QTest::newRow("equal samples after removals")
        << QVector<double>{3, 3, 3, -1001, -1001} << QVector<double>{-1001, -1001} << 3.0;
}

void TestUnitSet::deviationNeverNaN()
{
    QFETCH(QVector<double>, added);
    QFETCH(QVector<double>, removed);
    UnitSet set(1, 1);
    for (double v : added)
        QVERIFY(set.addWaveform(1, arma::vec{v}));
    for (double v : removed)
        QVERIFY(set.removeWaveform(1, arma::vec{v}));
    const std::optional<UnitRecord> r = set.find(1);
    QVERIFY(r);
    QVERIFY(!std::isnan(r->deviation[0]));
    // The deviation must stay a real number near 0 rather than NaN from the square root of a
    // slightly negative variance.
    QVERIFY(r->deviation[0] < 1e-6);
    QFETCH(double, expectedMean);
    QVERIFY(std::abs(r->mean[0] - expectedMean) < 1e-9);
}

void TestUnitSet::removingLastWaveformRemovesUnit()
{
    UnitSet set(1, 2);
    set.addWaveform(2, arma::vec{7});
    set.addWaveform(5, arma::vec{1});
    // Removing a unit's last waveform removes the unit and its slot, so 5 moves up to slot 0.
    QVERIFY(set.removeWaveform(2, arma::vec{7}));
    QCOMPARE(set.unitNumbers(true), QVector<int>{5});
    QCOMPARE(set.records()[0].unitNumber, 5);

    // A unit without waveforms (as after takeUnit) has nothing to give.
    set.takeUnit(9);
    QVERIFY(!set.removeWaveform(9, arma::vec{1}));
    // A unit that was never taken also gives false, and neither call changes the units.
    QVERIFY(!set.removeWaveform(4, arma::vec{1}));
    QCOMPARE(set.unitNumbers(true), (QVector<int>{5, 9}));
}

void TestUnitSet::wrongLengthChangesNothing()
{
    UnitSet set(3, 1);
    // A waveform of the wrong length returns false and does not even give the unit a slot.
    QVERIFY(!set.addWaveform(1, arma::vec{1, 2}));
    QCOMPARE(set.unitCount(true), 0);
    set.addWaveform(1, arma::vec{1, 2, 3});
    // Removal checks the length too: the count stays at 1.
    QVERIFY(!set.removeWaveform(1, arma::vec{1, 2, 3, 4}));
    QCOMPARE(set.waveformCount(1), 1);
}

void TestUnitSet::correlogramsAreKept()
{
    UnitSet set(4, 1);
    Correlogram a;
    a.referenceUnit = 1;
    a.targetUnit = 2;
    a.bins[200] = 5;
    // setCorrelograms replaces the stored list, and correlograms returns it whole, default entries
    // included.
    set.setCorrelograms({a, Correlogram()});
    const std::vector<Correlogram> out = set.correlograms();
    QCOMPARE(int(out.size()), 2);
    QCOMPARE(out[0].referenceUnit, 1);
    QCOMPARE(out[0].targetUnit, 2);
    QCOMPARE(out[0].bins.size(), 400);
    QCOMPARE(out[0].bins[200], 5.0);
    QCOMPARE(out[1].lagMinimum, -200);
    QCOMPARE(out[1].lagMaximum, 200);
    QCOMPARE(out[1].binWidth, 1);
}

void TestUnitSet::readersSeeConsistentCopiesWhileAJobWrites()
{
    // A job adds, moves and removes units while this thread reads; every copy
    // must be whole (mean and deviation of the set's length, all packed).
    const int length = 32;
    // Four slots for five units, so the job also appends and removes slots while this thread
    // reads.
    const UnitAccum set(new UnitSet(length, 4));
    std::atomic<bool> stop{false};
    std::thread job([&] {
        const arma::vec w = arma::linspace(-100, 100, length);
        // Every 7th step removes one of units 1 to 5, every 11th adds lines and every 97th
        // replaces the correlograms with 1 to 3 defaults, so the reads meet every kind of write.
        for (int i = 0; i < 3000; ++i) {
            const int unit = 1 + i % 5;
            // Adding i shifts each waveform, so means and deviations keep changing.
            set->addWaveform(unit, w + i);
            if (i % 7 == 0)
                set->removeUnit(1 + (i / 7) % 5);
            if (i % 11 == 0)
                set->appendLines(unit, {QLineF(i, 0, i, 1)});
            if (i % 97 == 0)
                set->setCorrelograms(std::vector<Correlogram>(size_t(1 + i % 3)));
        }
        stop = true;
    });
    int reads = 0;
    bool whole = true;
    // The reads == 0 test makes the reader take at least one copy even if the job finishes before
    // the loop starts.
    while (!stop || reads == 0) {
        bool sawFree = false;
        // Each records() copy must show full-length, NaN-free vectors and no used slot after a
        // free one; sawFree records whether a -2 slot has already been passed.
        for (const UnitRecord &r : set->records()) {
            whole = whole && int(r.mean.n_elem) == length && int(r.deviation.n_elem) == length
                    && !r.deviation.has_nan();
            if (r.unitNumber == -2)
                sawFree = true;
            else
                whole = whole && !sawFree;
        }
        // These results are discarded; the calls only run the other readers alongside the job's
        // writes.
        for (int u : set->unitNumbers(true)) {
            set->isVisible(u);
            set->waveformCount(u);
            set->find(u);
        }
        set->allLines();
        set->correlograms();
        ++reads;
    }
    // whole is checked only after join, so a failure cannot end the test while the job still
    // writes to the set.
    job.join();
    QVERIFY(whole);
}

QTEST_GUILESS_MAIN(TestUnitSet)
#include "tst_unitset.moc"

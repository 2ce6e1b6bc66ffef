// Conversions between gap-free indices and recording positions across pauses.
#include "model/GapMap.h"

#include <QtTest>

#include <climits>

namespace {
// Builds one recording from 0 to 5000 with one pause of 200 keyed at 1000, counted from position
// 0.
GapMap oneFile()
{
    GapMap map;
    map.setFilePauses({PauseMap{{1000, 200}}});
    map.buildCombined({0, 5000});
    map.setStart(0);
    return map;
}
} // namespace

class TestGapMap : public QObject
{
    Q_OBJECT
private slots:
    // With no pauses set, setStart(100) shifts nothing. positionToIndex clamps a negative position
    // to 0, while positionToIndexAtGapEnd returns it unchanged.
    void disabledMapPassesValuesThrough()
    {
        GapMap map;
        map.setStart(100);
        QVERIFY(!map.isEnabled());
        QCOMPARE(map.indexToPosition(150), 150);
        QCOMPARE(map.positionToIndex(150), 150);
        QCOMPARE(map.positionToIndex(-5), 0);
        QCOMPARE(map.positionToIndexAtGapEnd(-5), qint64(-5));
    }

    // Pause {1000: 200} covers the positions 800 to 999.
    void indexWalkSkipsThePause()
    {
        GapMap map = oneFile();
        for (int i = 0; i < 800; ++i)
            QCOMPARE(map.indexToPosition(i), i);
        // Index 800 is the first one after the 200 skipped positions, so it maps to position 1000,
        // and every later index is 200 further on.
        QCOMPARE(map.indexToPosition(800), 1000);
        QCOMPARE(map.indexToPosition(801), 1001);
        QCOMPARE(map.indexToPosition(4000), 4200);
    }

    void positionsAroundThePause_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("indexAtGapEnd");
        QTest::newRow("before the pause") << 799 << 799 << qint64(799);
        QTest::newRow("first position of the pause") << 800 << 800 << qint64(800);
        // Inside the pause, positionToIndex subtracts the whole pause: 900 - 200 = 700.
        // positionToIndexAtGapEnd leaves every position before 1000 as it is.
        QTest::newRow("inside the pause") << 900 << 700 << qint64(900);
        QTest::newRow("last position of the pause") << 999 << 799 << qint64(999);
        QTest::newRow("where recording resumes") << 1000 << 800 << qint64(800);
        QTest::newRow("after the pause") << 1200 << 1000 << qint64(1000);
    }
    void positionsAroundThePause()
    {
        QFETCH(int, position);
        QFETCH(int, index);
        QFETCH(qint64, indexAtGapEnd);
        GapMap map = oneFile();
        QCOMPARE(map.positionToIndex(position), index);
        // rewind() comes between the two lookups of the same position, as every repeated lookup in
        // these tests does.
        map.rewind();
        QCOMPARE(map.positionToIndexAtGapEnd(position), indexAtGapEnd);
    }

    // From origin 1000 (gap-free index 800) a position 300 before it lies before
    // the stored data.
    void relativeToAStart()
    {
        GapMap map = oneFile();
        map.setStart(1000);
        QCOMPARE(map.indexToPosition(0), 0);
        QCOMPARE(map.indexToPosition(50), 50);
        map.rewind();
        // 1000 - 300 = 700 is before the pause, so its index is 700; relative to origin index 800
        // that is -100. positionToIndex clamps this to 0.
        QCOMPARE(map.positionToIndex(-300), 0);
        map.rewind();
        QCOMPARE(map.positionToIndexAtGapEnd(-300), qint64(-100));
        // Start 500 is index 500. Index 299 is 799, before the pause; index 300 is 800, which maps
        // to position 1000, that is 500 past the start.
        map.setStart(500);
        QCOMPARE(map.indexToPosition(299), 299);
        QCOMPARE(map.indexToPosition(300), 500);
    }

    // A window that starts before position 0 must not spend the pauses ahead of it.
    void negativePositionLiesBeforeEveryPause()
    {
        GapMap map = oneFile();
        QCOMPARE(map.positionToIndex(-100), 0);
        QCOMPARE(map.positionToIndexAtGapEnd(900), qint64(900));
        QCOMPARE(map.positionToIndexAtGapEnd(1500), qint64(1300));
    }

    // Only the second of two files pauses; its pause lands at its file's offset.
    // Indices before it are unchanged, indices from its start skip it.
    void onlyALaterFilePauses()
    {
        GapMap map;
        map.setFilePauses({PauseMap{}, PauseMap{{300, 100}}});
        map.buildCombined({0, 5000, 9000});
        QVERIFY(map.isEnabled());
        // File 1's pause key 300 moves by its offset 5000 to 5300. The offsets list holds one more
        // entry than there are files.
        QCOMPARE(map.combinedMap(), (PauseMap{{5300, 100}}));
        map.setStart(500);
        QCOMPARE(map.indexToPosition(10), 10);
        QCOMPARE(map.indexToPosition(4699), 4699);
        // Start 500 makes index 4700 absolute 5200, the pause's first position, so it maps to
        // 5300, which is 4800 past the start.
        QCOMPARE(map.indexToPosition(4700), 4800);
        map.rewind();
        QCOMPARE(map.positionToIndex(4900), 4800);
    }

    void combinedMap_data()
    {
        QTest::addColumn<QVector<PauseMap>>("files");
        QTest::addColumn<QVector<quint64>>("offsets");
        QTest::addColumn<PauseMap>("combined");
        QTest::newRow("two files pausing")
                << QVector<PauseMap>{{{10, 5}, {50, 5}}, {{20, 3}}} << QVector<quint64>{0, 100, 200}
                << PauseMap{{10, 5}, {50, 5}, {120, 3}};
        // File 0's key 110 and file 1's key 10 + offset 100 collide; file 1's length 7 is kept.
        QTest::newRow("later file replaces an equal key")
                << QVector<PauseMap>{{{110, 5}}, {{10, 7}}} << QVector<quint64>{0, 100, 200}
                << PauseMap{{110, 7}};
        // Two files with only two offsets give an empty combined map.
        QTest::newRow("one offset short") << QVector<PauseMap>{{{10, 5}}, {{20, 3}}}
                                          << QVector<quint64>{0, 100} << PauseMap{};
        QTest::newRow("no files") << QVector<PauseMap>{} << QVector<quint64>{0} << PauseMap{};
        QTest::newRow("offsets past 32 bits")
                << QVector<PauseMap>{{}, {{20, 3}}} << QVector<quint64>{0, 0x100000000ULL, 0x200000000ULL}
                << PauseMap{{0x100000014ULL, 3}};
    }
    void combinedMap()
    {
        QFETCH(QVector<PauseMap>, files);
        QFETCH(QVector<quint64>, offsets);
        QFETCH(PauseMap, combined);
        GapMap map;
        map.setFilePauses(files);
        QVERIFY(map.pausesSet());
        // isEnabled follows setFilePauses alone, before any offsets are given.
        QCOMPARE(map.isEnabled(), !files.isEmpty());
        map.buildCombined(offsets);
        QCOMPARE(map.combinedMap(), combined);
    }

    void copyContinuesFromTheSamePause()
    {
        GapMap map;
        map.setFilePauses({PauseMap{{100, 10}, {200, 10}, {300, 10}}});
        map.buildCombined({0, 1000});
        map.setStart(0);
        // The pause keyed 100 covers positions 90 to 99, so index 95 maps to 105. Each later pause
        // adds another 10: 185 → 205 and 285 → 315.
        QCOMPARE(map.indexToPosition(95), 105);
        GapMap copy = map;
        // reset() on the original clears its pauses. The copy goes on mapping with its own state.
        map.reset();
        QCOMPARE(copy.indexToPosition(185), 205);
        QCOMPARE(copy.indexToPosition(285), 315);
        QVERIFY(!map.isEnabled());
        QVERIFY(!map.pausesSet());
        QCOMPARE(map.indexToPosition(285), 285);
    }

    // Sums past 2^31 - 1 wrap around instead of overflowing.
    void sumsWrapAt32Bits()
    {
        GapMap map;
        map.setFilePauses({PauseMap{{100, 50}}});
        map.buildCombined({0, 1000});
        map.setStart(0);
        // INT_MAX - 10 + 50 = 2147483687, which wraps by 2^32 to -2147483609.
        QCOMPARE(map.indexToPosition(INT_MAX - 10), -2147483609);
        map.setStart(1000);
        // Position 1000 is index 950. INT_MAX + 1000 wraps below zero, so positionToIndex clamps
        // it to 0.
        QCOMPARE(map.positionToIndex(INT_MAX), 0);
        map.rewind();
        // The wrapped position -2147482649 passes through unchanged, then the origin index 950 is
        // subtracted: -2147483599.
        QCOMPARE(map.positionToIndexAtGapEnd(INT_MAX), qint64(-2147483599));
    }
};

QTEST_GUILESS_MAIN(TestGapMap)
#include "tst_gapmap.moc"

// The item tree under the channel model: children and rows, the root's keys,
// the sorting data's unit set and the creation of a channel.
#include "model/ChannelData.h"
#include "model/RootData.h"

#include <QPointer>
#include <QtTest>

// Covers RootData and ChannelData as a tree, and ChannelSortData's reuse of its unit set; every
// test builds its own objects, so the tests share no state.
class TestChannelItemTree : public QObject
{
    Q_OBJECT
private slots:
    void childrenAndRows();
    void rootKeys_data();
    void rootKeys();
    void rootSetDataNeverReports();
    void groupSizeAtLeastOne_data();
    void groupSizeAtLeastOne();
    void pausesOnlyThroughFilePauses();
    void deletingRootDeletesChannels();
    void prepareUnits();
    void initChannelTiesQueueToRow();
};

void TestChannelItemTree::childrenAndRows()
{
    RootData root;
    auto *a = new ChannelData(QStringLiteral("a"), &root);
    auto *b = new ChannelData(QStringLiteral("b"), &root);
    auto *stray = new ChannelData(QStringLiteral("stray"), &root); // parent set, never appended
    root.appendChild(a);
    root.appendChild(b);
    QCOMPARE(root.childCount(), 2);
    QCOMPARE(root.child(0), a);
    QCOMPARE(root.child(1), b);
    // Out-of-range indices on either side give nullptr, so callers can probe a row without
    // checking childCount first.
    QCOMPARE(root.child(-1), nullptr);
    QCOMPARE(root.child(2), nullptr);
    QCOMPARE(root.row(), 0);
    QCOMPARE(b->row(), 1);
    // A parent given to the constructor does not by itself place the item among the root's
    // children: only appendChild does, and an unplaced item reports row -1.
    QCOMPARE(stray->row(), -1);
    // The root and a channel report different column counts (7 against 80).
    QCOMPARE(root.columnCount(), 7);
    QCOMPARE(a->columnCount(), 80);
    // Deleted by hand, since it never became one of the root's children.
    delete stray;
}

void TestChannelItemTree::rootKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("CDFile Init") << 1 << QVariant(false);
    QTest::newRow("File Type") << 2 << QVariant(3);
    QTest::newRow("Time Stamp Resolution") << 3 << QVariant(30000u);
    QTest::newRow("Group Size") << 4 << QVariant(1u);
    QTest::newRow("Time Origin") << 6 << QVariant(QStringList());
    // Pauses sit at key 0 yet are not readable through data(); key 5 and any unknown key also give
    // an invalid QVariant.
    QTest::newRow("Pauses") << 0 << QVariant();
    QTest::newRow("unused key 5") << 5 << QVariant();
    QTest::newRow("unknown key") << 9 << QVariant();
}

void TestChannelItemTree::rootKeys()
{
    QFETCH(int, key);
    QFETCH(QVariant, expected);
    RootData root;
    // Each key is read under four roles, including 0 and an arbitrary 42, so the result must not
    // depend on the role.
    for (int role : {0, 2, int(Qt::UserRole), 42}) {
        const QVariant v = root.data(key, role);
        QCOMPARE(v.isValid(), expected.isValid());
        if (expected.isValid()) {
            // The type is checked as well as the value, so 30000u must come back as an unsigned
            // int, not an int.
            QCOMPARE(v.userType(), expected.userType());
            QCOMPARE(v, expected);
        }
    }
}

void TestChannelItemTree::rootSetDataNeverReports()
{
    RootData root;
    // setData returns false even though the value is stored, as the read that follows shows.
    QVERIFY(!root.setData(RootData::KeyTimeStampResolution, 40000, Qt::UserRole));
    QCOMPARE(root.data(RootData::KeyTimeStampResolution, 0).toUInt(), 40000u);
    QVERIFY(!root.setData(RootData::KeyCDFileInit, true, 0));
    QCOMPARE(root.data(RootData::KeyCDFileInit, 0).toBool(), true);
    const QStringList origin = {QStringLiteral("2024"), QStringLiteral("3")};
    QVERIFY(!root.setData(RootData::KeyTimeOrigin, origin, 0));
    QCOMPARE(root.data(RootData::KeyTimeOrigin, 0).toStringList(), origin);
    QVERIFY(!root.setData(RootData::KeyFileType, 2, 0));
    QCOMPARE(root.data(RootData::KeyFileType, 0), QVariant(2));
}

void TestChannelItemTree::groupSizeAtLeastOne_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<uint>("stored");
    QTest::newRow("4") << QVariant(4) << 4u;
    // A group size of 0, or a value that is not a number, is stored as 1.
    QTest::newRow("0 from a damaged session") << QVariant(0) << 1u;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 1u;
}

void TestChannelItemTree::groupSizeAtLeastOne()
{
    QFETCH(QVariant, value);
    QFETCH(uint, stored);
    RootData root;
    root.setData(RootData::KeyGroupSize, value, Qt::UserRole);
    QCOMPARE(root.data(RootData::KeyGroupSize, Qt::UserRole).toUInt(), stored);
}

void TestChannelItemTree::pausesOnlyThroughFilePauses()
{
    RootData root;
    QVERIFY(root.filePauses().isEmpty());
    root.addFilePauses(PauseMap{{1000, 200}});
    // Each call appends one map in order, so two calls give two entries rather than one merged
    // map.
    root.addFilePauses(PauseMap{{50, 5}, {90, 10}});
    const QList<PauseMap> pauses = root.filePauses();
    QCOMPARE(pauses.size(), 2);
    QCOMPARE(pauses.at(0).value(1000), quint64(200));
    QCOMPARE(pauses.at(1).size(), 2);
    // Pauses are reached only through filePauses(); data() gives nothing for KeyPauses.
    QVERIFY(!root.data(RootData::KeyPauses, Qt::UserRole).isValid());
}

void TestChannelItemTree::deletingRootDeletesChannels()
{
    auto *root = new RootData;
    QPointer<ChannelData> a = new ChannelData(QStringLiteral("a"), root);
    QPointer<ChannelData> b = new ChannelData(QStringLiteral("b"), root);
    root->appendChild(a);
    root->appendChild(b);
    // The weak pointer expires only if nothing outside the deleted channel still owns its queue.
    std::weak_ptr<ProcessQ> queue = a->processQueue();
    delete root;
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QVERIFY(queue.expired());
}

void TestChannelItemTree::prepareUnits()
{
    ChannelSortData sort;
    // Length 48 with three units, all of them free at first.
    sort.prepareUnits(48, 3);
    UnitAccum first = sort.units();
    QVERIFY(first);
    QCOMPARE(first->waveformLength(), 48);
    QCOMPARE(first->unitCount(true), 0); // three free slots
    first->takeUnit(5);
    first->setVisible(5, false);
    // takeUnit(-1) is accepted too and, as the next step notes, counts as a used slot.
    first->takeUnit(-1);

    // Two used slots of length 48 fit (-1 counts): the set is reset and kept.
    sort.prepareUnits(48, 2);
    // The same object is kept, so earlier copies of the set see the reset.
    QCOMPARE(sort.units().data(), first.data());
    QCOMPARE(first->unitCount(true), 0);
    QVERIFY(!first->find(5));

    // Another length: a new set of free units replaces it.
    sort.prepareUnits(64, 2);
    QVERIFY(sort.units().data() != first.data());
    QCOMPARE(sort.units()->waveformLength(), 64);

    // No units in use and the same length still fits.
    sort.prepareUnits(64, 0);
    QVERIFY(sort.units());

    // No units and another length: the channel is left without a set.
    sort.prepareUnits(32, 0);
    // With no units and a new length the set is dropped rather than rebuilt.
    QVERIFY(!sort.units());

    // A length of 0 with units gives an empty set of length 0.
    sort.prepareUnits(0, 3);
    QVERIFY(sort.units());
    QCOMPARE(sort.units()->waveformLength(), 0);
}

void TestChannelItemTree::initChannelTiesQueueToRow()
{
    RootData root;
    for (int i = 0; i < 3; ++i) {
        auto *c = new ChannelData(QStringLiteral("Channel%1").arg(i + 1), &root);
        root.appendChild(c);
        c->initChannel(0);
    }
    auto *third = static_cast<ChannelData *>(root.child(2));
    // The queue's channel number is the row, so the third child gets 2, while the label keeps the
    // constructor's name.
    QCOMPARE(third->processQueue()->channel(), 2u);
    QCOMPARE(third->data(ColLabel, 0).toString(), QStringLiteral("Channel3"));
    // 30000 is the same value the root reports for its time stamp resolution by default.
    QCOMPARE(third->data(ColSampleRate, Qt::UserRole).toULongLong(), quint64(30000));
}

QTEST_GUILESS_MAIN(TestChannelItemTree)
#include "tst_channelitemtree.moc"

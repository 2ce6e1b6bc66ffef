// The spike timestamp index: node layout on disk, searches against a brute-force
// answer, and damaged index files.
#include "files/BTreeIndex.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The degree the index writes when nothing else is given; every expected header below is built
// from it.
constexpr int T = 128;
// Node record size for degree t: 2t - 1 keys and 2t - 1 values at 4 bytes each, 2t child offsets
// at 8 bytes, a 4-byte n and one leaf byte, 32t - 3 in all. For T = 128 that is 4093 bytes; for t
// = 2 it is 61, the SmallNode below.
constexpr int NodeSize = 32 * T - 3;

// Writes v little-endian, lowest byte first; callers size the buffer beforehand so that at + 4
// bytes already exist.
void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
// Same little-endian layout as put32, over eight bytes, for offsets.
void put64(QByteArray &b, int at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// The 16-byte file header: t at 0, node size at 4, root offset at 8. A root offset of 0 stands for
// a tree with no root record yet.
QByteArray header(int t, int nodeSize, qint64 rootOffset)
{
    QByteArray b(16, '\0');
    put32(b, 0, quint32(t));
    put32(b, 4, quint32(nodeSize));
    put64(b, 8, quint64(rootOffset));
    return b;
}

// A node record written by hand: keys at 0, values after 2t - 1 keys, child offsets
// after as many values, then n and the leaf byte.
QByteArray node(int t, const std::vector<quint32> &keys, const std::vector<qint32> &values,
                const std::vector<qint64> &children, bool leaf)
{
    // Starts zero-filled, so unused key, value and child slots compare as zeros against what the
    // index writes.
    QByteArray b(32 * t - 3, '\0');
    for (size_t i = 0; i < keys.size(); ++i) {
        put32(b, int(4 * i), keys[i]);
        // Values start after the 2t - 1 key slots, so values must hold at least as many entries as
        // keys.
        put32(b, int(4 * (2 * t - 1) + 4 * i), quint32(values[i]));
    }
    for (size_t i = 0; i < children.size(); ++i)
        put64(b, int(8 * (2 * t - 1) + 8 * i), quint64(children[i]));
    // For t = 2, n sits at 56 and the leaf byte at 60, the last byte of the 61-byte record.
    put32(b, 32 * t - 8, quint32(keys.size()));
    b[32 * t - 4] = leaf ? 1 : 0;
    return b;
}

// An unreadable file yields an empty array, so a comparison with expected bytes fails instead of
// the test aborting.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // True only when the file could be truncated and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Keys first..first+count-1 times step, values 1000 + their rank.
void range(quint32 first, int count, quint32 step, std::vector<quint32> &keys, std::vector<qint32> &values)
{
    // Value for a key is 1000 + key / step - 1, matching how firstSplitLayout inserts key k * 10
    // with 1000 + k - 1: key 10 gives 1000, key 1280 gives 1127. Keys must be multiples of step
    // for this to hold.
    keys.clear();
    values.clear();
    for (int i = 0; i < count; ++i) {
        keys.push_back(first + quint32(i) * step);
        values.push_back(1000 + qint32((first + quint32(i) * step) / step) - 1);
    }
}

// Brute force over the sorted keys: smallest >= key, or largest <= key.
bool bruteFind(const std::vector<quint32> &keys, quint32 key, bool above, quint32 &found)
{
    if (above) {
        // lower_bound finds the first key not below the query; past the end means every key is
        // smaller.
        auto it = std::lower_bound(keys.begin(), keys.end(), key);
        if (it == keys.end())
            return false;
        found = *it;
        return true;
    }
    // upper_bound lands just past the last key not above the query, so the answer is the one
    // before it; at begin every key is larger.
    auto it = std::upper_bound(keys.begin(), keys.end(), key);
    if (it == keys.begin())
        return false;
    found = *(it - 1);
    return true;
}

// A tiny index of degree 2 written by hand: leaves {10, 20} at 16 and {40, 50} at
// 77, root {30} at 138 over them. Value = key + 1.
constexpr int SmallNode = 61;
QByteArray smallIndex()
{
    // Offsets follow from the 61-byte records: left leaf right after the header at 16, right leaf
    // at 16 + 61 = 77, root at 77 + 61 = 138, which the header names.
    return header(2, SmallNode, 138) + node(2, {10, 20}, {11, 21}, {}, true)
            + node(2, {40, 50}, {41, 51}, {}, true) + node(2, {30}, {31}, {16, 77}, false);
}

} // namespace

class TestBTreeIndex : public QObject
{
    Q_OBJECT
private:
    // Each test writes its own file name inside this directory, which is removed with the test
    // object.
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // One leaf fills up with 255 keys; the 256th splits it, writing the left leaf at
    // once; flush writes the right leaf and then the root, which the header names.
    void firstSplitLayout()
    {
        const QString name = path("split.b");
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        // 255 = 2T - 1 keys, the most one leaf holds; none of it reaches the file yet, so only the
        // header with root 0 is there.
        for (quint32 k = 1; k <= 255; ++k)
            QVERIFY(index.insert(k * 10, qint32(1000 + k - 1)));
        QCOMPARE(index.root()->n(), 255);
        QCOMPARE(fileBytes(name), header(T, NodeSize, 0));

        // The 256th key splits the leaf: keys 10..1270 (127 of them) stay left and are written at
        // 16, 1280 moves up into a new root, and 1290..2560 (128 keys) form the right leaf, still
        // in memory.
        QVERIFY(index.insert(2560, 1255));
        std::vector<quint32> keys;
        std::vector<qint32> values;
        range(10, 127, 10, keys, values);
        const QByteArray left = node(T, keys, values, {}, true);
        QCOMPARE(fileBytes(name), header(T, NodeSize, 0) + left);
        QCOMPARE(index.root()->n(), 1);
        QCOMPARE(index.root()->key(0), quint32(1280));
        QCOMPARE(index.root()->value(0), 1127);

        QVERIFY(index.flush());
        range(1290, 128, 10, keys, values);
        const QByteArray right = node(T, keys, values, {}, true);
        // Left leaf at 16, right leaf at 16 + 4093 = 4109, root after both at 16 + 2 * 4093 =
        // 8202.
        const qint64 rootAt = 16 + 2 * NodeSize;
        const QByteArray root = node(T, {1280}, {1127}, {16, 16 + NodeSize}, false);
        QCOMPARE(fileBytes(name), header(T, NodeSize, rootAt) + left + right + root);
    }

    void singleKeyLayout()
    {
        const QString name = path("one.b");
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        QVERIFY(index.insert(77, 5));
        QVERIFY(index.flush());
        // A lone key makes a root that is a leaf, written right after the header at 16.
        QCOMPARE(fileBytes(name), header(T, NodeSize, 16) + node(T, {77}, {5}, {}, true));
    }

    // Hand-written index of degree 2, including the separator cases.
    void findInAHandWrittenIndex_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<bool>("above");
        QTest::addColumn<qint64>("found");  // -1: nothing
        QTest::newRow("above, lower than every key") << 1u << true << qint64(10);
        QTest::newRow("above, higher than every key") << 60u << true << qint64(-1);
        QTest::newRow("below, lower than every key") << 1u << false << qint64(-1);
        QTest::newRow("below, higher than every key") << 60u << false << qint64(50);
        // The left leaf holds nothing at or above 25, so the answer is the root's separator 30,
        // not a key from the right leaf.
        QTest::newRow("above, between leaf end and separator") << 25u << true << qint64(30);
        // Likewise below 35 the right leaf has nothing, so the separator answers.
        QTest::newRow("below, between separator and next leaf") << 35u << false << qint64(30);
        QTest::newRow("above, exact separator") << 30u << true << qint64(30);
        QTest::newRow("below, exact leaf key") << 40u << false << qint64(40);
        QTest::newRow("above, inside right leaf") << 45u << true << qint64(50);
        QTest::newRow("below, inside left leaf") << 15u << false << qint64(10);
    }
    void findInAHandWrittenIndex()
    {
        QFETCH(quint32, key);
        QFETCH(bool, above);
        QFETCH(qint64, found);
        const QString name = path("small.b");
        QVERIFY(writeBytes(name, smallIndex()));
        BTreeIndex index;
        QVERIFY2(index.open(name, true), qPrintable(index.errorString()));
        QCOMPARE(index.degree(), 2);
        quint32 k = 0;
        qint32 v = 0;
        QCOMPARE(index.find(key, k, v, above), found >= 0);
        if (found >= 0) {
            QCOMPARE(qint64(k), found);
            QCOMPARE(v, qint32(k + 1));
        }
    }

    // Random non-decreasing keys with repeats; every answer, from the index just
    // written and from the file read back, matches a brute-force search.
    void findMatchesBruteForce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("maxStep");
        QTest::addColumn<uint>("seed");
        QTest::newRow("one leaf") << 200 << 5u << 1u;
        QTest::newRow("exactly full leaf") << 255 << 3u << 2u;
        QTest::newRow("two levels") << 5000 << 4u << 3u;
        QTest::newRow("two levels, many repeats") << 9000 << 1u << 4u;
        QTest::newRow("three levels") << 40000 << 100u << 5u;
        QTest::newRow("keys past 2^31") << 3000 << 600000u << 6u;
    }
    void findMatchesBruteForce()
    {
        QFETCH(int, count);
        QFETCH(quint32, maxStep);
        QFETCH(uint, seed);
        std::mt19937 rng(seed);
        std::vector<quint32> keys;
        // With large steps the keys start just under 2^31; 3000 steps of at most 600000 end below
        // 0x7ff00000 + 1.8e9, so they cross 2^31 without wrapping past 32 bits.
        quint32 k = maxStep > 1000 ? 0x7ff00000u : 1000u;
        for (int i = 0; i < count; ++i) {
            k += quint32(rng() % (maxStep + 1));
            keys.push_back(k);
        }
        const QString name = path("random.b");
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        for (int i = 0; i < count; ++i)
            QVERIFY(index.insert(keys[size_t(i)], i));
        QVERIFY(index.flush());
        // The file must be the header plus whole node records, with the root as the last record
        // flush writes.
        QCOMPARE((QFileInfo(name).size() - 16) % NodeSize, qint64(0));
        QCOMPARE(index.file().rootOffset(), QFileInfo(name).size() - NodeSize);

        BTreeIndex reread;
        QVERIFY(reread.open(name, true));
        // Edge queries: below, at and above both ends. keys.front() is at least 1000 and
        // keys.back() stays under 2^32 - 1, so neither -1 nor +1 wraps.
        std::vector<quint32> queries{0u, keys.front() - 1, keys.front(), keys.back(), keys.back() + 1, 0xffffffffu};
        for (int i = 0; i < 3000; ++i)
            queries.push_back(keys.front() - 5 + quint32(rng() % (keys.back() - keys.front() + 10)));
        for (int i = 0; i < 500; ++i)
            queries.push_back(keys[rng() % keys.size()]);
        // The same queries run against the index still in memory and a copy opened from the file,
        // so both paths must agree with brute force.
        for (const BTreeIndex *searched : {&index, &reread}) {
            for (quint32 q : queries) {
                for (bool above : {true, false}) {
                    quint32 expected = 0;
                    const bool exists = bruteFind(keys, q, above, expected);
                    quint32 foundKey = 0;
                    qint32 foundValue = -1;
                    const bool found = searched->find(q, foundKey, foundValue, above);
                    QCOMPARE(found, exists);
                    if (!found)
                        continue;
                    QCOMPARE(foundKey, expected);
                    // With repeated keys any of the equal entries may answer, so the check is that
                    // the value, which is the insertion index, points to a key equal to the one
                    // found.
                    QVERIFY(foundValue >= 0 && foundValue < count);
                    QCOMPARE(keys[size_t(foundValue)], foundKey);
                }
            }
        }
    }

    // Equal keys all stay: 300 of them make a split root over two leaves.
    void equalKeysStay()
    {
        const QString name = path("equal.b");
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        for (int i = 0; i < 300; ++i)
            QVERIFY(index.insert(7, i));
        QVERIFY(index.flush());
        // 300 equal keys overflow one 255-key leaf, giving two leaves and a root: three records
        // after the header.
        QCOMPARE(QFileInfo(name).size(), qint64(16 + 3 * NodeSize));
        QCOMPARE(index.root()->n(), 1);
        quint32 k = 0;
        qint32 v = 0;
        QVERIFY(index.find(7, k, v, true));
        QCOMPARE(k, 7u);
        QVERIFY(index.find(7, k, v, false));
        QCOMPARE(k, 7u);
        QVERIFY(!index.find(8, k, v, true));
        QVERIFY(!index.find(6, k, v, false));
    }

    void openingWithoutKeepTruncates()
    {
        const QString name = path("stale.b");
        // A file full of unrelated bytes; opening without keeping must cut it back to a bare
        // header.
        QVERIFY(writeBytes(name, QByteArray(100000, '\x55')));
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        QCOMPARE(fileBytes(name), header(T, NodeSize, 0));
        index.close();
        QCOMPARE(fileBytes(name), header(T, NodeSize, 0));
    }

    // An index that was never flushed names root offset 0: an empty, valid tree.
    void rootOffsetZeroIsEmpty()
    {
        const QString name = path("empty.b");
        {
            BTreeIndex index;
            QVERIFY(index.open(name, false));
            QVERIFY(index.flush());
        }
        BTreeIndex index;
        QVERIFY(index.open(name, true));
        QVERIFY(!index.root());
        quint32 k = 0;
        qint32 v = 0;
        QVERIFY(!index.find(0, k, v, true));
        QVERIFY(!index.find(0xffffffffu, k, v, false));
    }

    void insertRefusals()
    {
        const QString name = path("refuse.b");
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        QVERIFY(index.insert(50, 0));
        // Keys must arrive in non-decreasing order: 49 after 50 is refused with an error text,
        // while a second 50 is accepted.
        QVERIFY(!index.insert(49, 1));
        QVERIFY(!index.errorString().isEmpty());
        QVERIFY(index.insert(50, 1));
        QVERIFY(index.flush());
        index.close();
        // A closed index takes no more keys.
        QVERIFY(!index.insert(60, 2));

        BTreeIndex kept;
        QVERIFY(kept.open(name, true));
        // An index opened to keep its contents refuses inserts, though flush still succeeds.
        QVERIFY(!kept.insert(60, 2));
        QVERIFY(kept.flush());
        quint32 k = 0;
        qint32 v = 0;
        QVERIFY(kept.find(50, k, v, true));
        // 50 is the largest key, so nothing is found at or above 51.
        QVERIFY(!kept.find(51, k, v, true));
    }

    // Forgetting the tree empties the file; the next keys build a new tree.
    void resetStartsANewTree()
    {
        const QString name = path("reset.b");
        BTreeIndex index;
        QVERIFY(index.open(name, false));
        for (quint32 k = 0; k < 1000; ++k)
            QVERIFY(index.insert(k, qint32(k)));
        QVERIFY(index.flush());
        QVERIFY(index.reset());
        // After reset only the header with root 0 remains, the same as a freshly opened index.
        QCOMPARE(fileBytes(name), header(T, NodeSize, 0));
        QVERIFY(index.insert(5, 0));
        QVERIFY(index.insert(9, 1));
        QVERIFY(index.flush());
        // The new tree's root leaf again sits right after the header at 16, holding only the two
        // keys given after reset.
        QCOMPARE(fileBytes(name), header(T, NodeSize, 16) + node(T, {5, 9}, {0, 1}, {}, true));
        quint32 k = 0;
        qint32 v = 0;
        QVERIFY(index.find(500, k, v, false));
        QCOMPARE(k, 9u);
    }

    // Damaged copies of the hand-written index: the header or the root refuses the
    // index; a damaged child counts as empty, leaving the separator above it.
    void damagedIndex_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("patch");  // little-endian bytes written at `at`
        QTest::addColumn<int>("truncateTo");    // -1: keep the length
        QTest::addColumn<bool>("opens");
        QTest::addColumn<qint64>("above45");  // -1: nothing found
        QTest::addColumn<qint64>("below45");
        // Helpers turning one number into its little-endian bytes for patching.
        auto le32 = [](qint32 v) { QByteArray b(4, '\0'); put32(b, 0, quint32(v)); return b; };
        auto le64 = [](qint64 v) { QByteArray b(8, '\0'); put64(b, 0, quint64(v)); return b; };
        const int rightLeaf = 77, root = 138;
        // For t = 2: n at 56 and the leaf byte at 60 within a record; child offsets begin at 24,
        // after three keys and three values. Adding 8 to the child start addresses the root's
        // second child, the pointer to the right leaf at 77.
        const int nAt = 32 * 2 - 8, leafAt = 32 * 2 - 4, childAt = 8 * 3;
        QTest::newRow("intact") << 0 << QByteArray() << -1 << true << qint64(50) << qint64(40);
        // Ten bytes cannot hold the 16-byte header.
        QTest::newRow("shorter than the header") << 0 << QByteArray() << 10 << false << qint64(-1) << qint64(-1);
        QTest::newRow("t 0") << 0 << le32(0) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("t 1") << 0 << le32(1) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("t negative") << 0 << le32(-2) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("t huge, node size to match") << 0 << (le32(0x3fffffff) + le32(qint32(32LL * 0x3fffffff - 3)))
                                                     << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("node size not 32t - 3") << 4 << le32(62) << -1 << false << qint64(-1) << qint64(-1);
        // 199 is exactly the file length (16 + 3 * 61), so no record starts there.
        QTest::newRow("root past the end") << 8 << le64(199) << -1 << false << qint64(-1) << qint64(-1);
        // A record at 150 would need bytes up to 211, past the 199-byte file.
        QTest::newRow("root overlapping the end") << 8 << le64(150) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("root inside the header") << 8 << le64(4) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("root offset negative") << 8 << le64(-61) << -1 << false << qint64(-1) << qint64(-1);
        // Four keys exceed the 2t - 1 = 3 a degree-2 node can hold.
        QTest::newRow("root n above 2t - 1") << root + nAt << le32(4) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("root n negative") << root + nAt << le32(-1) << -1 << false << qint64(-1) << qint64(-1);
        QTest::newRow("root leaf byte 2") << root + leafAt << QByteArray(1, '\x02') << -1 << false << qint64(-1)
                                          << qint64(-1);
        // 170 lies inside the root record, which spans 138 to 199.
        QTest::newRow("file cut inside the root") << 0 << QByteArray() << 170 << false << qint64(-1) << qint64(-1);
        // The right leaf is treated as empty: nothing at or above 45, and below 45 the root's
        // separator 30 answers.
        QTest::newRow("child n above 2t - 1") << rightLeaf + nAt << le32(4) << -1 << true << qint64(-1) << qint64(30);
        QTest::newRow("child n negative") << rightLeaf + nAt << le32(-7) << -1 << true << qint64(-1) << qint64(30);
        QTest::newRow("child leaf byte 5") << rightLeaf + leafAt << QByteArray(1, '\x05') << -1 << true << qint64(-1)
                                           << qint64(30);
        QTest::newRow("child past the end") << root + childAt + 8 << le64(1000) << -1 << true << qint64(-1)
                                            << qint64(30);
        QTest::newRow("child overlapping the end") << root + childAt + 8 << le64(190) << -1 << true << qint64(-1)
                                                   << qint64(30);
        // A child offset equal to or after its parent's is refused, as are the next rows.
        QTest::newRow("child is its parent") << root + childAt + 8 << le64(root) << -1 << true << qint64(-1)
                                             << qint64(30);
        QTest::newRow("child after its parent") << root + childAt + 8 << le64(root + 1) << -1 << true << qint64(-1)
                                                << qint64(30);
        QTest::newRow("child inside the header") << root + childAt + 8 << le64(4) << -1 << true << qint64(-1)
                                                 << qint64(30);
        QTest::newRow("child offset negative") << root + childAt + 8 << le64(-77) << -1 << true << qint64(-1)
                                               << qint64(30);
        // A leaf marked inner has no readable children: its own keys still answer.
        QTest::newRow("leaf marked inner") << rightLeaf + leafAt << QByteArray(1, '\0') << -1 << true << qint64(50)
                                           << qint64(40);
    }
    void damagedIndex()
    {
        QFETCH(int, at);
        QFETCH(QByteArray, patch);
        QFETCH(int, truncateTo);
        QFETCH(bool, opens);
        QFETCH(qint64, above45);
        QFETCH(qint64, below45);
        QByteArray bytes = smallIndex();
        // An empty patch changes nothing, which the intact and truncation rows rely on.
        bytes.replace(at, patch.size(), patch);
        if (truncateTo >= 0)
            bytes.truncate(truncateTo);
        const QString name = path("damaged.b");
        QVERIFY(writeBytes(name, bytes));

        BTreeIndex index;
        QCOMPARE(index.open(name, true), opens);
        // The error text is set exactly when opening fails.
        QCOMPARE(index.errorString().isEmpty(), opens);
        quint32 k = 0;
        qint32 v = 0;
        // Searches must behave even when open failed, then finding nothing.
        QCOMPARE(index.find(45, k, v, true), above45 >= 0);
        if (above45 >= 0)
            QCOMPARE(qint64(k), above45);
        QCOMPARE(index.find(45, k, v, false), below45 >= 0);
        if (below45 >= 0)
            QCOMPARE(qint64(k), below45);
    }
};

QTEST_GUILESS_MAIN(TestBTreeIndex)
#include "tst_btreeindex.moc"

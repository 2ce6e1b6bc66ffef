// The events file: its header, extended headers and packets byte by byte,
// copies in several passes, restarts on an older packet, and headers read
// back from disk that do not describe the file.
#include "files/EvFile.h"
#include "model/ChannelConfigModel.h"
#include "model/RootData.h"
#include "support/FixtureDir.h"
#include "support/LeBytes.h"
#include "support/SessionFileFixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bytes per test packet: a 4-byte timestamp, a 2-byte id and 10 payload bytes, as packet() lays
// them out.
constexpr int PacketSize = 16;

// Builds the expected 308-byte little-endian file header. It holds the version bytes 1 and 0, a
// zero u16, the extended header count, the first packet offset at byte 8, the packet size at byte
// 12, the packet count at byte 16, a 32-byte text field and 256 zero bytes. Each extended header
// takes 32 bytes, so with 3 of them the first packet lies at 308 + 96 = 404.
QByteArray header(quint32 extended, quint32 packetSize, quint32 packets)
{
    return LeBytes()
        .u8(1)
        .u8(0)
        .u16(0)
        .u32(extended)
        .u32(308 + 32 * extended)
        .u32(packetSize)
        .u32(packets)
        .text("KIVO", 32)
        .u8(0)
        .zeros(255)
        .bytes();
}

// Each payload byte is the timestamp plus its index, cut to 8 bits. So packets with different
// timestamps also differ in content: timestamp 10 gives payload bytes 10 to 19.
QByteArray packet(quint32 timestamp, quint16 id)
{
    LeBytes b;
    b.u32(timestamp).u16(id);
    for (int i = 0; i < PacketSize - 6; ++i)
        b.u8(quint8(timestamp + i));
    return b.bytes();
}

// Every byte of the record is the fill letter, so the records can be told apart in the file bytes.
EvFile::ExtendedHeader extendedHeader(char fill)
{
    EvFile::ExtendedHeader record;
    record.fill(fill);
    return record;
}

QByteArray bytesOf(const EvFile::ExtendedHeader &record)
{
    return QByteArray(record.data(), int(record.size()));
}

// Reads the model's root init flag. init() sets it true before each test, so a false reading means
// the events file calls cleared it.
bool cdFileInit()
{
    return ChannelConfigModel::instance()->rootValue(RootData::KeyCDFileInit, Qt::UserRole).toBool();
}

} // namespace

class TestEvFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void layoutByHand();
    void twoPassesReadBack();
    void olderPacketRestarts();
    void wrongLengthRefused();
    void refusedHeaders_data();
    void refusedHeaders();

private:
    // Every test writes the same file name inside the one temporary directory that the test object
    // holds.
    QString path() const { return m_dir.filePath(QStringLiteral("Events")); }
    bool append(EvFile &file, quint32 timestamp)
    {
        const QByteArray p = packet(timestamp, 0);
        return file.appendPacket(p.constData(), p.size());
    }

    QTemporaryDir m_dir;
};

void TestEvFile::init()
{
    SessionFileFixture::prepareModel(1);
    // Setting the flag lets layoutByHand check two things: opening for writing clears it, and
    // finishing and closing sets it again.
    ChannelConfigModel::instance()->setRootValue(RootData::KeyCDFileInit, true, Qt::UserRole);
}

void TestEvFile::layoutByHand()
{
    const QVector<EvFile::ExtendedHeader> extended{extendedHeader('A'), extendedHeader('B'), extendedHeader('C')};
    EvFile file(path(), PacketSize);
    QVERIFY(file.openForWriting());
    QVERIFY(!cdFileInit());
    file.setExtendedHeaders(extended);
    QVERIFY(file.writeHeader(PacketSize));
    QCOMPARE(file.versionText(), QStringLiteral("1.0"));
    QCOMPARE(file.firstPacketOffset(), quint32(404));
    QVERIFY(file.writeExtendedHeaders());
    QVERIFY(append(file, 100));
    QVERIFY(append(file, 100)); // equal timestamps are kept
    QVERIFY(file.finalize());
    file.close();
    QVERIFY(cdFileInit());
    QVERIFY(file.isComplete());

    // The whole file is the header, then the three 32-byte records in order, then the two packets,
    // with nothing between them.
    const QByteArray expected = header(3, PacketSize, 2) + bytesOf(extended[0]) + bytesOf(extended[1])
                                + bytesOf(extended[2]) + packet(100, 0) + packet(100, 0);
    QCOMPARE(SessionFileFixture::fileBytes(path()), expected);
}

void TestEvFile::twoPassesReadBack()
{
    {
        EvFile file(path(), PacketSize);
        QVERIFY(file.openForWriting());
        file.setExtendedHeaders({extendedHeader('X')});
        QVERIFY(file.writeHeader(PacketSize));
        QVERIFY(file.writeExtendedHeaders());
        QVERIFY(append(file, 10));
        QVERIFY(append(file, 20));
        // Closing after the first two packets and reopening makes the next packets follow them
        // instead of replacing them, so the count read back below is 5.
        file.close(); // the copy yields the disk
        QVERIFY(file.openForWriting());
        QVERIFY(append(file, 30));
        QVERIFY(append(file, 40));
        QVERIFY(append(file, 50));
        QVERIFY(file.finalize());
        file.close();
    }
    EvFile file(path(), PacketSize);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readHeader());
    QCOMPARE(file.recordCount(), quint32(5));
    // A header equal to header(1, 16, 5) shows that finalize stored the count of both passes.
    QCOMPARE(file.header(), header(1, PacketSize, 5));
    // Straight after the header the file stands at the extended header, not
    // at packet 0.
    QVERIFY(file.readRecord(0));
    QCOMPARE(file.packet(), packet(10, 0));
    QVERIFY(file.readRecord(3));
    QCOMPARE(file.packet(), packet(40, 0));
    QVERIFY(file.readRecord(1));
    QCOMPARE(file.packet(), packet(20, 0));
    // Index 5 equals the record count and is refused.
    QVERIFY(!file.readRecord(5));

    QVERIFY(file.readExtendedHeaders());
    QCOMPARE(file.extendedHeaders(), QVector<EvFile::ExtendedHeader>{extendedHeader('X')});
    QVERIFY(file.seekToPackets());
    // The buffer is 4 bytes longer than a packet and starts filled with 'z'. The comparison below
    // shows that readNextPacket zeroes the spare tail.
    QByteArray buffer(PacketSize + 4, 'z');
    for (quint32 ts : {10u, 20u, 30u, 40u, 50u}) {
        QVERIFY(file.readNextPacket(buffer.data(), buffer.size()));
        QCOMPARE(buffer, packet(ts, 0) + QByteArray(4, '\0'));
    }
    QVERIFY(!file.readNextPacket(buffer.data(), buffer.size()));
    QVERIFY(file.seekToPackets());
    // A buffer one byte short of a packet is refused.
    QVERIFY(!file.readNextPacket(buffer.data(), PacketSize - 1));
    file.close();
}

void TestEvFile::olderPacketRestarts()
{
    EvFile file(path(), PacketSize);
    QVERIFY(file.openForWriting());
    QVERIFY(file.writeHeader(PacketSize));
    QVERIFY(append(file, 10));
    QVERIFY(append(file, 20));
    QVERIFY(append(file, 30));
    // A timestamp older than the last one (5 after 30) drops the packets written so far. The file
    // then holds only 5 and 6, with a count of 2.
    QVERIFY(append(file, 5));
    QVERIFY(append(file, 6));
    QCOMPARE(file.lastTimestamp(), quint32(6));
    QVERIFY(file.finalize());
    file.close();
    QCOMPARE(SessionFileFixture::fileBytes(path()), header(0, PacketSize, 2) + packet(5, 0) + packet(6, 0));
}

void TestEvFile::wrongLengthRefused()
{
    EvFile file(path(), PacketSize);
    QVERIFY(file.openForWriting());
    QVERIFY(file.writeHeader(PacketSize));
    QVERIFY(append(file, 10));
    const QByteArray longer = packet(20, 0) + "x";
    QVERIFY(!file.appendPacket(longer.constData(), longer.size()));
    QVERIFY(!file.lastError().isEmpty());
    // A packet one byte short is refused as well.
    QVERIFY(!file.appendPacket(longer.constData(), PacketSize - 1));
    QCOMPARE(file.recordCount(), quint32(1));
    // A size of exactly header plus one packet shows that the refused packets left no bytes
    // behind.
    QCOMPARE(file.size(), qint64(308 + PacketSize));
    file.close();
}

void TestEvFile::refusedHeaders_data()
{
    QTest::addColumn<QByteArray>("image");
    const QByteArray two = packet(1, 0) + packet(2, 0);
    QByteArray otherVersion = header(0, PacketSize, 2) + two;
    // Byte 0 is the first version byte, so patching it to 2 gives a version other than 1.0.
    LeBytes::patchU8(otherVersion, 0, 2);
    QByteArray misplaced = header(2, PacketSize, 0) + QByteArray(64, 'e');
    // Two extended headers put the packets at 372. Patching the offset at byte 8 to 308 points
    // them into the extended headers.
    LeBytes::patchU32(misplaced, 8, 308);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("truncated header") << header(0, PacketSize, 0).left(100);
    QTest::newRow("unknown version") << otherVersion;
    QTest::newRow("other packet size") << header(0, 2 * PacketSize, 1) + two;
    QTest::newRow("first packet misplaced") << misplaced;
    QTest::newRow("more packets than the file holds") << header(0, PacketSize, 3) + two;
    // A first packet offset of 308 + 32000 lies far past the end of a 308-byte file.
    QTest::newRow("extended headers beyond the file") << header(1000, PacketSize, 0);
    // The byte length of 0xFFFFFFF0 packets of 16 bytes does not fit in 32 bits, yet the file
    // holds only two packets.
    QTest::newRow("count near 2^32") << header(0, PacketSize, 0xFFFFFFF0u) + two;
}

void TestEvFile::refusedHeaders()
{
    QFETCH(QByteArray, image);
    FixtureDir dir;
    EvFile file(dir.write(image, QStringLiteral("ev")), PacketSize);
    // The header of an unread object, kept so it can be compared after the refusal.
    const QByteArray fresh = file.header();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readHeader());
    QVERIFY(!file.lastError().isEmpty());
    // Nothing of the refused header is taken over.
    QCOMPARE(file.header(), fresh);
    QCOMPARE(file.recordCount(), quint32(0));
    // With nothing taken over, reading the extended headers still succeeds and yields none.
    QVERIFY(file.readExtendedHeaders());
    QVERIFY(file.extendedHeaders().isEmpty());
    file.close();
}

QTEST_GUILESS_MAIN(TestEvFile)
#include "tst_evfile.moc"

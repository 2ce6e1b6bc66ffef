// The spike record: its aligned copy and its 133-byte little-endian header.
#include "files/SpikeRecord.h"

#include <QtTest>

// Each row of the SpikeRecord header is written at a fixed offset, HeaderSize (133) bytes in all.
class TestSpikeRecord : public QObject
{
    Q_OBJECT
private slots:
    void alignedCopy_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<QVector<qint16>>("expected");
        QTest::newRow("no shift is exact") << 0 << QVector<qint16>{1, 2, 3, 4, 5};
        // A positive shift moves samples toward the start and fills the end with zeros. A shift of
        // at least n in either direction clears everything.
        QTest::newRow("shift 2 moves left") << 2 << QVector<qint16>{3, 4, 5, 0, 0};
        QTest::newRow("shift -2 moves right") << -2 << QVector<qint16>{0, 0, 1, 2, 3};
        QTest::newRow("shift n-1 keeps the last") << 4 << QVector<qint16>{5, 0, 0, 0, 0};
        QTest::newRow("shift -(n-1) keeps the first") << -4 << QVector<qint16>{0, 0, 0, 0, 1};
        QTest::newRow("shift n clears") << 5 << QVector<qint16>{0, 0, 0, 0, 0};
        QTest::newRow("shift far below -n clears") << -1000 << QVector<qint16>{0, 0, 0, 0, 0};
    }
    void alignedCopy()
    {
        QFETCH(int, shift);
        QFETCH(QVector<qint16>, expected);
        SpikeRecord source;
        source.samples = {1, 2, 3, 4, 5};
        source.alignmentShift = shift;
        source.unit = 7;
        source.timestamp = 1234;
        SpikeRecord out;
        // out starts with 2 samples, yet ends with the source's 5, so the copy sizes out to the
        // source.
        out.samples = {9, 9};
        source.alignedCopy(out);
        QCOMPARE(out.samples, expected);
        QCOMPARE(out.unit, 7);
        QCOMPARE(out.timestamp, quint32(1234));
        QCOMPARE(out.alignmentShift, shift);
        // The copy leaves the source's samples unchanged.
        QCOMPARE(source.samples, (QVector<qint16>{1, 2, 3, 4, 5}));
    }

    void defaultHeaderIsZeroButValid()
    {
        const SpikeRecord record;
        QVERIFY(record.samples.isEmpty());
        // Filling with 0x55 shows that writeHeader writes every one of the 133 bytes.
        QByteArray bytes(SpikeRecord::HeaderSize, char(0x55));
        record.writeHeader(reinterpret_cast<uchar *>(bytes.data()));
        QByteArray expected(133, '\0');
        // Byte 128 holds valid, which defaults to true; every other default field writes as zero.
        expected[128] = 1;
        QCOMPARE(bytes, expected);
    }

    // Every field at its own offset, little-endian, checked against bytes
    // written out by hand.
    void headerLayout()
    {
        SpikeRecord r;
        r.timestamp = 0x01020304;
        r.pca[0] = 1.0;     // 0x3FF0000000000000
        r.pca[9] = -2.0;    // 0xC000000000000000
        r.peakValue = 100;
        r.valleyValue = -100;
        r.timeToMax = 3;
        r.timeToMin = 4;
        r.area = 0x7FFFFFFF;
        r.peakFwhm = 6;
        r.valleyFwhm = 7;
        r.alignmentShift = -3;
        r.unit = 2;
        r.previousUnit = -2;
        r.changeStamp = 0x0A0B0C0D;
        r.valid = false;
        r.spikeIndex = 0x11223344;
        QByteArray bytes(SpikeRecord::HeaderSize, '\0');
        r.writeHeader(reinterpret_cast<uchar *>(bytes.data()));

        // Each value is written low byte first. The ten pca doubles run from offset 4, so pca[9]
        // sits at 4 + 9·8 = 76.
        QCOMPARE(bytes.mid(0, 4), QByteArray::fromHex("04030201"));
        QCOMPARE(bytes.mid(4, 8), QByteArray::fromHex("000000000000f03f"));
        QCOMPARE(bytes.mid(76, 8), QByteArray::fromHex("00000000000000c0"));
        QCOMPARE(bytes.mid(84, 4), QByteArray::fromHex("64000000"));
        // -100 appears as its two's complement, 0xFFFFFF9C.
        QCOMPARE(bytes.mid(88, 4), QByteArray::fromHex("9cffffff"));
        QCOMPARE(bytes.mid(100, 4), QByteArray::fromHex("ffffff7f"));
        QCOMPARE(bytes.mid(112, 4), QByteArray::fromHex("fdffffff"));
        QCOMPARE(bytes.mid(116, 4), QByteArray::fromHex("02000000"));
        QCOMPARE(bytes.mid(120, 4), QByteArray::fromHex("feffffff"));
        QCOMPARE(bytes.mid(124, 4), QByteArray::fromHex("0d0c0b0a"));
        // The single byte of valid, false here, precedes spikeIndex at 129.
        QCOMPARE(bytes.at(128), '\0');
        QCOMPARE(bytes.mid(129, 4), QByteArray::fromHex("44332211"));

        SpikeRecord back;
        back.samples = {1, 2};
        // readHeader fills only the header fields and leaves samples as they were.
        back.readHeader(reinterpret_cast<const uchar *>(bytes.constData()));
        QByteArray again(SpikeRecord::HeaderSize, '\0');
        back.writeHeader(reinterpret_cast<uchar *>(again.data()));
        // Writing the read-back record reproduces the same 133 bytes.
        QCOMPARE(again, bytes);
        QCOMPARE(back.samples, (QVector<qint16>{1, 2}));
        QCOMPARE(back.valleyValue, -100);
        QCOMPARE(back.pca[9], -2.0);
    }

    void copyFieldsLeavesSamples()
    {
        SpikeRecord a;
        a.unit = 3;
        a.spikeIndex = 9;
        a.pca[4] = 0.5;
        a.samples = {1, 2, 3};
        SpikeRecord b;
        b.samples = {7};
        // copyFields copies the header fields into b but keeps b's own samples.
        a.copyFields(b);
        QCOMPARE(b.unit, 3);
        QCOMPARE(b.spikeIndex, 9);
        QCOMPARE(b.pca[4], 0.5);
        QCOMPARE(b.samples, QVector<qint16>{7});
    }
};

QTEST_GUILESS_MAIN(TestSpikeRecord)
#include "tst_SpikeRecord.moc"

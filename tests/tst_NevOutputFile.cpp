// The NEV writer: byte-exact headers and packets, read back by the reader.
#include "files/NevInputFile.h"
#include "files/NevOutputFile.h"
#include "files/SpikeRecord.h"
#include "model/ChannelConfigModel.h"
#include "support/ChannelRows.h"
#include "support/LeBytes.h"
#include "support/NevFileWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Builds count samples from first, step apart; a negative step gives a falling ramp.
QVector<qint16> ramp(int count, int first, int step)
{
    QVector<qint16> w;
    for (int i = 0; i < count; ++i)
        w << qint16(first + step * i);
    return w;
}

NevOutputFile::ExtendedHeader record(const QByteArray &bytes)
{
    NevOutputFile::ExtendedHeader h{};
    // bytes must hold at least 32 bytes; exactly the first 32 are copied.
    std::memcpy(h.data(), bytes.constData(), 32);
    return h;
}

QByteArray bytesOf(const NevOutputFile::ExtendedHeader &h)
{
    return QByteArray(h.data(), 32);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An empty array stands for a file that could not be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setTimeOrigin(const QStringList &fields)
{
    // The time origin sits in the shared configuration model, and prepareHeader picks it up from
    // there, so it must be set before a header is prepared.
    ChannelConfigModel::instance()->setRootValue(RootData::KeyTimeOrigin, fields, Qt::UserRole);
}

} // namespace

class TestNevOutputFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Channels 3 and 5 of eight, with values chosen so that every field
    // shows, including ones beyond their field's range.
    static void setUpChannels()
    {
        // Electrodes are row + 1, so rows 3 and 5 become electrodes 4 and 6 in the records below.
        ChannelRows::reset(8);
        for (int row = 0; row < 8; ++row)
            ChannelRows::set(row, ColElectrode, row + 1);
        const struct
        {
            int row, connector, pin, threshold, t1, t2, tEnergy, units;
            const char *name;
            int cutoff, hpOrder, fileCutoff, order, type;
        } rows[] = {
            {3, 2, 7, 0, -50, 40, 900, 3, "Channel 3 with a long label", 250, 4, 7500, 3, 1},
            {5, 300, 9, 3, -40000, -60, 70000, 2, "ch5", 200, 2, 0, 0, 0},
        };
        for (const auto &r : rows) {
            ChannelRows::set(r.row, ColConnector, r.connector);
            ChannelRows::set(r.row, ColPin, r.pin);
            ChannelRows::set(r.row, ColThreshold, r.threshold);
            ChannelRows::set(r.row, ColT1, r.t1);
            ChannelRows::set(r.row, ColT2, r.t2);
            ChannelRows::set(r.row, ColTEnergy, r.tEnergy);
            ChannelRows::set(r.row, ColNbrUnitsToSort, r.units);
            ChannelRows::set(r.row, ColName, QString::fromLatin1(r.name));
            ChannelRows::set(r.row, ColCutoffFreq, r.cutoff);
            ChannelRows::set(r.row, ColHpOrder, r.hpOrder);
            ChannelRows::set(r.row, ColFileCutoffFreq, r.fileCutoff);
            ChannelRows::set(r.row, ColOrder, r.order);
            ChannelRows::set(r.row, ColType, r.type);
            // The model keeps values beyond a field's range as given, so saturation happens only
            // when the writer builds its records.
            QCOMPARE(ChannelRows::get(r.row, ColT1).toInt(), r.t1);
            QCOMPARE(ChannelRows::get(r.row, ColConnector).toInt(), r.connector);
            QCOMPARE(ChannelRows::get(r.row, ColTEnergy).toInt(), r.tEnergy);
        }
        setTimeOrigin({"2021", "3", "2", "17", "8", "5", "59", "123"});
    }

    // The six records the writer makes for channels 3 and 5 (electrodes 4 and
    // 6), with a spike width of `width` samples.
    static QVector<QByteArray> ownHeaders(int width)
    {
        // Each channel gives a waveform, a label and a filter record, in that order; width is
        // (packet size - 8) / 2, so 48 for 104 bytes and 124 for 256.
        return {
            LeBytes().text("NEUEVWAV", 8).u16(4).u8(2).u8(7).u16(250).u16(0).i16(-50).i16(-32767)
                .u8(3).u8(2).u16(quint16(width)).zeros(8).bytes(),
            LeBytes().text("NEUEVLBL", 8).u16(4).text("Channel 3 with ", 16).zeros(6).bytes(),
            LeBytes().text("NEUEVFLT", 8).u16(4).u32(250).u32(4).u16(1).u32(7500).u32(3).u16(1).zeros(2).bytes(),
            LeBytes().text("NEUEVWAV", 8).u16(6).u8(255).u8(9).u16(250).u16(65535).i16(-32768).i16(-60)
                .u8(2).u8(2).u16(quint16(width)).zeros(8).bytes(),
            LeBytes().text("NEUEVLBL", 8).u16(6).text("ch5", 16).zeros(6).bytes(),
            LeBytes().text("NEUEVFLT", 8).u16(6).u32(200).u32(2).u16(1).u32(0).u32(0).u16(0).zeros(2).bytes(),
        };
    }

    static QByteArray mainHeader(int extendedHeaders, quint32 packetSize, const QVector<quint16> &origin)
    {
        LeBytes b;
        // The fields add up to the 336-byte basic header: 8 + 2 + 2 + 4 + 4 + 4 + 4 + 16 + 288 +
        // 4.
        b.text("NEURALEV", 8).u8(2).u8(3).u16(0).u32(quint32(336 + 32 * extendedHeaders)).u32(packetSize);
        // prepareHeader takes 20000 before 30000, but the header stores 30000 first.
        b.u32(30000).u32(20000);
        for (quint16 v : origin)
            b.u16(v);
        b.zeros(32 + 256).i32(extendedHeaders);
        return b.bytes();
    }

private slots:
    void headersAndPacketsByteExact();
    void mergeKeepsOwnHeadersAndCarriesOthers();
    void packetIdsUniqueInRange_data();
    void packetIdsUniqueInRange();
    void moreChannelsThanPacketIds();
    void timeOrigin_data();
    void timeOrigin();
};

void TestNevOutputFile::headersAndPacketsByteExact()
{
    setUpChannels();
    const QString path = m_dir.filePath("exact.nev");
    NevOutputFile w(path);
    // Three records for each of the two channels gives 336 + 32 * 6 bytes of headers.
    w.prepareHeader({3, 5}, 20000, 30000, 104);
    w.setChannels({3, 5});
    QCOMPARE(w.version(), QString("2.3"));
    QCOMPARE(w.headerSize(), 336 + 32 * 6);
    QVERIFY2(w.writeMainHeader(), qPrintable(w.errorText()));
    QVERIFY2(w.writeExtendedHeaders(), qPrintable(w.errorText()));
    // Appending puts the packets right after the headers already written.
    QVERIFY2(w.openForPackets(QIODevice::WriteOnly | QIODevice::Append), qPrintable(w.errorText()));

    const QVector<qint16> full = ramp(48, -70, 3);
    // Row 5 is written as electrode 6, unit 2, at timestamp 10, as the expected packets below
    // show.
    QVERIFY(w.writePacket(SavedSpike{5, 2, 10}, full));
    const QByteArray event = LeBytes().u32(15).u16(0).u16(0).raw(QByteArray(96, 'e')).bytes();
    QVERIFY(w.writePacket(event.constData(), event.size()));
    // Short waveform filled up, unit beyond a byte held at 254 (255 would read as invalid).
    QVERIFY(w.writePacket(SavedSpike{3, 300, 20}, ramp(10, 5, 1)));
    // Longer waveform cut; the largest 32-bit timestamp still fits.
    QVERIFY(w.writePacket(SavedSpike{3, 1, 0xFFFFFFFFu}, ramp(60, 100, -1)));
    // A short event packet is filled up to the packet size.
    const QByteArray shortEvent = LeBytes().u32(16).u16(65535).u16(0).raw("abcd").bytes();
    QVERIFY(w.writePacket(shortEvent.constData(), shortEvent.size()));
    // Timestamps beyond 32 bits and channels that are not saved are refused.
    QVERIFY(!w.writePacket(SavedSpike{3, 1, 0x100000000ull}, full));
    // A timestamp of 2^32 is one past the largest that fits.
    QVERIFY(w.errorText().contains("beyond"));
    // Row 4 is not among the saved channels, so its spike is refused.
    QVERIFY(!w.writePacket(SavedSpike{4, 1, 30}, full));
    w.closePackets();
    QVERIFY(w.finish());

    NevFileWriter packets;
    packets.addSpike(10, 6, 2, full);
    packets.packets += event;
    packets.addSpike(20, 4, 254, ramp(10, 5, 1));
    packets.addSpike(0xFFFFFFFFu, 4, 1, ramp(60, 100, -1));
    // The short event is padded with zeros to the 104-byte packet size.
    packets.packets += shortEvent + QByteArray(104 - shortEvent.size(), '\0');

    QByteArray expected = mainHeader(6, 104, {2021, 3, 2, 17, 8, 5, 59, 123});
    for (const QByteArray &h : ownHeaders(48))
        expected += h;
    expected += packets.packets;
    const QByteArray actual = readAll(path);
    QCOMPARE(actual.size(), expected.size());
    // Bytes are compared one by one so a failure names the first byte that differs.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(actual[i] == expected[i], qPrintable(QString("byte %1").arg(i)));

    // The reader gives every spike back to its channel.
    NevInputFile r(path);
    QVERIFY2(r.readHeaders(), qPrintable(r.errorText()));
    QCOMPARE(r.channelCount(), 2);
    QCOMPARE(r.channelList().at(0).label, QString("Channel 3 with "));
    QCOMPARE(r.channelList().at(0).electrodeId, 4);
    QCOMPARE(r.channelList().at(1).label, QString("ch5"));
    QCOMPARE(r.channelList().at(1).connector, 255);
    QCOMPARE(r.packetSize(), 104);
    QVERIFY(r.openFile());
    QVERIFY(r.seekPosition(-1));
    const struct
    {
        quint32 ts;
        int channel, unit;
        QVector<qint16> wave;
    } spikes[] = {
        {10, 1, 2, full},
        {20, 0, 254, ramp(10, 5, 1) + QVector<qint16>(38, 0)},
        {0xFFFFFFFFu, 0, 1, ramp(48, 100, -1)},
    };
    QByteArray wave(96, '\0');
    for (const auto &s : spikes) {
        SpikeRecord rec;
        int channel = -2;
        QVERIFY(r.readSpike(rec, wave.data(), channel));
        QCOMPARE(rec.timestamp, s.ts);
        QCOMPARE(channel, s.channel);
        QCOMPARE(rec.unit, s.unit);
        QVERIFY(rec.valid);
        QVector<qint16> samples(48);
        std::memcpy(samples.data(), wave.constData(), 96);
        QCOMPARE(samples, s.wave);
    }
}

void TestNevOutputFile::mergeKeepsOwnHeadersAndCarriesOthers()
{
    setUpChannels();
    // The recording: waveform, label and filter records of electrodes 1-8
    // (channels 0-7) and two records of other kinds.
    QVector<NevOutputFile::ExtendedHeader> recording;
    // Records of other kinds are carried over unchanged.
    const QByteArray digital = LeBytes().text("DIGLABEL", 8).text("serial", 16).zeros(8).bytes();
    const QByteArray comment = LeBytes().text("NEUEVCMT", 8).u16(4).zeros(22).bytes();
    recording << record(digital);
    for (quint16 e = 1; e <= 8; ++e) {
        recording << record(NevFileWriter::waveformHeader(e, 1, quint8(e), 0))
                  << record(NevFileWriter::labelHeader(e, "rec" + QByteArray::number(e)))
                  << record(NevFileWriter::filterHeader(e));
    }
    recording << record(comment);

    const QString path = m_dir.filePath("merged.nev");
    NevOutputFile w(path);
    w.prepareHeader({3, 5}, 20000, 30000, 104);
    w.setChannels({3, 5});
    w.mergeExtendedHeaders(recording);
    // The packet size is changed after merging, and the writer's own records still take the new
    // width of 124.
    w.setPacketSize(256); // longer event packets widen the saved waveforms

    QVector<QByteArray> expected = ownHeaders(124);
    for (const NevOutputFile::ExtendedHeader &h : recording) {
        // The electrode id is the little-endian 16-bit field at bytes 8 and 9.
        const quint16 electrode = quint16(quint8(h[8]) | quint8(h[9]) << 8);
        // NEUEV records other than comments for electrodes 4 and 6 give way to the writer's own;
        // every other record follows in its order.
        const bool replaced = QByteArray(h.data(), 5) == "NEUEV" && QByteArray(h.data(), 8) != "NEUEVCMT"
            && (electrode == 4 || electrode == 6);
        if (!replaced)
            expected << bytesOf(h);
    }
    // 26 recording records, less the 6 replaced, plus the 6 own ones gives 26.
    QCOMPARE(expected.size(), 26);
    QCOMPARE(w.extendedHeaders().size(), 26);
    for (int i = 0; i < 26; ++i)
        QVERIFY2(bytesOf(w.extendedHeaders().at(i)) == expected.at(i), qPrintable(QString("record %1").arg(i)));
    QCOMPARE(w.headerSize(), 336 + 32 * 26);

    QVERIFY(w.writeMainHeader());
    QVERIFY(w.writeExtendedHeaders());
    // finish succeeds with no packets written, leaving just the headers.
    QVERIFY(w.finish());
    QByteArray image = mainHeader(26, 256, {2021, 3, 2, 17, 8, 5, 59, 123});
    for (const QByteArray &h : expected)
        image += h;
    QCOMPARE(readAll(path), image);

    NevInputFile r(path);
    QVERIFY(r.readHeaders());
    QCOMPARE(r.channelCount(), 8);
    QCOMPARE(r.channelOfElectrode(4), 0);
    QCOMPARE(r.channelOfElectrode(6), 1);
    // The two own channels come first, so electrode 1 of the recording becomes channel 2.
    QCOMPARE(r.channelOfElectrode(1), 2);
}

void TestNevOutputFile::packetIdsUniqueInRange_data()
{
    QTest::addColumn<QVector<int>>("electrodes");
    QTest::addColumn<QVector<int>>("ids");
    QTest::newRow("unique valid electrodes kept") << QVector<int>{4, 6, 2048} << QVector<int>{4, 6, 2048};
    // Both copies of a shared electrode give way: the ids kept stay, and the others take the
    // lowest free ids, here 2 and 3.
    QTest::newRow("shared electrode reassigned") << QVector<int>{5, 5, 1} << QVector<int>{2, 3, 1};
    // Ids must lie in 1 to 2048, so 0, 2049 and 70000 are each given a free id.
    QTest::newRow("zero and beyond 2048") << QVector<int>{0, 2049, 1, 70000} << QVector<int>{2, 3, 1, 4};
    QTest::newRow("free ids skip kept ones") << QVector<int>{0, 1, 2, 0} << QVector<int>{3, 1, 2, 4};
}

void TestNevOutputFile::packetIdsUniqueInRange()
{
    QFETCH(QVector<int>, electrodes);
    QFETCH(QVector<int>, ids);
    ChannelRows::reset(electrodes.size());
    QVector<qint32> rows;
    for (int row = 0; row < electrodes.size(); ++row) {
        ChannelRows::set(row, ColElectrode, electrodes.at(row));
        rows << row;
    }
    NevOutputFile w(m_dir.filePath("ids.nev"));
    w.prepareHeader(rows, 30000, 30000, 104);
    w.setChannels(rows);
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(w.packetId(row), ids.at(row));
        // Each of the channel's three records names the same id.
        for (int k = 0; k < 3; ++k) {
            // A channel's three records come in row order, so the records of row r start at 3 * r.
            const auto &h = w.extendedHeaders().at(3 * row + k);
            QCOMPARE(int(quint8(h[8]) | quint8(h[9]) << 8), ids.at(row));
        }
    }
}

void TestNevOutputFile::moreChannelsThanPacketIds()
{
    ChannelRows::reset(2049);
    QVector<qint32> rows;
    for (int row = 0; row < 2049; ++row)
        rows << row;
    const QString path = m_dir.filePath("toomany.nev");
    NevOutputFile w(path);
    w.prepareHeader(rows, 30000, 30000, 104);
    w.setChannels(rows);
    // With 2049 channels and only 2048 ids, the main header is refused and no file is created.
    QVERIFY(!w.writeMainHeader());
    QVERIFY(w.errorText().contains("2048"));
    QVERIFY(!QFile::exists(path));
}

void TestNevOutputFile::timeOrigin_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVector<quint16>>("stored");
    QTest::newRow("eight fields") << QStringList{"2019", "12", "0", "31", "23", "59", "58", "999"}
                                  << QVector<quint16>{2019, 12, 0, 31, 23, 59, 58, 999};
    // Fewer than eight fields store all zeros rather than a partial time.
    QTest::newRow("seven fields give zeros") << QStringList{"2019", "12", "0", "31", "23", "59", "58"}
                                             << QVector<quint16>(8, 0);
    // Values saturate to the 16-bit range: 70000 becomes 65535 and -5 becomes 0.
    QTest::newRow("beyond 16 bits saturated") << QStringList{"70000", "-5", "0", "1", "1", "1", "1", "1"}
                                              << QVector<quint16>{65535, 0, 0, 1, 1, 1, 1, 1};
}

void TestNevOutputFile::timeOrigin()
{
    QFETCH(QStringList, fields);
    QFETCH(QVector<quint16>, stored);
    ChannelRows::reset(1);
    setTimeOrigin(fields);
    NevOutputFile w(m_dir.filePath("origin.nev"));
    w.prepareHeader({0}, 20000, 30000, 104);
    // setChannels is not called, so the expected header counts no extended records; only the time
    // origin fields vary from row to row.
    QCOMPARE(w.mainHeader(), mainHeader(0, 104, stored));
}

QTEST_GUILESS_MAIN(TestNevOutputFile)
#include "tst_NevOutputFile.moc"

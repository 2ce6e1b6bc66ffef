// The NSx reader on byte-exact images of both forms.
#include "files/NSxInputFile.h"
#include "support/FixtureDir.h"
#include "support/LeBytes.h"
#include "support/NsxFileWriter.h"
#include "support/SyntheticRecording.h"

#include <QtTest>

using PauseMap = QMap<qint64, qint64>;
// Registering the map type lets pauses_data use it as a column and pauses fetch it with QFETCH.
Q_DECLARE_METATYPE(PauseMap)

namespace {

// Recording position of gap-free index `index`: every pause whose start
// (key - length) has been reached pushes the index on by its length.
qint64 positionOfIndex(const PauseMap &pauses, qint64 index)
{
    // Keys come out in ascending order, and p grows as it goes, so each later pause is checked
    // against the position already pushed on. With {1000:1000, 2000:900} and index 100, the first
    // pause starts at 0, so p becomes 1100; the second starts at 2000 - 900 = 1100, which is
    // reached, so p becomes 2000, the second packet's timestamp.
    qint64 p = index;
    for (auto it = pauses.begin(); it != pauses.end(); ++it)
        if (it.key() - it.value() <= p)
            p += it.value();
    return p;
}

} // namespace

class TestNSxInputFile : public QObject
{
    Q_OBJECT

    FixtureDir m_dir;

    // Each image is written into the fixture directory under the ns5 suffix, and the returned path
    // is what the reader opens.
    QString write(const QByteArray &image) { return m_dir.write(image, "ns5"); }

    // The assertions below rely on rampPacket's values: channel 0 holds the frame index and
    // channel 1 holds 1000 plus it, so frame 90 reads 90 and 1090.
    static NsxFileWriter twoChannels()
    {
        NsxFileWriter w;
        w.channels = NsxFileWriter::numberedChannels(2);
        return w;
    }

private slots:
    void headerFields()
    {
        NsxFileWriter w = twoChannels();
        w.major = 2;
        w.minor = 3;
        w.timeResolution = 30000;
        // The label is 20 characters long, but the reader gives back only its first 15.
        w.channels[0].label = "a-very-long-label-16";
        w.channels[0].electrodeId = 17;
        w.channels[0].connector = 2;
        w.channels[0].pin = 9;
        w.channels[0].lowPassFrequency = 7500000;
        w.channels[0].lowPassOrder = 3;
        w.channels[0].lowPassType = -1;
        w.packets << w.rampPacket(0, 0, 10);
        NSxInputFile f(write(w.packetForm()));
        QVERIFY2(f.readHeaders(), qPrintable(f.errorText()));
        // readHeaders parses the headers but does not leave the file open; reads need openFile.
        QVERIFY(!f.isOpen());
        QCOMPARE(f.version(), QString("2.3"));
        QCOMPARE(f.timestampResolution(), 30000);
        QCOMPARE(f.channelCount(), 2);
        QCOMPARE(f.timeOrigin(), QDateTime(QDate(2016, 1, 1), QTime(9, 30, 15)));
        // The time origin compares equal to a time with no milliseconds, so the 250 of the last
        // field and the third field (5) show only in the raw fields.
        QCOMPARE(f.timeOriginFields(), (QStringList{"2016", "1", "5", "1", "9", "30", "15", "250"}));
        QVERIFY(f.hasData());
        QVERIFY(f.hasContinuousSamples());
        QVERIFY(!f.hasSpikeData());
        QCOMPARE(int(f.formatCode()), int(NsxFormat));

        const QList<InputChannelInfo> list = f.channelList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].label, QString("a-very-long-lab"));
        QCOMPARE(list[0].electrodeId, qint64(17));
        QCOMPARE(list[0].connector, qint64(2));
        QCOMPARE(list[0].pin, qint64(9));
        QCOMPARE(list[0].cutoffFrequency, qint64(7500000));
        QCOMPARE(list[0].filterOrder, qint64(3));
        QCOMPARE(list[0].filterType, qint64(-1));
        QCOMPARE(list[1].label, QString("elec2"));
        QVERIFY(!list[1].hasContinuous && !list[1].hasSpikeChannel && !list[1].hasSpikes);
        // Channel indices past the last channel, or negative, count 0 samples and are not an
        // error.
        QCOMPARE(f.channelSampleCount(1), qint64(10));
        QCOMPARE(f.channelSampleCount(2), qint64(0));
        QCOMPARE(f.channelSampleCount(-1), qint64(0));
    }

    // Packets of 100, 0 and 50 frames: the empty one leaves no index entry and
    // reads run straight across the packet borders.
    void readsAcrossPacketBorders()
    {
        NsxFileWriter w = twoChannels();
        // Packets are (timestamp, first ramp value, frames); the middle packet sits at the same
        // timestamp as the third and holds nothing.
        w.packets << w.rampPacket(0, 0, 100) << w.rampPacket(100, 100, 0) << w.rampPacket(100, 100, 50);
        NSxInputFile f(write(w.packetForm()));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.channelSampleCount(0), qint64(150));
        QCOMPARE(f.length(), qint64(150));

        QVERIFY(f.openFile());
        QVector<short> out(200, -1);
        // Frames 90 to 109 span the border at 100, so ten come from the first packet and ten from
        // the third.
        QCOMPARE(f.readChannel(1, out.data(), 90, 20), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(out[i], short(1000 + 90 + i));
        // After a read the position is its start plus the count: 90 + 20 = 110.
        QCOMPARE(f.currentPosition(), qint64(110));
        // Continuing where the last read stopped, up to the end of the file.
        QCOMPARE(f.readChannel(0, out.data(), 110, 100), 40);
        QCOMPARE(out[0], short(110));
        QCOMPARE(out[39], short(149));
        QVERIFY(f.errorText().isEmpty());
        // Backwards and whole.
        QCOMPARE(f.readChannel(0, out.data(), 0, 150), 150);
        for (int i = 0; i < 150; ++i)
            QCOMPARE(out[i], short(i));
        // Starting at the end gives 0, and so does a channel that does not exist; neither sets an
        // error text.
        QCOMPARE(f.readChannel(0, out.data(), 150, 10), 0);
        QCOMPARE(f.readChannel(2, out.data(), 0, 10), 0);
        QVERIFY(f.errorText().isEmpty());

        QVector<short> a(30), b(30);
        // Buffers pair with channels by position, in any channel order: a gets channel 1 from 1085
        // to 1114, and b[15] is channel 0 at frame 100.
        QCOMPARE(f.readChannels({1, 0}, {a.data(), b.data()}, 85, 30), 30);
        QCOMPARE(a[0], short(1085));
        QCOMPARE(a[29], short(1114));
        QCOMPARE(b[15], short(100));
        f.close();
    }

    void pauses_data()
    {
        QTest::addColumn<quint32>("period");
        QTest::addColumn<QVector<quint32>>("timestamps");
        QTest::addColumn<PauseMap>("expected");
        QTest::addColumn<qint64>("length");
        // Two packets of 100 and 50 frames each row.
        QTest::newRow("contiguous from 0") << 1u << QVector<quint32>{0, 100} << PauseMap{{100, 0}} << qint64(150);
        QTest::newRow("pause of 900") << 1u << QVector<quint32>{0, 1000} << PauseMap{{1000, 900}} << qint64(1050);
        QTest::newRow("first packet at 1000 and a pause")
            << 1u << QVector<quint32>{1000, 2000} << PauseMap{{1000, 1000}, {2000, 900}} << qint64(2050);
        // The length rule holds here too: 150 frames plus the pause of 2 gives 152.
        QTest::newRow("period 3, contiguous ticks") << 3u << QVector<quint32>{0, 300} << PauseMap{{300, 2}} << qint64(152);
        // The second packet's 4000 lies before the 5100 where the first one ends, so it adds no
        // entry; only the first packet's offset of 5000 counts.
        QTest::newRow("timestamp going backwards gives no pause")
            << 1u << QVector<quint32>{5000, 4000} << PauseMap{{5000, 5000}} << qint64(5150);
        // The pause and the length pass 32 bits (0xFFFFFFFF + 50), which is why both are held as
        // qint64.
        QTest::newRow("largest timestamps") << 1u << QVector<quint32>{0, 0xFFFFFFFFu}
                                            << PauseMap{{0xFFFFFFFFll, 0xFFFFFFFFll - 100}} << qint64(0xFFFFFFFFll + 50);
    }
    void pauses()
    {
        QFETCH(quint32, period);
        QFETCH(QVector<quint32>, timestamps);
        QFETCH(PauseMap, expected);
        QFETCH(qint64, length);
        NsxFileWriter w = twoChannels();
        // The writer's sample period sets how many timestamp ticks one frame spans.
        w.period = period;
        w.packets << w.rampPacket(timestamps[0], 0, 100) << w.rampPacket(timestamps[1], 100, 50);
        NSxInputFile f(write(w.packetForm()));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.pauses(), expected);
        QCOMPARE(f.length(), length);
        QCOMPARE(f.channelSampleCount(0), qint64(150));
    }

    // A recording that starts at timestamp 1000 and pauses: mapping each
    // stored sample through the pauses lands it on its own timestamp.
    void positionsPausesAndTimesAgree()
    {
        SyntheticRecording::Options o;
        o.channels = 3;
        o.samples = 600;
        o.spikesPerUnit = 2;
        const SyntheticRecording rec(o);
        // Packet timestamps here are what positionOfIndex must reproduce from the reader's pause
        // map.
        const NsxFileWriter w = rec.nsx(1000, {250, 100, 250}, {777, 0});
        NSxInputFile f(write(w.packetForm()));
        QVERIFY(f.readHeaders());
        const PauseMap pauses = f.pauses();
        qint64 index = 0;
        for (const NsxFileWriter::Packet &p : w.packets) {
            QCOMPARE(positionOfIndex(pauses, index), qint64(p.timestamp));
            // Samples are stored interleaved over the three channels, so dividing by 3 gives the
            // packet's frames.
            index += p.samples.size() / 3;
        }
        const NsxFileWriter::Packet &last = w.packets.last();
        // The last stored frame maps to the last packet's timestamp plus its frame count minus
        // one, so no pause falls inside a packet.
        QCOMPARE(positionOfIndex(pauses, index - 1), qint64(last.timestamp + last.samples.size() / 3 - 1));
        // The length is one past the recording position of the last frame.
        QCOMPARE(f.length(), qint64(last.timestamp + last.samples.size() / 3));
    }

    void synthetic()
    {
        SyntheticRecording::Options o;
        o.channels = 5;
        o.samples = 70000;      // several read blocks
        const SyntheticRecording rec(o);
        const NsxFileWriter w = rec.nsx(0, {30000, 1, 39999}, {10, 20});
        NSxInputFile f(write(w.packetForm()));
        QVERIFY(f.readHeaders());
        QVERIFY(f.openFile());
        QVector<short> out(int(o.samples));
        for (int c = 0; c < o.channels; ++c) {
            QCOMPARE(f.readChannel(c, out.data(), 0, int(o.samples)), int(o.samples));
            // Each channel must match the synthetic source sample for sample, across every packet
            // border and read block.
            QVERIFY(std::equal(out.begin(), out.end(), rec.channel(c).begin()));
        }
        f.close();
    }

    void singleBlock()
    {
        QVector<qint16> samples;
        for (int i = 0; i < 2000; ++i)
            samples << qint16(i);
        // The 2000 samples are interleaved over four channels, which gives 500 frames per channel.
        NSxInputFile f(write(NsxFileWriter::singleBlockForm(3, {1, 2, 33, 64}, samples)));
        QVERIFY2(f.readHeaders(), qPrintable(f.errorText()));
        QCOMPARE(f.version(), QString("2.1"));
        QCOMPARE(f.timestampResolution(), 30000);
        QCOMPARE(f.channelCount(), 4);
        QCOMPARE(f.channelSampleCount(3), qint64(500));
        QCOMPARE(f.length(), qint64(500));
        // This form has no packet timestamps, so there are no pauses and no time origin.
        QVERIFY(f.pauses().isEmpty());
        QVERIFY(!f.timeOrigin().isValid());
        const QList<InputChannelInfo> list = f.channelList();
        QCOMPARE(list.size(), 4);
        const QVector<int> connectors{0, 0, 1, 1};
        const QVector<int> pins{0, 1, 0, 31};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list[i].label, QStringLiteral("Chan %1").arg(i));
            QCOMPARE(list[i].electrodeId, qint64(i));
            // The expected connector and pin match splitting each id minus one by 32: id 64 gives
            // 63 / 32 = 1 and 63 % 32 = 31.
            QCOMPARE(list[i].connector, qint64(connectors[i]));
            QCOMPARE(list[i].pin, qint64(pins[i]));
        }
        QVERIFY(f.openFile());
        QVector<short> out(10);
        // Only frames 498 and 499 remain of 500, so 2 are read.
        QCOMPARE(f.readChannel(2, out.data(), 498, 10), 2);
        // Interleaved storage makes frame f of channel c equal to f * 4 + c.
        QCOMPARE(out[0], short(498 * 4 + 2));
        QCOMPARE(out[1], short(499 * 4 + 2));
        QVERIFY(f.errorText().isEmpty());
        f.close();
    }

    // A header that still declares 0 points counts every frame to the end.
    void singlePacketWithoutPointCount()
    {
        NsxFileWriter w = twoChannels();
        NsxFileWriter::Packet p = w.rampPacket(0, 0, 40);
        // A declared point count of 0 leaves the reader to count the frames up to the end of the
        // file.
        p.declaredPoints = 0;
        w.packets << p;
        NSxInputFile f(write(w.packetForm()));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.channelSampleCount(0), qint64(40));
        QVERIFY(f.openFile());
        QVector<short> out(50);
        QCOMPARE(f.readChannel(1, out.data(), 0, 50), 40);
        QCOMPARE(out[39], short(1039));
        f.close();
    }

    // A packet declaring more frames than the file holds counts what is there.
    void framesClampedToTheFile()
    {
        NsxFileWriter w = twoChannels();
        NsxFileWriter::Packet p = w.rampPacket(0, 0, 30);
        p.declaredPoints = 1000000;
        w.packets << w.rampPacket(0, 0, 10) << p;
        // The second packet starts at timestamp 10, right after the first packet's ten frames, so
        // there is no pause between them.
        w.packets[1].timestamp = 10;
        QByteArray image = w.packetForm();
        // One frame of two 16-bit channels is 4 bytes, so 6 bytes is one frame and a half; 28 of
        // the 30 frames stay whole.
        image.chop(6);      // the last frame and a half are missing
        NSxInputFile f(write(image));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.channelSampleCount(0), qint64(10 + 28));
        QCOMPARE(f.length(), qint64(38));
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("error");
        const QString mainHeader = "Unable to read main header in file";
        const QString version = "Error: File versions before 2.1 are not supported";
        NsxFileWriter w = twoChannels();
        w.packets << w.rampPacket(0, 0, 10);
        const QByteArray good = w.packetForm();
        auto patched = [&](int offset, quint32 value) {
            QByteArray b = good;
            LeBytes::patchU32(b, offset, value);
            return b;
        };
        // Empty and foreign data fail at the type string, so they report the version message
        // rather than the header one.
        QTest::newRow("empty") << QByteArray() << version;
        QTest::newRow("nonsense") << QByteArray("this is not a recording at all") << version;
        QTest::newRow("older type string") << QByteArray("NEURALSD").append(400, '\0') << version;
        QTest::newRow("truncated basic header") << good.left(200) << mainHeader;
        // The basic header of the packet form is 314 bytes, and each channel header is 66 bytes;
        // the values below derive from these.
        QTest::newRow("bytes in headers below 314") << patched(NsxFileWriter::BytesInHeaders, 300) << mainHeader;
        QTest::newRow("bytes in headers beyond the file")
            << patched(NsxFileWriter::BytesInHeaders, 314 + 66 * 1000) << mainHeader;
        QTest::newRow("bytes in headers not whole records")
            << patched(NsxFileWriter::BytesInHeaders, 314 + 66 * 2 - 1) << mainHeader;
        QTest::newRow("no channels") << patched(NsxFileWriter::ChannelCount, 0) << mainHeader;
        // Three channels are declared while the headers hold only two.
        QTest::newRow("more channels than headers") << patched(NsxFileWriter::ChannelCount, 3) << mainHeader;
        QTest::newRow("huge channel count") << patched(NsxFileWriter::ChannelCount, 0xFFFFFFFF) << mainHeader;
        // The cut falls 20 bytes into the second channel header.
        QTest::newRow("truncated extended headers") << good.left(314 + 66 + 20) << mainHeader;
        const QByteArray block = NsxFileWriter::singleBlockForm(1, {1, 2}, {1, 2, 3, 4});
        QTest::newRow("single block truncated header") << block.left(20) << mainHeader;
        QByteArray noChannels = block;
        // In the single-block form the channel count sits at byte offset 28.
        LeBytes::patchU32(noChannels, 28, 0);
        QTest::newRow("single block without channels") << noChannels << mainHeader;
        QByteArray manyChannels = block;
        LeBytes::patchU32(manyChannels, 28, 1000);
        QTest::newRow("single block ids beyond the file") << manyChannels << mainHeader;
    }
    void malformed()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, error);
        NSxInputFile f(write(image));
        QVERIFY(!f.readHeaders());
        QCOMPARE(f.errorText(), error);
        QVERIFY(!f.isOpen());
    }

    // A packet walk that stops before the end of the file at anything but a
    // packet header refuses the file: keeping the packets before the damage
    // would drop the rest of the recording without a word.
    void damagedData_data()
    {
        QTest::addColumn<int>("damagedPacket");
        QTest::addColumn<quint8>("headerByte");
        QTest::newRow("second of three packets") << 1 << quint8(0);
        QTest::newRow("third of three packets") << 2 << quint8(2);
        QTest::newRow("first packet") << 0 << quint8(0);
    }
    void damagedData()
    {
        QFETCH(int, damagedPacket);
        QFETCH(quint8, headerByte);
        NsxFileWriter w = twoChannels();
        w.packets << w.rampPacket(0, 0, 10) << w.rampPacket(10, 10, 10) << w.rampPacket(20, 20, 10);
        QByteArray image = w.packetForm();
        // Each packet is a 9-byte header plus 10 frames of 2 channels of 2 bytes, 49 bytes in all.
        const int packetBytes = 9 + 10 * 2 * 2;
        // This overwrites the first header byte of the chosen packet, so the walk meets something
        // other than a packet header there.
        image[NsxFileWriter::BasicHeaderSize + 2 * NsxFileWriter::ChannelHeaderSize + damagedPacket * packetBytes] =
            char(headerByte);
        const QString path = write(image);
        NSxInputFile f(path);
        QVERIFY(!f.readHeaders());
        // The message names both the file and the damage, even when the first packet is the one
        // hit.
        QVERIFY2(f.errorText().contains(path) && f.errorText().contains("damaged"), qPrintable(f.errorText()));
        QVERIFY(!f.isOpen());
    }

    // The sample rate is resolution / period: a period of 0 gives none.
    void zeroPeriodRefused()
    {
        NsxFileWriter w = twoChannels();
        w.period = 0;
        w.packets << w.rampPacket(0, 0, 10);
        const QString packetPath = write(w.packetForm());
        NSxInputFile packet(packetPath);
        QVERIFY(!packet.readHeaders());
        // The packet form refuses with the full message naming the path; the single-block form
        // below is checked only for the word "period".
        QCOMPARE(packet.errorText(),
                 QString("The sample period of %1 is 0: the file gives no sample rate.").arg(packetPath));

        NSxInputFile block(write(NsxFileWriter::singleBlockForm(0, {1, 2}, {1, 2, 3, 4})));
        QVERIFY(!block.readHeaders());
        QVERIFY(block.errorText().contains("period"));
    }

    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<QString>("error");
        const QString dataHeader = "Error Reading nsx file. Expected an Nsx22DataHdr.";
        QTest::newRow("foreign byte where a packet header belongs, written after opening")
            << QByteArray::fromHex("07000000000000000000aaaa") << 0 << 20 << dataHeader;
        // Cutting 2 bytes leaves half of the last frame, so 19 frames are read and the error is
        // set.
        QTest::newRow("file cut after the headers were read, mid-frame") << QByteArray() << 2 << 19 << dataHeader;
        // Cutting 4 bytes removes exactly one frame: 19 are read and the end of the file sets no
        // error.
        QTest::newRow("file cut after the headers were read, at a frame") << QByteArray() << 4 << 19 << QString();
    }
    // Reads stop short; a damaged packet or frame leaves the reader's message,
    // the end of the file none.
    void readErrors()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, cut);
        QFETCH(int, expectedCount);
        QFETCH(QString, error);
        NsxFileWriter w = twoChannels();
        w.packets << w.rampPacket(0, 0, 20);
        const QString path = write(w.packetForm());
        NSxInputFile f(path);
        QVERIFY(f.readHeaders());
        QCOMPARE(f.channelSampleCount(0), qint64(20));
        // The file is changed after readHeaders, so the reader still counts 20 frames and only the
        // read finds the change.
        QFile change(path);
        QVERIFY(change.open(QIODevice::ReadWrite));
        QVERIFY(change.seek(change.size()));
        QCOMPARE(change.write(tail), qint64(tail.size()));
        QVERIFY(change.resize(change.size() - cut));
        change.close();
        QVERIFY(f.openFile());
        QVector<short> out(40);
        QCOMPARE(f.readChannel(1, out.data(), 0, 40), expectedCount);
        // The last frame that is read must be intact: channel 1 holds 1000 plus its index.
        QCOMPARE(out[expectedCount - 1], short(1000 + expectedCount - 1));
        QCOMPARE(f.errorText(), error);
        f.close();
    }

    void missingFile()
    {
        const QString path = m_dir.filePath("absent.ns5");
        NSxInputFile f(path);
        QVERIFY(!f.readHeaders());
        QVERIFY(f.errorText().startsWith("Error opening " + path + ": "));
    }

    void resetClearsTables()
    {
        NsxFileWriter w = twoChannels();
        w.packets << w.rampPacket(500, 0, 10);
        NSxInputFile f(write(w.packetForm()));
        QVERIFY(f.readHeaders());
        // reset also clears a time offset that was set after the headers were read.
        f.setTimeOffset(77);
        f.reset();
        QCOMPARE(f.channelCount(), 0);
        QCOMPARE(f.length(), qint64(0));
        QCOMPARE(f.timeOffset(), qint64(0));
        QVERIFY(f.channelList().isEmpty());
        QCOMPARE(f.channelSampleCount(0), qint64(0));
        QVERIFY(!f.hasData());
    }
};

QTEST_GUILESS_MAIN(TestNSxInputFile)
#include "tst_NSxInputFile.moc"

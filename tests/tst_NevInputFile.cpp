// The NEV reader on byte-exact images.
#include "files/NevInputFile.h"
#include "files/SpikeRecord.h"
#include "support/FixtureDir.h"
#include "support/LeBytes.h"
#include "support/NevFileWriter.h"
#include "support/SyntheticRecording.h"

#include <QtTest>

class TestNevInputFile : public QObject
{
    Q_OBJECT

    FixtureDir m_dir;

    QString write(const QByteArray &image) { return m_dir.write(image, "nev"); }

    // 48 samples of 16 bits make the 96 waveform bytes of a 104-byte packet.
    static QVector<qint16> ramp(int first)
    {
        QVector<qint16> w;
        for (int i = 0; i < 48; ++i)
            w << qint16(first + i);
        return w;
    }

    // Electrodes 3, 5 and 9 with waveform records (channels 0, 1, 2), and
    // packets: event, e9 @100, e5 @200 (unit 255), event 65535, e77 (no
    // record) @300, e9 @400 (unit 2), event @500.
    static NevFileWriter mixed()
    {
        NevFileWriter w;
        w.sampleResolution = 30000;
        w.timestampResolution = 40000;
        // The fourth argument of each waveform record sets the sorted-unit byte that
        // sortedUnitCount reads: 0, 3 and 1. The second label names electrode 9 but pairs with the
        // second waveform record, electrode 5.
        w.extendedHeaders << NevFileWriter::waveformHeader(3, 1, 3, 0) << NevFileWriter::labelHeader(3, "first")
                          << NevFileWriter::waveformHeader(5, 2, 5, 3) << NevFileWriter::filterHeader(5)
                          << NevFileWriter::waveformHeader(9, 4, 9, 1)
                          << NevFileWriter::labelHeader(9, "exactly-16-chars");
        // Events carry no electrode with a waveform record; 65535 and 2049 both lie outside the
        // electrodes given records.
        w.addEvent(50, 0);
        w.addSpike(100, 9, 0, ramp(100));
        w.addSpike(200, 5, 255, ramp(200));
        w.addEvent(250, 65535);
        w.addSpike(300, 77, 1, ramp(300));
        w.addSpike(400, 9, 2, ramp(400));
        w.addEvent(500, 2049);
        return w;
    }

private slots:
    void headerFields()
    {
        const NevFileWriter w = mixed();
        NevInputFile f(write(w.image()));
        QVERIFY2(f.readHeaders(), qPrintable(f.errorText()));
        QVERIFY(!f.isOpen());
        QCOMPARE(f.version(), QString("2.3"));
        // The reader reports the 30000 written as the writer's sampleResolution, not the 40000 of
        // its timestampResolution.
        QCOMPARE(f.timestampResolution(), 30000);
        QCOMPARE(f.timeOrigin(), QDateTime(QDate(2016, 1, 1), QTime(9, 30, 15)));
        QCOMPARE(f.timeOriginFields(), (QStringList{"2016", "1", "5", "1", "9", "30", "15", "250"}));
        QCOMPARE(f.packetSize(), 104);
        QCOMPARE(f.waveformBytes(0), 96);
        // Data starts after the 336-byte basic header and six 32-byte extended records.
        QCOMPARE(f.dataStart(), qint64(336 + 6 * 32));
        QCOMPARE(f.channelCount(), 3);
        QCOMPARE(int(f.formatCode()), int(NevFormat));

        const QVector<SpikeInputFile::ExtendedHeader> records = f.extendedHeaders();
        QCOMPARE(records.size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(QByteArray(records[i].data(), 32), w.extendedHeaders[i]);

        // Labels pair with waveform records by order, not by electrode.
        const QList<InputChannelInfo> list = f.channelList();
        QCOMPARE(list.size(), 3);
        const QStringList labels{"first", "exactly-16-chars", ""};
        const QVector<int> electrodes{3, 5, 9};
        const QVector<int> connectors{1, 2, 4};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list[i].label, labels[i]);
            QCOMPARE(list[i].electrodeId, qint64(electrodes[i]));
            QCOMPARE(list[i].connector, qint64(connectors[i]));
            QCOMPARE(list[i].pin, qint64(electrodes[i]));
            // A channel index is the order of the waveform records: electrode 3 is 0, 5 is 1, 9 is
            // 2.
            QCOMPARE(f.channelOfElectrode(electrodes[i]), i);
        }
        QCOMPARE(f.channelOfElectrode(77), -1);
        // Index 3 is past the three channels and -1 is negative, so both report no spikes.
        QVERIFY(f.channelHasSpikes(2));
        QVERIFY(!f.channelHasSpikes(3));
        QVERIFY(!f.channelHasSpikes(-1));
    }

    void sortedUnitCount_data()
    {
        QTest::addColumn<int>("electrode");
        QTest::addColumn<int>("units");
        QTest::newRow("unit byte 0 counts as 1") << 3 << 1;
        QTest::newRow("three units") << 5 << 3;
        QTest::newRow("one unit") << 9 << 1;
        QTest::newRow("no record") << 77 << 0;
    }
    void sortedUnitCount()
    {
        QFETCH(int, electrode);
        QFETCH(int, units);
        NevInputFile f(write(mixed().image()));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.sortedUnitCount(electrode), units);
    }

    // The spike of electrode 77 (no waveform record) is passed over: the scan
    // and the reads go on to the spike after it.
    void scanAndSpikes()
    {
        NevInputFile f(write(mixed().image()));
        QVERIFY(f.readHeaders());
        QVERIFY(f.hasData());
        QVERIFY(f.hasSpikeData());
        QVERIFY(!f.hasContinuousSamples());
        // Electrode 3 has no spike, so the first channel with data is 1, electrode 5.
        QCOMPARE(f.firstChannelWithData(), 1);
        // The length is the last spike's timestamp, 400, plus its 48 waveform samples.
        QCOMPARE(f.length(), qint64(48 + 400));
        QCOMPARE(f.spikeCounter(), qint64(0));
        const QList<InputChannelInfo> list = f.channelList();
        QVERIFY(!list[0].hasSpikes);
        QVERIFY(list[1].hasSpikes);
        QVERIFY(list[2].hasSpikes);

        struct Expected { quint32 timestamp; int channel; int unit; bool valid; int first; };
        // A unit byte of 255 comes back as unit 0 with valid false; other units come through as
        // stored.
        const QVector<Expected> expected{{100, 2, 0, true, 100}, {200, 1, 0, false, 200}, {400, 2, 2, true, 400}};
        QVERIFY(f.openFile());
        // A position of -1 seeks to the start of the packets, as the next line checks.
        QVERIFY(f.seekPosition(-1));
        QCOMPARE(f.pos(), f.dataStart());
        QVector<qint16> waveform(48);
        for (const Expected &e : expected) {
            SpikeRecord spike;
            // The record is filled with the opposite of what is expected, so each compare shows
            // readSpike overwrote it; spikeIndex is not touched and stays 12.
            spike.valid = !e.valid;
            spike.unit = 99;
            spike.spikeIndex = 12;
            int channel = 7;
            QVERIFY(f.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
            QCOMPARE(spike.timestamp, e.timestamp);
            QCOMPARE(channel, e.channel);
            QCOMPARE(spike.unit, e.unit);
            QCOMPARE(spike.valid, e.valid);
            QCOMPARE(spike.spikeIndex, 12);
            QCOMPARE(waveform, ramp(e.first));
        }
        SpikeRecord spike;
        int channel = 5;
        // Past the last spike readSpike returns false and sets the channel to -1.
        QVERIFY(!f.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
        QCOMPARE(channel, -1);
        f.close();
    }

    void rawPackets()
    {
        const NevFileWriter w = mixed();
        NevInputFile f(write(w.image()));
        QVERIFY(f.readHeaders());
        QVERIFY(f.openFile());
        QVERIFY(f.seekPosition(-1));
        QByteArray packet(104, '\0');
        for (int i = 0; i < 7; ++i) {
            QVERIFY(f.readPacket(packet.data(), packet.size()));
            // readPacket copies each packet raw, events and the electrode without a record
            // included, in file order.
            QCOMPARE(packet, w.packets.mid(i * 104, 104));
        }
        QVERIFY(!f.readPacket(packet.data(), packet.size()));
        // A position is a byte offset of the file.
        QVERIFY(f.seekPosition(f.dataStart() + 3 * 104));
        QVERIFY(f.readPacket(packet.data(), packet.size()));
        // dataStart plus three packet sizes lands on the fourth packet, the event with id 65535.
        QCOMPARE(packet, w.packets.mid(3 * 104, 104));
        f.close();
    }

    void withoutSpikes_data()
    {
        QTest::addColumn<QByteArray>("packets");
        NevFileWriter w;
        QTest::newRow("no packets") << QByteArray();
        w.extendedHeaders << NevFileWriter::waveformHeader(1);
        w.addEvent(10, 0);
        w.addSpike(20, 2, 0, {});
        QTest::newRow("events and unknown electrodes only") << w.packets;
        // 50 bytes is less than one 104-byte packet, so the reader finds no packet in it.
        QTest::newRow("a partial packet") << w.packets.left(50);
    }
    void withoutSpikes()
    {
        QFETCH(QByteArray, packets);
        NevFileWriter w;
        w.extendedHeaders << NevFileWriter::waveformHeader(1);
        w.packets = packets;
        NevInputFile f(write(w.image()));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.channelCount(), 1);
        QVERIFY(!f.hasData());
        QCOMPARE(f.length(), qint64(0));
        QCOMPARE(f.firstChannelWithData(), -1);
        QVERIFY(!f.channelList()[0].hasSpikes);
    }

    // Spikes of four channels, as cut from a synthetic recording, come back in
    // file order with their waveforms; the interleaved events are skipped.
    void synthetic()
    {
        SyntheticRecording::Options o;
        o.channels = 4;
        o.samples = 20000;
        o.spikesPerUnit = 15;
        const SyntheticRecording rec(o);
        const NevFileWriter w = rec.nev(7);
        NevInputFile f(write(w.image()));
        QVERIFY(f.readHeaders());
        QCOMPARE(f.channelCount(), 4);
        QCOMPARE(f.channelList()[3].label, QString("elec4"));
        QCOMPARE(f.sortedUnitCount(2), 2);
        const SyntheticRecording::Spike &last = rec.spikes().last();
        // As in the mixed file, the length is the last spike's sample plus the 48 waveform
        // samples.
        QCOMPARE(f.length(), qint64(48 + last.sample));
        QVERIFY(f.openFile());
        QVERIFY(f.seekPosition(-1));
        QVector<qint16> waveform(48);
        for (const SyntheticRecording::Spike &s : rec.spikes()) {
            SpikeRecord spike;
            int channel = -1;
            QVERIFY(f.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
            QCOMPARE(channel, s.channel);
            QCOMPARE(qint64(spike.timestamp), s.sample);
            QCOMPARE(spike.unit, s.unit);
            QCOMPARE(waveform, rec.waveform(s));
        }
        SpikeRecord spike;
        int channel;
        QVERIFY(!f.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
        f.close();
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("error");
        const QString mainHeader = "Unable to read main header in file";
        const QString extended = "Unable to read extended headers in file";
        NevFileWriter w = mixed();
        const QByteArray good = w.image();
        auto patched = [&](int offset, quint32 value) {
            QByteArray b = good;
            LeBytes::patchU32(b, offset, value);
            return b;
        };
        QTest::newRow("empty") << QByteArray() << mainHeader;
        QTest::newRow("nonsense") << QByteArray(400, 'x') << mainHeader;
        // One byte short of the 336-byte basic header.
        QTest::newRow("truncated basic header") << good.left(335) << mainHeader;
        // A packet size of 8 leaves no waveform; 0, an odd size and a waveform past 65535 bytes
        // are refused as well.
        QTest::newRow("packet size 8") << patched(NevFileWriter::PacketSize, 8) << mainHeader;
        QTest::newRow("packet size 0") << patched(NevFileWriter::PacketSize, 0) << mainHeader;
        QTest::newRow("odd packet size") << patched(NevFileWriter::PacketSize, 105) << mainHeader;
        QTest::newRow("waveform beyond 16 bits") << patched(NevFileWriter::PacketSize, 8 + 65536) << mainHeader;
        // Read as a signed count, 0xFFFFFFFF is negative.
        QTest::newRow("negative header count") << patched(NevFileWriter::HeaderCount, 0xFFFFFFFF) << mainHeader;
        // Seven 32-byte records do not fit in the bytes given for six.
        QTest::newRow("header count beyond the header size") << patched(NevFileWriter::HeaderCount, 7) << mainHeader;
        QTest::newRow("data start beyond the file") << patched(NevFileWriter::BytesInHeaders, 100000) << mainHeader;
        // The cut falls 5 bytes into the third extended record, after the basic header was read,
        // so the extended-header message is reported.
        QTest::newRow("extended headers cut short") << good.left(336 + 2 * 32 + 5) << extended;
    }
    void malformed()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, error);
        NevInputFile f(write(image));
        QVERIFY(!f.readHeaders());
        QCOMPARE(f.errorText(), error);
        QVERIFY(!f.isOpen());
    }

    void missingFile()
    {
        const QString path = m_dir.filePath("absent.nev");
        NevInputFile f(path);
        QVERIFY(!f.readHeaders());
        QVERIFY(f.errorText().startsWith("Error opening " + path + ": "));
    }

    void setChannelEnd()
    {
        NevInputFile f(write(mixed().image()));
        QVERIFY(f.readHeaders());
        // The result is the given 1000 plus the 48 samples of a 96-byte waveform.
        QCOMPARE(f.setChannelEnd(1, 1000), qint64(1048));
    }
};

QTEST_GUILESS_MAIN(TestNevInputFile)
#include "tst_NevInputFile.moc"

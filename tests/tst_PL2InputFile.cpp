// The PL2 readers over the stand-in PL2 access layer.
#include "files/PL2ContinuousInputFile.h"
#include "files/PL2SpikeInputFile.h"
#include "files/SpikeRecord.h"
#include "support/FixtureDir.h"
#include "support/LeBytes.h"
#include "support/Pl2StandInWriter.h"

#include <QtTest>
#include <future>
#include <thread>

namespace {

// Builds one analog channel for the writer. Fragment i gets timestamp 1000·i, so the fragments are
// in increasing time order whatever their lengths.
Pl2StandInWriter::Analog analog(const QByteArray &name, quint32 source, quint32 channel,
                                const QVector<QVector<qint16>> &fragments)
{
    Pl2StandInWriter::Analog a;
    a.name = name;
    a.source = source;
    a.channel = channel;
    a.fragments = fragments;
    for (int i = 0; i < fragments.size(); ++i)
        a.fragmentTimestamps << quint64(1000 * i);
    return a;
}

// Builds one spike channel for the writer. Spike i gets unit i % 3, and its sample k is 100·i + k,
// so readSpikes can predict every waveform from the spike's index alone. With samplesPerSpike 0 no
// waveform values are added.
Pl2StandInWriter::Spike spikes(const QByteArray &name, quint32 source, quint32 channel, quint32 samplesPerSpike,
                               const QVector<quint64> &timestamps)
{
    Pl2StandInWriter::Spike s;
    s.name = name;
    s.source = source;
    s.channel = channel;
    s.samplesPerSpike = samplesPerSpike;
    s.timestamps = timestamps;
    for (int i = 0; i < timestamps.size(); ++i) {
        s.unitOfSpike << quint16(i % 3);
        for (quint32 k = 0; k < samplesPerSpike; ++k)
            s.waveforms << qint16(100 * i + int(k));
    }
    return s;
}

// Analog A1 (key 1:1, no values in its second... two fragments), A2 (1:2);
// spike channels S1 (1:2, sorted, 3 units) and S2 (2:5, unsorted).
Pl2StandInWriter fourChannels()
{
    Pl2StandInWriter w;
    // A1 holds 5 values over two fragments (3 + 2) and A2 holds 10. These give the sample counts 5
    // and 10, and the continuous length 10 of the longest analog channel.
    w.analog << analog("A1", 1, 1, {{1, 2, 3}, {4, 5}}) << analog("A2", 1, 2, {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}});
    // The third timestamp needs more than 32 bits. A SpikeRecord timestamp keeps only its low 32
    // bits, while the spike reader's length keeps the full value.
    Pl2StandInWriter::Spike s1 = spikes("S1", 1, 2, 4, {100, 200, 5000000000ull});
    s1.sortEnabled = true;
    s1.units = 0x103;
    // S1 has key 1:2, the same key as A2, so it adds no row to the channel table. S2's key 2:5
    // belongs to no analog channel and becomes the third row, which is why the table reads A1, A2,
    // S2.
    w.spikes << s1 << spikes("S2", 2, 5, 6, {300});
    return w;
}

// As the channel table shows, a key puts the source in the high 16 bits and the channel in the low
// 16: source 2, channel 5 gives 0x20005.
const qint64 key11 = 0x10001, key12 = 0x10002, key25 = 0x20005;

// Restores the stand-in's honest counts when a test ends.
struct SurplusGuard
{
    // While a guard lives, the counts the library reports are larger by the surplus. The
    // destructor also runs when a failing check returns from the test early, so the next test
    // never inherits a surplus.
    explicit SurplusGuard(quint64 surplus) { PL2StandIn_setReportedSurplus(surplus); }
    ~SurplusGuard() { PL2StandIn_setReportedSurplus(0); }
};

} // namespace

class TestPL2InputFile : public QObject
{
    Q_OBJECT

    FixtureDir m_dir;

    // Stores the image as a .pl2 file in the fixture directory and returns its path, which is all
    // both readers take.
    QString write(const QByteArray &image) { return m_dir.write(image, "pl2"); }

private slots:
    // Both readers read the same headers and must agree on the whole shared table. Only the
    // data-specific queries differ between them.
    void channelTableAndHeaders()
    {
        const QString path = write(fourChannels().image());
        PL2ContinuousInputFile c(path);
        PL2SpikeInputFile s(path);
        QVERIFY2(c.readHeaders(), qPrintable(c.errorText()));
        QVERIFY2(s.readHeaders(), qPrintable(s.errorText()));
        // Reading the headers does not leave the file open; openFile must be called before any
        // data is read.
        QVERIFY(!c.isOpen() && !s.isOpen());
        // Runs the same checks through the common base class, once for each reader.
        for (InputFileFormatbase *f : {static_cast<InputFileFormatbase *>(&c), static_cast<InputFileFormatbase *>(&s)}) {
            QCOMPARE(f->channelCount(), 3);
            QCOMPARE(f->timestampResolution(), 40000);
            QCOMPARE(f->version(), QString());
            QCOMPARE(f->timeOrigin(), QDateTime(QDate(2016, 1, 1), QTime(9, 30, 15)));
            QCOMPARE(f->timeOriginFields(), (QStringList{"2016", "1", "5", "1", "9", "30", "15", "250"}));
            QCOMPARE(f->firstChannelWithData(), 0);
            QVERIFY(f->hasData());
            QVERIFY(f->pauses().isEmpty());
            const QList<InputChannelInfo> list = f->channelList();
            QCOMPARE(list.size(), 3);
            const QStringList names{"A1", "A2", "S2"};
            const QVector<qint64> keys{key11, key12, key25};
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(list[i].label, names[i]);
                QCOMPARE(list[i].electrodeId, keys[i]);
                // The reader leaves these flags false for every channel, including the ones that
                // do have data.
                QVERIFY(!list[i].hasSpikes && !list[i].hasContinuous && !list[i].hasSpikeChannel);
            }
        }
        QVERIFY(c.hasContinuousSamples());
        QVERIFY(!c.hasSpikeData());
        QVERIFY(s.hasSpikeData());
        QVERIFY(!s.hasContinuousSamples());
        // The continuous length is the largest analog sample count (A2's 10). The spike length
        // stays 0 until spikes are read; readSpikes shows it growing to the last timestamp read.
        QCOMPARE(c.length(), qint64(10));
        QCOMPARE(s.length(), qint64(0));
        QCOMPARE(c.channelSampleCount(0), qint64(5));
        QCOMPARE(c.channelSampleCount(1), qint64(10));
        // Channel 2 has spikes but no analog samples. Index 3 is past the table and also gives 0
        // rather than an error.
        QCOMPARE(c.channelSampleCount(2), qint64(0));
        QCOMPARE(c.channelSampleCount(3), qint64(0));

        QCOMPARE(s.channelOfElectrode(int(key12)), 1);
        QCOMPARE(s.channelOfElectrode(int(key25)), 2);
        // A key that no channel carries maps to -1.
        QCOMPARE(s.channelOfElectrode(0x30003), -1);
        QCOMPARE(s.sortedUnitCount(int(key12)), 3);     // low 8 bits of the unit count
        QCOMPARE(s.sortedUnitCount(int(key25)), 1);     // sorting not enabled
        QCOMPARE(s.sortedUnitCount(int(key11)), 1);     // no spike record
        // Two bytes per sample: S1 stores 4 samples per spike and S2 stores 6.
        QCOMPARE(s.waveformBytes(1), 8);
        QCOMPARE(s.waveformBytes(2), 12);
        QCOMPARE(s.waveformBytes(0), 8);                // the first spike record's
        // A negative channel gives 0, unlike channel 0, which falls back to the first spike
        // record.
        QCOMPARE(s.waveformBytes(-1), 0);
        QVERIFY(!s.channelHasSpikes(0));
        QVERIFY(s.channelHasSpikes(1));
        QVERIFY(s.channelHasSpikes(2));
        QVERIFY(!s.channelHasSpikes(3));
        // A packet size is reported, yet readPacket refuses to read any packet.
        QCOMPARE(s.packetSize(), 100);
        QVERIFY(s.extendedHeaders().isEmpty());
        char packet[100];
        QVERIFY(!s.readPacket(packet, 100));
    }

    void readChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<short>>("expected");
        // Position 2 of A1 is the last value of its first fragment {1, 2, 3}, so three values run
        // on into {4, 5}.
        QTest::newRow("across the fragment border") << 0 << qint64(2) << 3 << QVector<short>{3, 4, 5};
        // Only one value is left after position 4. The call returns 1 and writes nothing past it.
        QTest::newRow("past the end") << 0 << qint64(4) << 10 << QVector<short>{5};
        QTest::newRow("whole channel") << 1 << qint64(0) << 10 << QVector<short>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        QTest::newRow("spike-only channel reads nothing") << 2 << qint64(0) << 4 << QVector<short>{};
        QTest::newRow("out of range") << 3 << qint64(0) << 4 << QVector<short>{};
        QTest::newRow("negative position") << 0 << qint64(-1) << 4 << QVector<short>{};
    }
    void readChannel()
    {
        QFETCH(int, channel);
        QFETCH(qint64, position);
        QFETCH(int, count);
        QFETCH(QVector<short>, expected);
        PL2ContinuousInputFile c(write(fourChannels().image()));
        QVERIFY(c.readHeaders());
        QVERIFY(c.openFile());
        // The -7 sentinel shows that nothing beyond the returned count is written.
        QVector<short> out(16, -7);
        // readChannel returns the number of samples it wrote into out.
        QCOMPARE(c.readChannel(channel, out.data(), position, count), expected.size());
        QCOMPARE(out.mid(0, expected.size()), expected);
        QCOMPARE(out[expected.size()], short(-7));
        c.close();
        QVERIFY(!c.isOpen());
    }

    void readSpikes()
    {
        PL2SpikeInputFile s(write(fourChannels().image()));
        QVERIFY(s.readHeaders());
        QVERIFY(s.openFile());
        QVector<short> waveform(8, 0);
        SpikeRecord spike;
        spike.valid = false;
        // 5000000000 truncated to its low 32 bits, as the record's timestamp field holds it.
        const QVector<quint32> times{100, 200, quint32(5000000000ull & 0xFFFFFFFF)};
        for (int i = 0; i < 3; ++i) {
            // The channel argument is in and out: the caller names a channel, and the reader puts
            // back the channel the spike came from, or -1 once no spike is left.
            int channel = 1;
            QVERIFY(s.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
            QCOMPARE(channel, 1);
            QCOMPARE(spike.timestamp, times[i]);
            QCOMPARE(spike.unit, i % 3);
            QVERIFY(!spike.valid);      // left as the caller set it
            // Only the first 4 entries are written, because S1 stores 4 samples per spike.
            QCOMPARE(waveform.mid(0, 4), (QVector<short>{short(100 * i), short(100 * i + 1), short(100 * i + 2),
                                                         short(100 * i + 3)}));
        }
        // After every spike is read, the length is the last full 64-bit timestamp, not the
        // truncated one.
        QCOMPARE(s.length(), qint64(5000000000ll));
        int channel = 1;
        // When S1 is exhausted the call fails and reports channel -1.
        QVERIFY(!s.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
        QCOMPARE(channel, -1);
        s.close();

        // The loaded channel outlives close; another channel replaces it.
        QVERIFY(s.openFile());
        channel = 2;
        // S2's only spike has index 0, so its samples are 0 to 5.
        QVERIFY(s.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
        QCOMPARE(channel, 2);
        QCOMPARE(spike.timestamp, 300u);
        QCOMPARE(waveform.mid(0, 6), (QVector<short>{0, 1, 2, 3, 4, 5}));
        channel = -1;
        QVERIFY(!s.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
        // A channel without spike record gets the first record's spikes.
        channel = 0;
        QVERIFY(s.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel));
        // Channel 0 maps to channel 1, the row of the first spike record. Because it replaces the
        // loaded channel 2, reading starts again at that record's first spike (100).
        QCOMPARE(channel, 1);
        QCOMPARE(spike.timestamp, 100u);
        s.close();
    }

    // A library that reports more than it delivered is trusted no further
    // than what was asked or what the arrays hold.
    void countsClamped()
    {
        const QString path = write(fourChannels().image());
        // Every count the library reports from here on is 1000 too large.
        SurplusGuard surplus(1000);
        PL2ContinuousInputFile c(path);
        QVERIFY(c.readHeaders());
        QVERIFY(c.openFile());
        QVector<short> out(4);
        // Asking for 4 of A2's 10 values gives exactly 4, despite the surplus.
        QCOMPARE(c.readChannel(1, out.data(), 0, 4), 4);
        c.close();

        PL2SpikeInputFile s(path);
        QVERIFY(s.readHeaders());
        QVERIFY(s.openFile());
        QVector<short> waveform(4);
        SpikeRecord spike;
        int read = 0;
        for (;;) {
            int channel = 1;
            if (!s.readSpike(spike, reinterpret_cast<char *>(waveform.data()), channel))
                break;
            ++read;
            // Stops the loop as soon as the surplus would show up as spikes that S1 does not hold.
            QVERIFY(read <= 3);
        }
        QCOMPARE(read, 3);
        // The length still comes from the last real spike.
        QCOMPARE(s.length(), qint64(5000000000ll));
        s.close();
    }

    void withoutSpikeChannels()
    {
        Pl2StandInWriter w;
        w.analog << analog("A1", 1, 1, {{1, 2}});
        const QString path = write(w.image());
        PL2SpikeInputFile s(path);
        QVERIFY(s.readHeaders());
        QCOMPARE(s.channelCount(), 1);
        QVERIFY(!s.hasSpikeData());
        // With no spike record at all, channel 0 has no fallback record and gives 0 bytes, unlike
        // the 8 in channelTableAndHeaders.
        QCOMPARE(s.waveformBytes(0), 0);
        QCOMPARE(s.sortedUnitCount(int(key11)), 1);
        QVERIFY(!s.channelHasSpikes(0));
        QVERIFY(s.openFile());
        SpikeRecord spike;
        char waveform[16];
        int channel = 0;
        // With no spike records, the call still succeeds but reports channel -1. An exhausted
        // channel, by contrast, makes readSpike fail.
        QVERIFY(s.readSpike(spike, waveform, channel));
        QCOMPARE(channel, -1);
        s.close();
    }

    void firstChannelWithData_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("hasData");
        // The rows mutate one writer in turn, and each row keeps the image as it stood when the
        // row was added.
        Pl2StandInWriter w;
        w.analog << analog("A1", 1, 1, {{}}) << analog("A2", 1, 2, {{7}});
        QTest::newRow("first analog channel empty") << w.image() << 1 << true;
        // Emptying A2 leaves no analog values. The spike channel S, on key 3:3, becomes row 2 but
        // has no timestamps.
        w.analog[1].fragments = {{}};
        w.spikes << spikes("S", 3, 3, 2, {});
        // With no values and no spikes, the first channel with data is -1 and hasData is false.
        QTest::newRow("no values, no spikes") << w.image() << -1 << false;
        // T, on key 4:4, becomes row 3, and its single spike makes it the first channel with data.
        w.spikes << spikes("T", 4, 4, 2, {50});
        QTest::newRow("spikes on a spike-only channel") << w.image() << 3 << true;
        // Moving T to key 1:2 merges it into A2's row, so row 1 is now the first with data.
        w.spikes.last().source = 1;
        w.spikes.last().channel = 2;
        QTest::newRow("spikes on an analog channel's key") << w.image() << 1 << true;
    }
    void firstChannelWithData()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, first);
        QFETCH(bool, hasData);
        PL2SpikeInputFile s(write(image));
        QVERIFY(s.readHeaders());
        QCOMPARE(s.firstChannelWithData(), first);
        // Guards the expected index against the table size; -1 passes trivially.
        QVERIFY(first < s.channelCount());
        QCOMPARE(s.hasData(), hasData);
    }

    // A spike channel may store no samples per spike: its spikes come with
    // timestamps and units only.
    void spikesWithoutSamples()
    {
        Pl2StandInWriter w;
        w.spikes << spikes("S", 1, 1, 0, {5, 9});
        PL2SpikeInputFile s(write(w.image()));
        QVERIFY2(s.readHeaders(), qPrintable(s.errorText()));
        QVERIFY(s.openFile());
        QCOMPARE(s.waveformBytes(0), 0);
        SpikeRecord spike;
        // A single byte is enough here: with zero samples per spike no waveform byte is written,
        // which the check on 'x' below confirms.
        char waveform = 'x';
        QVector<quint32> times;
        int channel = 0;
        // The only channel is row 0. The loop ends when readSpike fails after the second spike.
        while (s.readSpike(spike, &waveform, channel) && channel == 0)
            times << spike.timestamp;
        QCOMPARE(times, QVector<quint32>({5, 9}));
        QCOMPARE(waveform, 'x');
        s.close();
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("error");
        const QString opening = "Error opening file";
        const QByteArray good = fourChannels().image();
        // Any image the library cannot open (empty, garbage, cut short or with a patched count)
        // gives the same "Error opening file" text.
        QTest::newRow("empty") << QByteArray() << opening;
        QTest::newRow("nonsense") << QByteArray(200, 'x') << opening;
        QTest::newRow("truncated channel records") << good.left(56 + 64 + 10) << opening;
        QTest::newRow("truncated data") << good.left(good.size() - 2) << opening;
        QByteArray channels = good;
        // Patches one little-endian 32-bit word of a valid image; the row name says which field it
        // holds.
        LeBytes::patchU32(channels, 48, 0x7FFFFFFF);
        QTest::newRow("huge channel count") << channels << opening;
        QByteArray fragments = good;
        LeBytes::patchU32(fragments, 56 + 40, 0xFFFFFFFF);
        QTest::newRow("huge fragment count") << fragments << opening;
        Pl2StandInWriter wide;
        // Since waveformBytes is twice the samples per spike, 0x40000000 samples would give 2^31
        // bytes, past the range of int. The reader refuses this at the channel headers.
        wide.spikes << spikes("W", 1, 1, 0x40000000, {});
        QTest::newRow("huge samples per spike") << wide.image() << QString("Unable to read channel headers");
        Pl2StandInWriter empty;
        // An image that opens but has no channels also fails at the channel headers.
        QTest::newRow("no channels") << empty.image() << QString("Unable to read channel headers");
    }
    void malformed()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, error);
        const QString path = write(image);
        PL2ContinuousInputFile c(path);
        // Both readers must fail with the same text, and the continuous one must not be left open.
        QVERIFY(!c.readHeaders());
        QCOMPARE(c.errorText(), error);
        QVERIFY(!c.isOpen());
        PL2SpikeInputFile s(path);
        QVERIFY(!s.readHeaders());
        QCOMPARE(s.errorText(), error);
    }

    // A failed opening leaves the reader unlocked: another thread can open it
    // once the file is readable.
    void failedOpeningLeavesNothingLocked()
    {
        // The file does not exist yet.
        const QString path = m_dir.filePath("later.pl2");
        PL2ContinuousInputFile c(path);
        QVERIFY(!c.openFile());
        // openFile names the path in its error, while readHeaders gives the generic text.
        QCOMPARE(c.errorText(), "Error opening " + path);
        QVERIFY(!c.isOpen());
        QVERIFY(!c.readHeaders());
        QCOMPARE(c.errorText(), QString("Error opening file"));
        QVERIFY(LeBytes::writeFile(path, fourChannels().image()));

        // readHeaders runs on another thread. If the failed opening had left a lock held, that
        // thread would block, and the wait below is bounded to 10 seconds.
        std::packaged_task<bool()> task([&] { return c.readHeaders(); });
        std::future<bool> opened = task.get_future();
        std::thread other(std::move(task));
        const bool finished = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!finished) {
            // Detaching lets the test fail instead of hanging, and keeps a still-joinable
            // std::thread from calling std::terminate when it is destroyed.
            other.detach();
            QFAIL("the reader stayed locked after a failed opening");
        }
        other.join();
        QVERIFY(opened.get());
        QCOMPARE(c.channelCount(), 3);
    }
};

// Runs the tests with a QCoreApplication instead of a GUI application.
QTEST_GUILESS_MAIN(TestPL2InputFile)
#include "tst_PL2InputFile.moc"

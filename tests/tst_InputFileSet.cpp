// The input file set: checks and refusals of a selection, ordering on one time
// axis, the merge of the channel lists into the model's rows, and the merged
// reads through read cursors, on small byte-exact recordings.
#include "files/InputFileSet.h"
#include "files/SpikeRecord.h"
#include "model/ChannelConfigModel.h"
#include "model/GapMap.h"
#include "support/ChannelRows.h"
#include "support/FixtureDir.h"
#include "support/NevFileWriter.h"
#include "support/NsxFileWriter.h"
#include "support/Pl2StandInWriter.h"

#include <QDir>
#include <QtTest>

namespace {

// Each spike carries four 16-bit waveform samples. A spike packet is then 8 + 8 = 16 bytes, and a
// spike-only row's length is its last spike plus 4.
const int WaveformSamples = 4;

// Builds a continuous-file writer with one channel per electrode, labelled "c<id>" with pin = id.
// The filter fields come back in the ColFileCutoffFreq, ColOrder and ColType columns.
NsxFileWriter nsx(const QVector<quint16> &electrodes, quint16 minute = 30)
{
    NsxFileWriter w;
    for (quint16 id : electrodes) {
        NsxFileWriter::Channel c;
        c.electrodeId = id;
        c.label = "c" + QByteArray::number(id);
        c.connector = 2;
        c.pin = quint8(id);
        c.lowPassFrequency = 7500;
        c.lowPassOrder = 3;
        c.lowPassType = 1;
        w.channels << c;
    }
    // Element 5 of the time origin is the only part the tests vary. ordersByRecordingStart shows
    // the set orders files by it.
    w.timeOrigin[5] = minute;
    return w;
}

// Builds a spike-file writer whose packets are 8 header bytes plus the waveform. All waveform
// headers come before all label headers, two per electrode, so four electrodes give 8 extended
// headers.
NevFileWriter nev(const QVector<quint16> &electrodes, quint16 minute = 30)
{
    NevFileWriter w;
    w.packetSize = 8 + 2 * WaveformSamples;
    for (quint16 id : electrodes)
        w.extendedHeaders << NevFileWriter::waveformHeader(id, 1, quint8(id));
    // Spike rows take their name from these labels ("s<id>"), as in rows "s1" and "s9".
    for (quint16 id : electrodes)
        w.extendedHeaders << NevFileWriter::labelHeader(id, "s" + QByteArray::number(id));
    w.timeOrigin[5] = minute;
    return w;
}

// A spike whose waveform tells its electrode and timestamp apart.
void spike(NevFileWriter &w, quint32 timestamp, quint16 electrode)
{
    // Unit 1 and the waveform {electrode, timestamp, -7, 7} are what the read-back checks compare
    // against.
    w.addSpike(timestamp, electrode, 1, {qint16(electrode), qint16(timestamp), -7, 7});
}

// Walks every spike of one row from the start of the selection and collects their timestamps. The
// 64-byte buffer is larger than any waveform used here.
QVector<quint32> spikeTimes(InputFileSet &set, int row)
{
    QVector<quint32> times;
    SpikeRecord record;
    QByteArray waveform(64, 0);
    // A cursor that fails to open yields a value no test expects, so the comparison fails instead
    // of passing on an empty list.
    if (!set.openSpikeCursor(0))
        return {0xdead};
    while (set.readNextSpike(record, waveform.data(), row))
        times << record.timestamp;
    set.closeSpikeCursor();
    return times;
}

// Reads a row's continuous samples from the start in chunks until a chunk comes back short. For
// example, 220 samples in chunks of 64 read as 64, 64, 64 and then 28.
QVector<short> readAll(InputFileSet &set, int row, int chunk)
{
    QVector<short> all;
    QVector<short> buffer(chunk);
    if (!set.openContinuousCursor(0))
        return {};
    for (;;) {
        const int n = set.readContinuous(row, buffer.data(), chunk);
        // A negative count marks a read error, reported as {-1} so it cannot match a ramp.
        if (n < 0)
            return {-1};
        all += buffer.mid(0, n);
        // A total that is an exact multiple of chunk needs one more read, which returns 0 and ends
        // the loop.
        if (n < chunk)
            break;
    }
    set.closeContinuousCursor();
    return all;
}

// Gives first, first+1, …, first+count-1. The tests expect continuous channel k to read back as
// the ramp offset by 1000·k, e.g. channel index 2 from 2000.
QVector<short> ramp(int first, int count)
{
    QVector<short> v;
    for (int i = 0; i < count; ++i)
        v << short(first + i);
    return v;
}

// Counts this process's open file descriptors through Linux's /proc. It is used to see that a
// cursor holds one file and that a new selection releases it.
int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

} // namespace

// Each test writes small recordings into the fixture directory, opens them as one set and checks
// both the set's queries and the rows it fills in the shared channel model.
class TestInputFileSet : public QObject
{
    Q_OBJECT

    FixtureDir m_dir;
    // Points at the model's single instance, which open() fills with rows.
    ChannelConfigModel *m_model = nullptr;


private slots:
    // Runs before every test. Clearing the model keeps rows from an earlier test out of the next
    // one.
    void init()
    {
        m_model = ChannelConfigModel::instance();
        m_model->clear();
    }

    // Continuous electrodes 2, 4, 6 and spike electrodes 1, 2, 6, 9: electrode 1
    // goes before the first row, 9 after the last, 4 stays continuous-only.
    void mergesContinuousAndSpikeRows()
    {
        NsxFileWriter n = nsx({2, 4, 6});
        // One packet at timestamp 0 holding 100 samples per channel.
        n.packets << n.rampPacket(0, 0, 100);
        NevFileWriter e = nev({1, 2, 6, 9});
        // Electrode 2 gets spikes at 10 and 60, 6 at 30 and 50, 9 at 40 and 70, and electrode 1
        // gets none. The event at 65 is not a spike.
        spike(e, 10, 2);
        spike(e, 30, 6);
        spike(e, 40, 9);
        spike(e, 50, 6);
        spike(e, 60, 2);
        e.addEvent(65, 0);
        spike(e, 70, 9);
        InputFileSet set;
        // Open takes continuous and spike files in one list.
        QVERIFY2(set.open({m_dir.write(n.packetForm(), "ns5"), m_dir.write(e.image(), "nev")}),
                 qPrintable(set.errorText()));

        // The rows are the union of both files' electrodes, {1, 2, 4, 6, 9}, in electrode order.
        QCOMPARE(set.channelCount(), 5);
        QCOMPARE(m_model->rowCount(), 5);
        const QStringList names = {"s1", "c2", "c4", "c6", "s9"};
        const QVector<int> electrodes = {1, 2, 4, 6, 9};
        const QVector<bool> continuous = {false, true, true, true, false};
        const QVector<bool> spikeChannel = {true, true, false, true, true};
        // A spike channel counts as having spikes only when the file holds at least one spike for
        // it. Electrode 1 has a channel but no spike.
        const QVector<bool> spikes = {false, true, false, true, true};
        // The continuous index counts within the continuous file's channels. The spike index is
        // the position in the spike file's own list, where 1, 2, 6, 9 are 0 to 3.
        const QVector<int> continuousIndex = {-1, 0, 1, 2, -1};
        const QVector<int> spikeIndex = {0, 1, -1, 2, 3};
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(set.channelHasContinuous(row), continuous[row]);
            QCOMPARE(set.channelHasSpikeChannel(row), spikeChannel[row]);
            QCOMPARE(set.channelHasSpikes(row), spikes[row]);
            QCOMPARE(set.continuousIndexOf(row), continuousIndex[row]);
            QCOMPARE(set.spikeChannelOf(row), spikeIndex[row]);
            QCOMPARE(ChannelRows::get(row, ColName).toString(), names[row]);
            QCOMPARE(ChannelRows::get(row, ColElectrode).toInt(), electrodes[row]);
            QCOMPARE(ChannelRows::get(row, ColSampleRate).toInt(), 30000);
            // Every row, spike-only ones included, carries the same file separators: 0 and the
            // continuous file's length.
            QCOMPARE(ChannelRows::get(row, ColSeparators).toStringList(), QStringList({"0", "100"}));
        }
        // A row past the end reports no continuous data, and row -1 has no continuous index.
        QVERIFY(!set.channelHasContinuous(5));
        QCOMPARE(set.continuousIndexOf(-1), -1);

        // Continuous rows show the samples; the spike-only row with spikes the
        // spikes (length: last spike 70 + 4 waveform samples).
        for (int row : {1, 2, 3}) {
            // Continuous rows end at their sample count, 100, from the single packet at 0.
            QCOMPARE(ChannelRows::get(row, ColEnd).toLongLong(), 100);
            QCOMPARE(ChannelRows::get(row, ColSamples).toLongLong(), 100);
            QCOMPARE(ChannelRows::get(row, ColPage).toInt(), int(PageDetect));
            // nsx() set each pin to its electrode number.
            QCOMPARE(ChannelRows::get(row, ColPin).toInt(), electrodes[row]);
            QCOMPARE(ChannelRows::get(row, ColFileCutoffFreq).toInt(), 7500);
            QCOMPARE(ChannelRows::get(row, ColOrder).toInt(), 3);
            QCOMPARE(ChannelRows::get(row, ColType).toInt(), 1);
        }
        QCOMPARE(ChannelRows::get(4, ColEnd).toLongLong(), 74);
        // A row with spikes but no samples opens on the sort page, while continuous rows open on
        // the detect page.
        QCOMPARE(ChannelRows::get(4, ColPage).toInt(), int(PageSort));
        QCOMPARE(ChannelRows::get(1, ColHpFilter).toInt(), 0);
        QCOMPARE(ChannelRows::get(3, ColHpFilter).toInt(), 0);
        // Across these tests the file type reads 0 for continuous files alone, 1 for spike files
        // alone and 2 for both or for a PL2 file.
        QCOMPARE(m_model->rootValue(RootData::KeyFileType, Qt::UserRole).toInt(), 2);
        // The origin list is the writer's default, with element 5 being the 30 given to nsx() and
        // nev().
        QCOMPARE(m_model->rootValue(RootData::KeyTimeOrigin, Qt::UserRole).toStringList(),
                 QStringList({"2016", "1", "5", "1", "9", "30", "15", "250"}));
        // The first spike channel with spikes is electrode 2 (row 1), before the
        // last continuous row (3).
        QCOMPARE(set.firstChannelWithData(), 1);
        QVERIFY(set.hasContinuousData());
        QVERIFY(set.hasSpikeData());
        // Eight bytes are four 16-bit waveform samples.
        QCOMPARE(set.waveformBytes(3), 2 * WaveformSamples);
        QCOMPARE(set.packetSize(), 8 + 2 * WaveformSamples);
        // Eight is two extended headers for each of the four spike electrodes.
        QCOMPARE(set.extendedHeaders().size(), 8);

        // Each row gets the spikes of its own electrode, also row 3 (electrode
        // 6), which stands where the spike file numbers electrode 9.
        QCOMPARE(spikeTimes(set, 0), QVector<quint32>());
        // Electrode 2's spikes at 10 and 60, without the other electrodes' spikes between them.
        QCOMPARE(spikeTimes(set, 1), QVector<quint32>({10, 60}));
        QCOMPARE(spikeTimes(set, 2), QVector<quint32>());
        QCOMPARE(spikeTimes(set, 3), QVector<quint32>({30, 50}));
        QCOMPARE(spikeTimes(set, 4), QVector<quint32>({40, 70}));

        // Reads only the first spike of row 3 to check its waveform bytes.
        SpikeRecord record;
        QByteArray waveform(2 * WaveformSamples, 0);
        QVERIFY(set.openSpikeCursor(0));
        QVERIFY(set.readNextSpike(record, waveform.data(), 3));
        // The samples are little-endian 16-bit. Sample 0 is the electrode (6) and sample 1 the
        // timestamp (30), as spike() wrote them.
        QCOMPARE(qFromLittleEndian<qint16>(waveform.constData()), qint16(6));
        QCOMPARE(qFromLittleEndian<qint16>(waveform.constData() + 2), qint16(30));
        QCOMPARE(record.unit, 1);
        set.closeSpikeCursor();

        // Row 2 is electrode 4, continuous index 1, so it reads 1000..1099. A chunk of 64 reads as
        // 64 then 36.
        QCOMPARE(readAll(set, 2, 64), ramp(1000, 100));
        QCOMPARE(readAll(set, 3, 64), ramp(2000, 100));
    }

    void spikeFileAlone()
    {
        // Spike channels 3 and 5, with a single spike on 5 at 100.
        NevFileWriter e = nev({3, 5});
        spike(e, 100, 5);
        InputFileSet set;
        QVERIFY2(set.open({m_dir.write(e.image(), "nev")}), qPrintable(set.errorText()));
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_model->rootValue(RootData::KeyFileType, Qt::UserRole).toInt(), 1);
        QVERIFY(!set.channelHasContinuous(0) && !set.channelHasContinuous(1));
        QVERIFY(!set.channelHasSpikes(0) && set.channelHasSpikes(1));
        QCOMPARE(ChannelRows::get(1, ColPage).toInt(), int(PageSort));
        // The row ends at the spike at 100 plus 4 waveform samples.
        QCOMPARE(ChannelRows::get(1, ColEnd).toLongLong(), 104);
        // Row 0 has no spikes, so the first row with data is 1.
        QCOMPARE(set.firstChannelWithData(), 1);
        QVERIFY(!set.hasContinuousData());
        QCOMPARE(set.channelSampleCount(1), 0);
        QVector<short> samples;
        // A row without continuous data reads no samples rather than failing.
        QCOMPARE(set.readContinuousDirect(1, samples, 0, 10), 0);
        QCOMPARE(spikeTimes(set, 1), QVector<quint32>({100}));
    }

    // Every channel of a PL2 file is a continuous row with a spike channel; a
    // channel without analog values reads nothing.
    void pl2FileGivesContinuousRowsWithSpikeChannels()
    {
        Pl2StandInWriter w;
        Pl2StandInWriter::Analog a1, a2;
        a1.name = "A1";
        // A1 has two fragments, at timestamps 0 and 1000, of 3 and 2 values. They read back as one
        // run 1..5 with nothing for the time between them.
        a1.fragmentTimestamps = {0, 1000};
        a1.fragments = {{1, 2, 3}, {4, 5}};
        a2.name = "A2";
        a2.channel = 2;
        a2.fragmentTimestamps = {0};
        a2.fragments = {ramp(10, 10)};
        Pl2StandInWriter::Spike s;
        s.name = "S5";
        // Spike channel S5 holds one spike of four waveform values, so waveformBytes gives 4 × 2 =
        // 8.
        s.source = 2;
        s.channel = 5;
        s.timestamps = {300};
        s.unitOfSpike = {1};
        s.waveforms = {1, 2, 3, 4};
        w.analog << a1 << a2;
        w.spikes << s;
        InputFileSet set;
        QVERIFY2(set.open({m_dir.write(w.image(), "pl2")}), qPrintable(set.errorText()));
        // Each of the two analog channels and the one spike channel becomes a row, in that order.
        QCOMPARE(set.channelCount(), 3);
        QCOMPARE(m_model->rootValue(RootData::KeyFileType, Qt::UserRole).toInt(), 2);
        const QStringList names = {"A1", "A2", "S5"};
        // Sample counts per row: 3 + 2 for A1, 10 for A2, none for S5.
        const QVector<qint64> samples = {5, 10, 0};
        for (int row = 0; row < 3; ++row) {
            QVERIFY(set.channelHasContinuous(row) && set.channelHasSpikeChannel(row) && !set.channelHasSpikes(row));
            QCOMPARE(set.spikeChannelOf(row), row);
            QCOMPARE(ChannelRows::get(row, ColName).toString(), names[row]);
            QCOMPARE(ChannelRows::get(row, ColSamples).toLongLong(), samples[row]);
            // Every row ends at 10, which is A2's sample count.
            QCOMPARE(ChannelRows::get(row, ColEnd).toLongLong(), 10);
            QCOMPARE(ChannelRows::get(row, ColSampleRate).toInt(), 40000);
        }
        QCOMPARE(set.firstChannelWithData(), 0);
        QCOMPARE(set.waveformBytes(2), 8);
        // A chunk of 4 over 5 samples reads 4 then 1, and the short chunk ends the walk.
        QCOMPARE(readAll(set, 0, 4), QVector<short>({1, 2, 3, 4, 5}));
        QCOMPARE(readAll(set, 1, 64), ramp(10, 10));
        // S5 has no analog values, so its first read returns 0.
        QCOMPARE(readAll(set, 2, 64), QVector<short>());
    }

    // F3, F1, F2 selected in that order, with a text file among them.
    void ordersFilesOnOneAxis()
    {
        // The minutes 31, 32 and 33 give the three files ascending starts. Their ramps start at 0,
        // 100 and 150, so in start order they join into one ramp 0..219.
        NsxFileWriter f1 = nsx({1, 2}, 31), f2 = nsx({1, 2}, 32), f3 = nsx({1, 2}, 33);
        f1.packets << f1.rampPacket(0, 0, 100);
        f2.packets << f2.rampPacket(0, 100, 50);
        f3.packets << f3.rampPacket(0, 150, 70);
        const QString p1 = m_dir.write(f1.packetForm(), "ns5");
        const QString p2 = m_dir.write(f2.packetForm(), "ns5");
        const QString p3 = m_dir.write(f3.packetForm(), "ns5");
        InputFileSet set;
        // The text file is passed over without refusing the selection, and the others are
        // reordered by start.
        QVERIFY2(set.open({p3, m_dir.write("just text", "txt"), p1, p2}), qPrintable(set.errorText()));
        QCOMPARE(set.continuousFileNames(), QStringList({p1, p2, p3}));
        QCOMPARE(set.fileNames(), QStringList({p1, p2, p3}));
        QCOMPARE(set.fileCount(), 3);
        // The ends add up the lengths: 100, 100 + 50 = 150, 150 + 70 = 220.
        QCOMPARE(set.fileEnds(), QVector<qint64>({100, 150, 220}));
        QCOMPARE(m_model->rowCount(), 2);
        // The separators are 0 followed by each file's end.
        QCOMPARE(ChannelRows::get(1, ColSeparators).toStringList(), QStringList({"0", "100", "150", "220"}));
        QCOMPARE(ChannelRows::get(1, ColEnd).toLongLong(), 220);
        QCOMPARE(set.channelSampleCount(1), 220);
        QCOMPARE(m_model->rootValue(RootData::KeyFileType, Qt::UserRole).toInt(), 0);
        // The set takes the time origin of the earliest file, F1 (minute 31).
        QCOMPARE(m_model->rootValue(RootData::KeyTimeOrigin, Qt::UserRole).toStringList().at(5), QString("31"));
        QCOMPARE(set.firstChannelWithData(), 0);

        QCOMPARE(readAll(set, 0, 64), ramp(0, 220));
        // A chunk of 7 crosses the file boundaries at 100 and 150 in the middle of a chunk. 220 =
        // 31 × 7 + 3.
        QCOMPARE(readAll(set, 1, 7), ramp(1000, 220));

        // Direct reads over the end of F1 and the end of everything.
        QVector<short> samples;
        // This read covers F1's last 5 samples and F2's first 5.
        QCOMPARE(set.readContinuousDirect(1, samples, 95, 10), 10);
        QCOMPARE(samples, ramp(1095, 10));
        // Only 5 samples remain after 215. The count says 5, and the vector keeps the 10 asked
        // for, with zeros after the data.
        QCOMPARE(set.readContinuousDirect(0, samples, 215, 10), 5);
        QCOMPARE(samples, ramp(215, 5) + QVector<short>(5, 0));
        // A read starting at the end returns 0.
        QCOMPARE(set.readContinuousDirect(0, samples, 220, 3), 0);
        // Direct reads leave no cursor open.
        QCOMPARE(set.currentKind(), InputFileSet::NoCursor);
    }

    // Files go by their recording start; equal starts keep the selection order.
    void ordersByRecordingStart_data()
    {
        QTest::addColumn<QVector<quint16>>("minutes");
        QTest::addColumn<QVector<int>>("order");
        // Minutes 33, 31, 32 sort to the second, third and first file.
        QTest::newRow("all different") << QVector<quint16>{33, 31, 32} << QVector<int>{1, 2, 0};
        // Equal starts keep the selection order, so the sort is stable.
        QTest::newRow("all equal") << QVector<quint16>{30, 30, 30} << QVector<int>{0, 1, 2};
        // The two files at minute 30 keep their order and both go before the one at 31.
        QTest::newRow("two equal, later first") << QVector<quint16>{31, 30, 30} << QVector<int>{1, 2, 0};
    }

    void ordersByRecordingStart()
    {
        QFETCH(QVector<quint16>, minutes);
        QFETCH(QVector<int>, order);
        QStringList paths;
        for (quint16 minute : minutes) {
            // Each file has one channel with 10 samples. Only the start minute differs.
            NsxFileWriter f = nsx({1}, minute);
            f.packets << f.rampPacket(0, 0, 10);
            paths << m_dir.write(f.packetForm(), "ns5");
        }
        QStringList expected;
        for (int i : order)
            expected << paths[i];
        InputFileSet set;
        QVERIFY(set.open(paths));
        QCOMPARE(set.continuousFileNames(), expected);
    }

    // The caller keeps the cursor between passes: file index low, position high.
    void readCursorResumesWhereItStopped()
    {
        NsxFileWriter f1 = nsx({1}, 31), f2 = nsx({1}, 32);
        f1.packets << f1.rampPacket(0, 0, 100);
        f2.packets << f2.rampPacket(0, 100, 50);
        InputFileSet set;
        // The files are selected later-first, yet f1 (minute 31) becomes file 0.
        QVERIFY(set.open({m_dir.write(f2.packetForm(), "ns5"), m_dir.write(f1.packetForm(), "ns5")}));
        QVector<short> buffer(120);
        QVERIFY(set.openContinuousCursor(0));
        // 120 samples are the 100 of f1 and the first 20 of f2.
        QCOMPARE(set.readContinuous(0, buffer.data(), 120), 120);
        QCOMPARE(buffer, ramp(0, 120));
        const quint64 cursor = set.closeContinuousCursor();
        // After 120 samples the cursor is position 20 in file 1.
        QCOMPARE(cursor, (quint64(20) << 32) | 1);
        QCOMPARE(set.currentKind(), InputFileSet::NoCursor);

        QVERIFY(set.openContinuousCursor(cursor));
        // Only 50 − 20 = 30 samples of f2 remain.
        QCOMPARE(set.readContinuous(0, buffer.data(), 120), 30);
        QCOMPARE(buffer.mid(0, 30), ramp(120, 30));
        QCOMPARE(set.readContinuous(0, buffer.data(), 10), 0);
        // Position 50 in file 1 is the end of the last file.
        QCOMPARE(set.closeContinuousCursor(), (quint64(50) << 32) | 1);
        QVERIFY(set.readErrorText().isEmpty());

        // Index 2 names no file, and position 51 lies past file 1's 50 samples, so both cursors
        // are refused. The close after each failure is still issued.
        QVERIFY(!set.openContinuousCursor(2));
        set.closeContinuousCursor();
        QVERIFY(!set.openContinuousCursor(quint64(51) << 32 | 1));
        set.closeContinuousCursor();
    }

    // Two spike files: file 2 starts at file 1's length (last spike 15 + 4).
    void spikeAndEventCursorsAcrossFiles()
    {
        // Minute 31 puts a before b although b is selected first.
        NevFileWriter a = nev({1, 2}, 31), b = nev({1, 2}, 32);
        spike(a, 5, 1);
        spike(a, 7, 2);
        // Event ids 0 and 65535 in a, 3000 in b. Spike walks skip these packets.
        a.addEvent(8, 0);
        spike(a, 9, 1);
        a.addEvent(10, 65535);
        spike(a, 12, 3); // no waveform record: passed over
        spike(a, 15, 1);
        spike(b, 3, 2);
        b.addEvent(4, 3000);
        spike(b, 6, 2);
        InputFileSet set;
        QVERIFY2(set.open({m_dir.write(b.image(), "nev"), m_dir.write(a.image(), "nev")}),
                 qPrintable(set.errorText()));
        // a ends at its last spike 15 + 4 = 19, and b adds 6 + 4 = 10, giving 29.
        QCOMPARE(set.fileEnds(), QVector<qint64>({19, 29}));
        QCOMPARE(ChannelRows::get(0, ColSeparators).toStringList(), QStringList({"0", "19", "29"}));
        // Electrode 1 has no spike in file 2: the walk goes through it to the end.
        QCOMPARE(spikeTimes(set, 0), QVector<quint32>({5, 9, 15}));
        // Electrode 2's spikes in b at 3 and 6 are shifted by a's length 19 to 22 and 25.
        QCOMPARE(spikeTimes(set, 1), QVector<quint32>({7, 22, 25}));

        // Stopping after the first spike of row 1 keeps the offset of the next
        // packet: 336 + 4 headers of 32 bytes + 2 packets of 16 bytes.
        SpikeRecord record;
        QByteArray waveform(2 * WaveformSamples, 0);
        QVERIFY(set.openSpikeCursor(0));
        QVERIFY(set.readNextSpike(record, waveform.data(), 1));
        QCOMPARE(record.timestamp, 7u);
        const quint64 cursor = set.closeSpikeCursor();
        // The cursor holds a byte offset in the high half and file index 0 in the low half.
        QCOMPARE(cursor, quint64(336 + 4 * 32 + 2 * 16) << 32);
        QVERIFY(set.openSpikeCursor(cursor));
        QVERIFY(set.readNextSpike(record, waveform.data(), 1));
        QCOMPARE(record.timestamp, 22u);
        QVERIFY(set.readNextSpike(record, waveform.data(), 1));
        // After 25 no spike of row 1 is left in either file.
        QVERIFY(!set.readNextSpike(record, waveform.data(), 1));
        QVERIFY(set.readErrorText().isEmpty());
        // A walk that ran to the end closes to cursor 0.
        QCOMPARE(set.closeSpikeCursor(), quint64(0));

        QVector<quint32> times;
        QVector<quint16> ids;
        QByteArray packet(set.packetSize(), 0);
        QVERIFY(set.openSpikeCursor(0));
        // Event reads return only the event packets, whole, into a buffer of one packet's size.
        while (set.readNextEvent(packet.data(), packet.size())) {
            times << qFromLittleEndian<quint32>(packet.constData());
            ids << qFromLittleEndian<quint16>(packet.constData() + 4);
            QCOMPARE(packet.at(8), char(0x5a));
        }
        QCOMPARE(set.closeSpikeCursor(), quint64(0));
        // b's event at 4 is shifted by 19 to 23.
        QCOMPARE(times, QVector<quint32>({8, 10, 23}));
        QCOMPARE(ids, QVector<quint16>({0, 65535, 3000}));
    }

    void refusedSelections_data()
    {
        QTest::addColumn<QByteArrayList>("images");
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QString>("message");

        NsxFileWriter two = nsx({1, 2});
        two.packets << two.rampPacket(0, 0, 10);
        NsxFileWriter three = nsx({1, 2, 3});
        three.packets << three.rampPacket(0, 0, 10);
        NevFileWriter spikes = nev({1, 2});
        spike(spikes, 3, 1);
        // The same spike file with a different sample resolution, 1000 against the continuous
        // file's 30000.
        NevFileWriter slow = spikes;
        slow.sampleResolution = 1000;
        NevFileWriter wide = nev({1, 2});
        // A 24-byte packet against the others' 16.
        wide.packetSize = 24;
        spike(wide, 3, 1);
        NevFileWriter late = nev({1});
        // One such file is 0xC0000004 long. Placing a second after it puts its spike at 0xC0000000
        // + 0xC0000004, beyond 32 bits.
        spike(late, 0xC0000000u, 1);
        NsxFileWriter lateStart = nsx({1});
        // A packet starting at 0xFFFFFFF0 with 100 samples ends past 32 bits within a single file.
        lateStart.packets << lateStart.rampPacket(0xFFFFFFF0u, 0, 100);
        QByteArray oldType = two.packetForm();
        // Overwrites the 8-byte type field at the start of the file, which the reader then refuses
        // with the message below.
        oldType.replace(0, 8, "NEURALXX");

        QTest::newRow("empty selection") << QByteArrayList() << QStringList()
            << "No files were selected. Please revise your selection and try again.";
        QTest::newRow("no supported file") << QByteArrayList({"text"}) << QStringList({"txt"})
            << "The selected file format is not supported and cannot be loaded";
        // Two continuous files need two spike files to pair with.
        QTest::newRow("two continuous, one spike file")
            << QByteArrayList({two.packetForm(), two.packetForm(), spikes.image()}) << QStringList({"ns5", "ns5", "nev"})
            << "Combined continuous and spike files must have the same count";
        QTest::newRow("channel counts differ") << QByteArrayList({two.packetForm(), three.packetForm()})
            << QStringList({"ns5", "ns5"}) << "The selected files have a different number of channels.";
        QTest::newRow("sampling rates differ") << QByteArrayList({two.packetForm(), slow.image()})
            << QStringList({"ns5", "nev"}) << "The selected files have different sampling rates.";
        QTest::newRow("packet sizes differ") << QByteArrayList({spikes.image(), wide.image()})
            << QStringList({"nev", "nev"}) << "The selected files contain data packets of different sizes.";
        QTest::newRow("a reader refuses its headers") << QByteArrayList({two.packetForm(), oldType})
            << QStringList({"ns5", "ns5"}) << "Error: File versions before 2.1 are not supported";
        const QString tooLong = "The selected recordings are too long to be opened together: "
                                "their timestamps would pass 32 bits.";
        QTest::newRow("merged spike timestamps pass 32 bits") << QByteArrayList({late.image(), late.image()})
            << QStringList({"nev", "nev"}) << tooLong;
        QTest::newRow("one recording's positions pass 32 bits") << QByteArrayList({lateStart.packetForm()})
            << QStringList({"ns5"}) << tooLong;
    }

    void refusedSelections()
    {
        QFETCH(QByteArrayList, images);
        QFETCH(QStringList, suffixes);
        QFETCH(QString, message);
        QStringList paths;
        for (int i = 0; i < images.size(); ++i)
            paths << m_dir.write(images[i], suffixes[i]);
        InputFileSet set;
        QVERIFY(!set.open(paths));
        QCOMPARE(set.errorText(), message);
        // A refused selection leaves no rows in the model.
        QCOMPARE(m_model->rowCount(), 0);
    }

    // A recording whose first packet starts at 1000 and which pauses, twice in
    // a row, with a spike file for each: every sample's gap-free index maps to
    // its own timestamp, and every spike lands on the sample it was taken at.
    void concatenationWithPausesKeepsSampleTimes()
    {
        NsxFileWriter a = nsx({1}, 31), b = nsx({1}, 32);
        // a pauses between sample 100 at 1100 and its next packet at 1300, 200 ticks. b pauses
        // from 1040 to 1100, 60 ticks.
        a.packets << a.rampPacket(1000, 0, 100) << a.rampPacket(1300, 100, 50);
        b.packets << b.rampPacket(1000, 150, 40) << b.rampPacket(1100, 190, 20);
        NevFileWriter sa = nev({1}, 31), sb = nev({1}, 32);
        spike(sa, 1310, 1);
        // One spike in each file, taken during each file's second packet.
        spike(sb, 1105, 1);
        InputFileSet set;
        QVERIFY2(set.open({m_dir.write(b.packetForm(), "ns5"), m_dir.write(sa.image(), "nev"),
                           m_dir.write(sb.image(), "nev"), m_dir.write(a.packetForm(), "ns5")}),
                 qPrintable(set.errorText()));
        // File a: 150 samples + 1000 before the first packet + 200 = 1350;
        // file b: 60 samples + 1000 + 60 = 1120.
        QCOMPARE(set.fileEnds(), QVector<qint64>({1350, 2470}));
        QCOMPARE(ChannelRows::get(0, ColSeparators).toStringList(), QStringList({"0", "1350", "2470"}));
        QCOMPARE(ChannelRows::get(0, ColEnd).toLongLong(), 2470);
        // Only real samples count: 150 + 60 = 210.
        QCOMPARE(ChannelRows::get(0, ColSamples).toLongLong(), 210);

        // Timestamp of every sample on the merged axis, from the packets above.
        QVector<qint64> time;
        // b's timestamps are shifted by a's end, 1350.
        for (int i = 0; i < 100; ++i) time << 1000 + i;
        for (int i = 0; i < 50; ++i) time << 1300 + i;
        for (int i = 0; i < 40; ++i) time << 1350 + 1000 + i;
        for (int i = 0; i < 20; ++i) time << 1350 + 1100 + i;

        QCOMPARE(readAll(set, 0, 64), ramp(0, 210)); // sample value = its index
        // Opening marks the gap map stale, and fetching it rebuilds it and clears the mark.
        QVERIFY(m_model->isGapMapStale());
        GapMap map = m_model->gapMap();
        QVERIFY(!m_model->isGapMapStale());
        // Both mapping passes run with ascending values, each after a rewind.
        map.setStart(0);
        for (int i = 0; i < time.size(); ++i)
            QCOMPARE(map.indexToPosition(i), int(time[i]));
        map.rewind();
        for (int i = 0; i < time.size(); ++i)
            QCOMPARE(map.positionToIndex(int(time[i])), i);

        const QVector<quint32> spikes = spikeTimes(set, 0);
        QCOMPARE(spikes, QVector<quint32>({1310, 1350 + 1105}));
        map.rewind();
        // 1310 is 10 ticks into a's second packet, which begins at index 100, giving 110. 2455 −
        // 2450 = 5 into b's second packet, which begins at index 150 + 40 = 190, giving 195.
        QCOMPARE(map.positionToIndex(int(spikes[0])), 110);
        QCOMPARE(map.positionToIndex(int(spikes[1])), 195);

        // Direct reads take gap-free indices: index 160 lies in file b although
        // file a ends at 1350 on the recording's axis.
        QVector<short> samples;
        QCOMPARE(set.readContinuousDirect(0, samples, 160, 5), 5);
        QCOMPARE(samples, ramp(160, 5));
        // Indices 145..154 cross from a's last samples into b.
        QCOMPARE(set.readContinuousDirect(0, samples, 145, 10), 10);
        QCOMPARE(samples, ramp(145, 10));
    }

    // A file that ends before its own sample count in the middle of the
    // selection is an error, not the start of the next file.
    void shortReadInTheMiddleIsAnError()
    {
        NsxFileWriter f1 = nsx({1}, 31), f2 = nsx({1}, 32);
        f1.packets << f1.rampPacket(0, 0, 100);
        f2.packets << f2.rampPacket(0, 100, 50);
        const QString p1 = m_dir.write(f1.packetForm(), "ns5");
        InputFileSet set;
        QVERIFY(set.open({p1, m_dir.write(f2.packetForm(), "ns5")}));
        // Cutting 10 samples of 2 bytes leaves p1 with 90 of its 100 samples.
        QVERIFY(QFile::resize(p1, QFileInfo(p1).size() - 10 * 2));

        QVector<short> buffer(100);
        QVERIFY(set.openContinuousCursor(0));
        // The first 50 samples are still there in the file.
        QCOMPARE(set.readContinuous(0, buffer.data(), 50), 50);
        QCOMPARE(buffer.mid(0, 50), ramp(0, 50));
        // The next read fails at sample 90 instead of going on into f2.
        QCOMPARE(set.readContinuous(0, buffer.data(), 100), -1);
        QVERIFY2(set.readErrorText().startsWith("Unable to read sample 90 of 100 in " + p1),
                 qPrintable(set.readErrorText()));
        // A repeated read fails again rather than moving past the damage.
        QCOMPARE(set.readContinuous(0, buffer.data(), 100), -1);
        // The cursor stays after the samples handed out.
        QCOMPARE(set.closeContinuousCursor(), quint64(50) << 32);

        QVector<short> samples;
        // Indices 80..109 reach the missing samples 90..99 of p1.
        QCOMPARE(set.readContinuousDirect(0, samples, 80, 30), -1);
        QCOMPARE(set.currentKind(), InputFileSet::NoCursor);
    }

    void failedOpeningOfTheNextFileIsAnError()
    {
        NsxFileWriter f1 = nsx({1}, 31), f2 = nsx({1}, 32);
        f1.packets << f1.rampPacket(0, 0, 100);
        f2.packets << f2.rampPacket(0, 100, 50);
        NevFileWriter a = nev({1}, 31), b = nev({1}, 32);
        spike(a, 5, 1);
        spike(b, 6, 1);
        const QString p2 = m_dir.write(f2.packetForm(), "ns5");
        const QString s2 = m_dir.write(b.image(), "nev");
        InputFileSet set;
        QVERIFY(set.open({m_dir.write(f1.packetForm(), "ns5"), p2, m_dir.write(a.image(), "nev"), s2}));
        // The second files are removed after opening, so the walks fail only when they reach them.
        QVERIFY(QFile::remove(p2));
        QVERIFY(QFile::remove(s2));

        QVector<short> buffer(150);
        QVERIFY(set.openContinuousCursor(0));
        // 150 samples need f2, which can no longer be opened, so the whole read returns -1.
        QCOMPARE(set.readContinuous(0, buffer.data(), 150), -1);
        QVERIFY2(set.readErrorText().startsWith("Error opening " + p2), qPrintable(set.readErrorText()));
        QCOMPARE(set.closeContinuousCursor(), quint64(0));

        SpikeRecord record;
        QByteArray waveform(2 * WaveformSamples, 0);
        QVERIFY(set.openSpikeCursor(0));
        // a's spike is still delivered. Only the step into s2 fails.
        QVERIFY(set.readNextSpike(record, waveform.data(), 0));
        QCOMPARE(record.timestamp, 5u);
        QVERIFY(!set.readNextSpike(record, waveform.data(), 0));
        QVERIFY2(set.readErrorText().startsWith("Error opening " + s2), qPrintable(set.readErrorText()));
        set.closeSpikeCursor();
    }

    // A new selection replaces the old readers, open files included.
    void openReleasesTheEarlierSelection()
    {
        NsxFileWriter f = nsx({1, 2});
        f.packets << f.rampPacket(0, 0, 10);
        const QString first = m_dir.write(f.packetForm(), "ns5");
        const QString second = m_dir.write(f.packetForm(), "ns5");
        InputFileSet set;
        QVERIFY(set.open({first}));
        // Counted after open but before any cursor, so only the cursor's file is extra.
        const int before = openDescriptors();
        QVERIFY(set.openContinuousCursor(0));
        QCOMPARE(openDescriptors(), before + 1);
        // The model is emptied so the second open builds its rows from nothing, as after init.
        m_model->clear();
        QVERIFY(set.open({second}));
        // Opening the new selection closed the file the old cursor held.
        QCOMPARE(openDescriptors(), before);
        QCOMPARE(set.continuousFileNames(), QStringList({second}));
        QCOMPARE(set.currentKind(), InputFileSet::NoCursor);
        // An empty selection fails and still drops the earlier readers.
        QVERIFY(!set.open({}));
        QCOMPARE(set.continuousFileNames(), QStringList());
        QCOMPARE(set.channelCount(), 0);
    }

    // Rows restored from an editing session keep their values; the rows the
    // recording adds get the file's.
    void restoredRowsKeepTheirValues()
    {
        // One row set up as an editing session would leave it: its own name and separators 0 and
        // 77.
        m_model->createChannels(1, 30000);
        m_model->setData(m_model->index(0, ColName), "restored", Qt::UserRole);
        m_model->addSeparator(0, 0);
        m_model->addSeparator(0, 77);
        NsxFileWriter f = nsx({1, 2, 3});
        // Two packets of 10 samples at 1000 and 1100, with a pause between them.
        f.packets << f.rampPacket(1000, 0, 10) << f.rampPacket(1100, 10, 10);
        InputFileSet set;
        QVERIFY(set.open({m_dir.write(f.packetForm(), "ns5")}));
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(ChannelRows::get(0, ColName).toString(), QString("restored"));
        QCOMPARE(ChannelRows::get(0, ColSeparators).toStringList(), QStringList({"0", "77"}));
        QCOMPARE(ChannelRows::get(2, ColName).toString(), QString("c3"));
        // The new row ends at 1100 + 10 = 1110, the timestamp after its last sample.
        QCOMPARE(ChannelRows::get(2, ColEnd).toLongLong(), 1110);
        // Rows the recording adds get no separators here.
        QCOMPARE(ChannelRows::get(2, ColSeparators).toStringList(), QStringList());
        // No pauses are added to a restored session.
        GapMap map = m_model->gapMap();
        QVERIFY(!map.isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestInputFileSet)
#include "tst_InputFileSet.moc"

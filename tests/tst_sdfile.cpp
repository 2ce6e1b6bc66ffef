// The spike file while it is written and edited: its bytes, the index, the
// unit running means and deviations, unit edits with their stamps,
// realignment, writing passes, the iterator and the counts it gives the model.
#include "engine/FeatureExtraction.h"
#include "files/SdFile.h"
#include "files/SdIter.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "support/LeBytes.h"
#include "support/SessionFileFixture.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

using namespace SessionFileFixture;

namespace {

// The model row that column() reads. It is also the channel number given to each SdFile and to
// channelUnits.
constexpr int Channel = 1;

// Returns 48 consecutive samples starting at base. For example, ramp48(-20) holds -20 through 27.
QVector<qint16> ramp48(int base)
{
    QVector<qint16> s(48);
    for (int i = 0; i < 48; ++i)
        s[i] = qint16(base + i);
    return s;
}

// Copies an armadillo vector so that QCOMPARE can compare it with a QVector<double>.
QVector<double> toDoubles(const arma::vec &v)
{
    return QVector<double>(v.begin(), v.end());
}

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

// Reads a column of row Channel at Qt::UserRole, the role this suite uses for raw values.
QVariant column(int c)
{
    return model()->data(model()->index(Channel, c), Qt::UserRole);
}

} // namespace

class TestSdFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutByHand();
    void recordOffsetsOf48Samples();
    void olderSpikeEmptiesTheFile();
    void equalTimestampsBothIndexed();
    void wrongSizeRefused();
    void unitMeansAndDeviations();
    void unitEditsMoveWaveformsAndStamp();
    void unitEditKeepsMeansWhenTheWriteFails();
    void unitChangesInRuns_data();
    void unitChangesInRuns();
    void realign_data();
    void realign();
    void writingPasses();
    void iterator();
    void channelCounts_data();
    void channelCounts();

private:
    // Every test writes the same file name inside the temporary directory. The directory is
    // removed when the test object is destroyed.
    QString path() const { return m_dir.filePath(QStringLiteral("SpikeChannel1")); }
    QTemporaryDir m_dir;
};

void TestSdFile::init()
{
    // Runs before every test function, so unit sets and channel columns from one test do not reach
    // the next.
    prepareModel(2);
}

void TestSdFile::cleanup()
{
    ConfigModel *prefs = ConfigModel::instance();
    // channelCounts changes this preference. Resetting it to "10000" after each test keeps the
    // other tests on that value.
    prefs->setData(prefs->index(0, ConfigModel::NumberSpikesToDisplay), QStringLiteral("10000"));
}

void TestSdFile::layoutByHand()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    QVERIFY(appendSpike(file, 0x01020304, {1, 2, 3, 4}, 2));
    QVERIFY(appendSpike(file, 0x01020305, {3, 2, 1, 0}, 2));
    QVERIFY(file.finalize());
    file.close();
    QCOMPARE(file.versionText(), QStringLiteral("1.0"));

    const QByteArray bytes = fileBytes(path());
    // The header takes the first 320 bytes. A 4-sample record is 141 bytes: 4 timestamp bytes, 80
    // zero bytes, 28 feature bytes, 21 bytes of further fields, and 8 sample bytes.
    QCOMPARE(bytes.left(320), spikeHeader(Channel, 141, 30000, 2, 0));
    QByteArray features(28, '\0');
    for (int r = 0; r < 2; ++r) {
        const QByteArray record = bytes.mid(320 + 141 * r, 141);
        const QVector<qint16> samples = r == 0 ? QVector<qint16>{1, 2, 3, 4} : QVector<qint16>{3, 2, 1, 0};
        QCOMPARE(record.left(4), LeBytes().u32(0x01020304 + r).bytes());
        QCOMPARE(record.mid(4, 80), QByteArray(80, '\0'));
        // The shape features as the feature computation gives them.
        SpikeRecord expected;
        // The 8 is the byte length of four 16-bit samples; realign passes 96 for 48 samples.
        FeatureExtraction().extractFeatures(samples.constData(), 8, expected, 30000);
        QCOMPARE(record.mid(84, 28), LeBytes()
                                         .i32(expected.peakValue)
                                         .i32(expected.valleyValue)
                                         .i32(expected.timeToMax)
                                         .i32(expected.timeToMin)
                                         .i32(expected.area)
                                         .i32(expected.peakFwhm)
                                         .i32(expected.valleyFwhm)
                                         .bytes());
        QVERIFY(record.mid(84, 28) != features); // the features are not left 0
        // The second field holds the 2 given to appendSpike. The last field holds the record's
        // position r, the same field recordOffsetsOf48Samples reads at offset 129.
        QCOMPARE(record.mid(112, 21), LeBytes().i32(0).i32(2).i32(0).i32(0).u8(1).i32(r).bytes());
        QCOMPARE(record.mid(133), LeBytes().i16(samples[0]).i16(samples[1]).i16(samples[2]).i16(samples[3]).bytes());
    }
    // The principal components follow the records: centred, both waveforms
    // are ±(-1, 0, 1, 2), a variance of 2 x 6 / (2 - 1) along (-1, 0, 1, 2) / sqrt 6.
    const QByteArray block = bytes.mid(602);
    // The block starts at 320 + 2 x 141 = 602. It holds two 32-bit counts, two doubles, and two
    // components of four doubles each.
    QCOMPARE(block.size(), 8 + 2 * 8 + 4 * 2 * 8);
    QCOMPARE(block.left(8), LeBytes().u32(2).u32(4).bytes());
    auto value = [&](int i) {
        const quint64 bits = qFromLittleEndian<quint64>(block.constData() + 8 + 8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    };
    QVERIFY(std::abs(value(0) - 12.0) < 1e-9);
    QVERIFY(std::abs(value(1)) < 1e-9);
    // A component's sign is arbitrary, so the first entry fixes it before the four values are
    // compared. Only the first component is checked.
    const double sign = value(2) < 0 ? 1.0 : -1.0;
    const double root6 = std::sqrt(6.0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(std::abs(sign * value(2 + i) - QVector<double>{-1, 0, 1, 2}[i] / root6) < 1e-9);
}

void TestSdFile::recordOffsetsOf48Samples()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 48));
    for (quint32 r = 0; r < 3; ++r)
        QVERIFY(appendSpike(file, 1000 + r, ramp48(100 * int(r)), 0));
    QVERIFY(file.finalize());
    file.close();
    const QByteArray bytes = fileBytes(path());
    // With 48 samples the record length is 4 + 80 + 28 + 21 + 96 = 229, stored at header offset
    // 12.
    QCOMPARE(bytes.mid(12, 4), LeBytes().i32(229).bytes());
    // The third record starts at 320 + 2 x 229 = 778. Its timestamp is 1000 + 2 and its position
    // field, at offset 129, is 2.
    QCOMPARE(bytes.mid(778, 4), LeBytes().u32(1002).bytes());
    QCOMPARE(bytes.mid(778 + 129, 4), LeBytes().i32(2).bytes());
    // Samples start at offset 133, and ramp48(200) begins 200, 201.
    QCOMPARE(bytes.mid(778 + 133, 4), LeBytes().i16(200).i16(201).bytes());
}

void TestSdFile::olderSpikeEmptiesTheFile()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    QVERIFY(appendSpike(file, 100, {1, 1, 1, 1}, 1));
    QVERIFY(appendSpike(file, 200, {2, 2, 2, 2}, 2));
    QVERIFY(appendSpike(file, 300, {9, 9, 9, 9}, 2, false));
    // A timestamp of 50 after 300 is older than the last one, so the file empties. Only this
    // record stays, at position 0, and the units keep only its unit 3. The invalid record written
    // before is not counted as excluded either.
    QVERIFY(appendSpike(file, 50, {3, 3, 3, 3}, 3));
    QVERIFY(file.finalize());
    QCOMPARE(file.recordCount(), quint32(1));
    QCOMPARE(file.excludedCount(), 0);
    QVERIFY(file.readRecord(0));
    QCOMPARE(file.record().timestamp, quint32(50));
    QCOMPARE(file.record().spikeIndex, 0);
    file.close();

    const UnitAccum units = channelUnits(Channel);
    QVERIFY(units);
    QCOMPARE(units->unitNumbers(true), QVector<int>{3});
    QCOMPARE(units->waveformCount(3), 1);
    quint32 key = 0;
    qint32 value = -1;
    // With true, find returns the first key at or above the target, so 10 finds 50. Nothing lies
    // at or above 100.
    QVERIFY(file.index().find(10, key, value, true));
    QCOMPARE(key, quint32(50));
    QCOMPARE(value, 0);
    QVERIFY(!file.index().find(100, key, value, true));
}

void TestSdFile::equalTimestampsBothIndexed()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    const quint32 stamps[] = {10, 20, 20, 30};
    for (quint32 ts : stamps)
        QVERIFY(appendSpike(file, ts, {0, 1, 0, -1}, 0));
    QVERIFY(file.finalize());
    QCOMPARE(file.recordCount(), quint32(4));
    for (quint32 r = 1; r <= 2; ++r) {
        QVERIFY(file.readRecord(r));
        QCOMPARE(file.record().timestamp, quint32(20));
    }
    file.close();
    // Both records stamped 20 are kept in the index, so it holds all four keys.
    QCOMPARE(file.index().root()->n(), 4);
    quint32 key = 0;
    qint32 value = -1;
    QVERIFY(file.index().find(19, key, value, true));
    QCOMPARE(key, quint32(20));
    // Either of the two equal keys may be the one found.
    QVERIFY(value == 1 || value == 2);
    // With false, find looks at or below the target, so 29 gives 20.
    QVERIFY(file.index().find(29, key, value, false));
    QCOMPARE(key, quint32(20));
    QVERIFY(file.index().find(25, key, value, true));
    QCOMPARE(key, quint32(30));
    QCOMPARE(value, 3);
}

void TestSdFile::wrongSizeRefused()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    QVERIFY(appendSpike(file, 10, {1, 2, 3, 4}, 0));
    const qint64 size = file.size();
    // Three samples do not match the file's four per record. The append is refused, and the file
    // size and written count stay as they were.
    QVERIFY(!appendSpike(file, 20, {1, 2, 3}, 0));
    QVERIFY(!file.lastError().isEmpty());
    QCOMPARE(file.size(), size);
    QCOMPARE(file.writtenRecords(), quint32(1));
    file.close();
}

void TestSdFile::unitMeansAndDeviations()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    QVERIFY(appendSpike(file, 1, {0, 0, 0, 0}, 2));
    QVERIFY(appendSpike(file, 2, {2, 4, 6, 8}, 2));
    QVERIFY(appendSpike(file, 3, {100, 100, 100, 100}, 2, false));
    // The first two waveforms of unit 2 reach the unit set when the pass
    // stops; the third then joins a unit that has some already.
    file.setWriteSavedPosition(file.pos());
    file.close();
    QCOMPARE(channelUnits(Channel)->waveformCount(2), 2);
    QVERIFY(file.openForWriting());
    QVERIFY(appendSpike(file, 4, {4, 2, 0, -2}, 2));
    QVERIFY(appendSpike(file, 5, {10, 10, 10, 10}, 3));
    QVERIFY(appendSpike(file, 6, {1, 2, 3, 4}, 4, true, 1));
    // The invalid record from the first pass still counts after the file is reopened.
    QCOMPARE(file.excludedCount(), 1);
    file.close();

    const UnitAccum units = channelUnits(Channel);
    QVERIFY(units);
    const UnitRecord two = *units->find(2);
    QCOMPARE(two.waveforms, 3);
    // The means of (0, 2, 4), (0, 4, 2), (0, 6, 0) and (0, 8, -2) are all 6 / 3 = 2.
    QCOMPARE(toDoubles(two.mean), (QVector<double>{2, 2, 2, 2}));
    // Population deviations of (0, 2, 4), (0, 4, 2), (0, 6, 0), (0, 8, -2).
    const QVector<double> deviation{std::sqrt(8.0 / 3), std::sqrt(8.0 / 3), std::sqrt(8.0), std::sqrt(56.0 / 3)};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(two.deviation[i] - deviation[i]) < 1e-12, qPrintable(QString::number(i)));
    const UnitRecord three = *units->find(3);
    QCOMPARE(three.waveforms, 1);
    QCOMPARE(toDoubles(three.deviation), (QVector<double>{0, 0, 0, 0}));
    // Unit means take the aligned waveform.
    QCOMPARE(toDoubles(units->find(4)->mean), (QVector<double>{2, 3, 4, 0}));
}

void TestSdFile::unitEditsMoveWaveformsAndStamp()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    QVERIFY(appendSpike(file, 1, {2, 2, 2, 2}, 2));
    QVERIFY(appendSpike(file, 2, {4, 4, 4, 4}, 2));
    QVERIFY(appendSpike(file, 3, {8, 8, 8, 8}, 0));
    // Records 0 to 3 hold units 2, 2, 0 and 5, and record 3 starts out invalid, so one record is
    // excluded at the start.
    QVERIFY(appendSpike(file, 4, {6, 6, 6, 6}, 5, false));
    QVERIFY(file.finalize());
    const UnitAccum units = channelUnits(Channel);

    struct Edit {
        int unit;
        bool valid;
        qint32 unitAfter, previousAfter;
        int excludedAfter;
    };
    // Record 1: unit 2 to unit 3, then invalid, then valid again.
    const Edit edits[] = {{3, true, 3, 2, 1}, {7, false, 0, -1, 2}, {5, true, 0, -2, 1}};
    for (const Edit &e : edits) {
        // Each edit is stamped with the counter as it stands after this increment. A reader opened
        // separately sees the stamp once the file is flushed.
        file.incrementChangeCounter();
        QVERIFY(file.setRecordUnit(1, e.unit, e.valid));
        QCOMPARE(file.excludedCount(), e.excludedAfter);
        QVERIFY(file.flush());
        SdFile reader(path(), Channel);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(reader.readHeader());
        QVERIFY(reader.readRecord(1));
        QCOMPARE(reader.record().unit, e.unitAfter);
        QCOMPARE(reader.record().previousUnit, e.previousAfter);
        QCOMPARE(reader.record().valid, e.valid);
        QCOMPARE(reader.record().changeStamp, file.changeCounter());
        reader.close();
        if (e.unit == 3) {
            QCOMPARE(units->waveformCount(2), 1);
            QCOMPARE(toDoubles(units->find(2)->mean), (QVector<double>{2, 2, 2, 2}));
            QCOMPARE(units->waveformCount(3), 1);
        } else if (!e.valid) {
            // The last waveform of unit 3 left it.
            QVERIFY(!units->find(3));
        } else {
            // Unit 0 now holds record 2 (all 8) and record 1 (all 4), so its mean is 6.
            QCOMPARE(units->waveformCount(0), 2);
            QCOMPARE(toDoubles(units->find(0)->mean), (QVector<double>{6, 6, 6, 6}));
        }
    }
    // An invalid record stays invalid: only its stamp changes.
    file.incrementChangeCounter();
    QVERIFY(file.setRecordUnit(3, 9, false));
    QVERIFY(file.readRecord(3));
    QCOMPARE(file.record().unit, 5);
    QCOMPARE(file.record().previousUnit, 0);
    // Four increments from the start give stamp 4.
    QCOMPARE(file.record().changeStamp, 4);
    QCOMPARE(file.excludedCount(), 1);
    QVERIFY(!units->find(5) && !units->find(9));
    file.close();
}

void TestSdFile::unitEditKeepsMeansWhenTheWriteFails()
{
    {
        SdFile file(path(), Channel);
        QVERIFY(startSpikeFile(file, 4));
        QVERIFY(appendSpike(file, 1, {2, 2, 2, 2}, 2));
        QVERIFY(file.finalize());
        file.close();
    }
    SdFile file(path(), Channel);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readHeader());
    // The file is opened read-only, so the edit fails. Unit 2's count and the excluded count stay
    // untouched, showing the unit set changes only after a successful write.
    QVERIFY(!file.setRecordUnit(0, 3, false));
    file.close();
    const UnitAccum units = channelUnits(Channel);
    QCOMPARE(units->waveformCount(2), 1);
    QCOMPARE(file.excludedCount(), 0);
}

using UnitChanges = std::vector<SdFile::UnitChange>;
// Lets a vector of UnitChange, with index, unit and valid, serve as a test column.
Q_DECLARE_METATYPE(UnitChanges)

void TestSdFile::unitChangesInRuns_data()
{
    QTest::addColumn<UnitChanges>("changes");
    QTest::addColumn<bool>("succeeds");
    // Six records: units 2, 2, 0, 5 (invalid), 2 (shifted by 1), 3.
    QTest::newRow("every record, one run") << UnitChanges{{0, 4, true}, {1, 2, false}, {2, 3, true}, {3, 6, true},
                                                          {4, 4, true}, {5, 2, true}}
                                           << true;
    QTest::newRow("runs broken by unchanged records")
        << UnitChanges{{0, 1, true}, {1, 1, true}, {3, 2, true}, {4, 1, false}, {5, 1, true}} << true;
    QTest::newRow("a lone record before a run") << UnitChanges{{1, 7, true}, {3, 7, true}, {4, 7, true}} << true;
    QTest::newRow("out of order and repeated")
        << UnitChanges{{4, 1, true}, {1, 3, true}, {1, 4, false}, {2, 1, true}, {3, 1, true}} << true;
    // The file has six records, indices 0 to 5, so the change at index 6 fails. The changes before
    // it must still match between the two ways.
    QTest::newRow("a run into records the file lacks")
        << UnitChanges{{3, 1, true}, {4, 1, true}, {5, 1, true}, {6, 1, true}, {7, 1, true}} << false;
    QTest::newRow("nothing") << UnitChanges{} << true;
}

// Changes applied at once leave the file's bytes, its invalid count and every
// unit's count, mean and deviation exactly as the same changes applied one by
// one; a change of a record beyond the file fails after the ones before it.
void TestSdFile::unitChangesInRuns()
{
    QFETCH(UnitChanges, changes);
    QFETCH(bool, succeeds);

    struct Outcome {
        bool ok = false;
        QByteArray bytes;
        int excluded = 0;
        QVector<QVector<double>> units; // number, count, then mean and deviation
    };
    // Rebuilds the model and the file on every call, so both ways start from the same six records
    // and the same unit set.
    const auto edit = [&](bool atOnce) {
        prepareModel(2);
        Outcome out;
        SdFile file(path(), Channel);
        if (!startSpikeFile(file, 4))
            return out;
        appendSpike(file, 1, {2, 2, 2, 2}, 2);
        appendSpike(file, 2, {4, 6, 4, 6}, 2);
        appendSpike(file, 3, {8, 8, 9, 8}, 0);
        appendSpike(file, 4, {6, 6, 6, 6}, 5, false);
        appendSpike(file, 5, {1, 3, 5, 7}, 2, true, 1);
        appendSpike(file, 6, {-3, 0, 3, 0}, 3);
        if (!file.finalize())
            return out;
        // A single increment gives every change in both runs the same stamp, so the bytes can
        // match exactly.
        file.incrementChangeCounter();
        if (atOnce) {
            out.ok = file.setRecordUnits(changes);
        } else {
            out.ok = true;
            // Stops at the first failing change, as setRecordUnits is expected to.
            for (size_t i = 0; i < changes.size() && out.ok; ++i)
                out.ok = file.setRecordUnit(changes[i].index, changes[i].unit, changes[i].valid);
        }
        out.excluded = file.excludedCount();
        file.close();
        out.bytes = fileBytes(path());
        for (const UnitRecord &u : channelUnits(Channel)->records())
            out.units << (QVector<double>{double(u.unitNumber), double(u.waveforms)} + toDoubles(u.mean)
                          + toDoubles(u.deviation));
        return out;
    };
    const Outcome one = edit(false);
    const Outcome all = edit(true);
    QCOMPARE(one.ok, succeeds);
    QCOMPARE(all.ok, succeeds);
    // Empty bytes would mean the setup failed, and would make the comparisons below pass
    // trivially.
    QVERIFY(!one.bytes.isEmpty());
    QVERIFY(all.bytes == one.bytes);
    QCOMPARE(all.excluded, one.excluded);
    QCOMPARE(all.units, one.units);
}

void TestSdFile::realign_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<QVector<qint16>>("expected");
    // For +3, this is ramp48(-20) from index 3 (that is, -17 to 27) followed by three zeros. For
    // -3, it is three zeros followed by -20 to 24.
    QVector<qint16> left = ramp48(-20).mid(3);
    left << 0 << 0 << 0;
    QVector<qint16> right{0, 0, 0};
    right << ramp48(-20).mid(0, 45);
    QTest::newRow("+3 moves earlier") << 3 << left;
    QTest::newRow("-3 moves later") << -3 << right;
}

void TestSdFile::realign()
{
    QFETCH(int, shift);
    QFETCH(QVector<qint16>, expected);
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 48));
    QVERIFY(appendSpike(file, 1, ramp48(-20), 6));
    QVERIFY(appendSpike(file, 2, ramp48(0), 0));
    QVERIFY(file.finalize());
    // Only record 0, of unit 6, moves. Record 1, of unit 0, is left as written.
    QVERIFY(file.realignRecord(0, shift));
    QVERIFY(file.readRecord(0));
    QCOMPARE(file.record().alignmentShift, shift);
    QCOMPARE(file.alignedSamples(), expected);
    SpikeRecord features;
    // The stored features must equal those recomputed from the moved samples.
    FeatureExtraction().extractFeatures(expected.constData(), 96, features, 30000);
    QCOMPARE(file.record().timeToMax, features.timeToMax);
    QCOMPARE(file.record().area, features.area);
    file.close();
    // Unit 6 holds this one waveform, now moved.
    QCOMPARE(toDoubles(channelUnits(Channel)->find(6)->mean), QVector<double>(expected.begin(), expected.end()));
}

void TestSdFile::writingPasses()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    // The flag stays false until finalize; closing between passes does not set it.
    QVERIFY(!column(ColSdFileInit).toBool());
    QVERIFY(appendSpike(file, 1, {1, 1, 1, 1}, 0));
    QVERIFY(appendSpike(file, 2, {2, 2, 2, 2}, 0));
    file.setWriteSavedPosition(file.pos());
    // setWriteSavedPosition marks where openForWriting resumes, so the third record follows the
    // first two.
    file.close(); // the writer lets another job have the disk
    QVERIFY(file.openForWriting());
    QVERIFY(appendSpike(file, 3, {3, 3, 3, 3}, 0));
    QVERIFY(file.finalize());
    QVERIFY(column(ColSdFileInit).toBool());
    QVERIFY(file.isComplete());
    QCOMPARE(file.recordCount(), quint32(3));
    for (quint32 r = 0; r < 3; ++r) {
        QVERIFY(file.readRecord(r));
        QCOMPARE(file.record().timestamp, r + 1);
        QCOMPARE(file.record().samples, QVector<qint16>(4, qint16(r + 1)));
    }
    file.close();
}

void TestSdFile::iterator()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    for (quint32 ts : {5u, 6u, 7u})
        QVERIFY(appendSpike(file, ts, {1, 2, 3, 4}, 0));
    QVERIFY(file.finalize());
    const std::shared_ptr<SdIter> it = file.iterator();
    QCOMPARE(it->index(), quint32(0));
    QVERIFY(it->readRecord());
    QCOMPARE(file.record().timestamp, quint32(5));
    // Each step reads the record at the new index into file.record().
    ++*it;
    QCOMPARE(file.record().timestamp, quint32(6));
    ++*it;
    QCOMPARE(file.record().timestamp, quint32(7));
    QVERIFY(!it->atEnd());
    ++*it;
    QVERIFY(it->atEnd());
    QCOMPARE(file.record().timestamp, quint32(7)); // nothing read at the end
    // Stepping back from the end gives index 2. The next step back reads record 1, with timestamp
    // 6.
    --*it;
    QCOMPARE(it->index(), quint32(2));
    --*it;
    QCOMPARE(file.record().timestamp, quint32(6));
    it->setIndex(0);
    // Stepping back at index 0 stays at 0.
    --*it;
    QCOMPARE(it->index(), quint32(0));
    file.close();
}

void TestSdFile::channelCounts_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qulonglong>("endTime");
    QTest::addColumn<qulonglong>("spikeEnd");
    QTest::addColumn<bool>("minusOneKept");
    // In the 3-record rows, record 1 is invalid. Showing 2 of 3 records ends the spike window at
    // 1020, the last timestamp, with spike end 1. When all records fit, the window ends at ColEnd
    // (777777) and spike end is 2.
    QTest::newRow("more records than shown") << 3 << QStringLiteral("2") << qulonglong(1020) << qulonglong(1) << false;
    QTest::newRow("all records shown") << 3 << QStringLiteral("10000") << qulonglong(777777) << qulonglong(2) << false;
    // An empty file gives a spike end of 4294967295, the value 0 - 1 takes in 32 bits.
    QTest::newRow("empty file") << 0 << QStringLiteral("10000") << qulonglong(777777) << qulonglong(4294967295u)
                                << true;
}

void TestSdFile::channelCounts()
{
    QFETCH(int, records);
    QFETCH(QString, shown);
    QFETCH(qulonglong, endTime);
    QFETCH(qulonglong, spikeEnd);
    QFETCH(bool, minusOneKept);
    ConfigModel *prefs = ConfigModel::instance();
    prefs->setData(prefs->index(0, ConfigModel::NumberSpikesToDisplay), shown);
    // Sets ColEnd first, so the rows that show every record can check that the window end falls
    // back to it.
    model()->setData(model()->index(Channel, ColEnd), qulonglong(777777), Qt::UserRole);
    QCOMPARE(column(ColEnd).toULongLong(), qulonglong(777777));

    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    const UnitAccum units = channelUnits(Channel);
    units->takeUnit(-1);
    for (int r = 0; r < records; ++r)
        QVERIFY(appendSpike(file, quint32(1000 + 10 * r), {1, 2, 3, 4}, 1, r != 1));
    QVERIFY(file.finalize());
    file.close();

    // The append loop marks record 1 invalid, so only files with at least two records have one
    // excluded.
    const int excluded = records > 1 ? 1 : 0;
    QCOMPARE(column(ColWaveforms).toInt(), records);
    QCOMPARE(column(ColValidWaveforms).toInt(), records - excluded);
    QCOMPARE(column(ColInvalidWaveforms).toInt(), excluded);
    QCOMPARE(column(ColSamplesPerWaveform).toInt(), 4);
    QCOMPARE(column(ColTimespikeEnd).toULongLong(), endTime);
    QCOMPARE(column(ColVisibleSpikeEnd).toULongLong(), endTime);
    QCOMPARE(column(ColSpikeEnd).toULongLong(), spikeEnd);
    // Unit -1 is dropped only when the units are refreshed, which needs records.
    QCOMPARE(bool(units->find(-1)), minusOneKept);
}

QTEST_GUILESS_MAIN(TestSdFile)
#include "tst_sdfile.moc"

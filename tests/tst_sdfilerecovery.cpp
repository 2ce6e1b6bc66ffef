// A spike file taken back from disk: headers that do not describe the file
// are refused, the principal-component block is checked before anything is
// allocated, and the destructor writes counts back only over a header it can
// trust, never into a file that is missing.
#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "support/FixtureDir.h"
#include "support/LeBytes.h"
#include "support/SessionFileFixture.h"

#include <QtTest>

using namespace SessionFileFixture;

namespace {

constexpr int Channel = 1;
// The principal-component block starts right after the two records: 320 header bytes plus two
// records of 141 bytes (133 plus 4 two-byte samples).
constexpr int BlockOffset = 320 + 2 * 141;

// Two valid records of unit 1 with 4 samples each, then one principal
// component (variance 2.5, direction 0.5 at every sample).
QByteArray image(bool withBlock = true)
{
    LeBytes b;
    // 141 bytes a record, a rate of 30000, 2 records and 0 invalid ones, as readBack reads them
    // back.
    b.raw(spikeHeader(Channel, 141, 30000, 2, 0));
    for (int r = 0; r < 2; ++r) {
        // Each record is 141 bytes: the timestamp at record offset 0, the unit at 116, the
        // previous unit at 120, the valid byte at 128 and the four samples from 133; the edited
        // row below patches these same offsets.
        b.u32(quint32(100 + r)).zeros(80);
        b.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0); // shape features
        b.i32(0).i32(1).i32(0).i32(0).u8(1).i32(r);        // shift, unit, previous, stamp, valid, index
        b.i16(qint16(10 * r)).i16(1).i16(2).i16(3);
    }
    if (withBlock)
        b.u32(1).u32(4).f64(2.5).f64(0.5).f64(0.5).f64(0.5).f64(0.5);
    return b.bytes();
}

} // namespace

// Reads the hand-built image back, refuses damaged headers and blocks, and checks what the
// destructor leaves on disk.
class TestSdFileRecovery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readBack();
    void refusedHeaders_data();
    void refusedHeaders();
    void refusedBlocks_data();
    void refusedBlocks();
    void destructorWritesBackOnlyTrustedHeaders_data();
    void destructorWritesBackOnlyTrustedHeaders();

private:
    // Sets the channel's samples per waveform, which readHeader checks against the file: a setting
    // of 48 against the image's 4 samples is refused.
    void setSamplesPerWaveform(int samples)
    {
        ChannelConfigModel *model = ChannelConfigModel::instance();
        model->setData(model->index(Channel, ColSamplesPerWaveform), samples, Qt::UserRole);
    }
};

void TestSdFileRecovery::init()
{
    // Qt Test calls init before every test function and data row, so no row inherits the samples
    // setting that an earlier row left.
    prepareModel(2);
}

void TestSdFileRecovery::readBack()
{
    setSamplesPerWaveform(4);
    FixtureDir dir;
    SdFile file(dir.write(image(), QStringLiteral("sd")), Channel);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readHeader());
    QCOMPARE(file.recordCount(), quint32(2));
    // 141 - 133 = 8 bytes, which is 4 samples.
    QCOMPARE(file.waveformBytes(), 8);
    QCOMPARE(file.samplingRate(), 30000);
    QCOMPARE(file.versionText(), QStringLiteral("1.0"));
    // Record 1 is the second one: timestamp 100 + 1, first sample 10 * 1.
    QVERIFY(file.readRecord(1));
    QCOMPARE(file.record().timestamp, quint32(101));
    QCOMPARE(file.record().unit, 1);
    QCOMPARE(file.record().samples, (QVector<qint16>{10, 1, 2, 3}));
    QVERIFY(file.readMatrices());
    QCOMPARE(file.pcaVariances().n_elem, arma::uword(1));
    QCOMPARE(file.pcaVariances()[0], 2.5);
    QCOMPARE(file.pcaDirections().n_rows, arma::uword(4));
    QCOMPARE(file.pcaDirections()(3, 0), 0.5);
    file.close();
}

void TestSdFileRecovery::refusedHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channelSamples");
    // Copies the image and overwrites 1, 2 or 4 little-endian bytes at the given offset.
    auto patched = [](int offset, quint32 value, int size = 4) {
        QByteArray b = image();
        if (size == 1)
            LeBytes::patchU8(b, offset, quint8(value));
        else if (size == 2)
            LeBytes::patchU16(b, offset, quint16(value));
        else
            LeBytes::patchU32(b, offset, value);
        return b;
    };
    QByteArray longWaveform = patched(12, 133 + 2 * 100000);
    // A record count of 0 keeps the file-size check from refusing the image first, so the waveform
    // length alone must refuse it.
    LeBytes::patchU32(longWaveform, 24, 0);
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("truncated header") << image().left(200) << 0;
    QTest::newRow("unknown version") << patched(0, 2, 1) << 0;
    QTest::newRow("not a spike file") << patched(6, 5, 2) << 0;
    QTest::newRow("records elsewhere") << patched(8, 256) << 0;
    // 100 bytes cannot hold the 133 bytes that come before the samples.
    QTest::newRow("record shorter than its header") << patched(12, 100) << 0;
    // 134 leaves one byte for samples of two bytes each.
    QTest::newRow("half a sample") << patched(12, 134) << 0;
    QTest::newRow("waveform too long to hold") << longWaveform << 0;
    QTest::newRow("more invalid than records") << patched(28, 3) << 0;
    // Read as a signed count, this is -1.
    QTest::newRow("negative invalid count") << patched(28, 0xFFFFFFFFu) << 0;
    // Three records need 320 + 3 * 141 = 743 bytes, but the file holds 650.
    QTest::newRow("more records than the file holds") << patched(24, 3) << 0;
    // Multiplied by 141, this count does not fit in 32 bits.
    QTest::newRow("record count near 2^32") << patched(24, 0xFFFFFFF0u) << 0;
    QTest::newRow("waveforms the channel does not have") << image() << 48;
}

void TestSdFileRecovery::refusedHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, channelSamples);
    setSamplesPerWaveform(channelSamples);
    FixtureDir dir;
    const QString path = dir.write(bytes, QStringLiteral("sd"));
    {
        // The braces end the object's life, so its destructor has run before the bytes are
        // compared.
        SdFile file(path, Channel);
        // The header before any read; a refused read must leave it, the record count and the
        // waveform size as they were.
        const QByteArray fresh = file.header();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readHeader());
        QVERIFY(!file.lastError().isEmpty());
        QCOMPARE(file.header(), fresh);
        QCOMPARE(file.recordCount(), quint32(0));
        QCOMPARE(file.waveformBytes(), 0);
        file.close();
    }
    // Nothing was written back over the refused file.
    QCOMPARE(fileBytes(path), bytes);
}

void TestSdFileRecovery::refusedBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray otherLength = image();
    // A component length of 5 against the file's 4 samples.
    LeBytes::patchU32(otherLength, BlockOffset + 4, 5);
    QByteArray tooMany = image();
    LeBytes::patchU32(tooMany, BlockOffset, 5);
    QByteArray huge = image();
    LeBytes::patchU32(huge, BlockOffset, 0xFFFFFFFFu);
    // Both dimensions at 2^32 - 1 would ask for an enormous matrix; the check must come before
    // anything is allocated.
    LeBytes::patchU32(huge, BlockOffset + 4, 0xFFFFFFFFu);
    QByteArray claimsFour = image();
    // Four components of 4 samples need 8 + 8 * 4 * 5 = 168 bytes; the block has 48.
    LeBytes::patchU32(claimsFour, BlockOffset, 4);
    QTest::newRow("no block") << image(false);
    // Only the component count is present; the length is missing.
    QTest::newRow("dimensions cut short") << image(false) + LeBytes().u32(1).bytes();
    // Drops the last direction value.
    QTest::newRow("block cut short") << image().left(image().size() - 8);
    QTest::newRow("components of another length") << otherLength;
    QTest::newRow("more components than samples") << tooMany;
    QTest::newRow("dimensions near 2^32") << huge;
    QTest::newRow("more components than the file holds") << claimsFour;
}

void TestSdFileRecovery::refusedBlocks()
{
    QFETCH(QByteArray, bytes);
    FixtureDir dir;
    SdFile file(dir.write(bytes, QStringLiteral("sd")), Channel);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readHeader());
    QVERIFY(!file.readMatrices());
    QVERIFY(!file.lastError().isEmpty());
    QCOMPARE(file.pcaVariances().n_elem, arma::uword(0));
    file.close();
}

// What is done to the file before the object is destroyed.
enum Setup { Untouched, Refused, Missing, RemovedAfterReading, EmptiedByNewPass, EditedAfterReading, PassNotFinished };
Q_DECLARE_METATYPE(Setup)

void TestSdFileRecovery::destructorWritesBackOnlyTrustedHeaders_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // "missing" for no file
    // Three records claimed, so readHeader refuses this header and the destructor must leave it
    // untouched.
    QByteArray tooMany = image();
    LeBytes::patchU32(tooMany, 24, 3);
    QByteArray edited = image();
    // The bytes that setRecordUnit(0, 5, false) is expected to leave: one invalid record, record 0
    // marked invalid, unit 0 and previous unit -1.
    LeBytes::patchU32(edited, 28, 1);
    edited[320 + 128] = 0;                              // record 0 invalid
    LeBytes::patchU32(edited, 320 + 116, 0);           // unit 0
    LeBytes::patchU32(edited, 320 + 120, 0xFFFFFFFFu); // previous unit -1
    const QByteArray missing("missing");
    QTest::newRow("never read or written") << Untouched << image() << image();
    QTest::newRow("refused header") << Refused << tooMany << tooMany;
    QTest::newRow("missing file") << Missing << missing << missing;
    // The destructor must not create the removed file again.
    QTest::newRow("removed after reading") << RemovedAfterReading << image() << missing;
    // openForWriting leaves the file empty, and the counts read earlier must not be written into
    // it.
    QTest::newRow("emptied by a new pass") << EmptiedByNewPass << image() << QByteArray();
    QTest::newRow("edited after reading") << EditedAfterReading << image() << edited;
    // No file at first; the case fills in the expected bytes once the pass has been written.
    QTest::newRow("pass not finished") << PassNotFinished << missing << QByteArray();
}

void TestSdFileRecovery::destructorWritesBackOnlyTrustedHeaders()
{
    QFETCH(Setup, setup);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    FixtureDir dir;
    // For "missing" only the name is taken and no file is created.
    const QString path = before == "missing" ? dir.filePath(QStringLiteral("SpikeChannel1")) : dir.write(before, "sd");
    {
        SdFile file(path, Channel);
        switch (setup) {
        case Untouched:
        case Missing:
            break;
        case Refused:
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readHeader());
            file.close();
            break;
        case RemovedAfterReading:
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readHeader());
            file.close();
            QVERIFY(QFile::remove(path));
            break;
        case EmptiedByNewPass:
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readHeader());
            file.close();
            QVERIFY(file.openForWriting());
            file.close();
            break;
        case EditedAfterReading:
            // Opened read-write because setRecordUnit writes the record in place.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.readHeader());
            QVERIFY(file.setRecordUnit(0, 5, false));
            file.close();
            break;
        case PassNotFinished: {
            QVERIFY(startSpikeFile(file, 4));
            QVERIFY(appendSpike(file, 1, {1, 2, 3, 4}, 0));
            QVERIFY(appendSpike(file, 2, {1, 2, 3, 4}, 0, false));
            file.close();
            // The header on disk still counts nothing; the destructor brings it up to date.
            QByteArray expected = fileBytes(path);
            // Header bytes 24 to 31 hold the record count and the invalid count.
            QCOMPARE(expected.mid(24, 8), QByteArray(8, '\0'));
            LeBytes::patchU32(expected, 24, 2);
            // Two records were appended, and the second was invalid.
            LeBytes::patchU32(expected, 28, 1);
            after = expected;
            break;
        }
        }
    }
    if (after == "missing")
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(fileBytes(path), after);
}

QTEST_GUILESS_MAIN(TestSdFileRecovery)
#include "tst_sdfilerecovery.moc"

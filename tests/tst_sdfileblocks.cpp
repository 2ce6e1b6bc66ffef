// Appended spikes held in memory and written in blocks: the files are the
// ones a write of every record on its own gives, whatever happens between
// the appends; held records can be read; a block that cannot be written is
// reported and fails the pass.
#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "support/SessionFileFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace SessionFileFixture;

namespace {

constexpr int Channel = 1;
constexpr int Samples = 48;
constexpr int RecordBytes = 133 + 2 * Samples;

QVector<qint16> waveform(int j)
{
    QVector<qint16> s(Samples);
    for (int i = 0; i < Samples; ++i)
        s[i] = qint16((j % 7 + 1) * (i - 20) * (i < 30 ? 1 : -1) + j % 13);
    return s;
}

// What happens just before spike `at` is appended.
struct Step
{
    int at;
    QString what;
};

struct Written
{
    QByteArray spikes;
    QByteArray index;
    QByteArray units; // count, means and deviations of every unit
};

QByteArray unitSummary()
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    const UnitAccum units = channelUnits(Channel);
    if (!units)
        return out;
    for (int unit = -1; unit < 8; ++unit)
        if (const auto u = units->find(unit)) {
            stream << unit << u->waveforms;
            for (double v : u->mean)
                stream << v;
            for (double v : u->deviation)
                stream << v;
        }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSdFileBlocks : public QObject
{
    Q_OBJECT
private slots:
    void sameBytesAsRecordByRecord_data();
    void sameBytesAsRecordByRecord();
    void failedBlockIsReported_data();
    void failedBlockIsReported();

private:
    // Writes `spikes` spikes with the steps in between; recordByRecord writes
    // every record to the file as it is appended.
    Written write(int spikes, const QVector<Step> &steps, const QString &end, bool recordByRecord);
    QString path() const { return m_dir.filePath(QStringLiteral("SpikeChannel1")); }
    QTemporaryDir m_dir;
};

Written TestSdFileBlocks::write(int spikes, const QVector<Step> &steps, const QString &end, bool recordByRecord)
{
    prepareModel(2);
    QFile::remove(path());
    QFile::remove(path() + QStringLiteral(".b"));
    auto file = std::make_unique<SdFile>(path(), Channel);
    if (!startSpikeFile(*file, Samples))
        return {};
    quint32 timestamp = 1000;
    for (int j = 0; j < spikes; ++j) {
        for (const Step &step : steps) {
            if (step.at != j)
                continue;
            if (step.what == QLatin1String("pass")) {
                file->setWriteSavedPosition(file->pos());
                file->close();
                if (!file->openForWriting())
                    return {};
            } else if (step.what == QLatin1String("read")) {
                // The last appended spike, as it was given.
                const qint64 held = file->pos();
                if (held != 320 + qint64(file->writtenRecords()) * RecordBytes || file->size() < held)
                    return {};
                if (!file->readRecord(quint32(j - 1)) || file->record().timestamp != timestamp - 10
                    || file->record().samples != waveform(j - 1))
                    return {};
                if (!file->seek(held))
                    return {};
            } else if (step.what == QLatin1String("unit")) {
                const qint64 held = file->pos();
                if (!file->setRecordUnit(quint32(j - 2), 5, true) || !file->seek(held))
                    return {};
            } else if (step.what == QLatin1String("older")) {
                timestamp = 7;
            }
        }
        SpikeRecord record;
        record.timestamp = timestamp;
        record.unit = j % 3;
        record.valid = j % 11 != 4;
        record.alignmentShift = j % 5 - 2;
        const QVector<qint16> samples = waveform(j);
        if (!file->appendSpike(record, samples.constData(), 2 * Samples))
            return {};
        if (recordByRecord && !file->flushAppended())
            return {};
        timestamp += 10;
    }
    if (end == QLatin1String("finalize")) {
        if (!file->finalize())
            return {};
        file->close();
    }
    // "destroy": the object goes with records still held and the file open.
    file.reset();
    return {fileBytes(path()), fileBytes(path() + QStringLiteral(".b")), unitSummary()};
}

void TestSdFileBlocks::sameBytesAsRecordByRecord_data()
{
    QTest::addColumn<int>("spikes");
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<QString>("end");

    // A block holds about 1100 records of 48 samples: 3000 spikes span three.
    QTest::newRow("one pass") << 3000 << QVector<Step>{} << QStringLiteral("finalize");
    QTest::newRow("passes within and across blocks")
            << 3000 << QVector<Step>{{17, "pass"}, {1144, "pass"}, {1145, "pass"}, {2500, "pass"}} << QStringLiteral("finalize");
    // The first opening of a pass writes only; a later one reads too.
    QTest::newRow("reads of held records")
            << 3000 << QVector<Step>{{2, "pass"}, {3, "read"}, {700, "read"}, {2999, "read"}}
            << QStringLiteral("finalize");
    QTest::newRow("unit edit of a held record")
            << 3000 << QVector<Step>{{5, "pass"}, {900, "unit"}, {901, "read"}} << QStringLiteral("finalize");
    QTest::newRow("older spike restarts the file")
            << 3000 << QVector<Step>{{1500, "older"}, {2000, "pass"}} << QStringLiteral("finalize");
    QTest::newRow("destroyed with records held") << 1700 << QVector<Step>{{300, "pass"}} << QStringLiteral("destroy");
}

void TestSdFileBlocks::sameBytesAsRecordByRecord()
{
    QFETCH(int, spikes);
    QFETCH(QVector<Step>, steps);
    QFETCH(QString, end);
    const Written single = write(spikes, steps, end, true);
    QVERIFY(!single.spikes.isEmpty());
    const Written blocks = write(spikes, steps, end, false);
    QVERIFY(!blocks.spikes.isEmpty());
    QCOMPARE(blocks.spikes.size(), single.spikes.size());
    QVERIFY(blocks.spikes == single.spikes);
    QVERIFY(blocks.index == single.index);
    QVERIFY(!blocks.units.isEmpty());
    QVERIFY(blocks.units == single.units);
    // The header counts every record, whichever way the file ends.
    const quint32 count = qFromLittleEndian<quint32>(blocks.spikes.constData() + 24);
    QVERIFY(count > 0);
    QVERIFY(blocks.spikes.size() >= 320 + qint64(count) * RecordBytes);
}

void TestSdFileBlocks::failedBlockIsReported_data()
{
    QTest::addColumn<int>("limitRecords");
    QTest::addColumn<int>("spikes");

    // The block that fills first cannot be written: the append that writes it fails.
    QTest::newRow("full block") << 100 << 3000;
    // Every spike fits the block; it cannot be written when the file closes.
    QTest::newRow("at close") << 10 << 50;
}

void TestSdFileBlocks::failedBlockIsReported()
{
#ifdef Q_OS_UNIX
    QFETCH(int, limitRecords);
    QFETCH(int, spikes);
    prepareModel(2);
    QFile::remove(path());
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, Samples));

    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit small = old;
    small.rlim_cur = rlim_t(320 + limitRecords * RecordBytes);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    int appended = 0;
    for (int j = 0; j < spikes; ++j) {
        SpikeRecord record;
        record.timestamp = quint32(10 * j);
        const QVector<qint16> samples = waveform(j);
        if (!file.appendSpike(record, samples.constData(), 2 * Samples))
            break;
        ++appended;
    }
    const QString appendError = file.lastError();
    file.setWriteSavedPosition(file.pos());
    file.close();
    const bool reopened = file.openForWriting();
    SpikeRecord later;
    later.timestamp = quint32(10 * spikes);
    const QVector<qint16> samples = waveform(0);
    const bool appendedLater = reopened && file.appendSpike(later, samples.constData(), 2 * Samples);
    const bool finalized = file.finalize();
    file.close();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    if (spikes > 1000) {
        QVERIFY(appended < spikes);
        QVERIFY(!appendError.isEmpty());
    } else {
        QCOMPARE(appended, spikes);
    }
    QVERIFY(!reopened);
    QVERIFY(!appendedLater);
    QVERIFY(!finalized);
    QVERIFY(!file.lastError().isEmpty());
    QVERIFY(!file.isComplete());
    QVERIFY(!ChannelConfigModel::instance()
                     ->data(ChannelConfigModel::instance()->index(Channel, ColSdFileInit), Qt::UserRole)
                     .toBool());
#else
    QSKIP("needs a file-size limit");
#endif
}

QTEST_GUILESS_MAIN(TestSdFileBlocks)
#include "tst_sdfileblocks.moc"

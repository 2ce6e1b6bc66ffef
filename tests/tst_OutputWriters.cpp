// The CSV, MAT and NEX writers and the writer factory, each file read back by
// code separate from its writer.
#include "files/CsvOutputFile.h"
#include "files/MatOutputFile.h"
#include "files/NexOutputFile.h"
#include "support/ChannelRows.h"
#include "support/LeBytes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <matio.h>

#include <memory>

namespace {

// Returns an empty array if the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a writer through the save's call order with the given spikes.
bool save(OutputFile &w, const QVector<qint32> &channels, const QVector<SavedSpike> &spikes)
{
    // Stops at the first failing step and returns false. Each spike carries 48 samples of value 7.
    // The single 8-byte event packet leaves no trace in the CSV and NEX read-backs below. The NEX
    // header in nexBytes shows 30000 as the file's rate and as the rate of a channel without
    // ColSampleRate.
    w.prepareHeader(channels, 20000, 30000, 104);
    w.setChannels(channels);
    if (!w.writeMainHeader() || !w.writeExtendedHeaders() || !w.openForPackets(QIODevice::Append))
        return false;
    const char event[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    if (!w.writePacket(event, 8))
        return false;
    for (const SavedSpike &s : spikes)
        if (!w.writePacket(s, QVector<qint16>(48, 7)))
            return false;
    w.closePackets();
    return w.finish();
}

struct MatCloser
{
    // Deleters that let unique_ptr close the file and free variables on every early return from a
    // failed QVERIFY.
    void operator()(mat_t *m) const { Mat_Close(m); }
};
struct VarFreer
{
    void operator()(matvar_t *v) const { Mat_VarFree(v); }
};

template <typename T>
QVector<T> values(matvar_t *v)
{
    // Accepts only an n by 1 variable and copies its n elements as T; the caller must pick T to
    // match class_type, which the tests check first.
    if (!v || v->rank != 2 || v->dims[1] != 1)
        return {};
    const T *p = static_cast<const T *>(v->data);
    return QVector<T>(p, p + v->dims[0]);
}

} // namespace

class TestOutputWriters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void formatOfExtension_data();
    void formatOfExtension();
    void csvLines();
    void csvErrors();
    void matStructReadBack();
    void matWithoutSpikes();
    void matUnwritable();
    void nexBytes();
    void nexRefusals();
};

void TestOutputWriters::formatOfExtension_data()
{
    // Matching ignores case. Unknown or empty extensions give OutputNone, and for that value
    // createOutputFile returns null.
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("format");
    QTest::newRow("nev") << "nev" << int(OutputNev);
    QTest::newRow("NEV in capitals") << "NEV" << int(OutputNev);
    QTest::newRow("csv") << "csv" << int(OutputCsv);
    QTest::newRow("MAT in capitals") << "MAT" << int(OutputMat);
    QTest::newRow("nex") << "Nex" << int(OutputNex);
    QTest::newRow("txt selects none") << "txt" << int(OutputNone);
    QTest::newRow("empty selects none") << "" << int(OutputNone);
}

void TestOutputWriters::formatOfExtension()
{
    QFETCH(QString, extension);
    QFETCH(int, format);
    QCOMPARE(int(outputFormatOf(extension)), format);
    std::unique_ptr<OutputFile> w(createOutputFile(format, m_dir.filePath("x")));
    QCOMPARE(bool(w), format != OutputNone);
    if (w) {
        QCOMPARE(w->format(), format);
        QCOMPARE(w->fileName(), m_dir.filePath("x"));
        // Creating a writer opens nothing; the file is only opened by the header and packet calls.
        QVERIFY(!w->isOpen());
    }
}

void TestOutputWriters::csvLines()
{
    // Row 2 has units 0 and 1; row 7 has units 4, -1 and 2.
    ChannelRows::reset(8);
    ChannelRows::giveUnits(2, {0, 1});
    ChannelRows::giveUnits(7, {4, -1, 2});
    // Row 5 has no unit set and contributes nothing.
    const QString path = m_dir.filePath("lines.csv");
    CsvOutputFile w(path);
    // Row 2 unit 1 gets a line with no timestamps, and row 7 unit -1 gets no line at all. Rows
    // follow the channel list and then each row's unit order. A timestamp beyond 32 bits is
    // written in full.
    QVERIFY2(save(w, {2, 5, 7}, {{2, 0, 10}, {7, 4, 11}, {2, 0, 12}, {7, 2, 5000000000ull}}),
             qPrintable(w.errorText()));
    // After finish, rowIndex finds no row even for a unit that had one.
    QCOMPARE(w.rowIndex(2, 1), -1); // rows are emptied by finish
    QCOMPARE(QString::fromLatin1(readAll(path)),
             QString("Channel, Unit, Timestamps \n"
                     "2, 0, 10, 12\n"
                     "2, 1\n"
                     "7, 4, 11\n"
                     "7, 2, 5000000000\n"));
}

void TestOutputWriters::csvErrors()
{
    ChannelRows::reset(8);
    ChannelRows::giveUnits(7, {4, -1});
    CsvOutputFile w(m_dir.filePath("errors.csv"));
    // The invalid unit has no row, nor has a channel that is not saved.
    QVERIFY(!save(w, {7}, {{7, -1, 10}}));
    QVERIFY(w.errorText().contains("unit -1"));
    // The same writer is reused: a spike on channel 3, outside the saved list {7}, is refused too.
    QVERIFY(!save(w, {7}, {{3, 4, 10}}));

    CsvOutputFile lost(m_dir.filePath("no-such-folder/x.csv"));
    lost.prepareHeader({7}, 20000, 30000, 104);
    lost.setChannels({7});
    // The open happens in writeMainHeader, so a missing folder fails there. The error text starts
    // with the path, and a later finish still reports failure.
    QVERIFY(!lost.writeMainHeader());
    QVERIFY(lost.errorText().startsWith("Error opening " + m_dir.filePath("no-such-folder/x.csv") + ": "));
    QVERIFY(!lost.finish());
}

void TestOutputWriters::matStructReadBack()
{
    ChannelRows::reset(8);
    ChannelRows::giveUnits(1, {2, 0});
    ChannelRows::giveUnits(4, {1});
    ChannelRows::giveUnits(6, {3});
    const QString path = m_dir.filePath("struct.mat");
    MatOutputFile w(path);
    // Channel 6 gets no spike and is left out.
    QVERIFY2(save(w, {1, 4, 6}, {{4, 1, 7}, {1, 2, 9}, {1, 0, 11}, {1, 2, 13}}), qPrintable(w.errorText()));

    // The file is read back with matio and must be a MAT 7.3 file.
    std::unique_ptr<mat_t, MatCloser> mat(Mat_Open(path.toLocal8Bit().constData(), MAT_ACC_RDONLY));
    QVERIFY(mat);
    QCOMPARE(int(Mat_GetVersion(mat.get())), int(MAT_FT_MAT73));
    std::unique_ptr<matvar_t, VarFreer> top(Mat_VarRead(mat.get(), "channels"));
    QVERIFY(top);
    QCOMPARE(int(top->class_type), int(MAT_C_STRUCT));
    QCOMPARE(top->rank, 2);
    // One struct element per channel that got spikes: channels 1 and 4, so 2 by 1.
    QCOMPARE(top->dims[0], size_t(2));
    QCOMPARE(top->dims[1], size_t(1));
    QCOMPARE(int(Mat_VarGetNumberOfFields(top.get())), 3);
    QCOMPARE(QString(Mat_VarGetStructFieldnames(top.get())[0]), QString("channel"));
    QCOMPARE(QString(Mat_VarGetStructFieldnames(top.get())[1]), QString("nUnits"));
    QCOMPARE(QString(Mat_VarGetStructFieldnames(top.get())[2]), QString("data"));

    const struct
    {
        quint32 channel;
        QVector<qint32> labels;
        QVector<QVector<quint32>> timestamps;
    } expected[] = {
        {1, {0, 2}, {{11}, {9, 13}}},
        {4, {1}, {{7}}},
    };
    for (int i = 0; i < 2; ++i) {
        matvar_t *channel = Mat_VarGetStructFieldByName(top.get(), "channel", size_t(i));
        matvar_t *nUnits = Mat_VarGetStructFieldByName(top.get(), "nUnits", size_t(i));
        matvar_t *data = Mat_VarGetStructFieldByName(top.get(), "data", size_t(i));
        QVERIFY(channel && nUnits && data);
        QCOMPARE(int(channel->class_type), int(MAT_C_UINT32));
        QCOMPARE(int(nUnits->class_type), int(MAT_C_UINT32));
        QCOMPARE(values<quint32>(channel), QVector<quint32>{expected[i].channel});
        QCOMPARE(values<quint32>(nUnits), QVector<quint32>{quint32(expected[i].labels.size())});
        QCOMPARE(int(data->class_type), int(MAT_C_STRUCT));
        QCOMPARE(data->dims[0], size_t(expected[i].labels.size()));
        for (int j = 0; j < expected[i].labels.size(); ++j) {
            // Each unit is one element of the nested data struct, with a scalar int32 label and a
            // uint32 column of timestamps.
            matvar_t *label = Mat_VarGetStructFieldByName(data, "label", size_t(j));
            matvar_t *ts = Mat_VarGetStructFieldByName(data, "timestamps", size_t(j));
            QVERIFY(label && ts);
            QCOMPARE(int(label->class_type), int(MAT_C_INT32));
            QCOMPARE(int(ts->class_type), int(MAT_C_UINT32));
            QCOMPARE(values<qint32>(label), QVector<qint32>{expected[i].labels.at(j)});
            QCOMPARE(values<quint32>(ts), expected[i].timestamps.at(j));
        }
    }
}

void TestOutputWriters::matWithoutSpikes()
{
    ChannelRows::reset(2);
    ChannelRows::giveUnits(0, {1});
    const QString path = m_dir.filePath("empty.mat");
    MatOutputFile w(path);
    QVERIFY2(save(w, {0}, {}), qPrintable(w.errorText()));
    std::unique_ptr<mat_t, MatCloser> mat(Mat_Open(path.toLocal8Bit().constData(), MAT_ACC_RDONLY));
    QVERIFY(mat);
    // Only the variable's header is read; with no spikes at all, "channels" is still a struct, but
    // with zero elements.
    std::unique_ptr<matvar_t, VarFreer> top(Mat_VarReadInfo(mat.get(), "channels"));
    QVERIFY(top);
    QCOMPARE(int(top->class_type), int(MAT_C_STRUCT));
    QCOMPARE(top->dims[0] * top->dims[1], size_t(0));
}

void TestOutputWriters::matUnwritable()
{
    ChannelRows::reset(2);
    ChannelRows::giveUnits(0, {1});
    MatOutputFile w(m_dir.filePath("no-such-folder/x.mat"));
    QVERIFY(!save(w, {0}, {{0, 1, 5}}));
    QVERIFY(!w.errorText().isEmpty());
    // Timestamps beyond the uint32 field are refused, never wrapped.
    MatOutputFile wide(m_dir.filePath("wide.mat"));
    // 0x100000000 is the first value that does not fit in uint32.
    QVERIFY(!save(wide, {0}, {{0, 1, 0x100000000ull}}));
    QVERIFY(wide.errorText().contains("beyond"));
}

void TestOutputWriters::nexBytes()
{
    // Thirteen rows so that row 12 exists. Channels 12 and 2 get different start and end values,
    // and only row 12 gets its own sample rate.
    ChannelRows::reset(13);
    ChannelRows::giveUnits(12, {3});
    ChannelRows::giveUnits(2, {1});
    ChannelRows::set(12, ColStart, 100);
    ChannelRows::set(12, ColEnd, 5000);
    ChannelRows::set(2, ColStart, 50);
    ChannelRows::set(2, ColEnd, 4000);
    ChannelRows::set(12, ColSampleRate, 20000);
    QCOMPARE(ChannelRows::get(12, ColSampleRate).toInt(), 20000);
    QCOMPARE(ChannelRows::get(2, ColStart).toInt(), 50);
    QCOMPARE(ChannelRows::get(12, ColEnd).toInt(), 5000);

    const QString path = m_dir.filePath("two.nex");
    NexOutputFile w(path);
    // Timestamps of the two channels are interleaved. 2147483647 is the largest accepted;
    // nexRefusals shows 2147483648 being refused.
    QVERIFY2(save(w, {12, 2},
                  {{2, 1, 1}, {12, 3, 2}, {2, 1, 3}, {12, 3, 4}, {2, 1, 5}, {2, 1, 6}, {12, 3, 7}, {2, 1, 2147483647}}),
             qPrintable(w.errorText()));

    LeBytes b;
    // After the magic, the header holds 30000, then 50 (the smaller ColStart), 5001 (the larger
    // ColEnd plus one), 2 variables, and 544, the header's own size as checked next.
    b.text("NEX1", 4).i32(106).zeros(256).f64(30000).i32(50).i32(5001).i32(2).i32(544).zeros(256);
    QCOMPARE(b.size(), 544);
    // Variables follow the channel list order {12, 2}. Each header is 208 bytes and gives the
    // offset of its data, the count, channel, unit and rate; channel 12 uses its ColSampleRate of
    // 20000.
    b.i32(0).i32(101).text("channel_12_unit_3", 64).i32(960).i32(3).i32(12).i32(3).zeros(24).f64(20000).zeros(88);
    // The data offset is 972 = 960 + 3 * 4, right after channel 12's three timestamps; channel 2
    // has no ColSampleRate and gets 30000.
    b.i32(0).i32(101).text("channel_2_unit_1", 64).i32(972).i32(5).i32(2).i32(1).zeros(24).f64(30000).zeros(88);
    // 544 + 2 * 208 = 960, where the timestamp data begins.
    QCOMPARE(b.size(), 960);
    // Timestamps are 32-bit values grouped by variable, each group in arrival order.
    b.i32(2).i32(4).i32(7);
    b.i32(1).i32(3).i32(5).i32(6).i32(2147483647);
    QCOMPARE(readAll(path), b.bytes());
}

void TestOutputWriters::nexRefusals()
{
    ChannelRows::reset(3);
    ChannelRows::giveUnits(1, {0});
    NexOutputFile beyond(m_dir.filePath("beyond.nex"));
    // 2147483648 is one past the largest 32-bit signed value, so it is refused, not wrapped.
    QVERIFY(!save(beyond, {1}, {{1, 0, 2147483648ull}}));
    QVERIFY(beyond.errorText().contains("beyond"));
    NexOutputFile unknown(m_dir.filePath("unknown.nex"));
    // Unit 5 is not among row 1's units.
    QVERIFY(!save(unknown, {1}, {{1, 5, 10}}));
    QVERIFY(unknown.errorText().contains("unit 5"));
    NexOutputFile lost(m_dir.filePath("no-such-folder/x.nex"));
    // Fails on opening even with no spikes to write.
    QVERIFY(!save(lost, {1}, {}));
    QVERIFY(lost.errorText().startsWith("Error opening"));
}

QTEST_GUILESS_MAIN(TestOutputWriters)
#include "tst_OutputWriters.moc"

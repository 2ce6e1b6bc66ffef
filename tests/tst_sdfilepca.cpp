// The principal components of a spike file: which waveforms they are taken
// from, their values for waveforms whose components are known by hand, and
// the block written after the records.
#include "files/SdFile.h"
#include "support/SessionFileFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace SessionFileFixture;

namespace {

constexpr int Channel = 1;

// Spike j (0-based among all spikes) of a numbered file: its number in the
// first two samples, so that a matrix column tells which spike filled it.
QVector<qint16> numbered(quint32 j)
{
    return {qint16(j & 0x7FFF), qint16(j >> 15), -1, 7};
}

quint32 numberOf(const arma::mat &m, arma::uword column)
{
    return quint32(m(0, column)) | (quint32(m(1, column)) << 15);
}

} // namespace

class TestSdFilePca : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void positions_data();
    void positions();
    void matrixTakesEveryValidWaveformAligned();
    void matrixSamplesTenThousandOfMore();
    void components_data();
    void components();

private:
    QString path() const { return m_dir.filePath(QStringLiteral("SpikeChannel1")); }
    QTemporaryDir m_dir;
};

void TestSdFilePca::init()
{
    prepareModel(2);
}

void TestSdFilePca::positions_data()
{
    QTest::addColumn<quint32>("valid");
    QTest::newRow("none") << quint32(0);
    QTest::newRow("800 all") << quint32(800);
    QTest::newRow("10000 all") << quint32(10000);
    QTest::newRow("10001 drawn") << quint32(10001);
    QTest::newRow("12000 drawn") << quint32(12000);
}

void TestSdFilePca::positions()
{
    QFETCH(quint32, valid);
    const std::vector<quint32> p = SdFile::pcaPositions(valid, 0);
    QCOMPARE(p.size(), size_t(std::min(valid, 10000u)));
    QVERIFY(std::is_sorted(p.begin(), p.end()));
    for (quint32 x : p)
        QVERIFY(x < valid);
    if (valid <= 10000) {
        for (quint32 j = 0; j < valid; ++j)
            QCOMPARE(p[j], j);
    } else {
        // Drawn over the whole range, not a block at its start.
        QVERIFY(p.front() < valid / 10);
        QVERIFY(p.back() > valid - valid / 10);
        // The draw depends on its input alone: the same channel draws the same
        // waveforms every time, another channel others.
        QVERIFY(SdFile::pcaPositions(valid, 0) == p);
        QVERIFY(SdFile::pcaPositions(valid, 1) != p);
    }
}

void TestSdFilePca::matrixTakesEveryValidWaveformAligned()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    // 1000 spikes, every fifth invalid, shifts of -1, 0 and 1 in turn.
    QVector<QVector<double>> expected;
    for (quint32 j = 0; j < 1000; ++j) {
        const QVector<qint16> s{qint16(j), qint16(j + 1), qint16(j + 2), qint16(j + 3)};
        const int shift = int(j % 3) - 1;
        const bool valid = j % 5 != 4;
        QVERIFY(appendSpike(file, j, s, 1, valid, shift));
        if (!valid)
            continue;
        QVector<double> aligned(4, 0.0);
        for (int i = 0; i < 4; ++i)
            if (i + shift >= 0 && i + shift < 4)
                aligned[i] = s[i + shift];
        expected << aligned;
    }
    QVERIFY(file.finalize());
    QCOMPARE(file.validCount(), quint32(800));
    auto check = [&](SdFile &source, const QVector<QVector<double>> &columns) {
        arma::mat m;
        QVERIFY(source.waveformMatrix(m));
        QCOMPARE(m.n_rows, arma::uword(4));
        QCOMPARE(int(m.n_cols), columns.size());
        for (arma::uword c = 0; c < m.n_cols; ++c)
            QCOMPARE(QVector<double>(m.begin_col(c), m.end_col(c)), columns[int(c)]);
    };
    // The writer knows which records are invalid; edits keep that knowledge.
    check(file, expected);
    QVERIFY(file.setRecordUnit(0, 1, false));
    QVERIFY(file.setRecordUnit(4, 1, true));
    QVector<QVector<double>> edited = expected.mid(1);
    edited.insert(3, QVector<double>{4, 5, 6, 7}); // record 4 is now the fourth valid one
    check(file, edited);
    file.close();
    // A file read back is searched record by record.
    SdFile reader(path(), Channel);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(reader.readHeader());
    check(reader, edited);
    reader.close();
}

void TestSdFilePca::matrixSamplesTenThousandOfMore()
{
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, 4));
    // 12001 spikes, spike 6000 invalid: 12000 valid ones.
    for (quint32 j = 0; j <= 12000; ++j)
        QVERIFY(appendSpike(file, j, numbered(j), 1, j != 6000));
    QVERIFY(file.finalize());
    arma::mat m;
    QVERIFY(file.waveformMatrix(m));
    QCOMPARE(m.n_cols, arma::uword(10000));
    quint32 previous = 0;
    for (arma::uword c = 0; c < m.n_cols; ++c) {
        const quint32 j = numberOf(m, c);
        QVERIFY(j >= previous && j <= 12000 && j != 6000);
        QCOMPARE(m(2, c), -1.0);
        QCOMPARE(m(3, c), 7.0);
        previous = j;
    }
    QVERIFY(file.readMatrices());
    QCOMPARE(file.pcaVariances().n_elem, arma::uword(4));
    file.close();
}

void TestSdFilePca::components_data()
{
    QTest::addColumn<QVector<QVector<qint16>>>("spikes");
    QTest::addColumn<QVector<double>>("variances");
    // Directions known up to their sign; the last components are left out
    // where a zero variance leaves their direction open.
    QTest::addColumn<QVector<QVector<double>>>("directions");
    const double h = std::sqrt(0.5);
    // Centred samples (4, -2, 2, -4) and (2, -4, 4, -2): the scatter matrix
    // [[40, 32], [32, 40]] has eigenvalues 72 and 8 along (1, 1) and (1, -1).
    QTest::newRow("fewer samples than waveforms")
        << QVector<QVector<qint16>>{{104, -48, 5}, {98, -54, 5}, {102, -46, 5}, {96, -52, 5}}
        << QVector<double>{24, 8.0 / 3, 0} << QVector<QVector<double>>{{h, h, 0}, {h, -h, 0}, {0, 0, 1}};
    // Centred samples (1, -1, 0) and (1, 1, -2): squared norms 2 and 6.
    QTest::newRow("more samples than waveforms")
        << QVector<QVector<qint16>>{{11, 1, 3, 0}, {9, 1, 3, 0}, {10, -2, 3, 0}} << QVector<double>{3, 1, 0}
        << QVector<QVector<double>>{{0, 1, 0, 0}, {1, 0, 0, 0}};
    QTest::newRow("one waveform has no components")
        << QVector<QVector<qint16>>{{1, 2, 3, 4}} << QVector<double>{} << QVector<QVector<double>>{};
}

void TestSdFilePca::components()
{
    QFETCH(QVector<QVector<qint16>>, spikes);
    QFETCH(QVector<double>, variances);
    QFETCH(QVector<QVector<double>>, directions);
    const int samples = spikes.first().size();
    SdFile file(path(), Channel);
    QVERIFY(startSpikeFile(file, samples));
    for (int j = 0; j < spikes.size(); ++j)
        QVERIFY(appendSpike(file, quint32(j), spikes[j], 1));
    QVERIFY(file.finalize());
    QCOMPARE(file.pcaVariances().n_elem, arma::uword(0)); // written, then let go
    QCOMPARE(file.size(), 320 + spikes.size() * (133 + 2 * samples) + 8 + 8 * variances.size() * (1 + samples));
    QVERIFY(file.readMatrices());
    file.close();

    const arma::vec &v = file.pcaVariances();
    const arma::mat &d = file.pcaDirections();
    QCOMPARE(int(v.n_elem), variances.size());
    QCOMPARE(int(d.n_rows), samples);
    QCOMPARE(int(d.n_cols), variances.size());
    for (int c = 0; c < variances.size(); ++c)
        QVERIFY2(std::abs(v[arma::uword(c)] - variances[c]) < 1e-9, qPrintable(QString::number(v[arma::uword(c)])));
    for (int c = 0; c < directions.size(); ++c) {
        const arma::vec col = d.col(arma::uword(c));
        const double sign = arma::dot(col, arma::vec(std::vector<double>(directions[c].begin(), directions[c].end()))) < 0 ? -1.0 : 1.0;
        for (int i = 0; i < samples; ++i)
            QVERIFY2(std::abs(sign * col[arma::uword(i)] - directions[c][i]) < 1e-9,
                     qPrintable(QStringLiteral("component %1 sample %2").arg(c).arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestSdFilePca)
#include "tst_sdfilepca.moc"

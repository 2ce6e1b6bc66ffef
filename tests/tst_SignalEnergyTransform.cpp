/*
 * Checks SignalEnergyTransform against a direct evaluation of its formulas. Types 1 and 3 average
 * squares over a window, type 3 taking the window's sign, and type 2 averages the nonlinear energy
 * psi. A transform is configured with setup(EnergyParameters{type, width}) and then fed
 * consecutive blocks through process(n, in, out). It keeps history between calls, so splitting a
 * stream into blocks must give the direct formula over the whole stream with zeros before it.
 * clearHistory returns a transform to that zero start. Other types and zero widths leave the
 * output untouched, and windowLength reports the clamped window.
 */
#include "engine/SignalEnergyTransform.h"

#include <QtTest>
#include <random>

namespace {

// The energy formulas evaluated directly at sample i of a whole stream with zeros
// before it. lastOfBlock marks the samples that ended a block: the output at such a
// sample takes its own psi as x^2, since its successor was not known yet.
double formulaAt(int type, int width, const QVector<qint16>& s, const QVector<bool>& lastOfBlock,
                 int i)
{
    // Samples outside the stream count as 0. That covers the zeros before the stream, and also the
    // still-unknown successor of the stream's last sample.
    auto x = [&](qint64 k) -> double { return (k < 0 || k >= s.size()) ? 0.0 : s[int(k)]; };
    if ((type == 1 || type == 3) && width > 0) {
        // The window spans 2·h + 1 samples ending at i and is divided by width. Width 4 gives h =
        // 2: at i = 2 over {1, 2, 3} that is (1 + 4 + 9) / 4 = 3.5.
        const int h = width / 2;
        double squares = 0.0, sum = 0.0;
        for (int k = i - 2 * h; k <= i; ++k) {
            squares += x(k) * x(k);
            sum += x(k);
        }
        // Type 3 takes the sign of the sum of the window's samples, not of the squares.
        return (type == 3 && sum < 0) ? -squares / width : squares / width;
    }
    if (type == 2 && width > 0) {
        const int c = width / 2;
        double sum = 0.0;
        for (int k = i - 2 * c; k <= i; ++k)
            sum += (k == i && lastOfBlock[i]) ? x(k) * x(k) : x(k) * x(k) - x(k - 1) * x(k + 1);
        return sum / width;
    }
    return 0.0;
}

// Feeds the stream to one transform in pieces of blockSize, the last piece possibly shorter.
// lastOfBlock is marked at the final sample of each piece.
QVector<double> runInBlocks(SignalEnergyTransform& transform, const QVector<qint16>& s,
                            int blockSize, QVector<bool>* lastOfBlock)
{
    QVector<double> out(s.size(), 0.0);
    if (lastOfBlock)
        lastOfBlock->fill(false, s.size());
    for (int at = 0; at < s.size(); at += blockSize) {
        // With 300 samples in blocks of 7, this gives 42 blocks of 7 and a last one of 6.
        const int n = std::min(blockSize, s.size() - at);
        transform.process(n, s.constData() + at, out.data() + at);
        if (lastOfBlock)
            (*lastOfBlock)[at + n - 1] = true;
    }
    return out;
}

QVector<qint16> randomStream(int n, int seed)
{
    // Seeded, so each data row sees the same stream on every run; values are uniform in [-3000,
    // 2500].
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(-3000, 2500);
    QVector<qint16> s(n);
    for (qint16& v : s)
        v = qint16(dist(rng));
    return s;
}

} // namespace

class TestSignalEnergyTransform : public QObject
{
    Q_OBJECT

private slots:
    void handValues_data();
    void handValues();
    void formulasAcrossBlocks_data();
    void formulasAcrossBlocks();
    void nothingComputed_data();
    void nothingComputed();
    void widthBounds_data();
    void widthBounds();
    void clearHistoryRestartsTheStream();
    void fullScaleSamplesDoNotOverflow();
};

// The expected values are worked out by hand from each row's formula.
void TestSignalEnergyTransform::handValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<QVector<double>>("expected");
    QTest::newRow("SignalEnergy width 1 is x squared")
        << 1 << 1 << QVector<qint16>{3, -4, 0} << QVector<double>{9, 16, 0};
    QTest::newRow("SignalEnergy width 4 sums 5 squares over 4")
        << 1 << 4 << QVector<qint16>{1, 2, 3, 4, 5, 6}
        << QVector<double>{0.25, 1.25, 3.5, 7.5, 13.75, 22.5};
    QTest::newRow("NonLinearSignalEnergy width 1 is psi")
        << 2 << 1 << QVector<qint16>{1, 2, 3, 5}
        << QVector<double>{1 - 0 * 2, 4 - 1 * 3, 9 - 2 * 5, 25};
    QTest::newRow("NonLinearSignalEnergy width 2 sums 3 psi over 2")
        << 2 << 2 << QVector<qint16>{1, 2, 3, 5}
        << QVector<double>{0.5, 1.0, (1 + 1 - 1) / 2.0, (1 - 1 + 25) / 2.0};
    // Width 3 gives a window of 3. At i = 1 the samples are 0, -3 and 1: squares 10, sum -2, so
    // the output is -10/3. At i = 3 the window 1, 1, 2 sums positive, giving 6/3.
    QTest::newRow("SignedSignalEnergy negates a negative window")
        << 3 << 3 << QVector<qint16>{-3, 1, 1, 2}
        << QVector<double>{-3, -10.0 / 3, -11.0 / 3, 6.0 / 3};
}

void TestSignalEnergyTransform::handValues()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(QVector<qint16>, samples);
    QFETCH(QVector<double>, expected);
    SignalEnergyTransform transform;
    transform.setup(EnergyParameters{type, width});
    QVector<double> out(samples.size(), 0.0);
    // The whole row goes in a single call.
    transform.process(samples.size(), samples.constData(), out.data());
    QCOMPARE(out, expected);
}

void TestSignalEnergyTransform::formulasAcrossBlocks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("blockSize");
    // 3 types × 5 widths × 3 block sizes gives 45 rows.
    for (int type = 1; type <= 3; ++type) {
        for (int width : {1, 2, 4, 5, 20}) {
            for (int blockSize : {1, 7, 300}) {
                QTest::addRow("type %d width %d blocks of %d", type, width, blockSize)
                    << type << width << blockSize;
            }
        }
    }
}

// Blocks shorter than the window (width 20, blocks of 1 and 7) move the history
// forward; longer ones replace it.
void TestSignalEnergyTransform::formulasAcrossBlocks()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, blockSize);
    // The seed depends on width and type, so rows get different streams.
    const QVector<qint16> stream = randomStream(300, width * 31 + type);

    SignalEnergyTransform pieces;
    pieces.setup(EnergyParameters{type, width});
    QVector<bool> lastOfBlock;
    const QVector<double> got = runInBlocks(pieces, stream, blockSize, &lastOfBlock);
    for (int i = 0; i < stream.size(); ++i) {
        const double expected = formulaAt(type, width, stream, lastOfBlock, i);
        // Exact equality: the transform must reproduce the formula value without drift across
        // blocks.
        QVERIFY2(got[i] == expected, qPrintable(QStringLiteral("sample %1: %2, expected %3")
                                                    .arg(i).arg(got[i]).arg(expected)));
    }

    // Apart from NonLinearSignalEnergy at the blocks' last samples, the values are
    // those of one long block.
    SignalEnergyTransform whole;
    whole.setup(EnergyParameters{type, width});
    const QVector<double> single = runInBlocks(whole, stream, stream.size(), nullptr);
    for (int i = 0; i < stream.size(); ++i) {
        // At an interior block end, the single-block run already knows the successor while the
        // blocked run used x². Only the stream's final sample is a block end in both runs.
        if (type == 2 && lastOfBlock[i] && i != stream.size() - 1)
            continue;
        QCOMPARE(got[i], single[i]);
    }
}

void TestSignalEnergyTransform::nothingComputed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::newRow("None") << 0 << 4;
    QTest::newRow("Template") << 4 << 4;
    QTest::newRow("SignalEnergy width 0") << 1 << 0;
    QTest::newRow("SignedSignalEnergy width 0") << 3 << 0;
    QTest::newRow("NonLinearSignalEnergy width 0") << 2 << 0;
}

void TestSignalEnergyTransform::nothingComputed()
{
    QFETCH(int, type);
    QFETCH(int, width);
    SignalEnergyTransform transform;
    transform.setup(EnergyParameters{type, width});
    const QVector<qint16> samples{100, -200, 300};
    // The -7 sentinel shows that process writes nothing for these settings.
    QVector<double> out(3, -7.0);
    transform.process(samples.size(), samples.constData(), out.data());
    QCOMPARE(out, QVector<double>(3, -7.0));
}

void TestSignalEnergyTransform::widthBounds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("windowLength");
    // The rows show the clamping: width is kept in [0, 32767], and the nonlinear type's window is
    // one longer. So -5 gives 0 and 1, and 1000000 gives 32767 and 32768.
    QTest::newRow("negative width") << 1 << -5 << 0;
    QTest::newRow("negative width, nonlinear") << 2 << -5 << 1;
    QTest::newRow("largest width") << 3 << 32767 << 32767;
    QTest::newRow("width above the range") << 1 << 1000000 << 32767;
    QTest::newRow("width above the range, nonlinear") << 2 << 1000000 << 32768;
}

void TestSignalEnergyTransform::widthBounds()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, windowLength);
    SignalEnergyTransform transform;
    transform.setup(EnergyParameters{type, width});
    QCOMPARE(transform.windowLength(), windowLength);
    const QVector<qint16> samples(100, 1000);
    QVector<double> out(samples.size(), 0.0);
    transform.process(samples.size(), samples.constData(), out.data());
    // Positive output is checked only when the window covers at least two samples; the input is a
    // constant 1000.
    if (windowLength >= 2)
        QVERIFY(out.last() > 0.0);
}

void TestSignalEnergyTransform::clearHistoryRestartsTheStream()
{
    const QVector<qint16> stream = randomStream(50, 3);
    for (int type = 1; type <= 3; ++type) {
        SignalEnergyTransform transform;
        // After clearHistory, a second pass over the same stream must equal the first, as if the
        // earlier samples had never been seen.
        transform.setup(EnergyParameters{type, 6});
        QVector<double> first(stream.size(), 0.0), second(stream.size(), 0.0);
        transform.process(stream.size(), stream.constData(), first.data());
        transform.clearHistory();
        transform.process(stream.size(), stream.constData(), second.data());
        QCOMPARE(second, first);
    }
}

// The widest window over full-scale samples: sums of squares reach 3.5e13, far
// beyond 32 bits. Checked at a few samples against the formulas.
void TestSignalEnergyTransform::fullScaleSamplesDoNotOverflow()
{
    // 33000 samples, so the widest window of 32767 fills completely and then slides.
    QVector<qint16> stream(33000);
    for (int i = 0; i < stream.size(); ++i)
        stream[i] = (i % 3 == 2) ? 32767 : -32768;
    const QVector<bool> lastOfBlock = [&] {
        QVector<bool> last(stream.size(), false);
        // A single process call means only the final sample ended a block.
        last.last() = true;
        return last;
    }();
    for (int type = 1; type <= 3; ++type) {
        SignalEnergyTransform transform;
        transform.setup(EnergyParameters{type, 32767});
        QVector<double> out(stream.size(), 0.0);
        transform.process(stream.size(), stream.constData(), out.data());
        // The checks cover a sample before the window fills (100) and the first full window,
        // ending at 32766 with h = 16383. They also cover the first window that drops sample 0
        // (32767) and the stream's final samples.
        for (int i : {100, 32766, 32767, 32998, 32999})
            QCOMPARE(out[i], formulaAt(type, 32767, stream, lastOfBlock, i));
    }
}

QTEST_GUILESS_MAIN(TestSignalEnergyTransform)
#include "tst_SignalEnergyTransform.moc"

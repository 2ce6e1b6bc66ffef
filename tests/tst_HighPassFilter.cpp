/*
 * Checks HighPassFilter designs made with FilterParameters{type, order, cutoff, rate}, with type
 * 1, 2 and 3 named Butterworth, Chebyshev1 and Bessel. The frequency response of the designed
 * biquad cascade is compared with reference magnitude tables at two rate and cutoff pairs.
 * Filtering of qint16 samples is checked for passband sign, settle length, exact first outputs,
 * continuity across blocks, reset and saturation. Parameter checks cover which values setup
 * accepts, clamps or refuses, and that a failed setup leaves no design. Most tests build their
 * filter through makeFilter, which gives back nullptr unless a design exists.
 */
#include "engine/HighPassFilter.h"

#include <QtTest>
#include <cmath>
#include <complex>
#include <random>

namespace {

// One reference row holds a type code, an order and magnitudes at up to seven frequencies.
// fastRows fill only the first three; the rest are zero and never read.
struct MagnitudeRow
{
    int type;
    int order;
    double magnitude[7];
};

// Reference magnitudes of the same high-pass designs made by python3-scipy 1.10:
// signal.butter(N, fc, 'highpass', fs=fs), signal.cheby1(N, 5, fc, 'highpass', fs=fs)
// and signal.bessel(N, fc, 'highpass', fs=fs, norm='delay'), each with output='sos',
// evaluated by signal.sosfreqz(sos, worN=frequencies, fs=fs) and printed with %.15e.
// Rate 30000 Hz, cutoff 250 Hz; magnitudes at 50, 150, 250, 400, 1000, 5000, 14900 Hz.
const MagnitudeRow slowRows[] = {
    {1,  1, {1.960747735390656e-01, 5.144404297440657e-01, 7.071067811865468e-01, 8.480832305155213e-01, 9.703379864721076e-01, 9.989730304360918e-01, 9.999999623994071e-01}},
    {1,  2, {3.995053532127891e-02, 3.386317693508714e-01, 7.071067811865628e-01, 9.315452474139608e-01, 9.980790864438204e-01, 9.999978841611533e-01, 9.999999999999970e-01}},
    {1,  3, {7.994481584408039e-03, 2.110423981742560e-01, 7.071067811865946e-01, 9.715254512488301e-01, 9.998804421791561e-01, 9.999999956474785e-01, 9.999999999999999e-01}},
    {1,  4, {1.598594662557615e-03, 1.284512065729190e-01, 7.071067811865627e-01, 9.885899303957262e-01, 9.999925775661105e-01, 9.999999999910466e-01, 9.999999999999999e-01}},
    {1,  5, {3.196491984323926e-04, 7.746963909460604e-02, 7.071067811866343e-01, 9.954992822067716e-01, 9.999995392703487e-01, 9.999999999999817e-01, 9.999999999999998e-01}},
    {1,  6, {6.391582064397675e-05, 4.656451374242097e-02, 7.071067811866658e-01, 9.982359074584921e-01, 9.999999714016052e-01, 1.000000000000000e+00, 1.000000000000000e+00}},
    {1,  7, {1.278036033336570e-05, 2.795402814373207e-02, 7.071067811866926e-01, 9.993102804286992e-01, 9.999999982248489e-01, 1.000000000000001e+00, 1.000000000000000e+00}},
    {1,  8, {2.555511425772471e-06, 1.677415983882578e-02, 7.071067811866857e-01, 9.997306004858915e-01, 9.999999998898174e-01, 1.000000000000000e+00, 1.000000000000000e+00}},
    {1,  9, {5.109901815296141e-07, 1.006393043473951e-02, 7.071067811867408e-01, 9.998948149304242e-01, 9.999999999931646e-01, 1.000000000000001e+00, 1.000000000000000e+00}},
    {1, 10, {1.021756204982769e-07, 6.037670945643785e-03, 7.071067811867111e-01, 9.999589374263929e-01, 9.999999999995800e-01, 1.000000000000001e+00, 1.000000000000001e+00}},
    {1, 11, {2.043064192147426e-08, 3.622115066699481e-03, 7.071067811867815e-01, 9.999839707660954e-01, 9.999999999999700e-01, 1.000000000000002e+00, 9.999999999999999e-01}},
    {1, 12, {4.085232145276825e-09, 2.172960350920820e-03, 7.071067811867703e-01, 9.999937429529284e-01, 1.000000000000001e+00, 1.000000000000001e+00, 9.999999999999999e-01}},
    {2,  1, {1.347412033607291e-01, 3.777464165482617e-01, 5.623413251903484e-01, 7.364022782269646e-01, 9.389705465375721e-01, 9.977833732359583e-01, 9.999999186970836e-01}},
    {2,  2, {1.387113447819577e-02, 1.475929007828928e-01, 5.623413251903221e-01, 9.517354789915080e-01, 6.132851857317656e-01, 5.639267210031536e-01, 5.623413830220817e-01}},
    {2,  3, {1.401233175234543e-03, 5.021453235637603e-02, 5.623413251903656e-01, 6.033706951207515e-01, 7.042465487612751e-01, 9.806688282842078e-01, 9.999992682746109e-01}},
    {2,  4, {1.415218945152373e-04, 1.677430304886689e-02, 5.623413251904376e-01, 6.012433654115054e-01, 7.863640069098655e-01, 5.687109474882128e-01, 5.623415565173172e-01}},
    {2,  5, {1.429341446616316e-05, 5.591867973485916e-03, 5.623413251904570e-01, 9.470583058572354e-01, 5.813601706835303e-01, 9.494225726899971e-01, 9.999979674342561e-01}},
    {2,  6, {1.443604847362831e-06, 1.863669191173082e-03, 5.623413251903439e-01, 7.412960119000044e-01, 9.961314396615909e-01, 5.767778367824015e-01, 5.623418456761677e-01}},
    {2,  7, {1.458010582305075e-07, 6.211115083296157e-04, 5.623413251907969e-01, 5.623669011845940e-01, 5.694580303231758e-01, 9.087649424659475e-01, 9.999960161851995e-01}},
    {2,  8, {1.472560072095249e-08, 2.069993998162719e-04, 5.623413251907184e-01, 7.315795018428610e-01, 8.456855283125559e-01, 5.882658045171343e-01, 5.623422504988209e-01}},
    {2,  9, {1.487254751266060e-09, 6.898719047651436e-05, 5.623413251908190e-01, 9.562552426245707e-01, 6.630247721118111e-01, 8.635656298302816e-01, 9.999934145412105e-01}},
    {2, 10, {1.502096068661621e-10, 2.299152696282380e-05, 5.623413251904971e-01, 6.055600902307090e-01, 6.421848004671966e-01, 6.033645440233874e-01, 5.623427709855390e-01}},
    {2, 11, {1.517085487587112e-11, 7.662441481704044e-06, 5.623413251898537e-01, 5.991775869049294e-01, 8.820053445579826e-01, 8.177721762837183e-01, 9.999901625206483e-01}},
    {2, 12, {1.532224485944570e-12, 2.553680298397800e-06, 5.623413251908352e-01, 9.422343135222871e-01, 5.651196216410918e-01, 6.223072909462932e-01, 5.623434071366593e-01}},
    {3,  1, {1.960747735390656e-01, 5.144404297440658e-01, 7.071067811865468e-01, 8.480832305155215e-01, 9.703379864721078e-01, 9.989730304360920e-01, 9.999999623994074e-01}},
    {3,  2, {1.126211858418717e-01, 5.993251120545732e-01, 8.320502943378644e-01, 9.337049666635410e-01, 9.896049864162435e-01, 9.996570901232875e-01, 9.999999874664678e-01}},
    {3,  3, {1.041331156426072e-01, 7.338388149826565e-01, 9.012626521892160e-01, 9.611844569669147e-01, 9.937990606532084e-01, 9.997942963000106e-01, 9.999999924798815e-01}},
    {3,  4, {1.270853777486961e-01, 8.120844909379725e-01, 9.300415301287174e-01, 9.723479531882414e-01, 9.955721748406517e-01, 9.998530702291003e-01, 9.999999946284867e-01}},
    {3,  5, {1.789054470618465e-01, 8.537496716471381e-01, 9.455291716488917e-01, 9.784810117108916e-01, 9.965558020479843e-01, 9.998857209163426e-01, 9.999999958221560e-01}},
    {3,  6, {2.553941483577712e-01, 8.797067916184823e-01, 9.553397644588570e-01, 9.823788588380221e-01, 9.971816419426562e-01, 9.999064985152549e-01, 9.999999965817651e-01}},
    {3,  7, {3.364835641263626e-01, 8.976796548226308e-01, 9.621378115342112e-01, 9.850785352698959e-01, 9.976149480948022e-01, 9.999208830429197e-01, 9.999999971076446e-01}},
    {3,  8, {4.046288986777685e-01, 9.109247739408302e-01, 9.671327588316421e-01, 9.870598387841825e-01, 9.979327457055613e-01, 9.999314317403789e-01, 9.999999974932936e-01}},
    {3,  9, {4.587268108303965e-01, 9.211096752154601e-01, 9.709602135864324e-01, 9.885761657981840e-01, 9.981757984186864e-01, 9.999394984255037e-01, 9.999999977881986e-01}},
    {3, 10, {5.028718144091697e-01, 9.291923754916384e-01, 9.739875887307999e-01, 9.897741484500345e-01, 9.983677046408459e-01, 9.999458668858832e-01, 9.999999980210212e-01}},
    {3, 11, {5.399771342046881e-01, 9.357661264444956e-01, 9.764424431455818e-01, 9.907445803667316e-01, 9.985230735045374e-01, 9.999510223240116e-01, 9.999999982094935e-01}},
    {3, 12, {5.717694710069183e-01, 9.412190547982077e-01, 9.784733738584428e-01, 9.915467051501572e-01, 9.986514334938088e-01, 9.999552811771770e-01, 9.999999983651895e-01}},
};
// Rate 1000 Hz, cutoff 400 Hz; magnitudes at 100, 300, 450 Hz.
const MagnitudeRow fastRows[] = {
    {1,  1, {1.049893446976228e-01, 4.082482904638631e-01, 8.988915633764919e-01}},
    {1,  2, {1.114492578357358e-02, 1.961161351381841e-01, 9.729114990789711e-01}},
    {1,  3, {1.176673385731214e-03, 8.908708063747485e-02, 9.933588135581038e-01}},
    {1,  4, {1.242247996471683e-04, 3.996803834887161e-02, 9.984098979787567e-01}},
    {1,  5, {1.311476114628855e-05, 1.788568233972409e-02, 9.996214806165123e-01}},
    {1,  6, {1.384562173696589e-06, 7.999744012287351e-03, 9.999100193568297e-01}},
    {1,  7, {1.461721179125500e-07, 3.577685866883392e-03, 9.999786170935978e-01}},
    {1,  8, {1.543180108551959e-08, 1.599997952003936e-03, 9.999949189869969e-01}},
    {1,  9, {1.629178588528848e-09, 7.155415696213149e-04, 9.999987926705870e-01}},
    {1, 10, {1.719969599537832e-10, 3.199999836160022e-04, 9.999997131206193e-01}},
    {1, 11, {1.815820220179585e-11, 1.431083490945575e-04, 9.999999318332761e-01}},
    {1, 12, {1.917012412835099e-12, 6.399999986892813e-05, 9.999999838025952e-01}},
    {2,  1, {7.161102994039395e-02, 2.909708792434397e-01, 8.127694917244201e-01}},
    {2,  2, {3.811029259183078e-03, 7.534691376455252e-02, 7.916939383232907e-01}},
    {2,  3, {2.017372606161504e-04, 1.788713803507291e-02, 5.627014223395945e-01}},
    {2,  4, {1.067882399076240e-05, 4.223908667954989e-03, 8.343869341414784e-01}},
    {2,  5, {5.652762245063074e-07, 9.971470571891190e-04, 7.713417073749128e-01}},
    {2,  6, {2.992250927918770e-08, 2.353947190370465e-04, 5.637831651637766e-01}},
    {2,  7, {1.583927507909519e-09, 5.556915826269454e-05, 8.563072670593733e-01}},
    {2,  8, {8.384411637754736e-11, 1.311809884224217e-05, 7.518448559148262e-01}},
    {2,  9, {4.438230800353838e-12, 3.096763062854067e-06, 5.655909052017725e-01}},
    {2, 10, {2.349347036888132e-13, 7.310465930509031e-07, 8.782270852513183e-01}},
    {2, 11, {1.243610742211740e-14, 1.725766906797292e-07, 7.332944851353429e-01}},
    {2, 12, {6.582968177374806e-16, 4.073983033237169e-08, 5.681318855063336e-01}},
    {3,  1, {1.049893446976228e-01, 4.082482904638630e-01, 8.988915633764917e-01}},
    {3,  2, {3.287370417264685e-02, 4.285714285714287e-01, 9.598192123178322e-01}},
    {3,  3, {1.704092234089084e-02, 5.570860145311559e-01, 9.763241012830511e-01}},
    {3,  4, {1.226725709660834e-02, 6.756639246921771e-01, 9.831132127595587e-01}},
    {3,  5, {1.123560335131868e-02, 7.474326964109401e-01, 9.868611990927886e-01}},
    {3,  6, {1.239611116558916e-02, 7.916613777822373e-01, 9.892445828683709e-01}},
    {3,  7, {1.581674767219036e-02, 8.221073483182948e-01, 9.908950701747018e-01}},
    {3,  8, {2.249428631214049e-02, 8.445965355877092e-01, 9.921060039844527e-01}},
    {3,  9, {3.421726106129392e-02, 8.619600538873906e-01, 9.930324638871559e-01}},
    {3, 10, {5.286408907366314e-02, 8.757959812706303e-01, 9.937642078510294e-01}},
    {3, 11, {7.837739277196114e-02, 8.870908454923842e-01, 9.943568086216533e-01}},
    {3, 12, {1.075535631083062e-01, 8.964909773599986e-01, 9.948465206904000e-01}},
};

// Gives the names used in test row labels; any code other than 1 or 2 is labelled Bessel.
const char* typeName(int type)
{
    switch (type) {
    case 1: return "Butterworth";
    case 2: return "Chebyshev1";
    default: return "Bessel";
    }
}

// Magnitude of the cascade's response at a frequency, from its coefficients.
double magnitudeAt(const std::vector<BiquadSection>& sections, double frequency, double rate)
{
    // zi is z^-1 on the unit circle, e^{-jω} with ω = 2π·frequency/rate. For 250 Hz at 30000 Hz, ω
    // is about 0.0524 rad.
    const std::complex<double> zi = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    std::complex<double> h = 1.0;
    for (const BiquadSection& s : sections)
        h *= (s.b0 + zi * (s.b1 + zi * s.b2)) / (1.0 + zi * (s.a1 + zi * s.a2));
    return std::abs(h);
}

// Passband gain at half the sample rate: 10^(-5/20) for even Chebyshev I orders.
double passbandGain(int type, int order)
{
    // 10^(-5/20) is about 0.5623, the value the even Chebyshev rows reach at 14900 Hz in slowRows.
    // Odd orders and the other types give 1.
    return (type == 2 && order % 2 == 0) ? std::pow(10.0, -5.0 / 20.0) : 1.0;
}

// Gives back a heap filter owned by the caller, or nullptr. Callers hold it in a QScopedPointer
// and check it with QVERIFY. The default cutoff and rate match slowRows.
HighPassFilter* makeFilter(int type, int order, int cutoff = 250, int rate = 30000)
{
    auto* filter = new HighPassFilter;
    // The hasDesign check matters because setup accepts type 0 and unknown types without building
    // a design. Such a filter would pass samples through unchanged and make the tests meaningless.
    if (!filter->setup(FilterParameters{type, order, cutoff, rate}) || !filter->hasDesign()) {
        delete filter;
        return nullptr;
    }
    return filter;
}

} // namespace

class TestHighPassFilter : public QObject
{
    Q_OBJECT

private slots:
    void magnitudeMatchesReference_data();
    void magnitudeMatchesReference();
    void passbandIsNotInverted_data();
    void passbandIsNotInverted();
    void settleLength_data();
    void settleLength();
    void settleLengthBounds();
    void firstOutputsOfAConstant_data();
    void firstOutputsOfAConstant();
    void blocksFormOneStream();
    void resetRestartsTheStream();
    void outputSaturates();
    void setupBounds_data();
    void setupBounds();
    void failedSetupDropsThePreviousDesign();
};

void TestHighPassFilter::magnitudeMatchesReference_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QVector<double>>("frequencies");
    QTest::addColumn<QVector<double>>("magnitudes");
    const QVector<double> slowFrequencies{50, 150, 250, 400, 1000, 5000, 14900};
    const QVector<double> fastFrequencies{100, 300, 450};
    for (const MagnitudeRow& row : slowRows) {
        QTest::addRow("%s %d at 30000/250", typeName(row.type), row.order)
            << row.type << row.order << 250 << 30000 << slowFrequencies
            << QVector<double>(row.magnitude, row.magnitude + 7);
    }
    // A cutoff close to half the rate, where prewarping moves the response most.
    for (const MagnitudeRow& row : fastRows) {
        QTest::addRow("%s %d at 1000/400", typeName(row.type), row.order)
            << row.type << row.order << 400 << 1000 << fastFrequencies
            << QVector<double>(row.magnitude, row.magnitude + 3);
    }
}

void TestHighPassFilter::magnitudeMatchesReference()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(int, cutoff);
    QFETCH(int, rate);
    QFETCH(QVector<double>, frequencies);
    QFETCH(QVector<double>, magnitudes);

    HighPassFilter filter;
    QVERIFY(filter.setup(FilterParameters{type, order, cutoff, rate}));
    // Two orders share one section, and an odd order adds one: order 5 gives 3 sections, order 12
    // gives 6.
    QCOMPARE(int(filter.sections().size()), (order + 1) / 2);
    for (int i = 0; i < frequencies.size(); ++i) {
        const double got = magnitudeAt(filter.sections(), frequencies[i], rate);
        // The relative bound 1e-8 has an absolute floor of 1e-14. Stopband values as small as
        // 6.6e-16 (Chebyshev1 12 at 100 Hz, rate 1000) are then judged by the floor.
        if (std::abs(got - magnitudes[i]) > 1e-8 * magnitudes[i] + 1e-14)
            QFAIL(qPrintable(QStringLiteral("at %1 Hz: %2, expected %3")
                                 .arg(frequencies[i]).arg(got, 0, 'g', 15)
                                 .arg(magnitudes[i], 0, 'g', 15)));
    }
}

void TestHighPassFilter::passbandIsNotInverted_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    // Builds all 36 combinations of the three types and orders 1 to 12.
    for (int type = 1; type <= 3; ++type)
        for (int order = 1; order <= 12; ++order)
            QTest::addRow("%s %d", typeName(type), order) << type << order;
}

// At half the sample rate the output must follow the input with the passband gain and
// the same sign: an inverting design turns negative spikes into positive ones.
void TestHighPassFilter::passbandIsNotInverted()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QScopedPointer<HighPassFilter> filter(makeFilter(type, order));
    QVERIFY(filter);
    QVector<qint16> samples(8192);
    // Alternating ±1000 is a tone at exactly half the sample rate.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2) ? -1000 : 1000;
    const QVector<qint16> input = samples;
    filter->process(samples.data(), samples.size());
    const double gain = passbandGain(type, order);
    // Only the last 200 samples are checked, after the start-up transient has died out. The
    // one-count margin allows for rounding to qint16; an even Chebyshev order must give about
    // ±562.
    for (int i = samples.size() - 200; i < samples.size(); ++i)
        QVERIFY2(std::abs(samples[i] - gain * input[i]) <= 1.0,
                 qPrintable(QStringLiteral("sample %1: %2 for input %3")
                                .arg(i).arg(samples[i]).arg(input[i])));
}

void TestHighPassFilter::settleLength_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expected");
    // Expected lengths are in samples, and each may be off by one (see settleLength).
    QTest::newRow("Butterworth 1") << 1 << 1 << 250 << 30000 << 96;
    QTest::newRow("Butterworth 2") << 1 << 2 << 250 << 30000 << 126;
    QTest::newRow("Butterworth 4") << 1 << 4 << 250 << 30000 << 261;
    QTest::newRow("Butterworth 12") << 1 << 12 << 250 << 30000 << 728;
    QTest::newRow("Chebyshev1 1") << 2 << 1 << 250 << 30000 << 72;
    QTest::newRow("Chebyshev1 2") << 2 << 2 << 250 << 30000 << 271;
    QTest::newRow("Chebyshev1 4") << 2 << 4 << 250 << 30000 << 967;
    QTest::newRow("Chebyshev1 12") << 2 << 12 << 250 << 30000 << 3887;
    QTest::newRow("Bessel 2") << 3 << 2 << 250 << 30000 << 188;
    QTest::newRow("Bessel 4") << 3 << 4 << 250 << 30000 << 252;
    QTest::newRow("Bessel 12") << 3 << 12 << 250 << 30000 << 524;
    // The same design at a different rate and cutoff checks that the length follows those
    // parameters.
    QTest::newRow("Butterworth 4 at 1000/100") << 1 << 4 << 100 << 1000 << 32;
}

void TestHighPassFilter::settleLength()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(int, cutoff);
    QFETCH(int, rate);
    QFETCH(int, expected);
    QScopedPointer<HighPassFilter> filter(makeFilter(type, order, cutoff, rate));
    QVERIFY(filter);
    QVERIFY2(std::abs(filter->settleLength() - expected) <= 1,
             qPrintable(QString::number(filter->settleLength())));
}

void TestHighPassFilter::settleLengthBounds()
{
    for (int type = 1; type <= 3; ++type) {
        for (int order = 1; order <= 12; ++order) {
            // Cutoffs of 1 Hz and 14999 Hz are the extremes at 30000 Hz. The length must stay
            // within 10 to 8180 even at 1 Hz.
            for (int cutoff : {1, 250, 14999}) {
                QScopedPointer<HighPassFilter> filter(makeFilter(type, order, cutoff, 30000));
                QVERIFY(filter);
                const int settle = filter->settleLength();
                QVERIFY2(settle >= 10 && settle <= 8180,
                         qPrintable(QStringLiteral("%1 %2 cutoff %3: %4")
                                        .arg(typeName(type)).arg(order).arg(cutoff).arg(settle)));
            }
        }
    }
}

void TestHighPassFilter::firstOutputsOfAConstant_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QVector<qint16>>("expected");
    // These are exact outputs for a constant 1000 fed into a fresh filter. The step passes almost
    // whole at first and then decays; order 4 undershoots to -43 by the twelfth sample.
    QTest::newRow("Butterworth 4")
        << 4 << QVector<qint16>{933, 806, 687, 576, 474, 379, 292, 212, 138, 71, 11, -43};
    QTest::newRow("Butterworth 2")
        << 2 << QVector<qint16>{963, 892, 823, 757, 694, 634, 576, 521, 468, 418, 370, 325};
}

void TestHighPassFilter::firstOutputsOfAConstant()
{
    QFETCH(int, order);
    QFETCH(QVector<qint16>, expected);
    QScopedPointer<HighPassFilter> filter(makeFilter(1, order));
    QVERIFY(filter);
    QVector<qint16> samples(expected.size(), 1000);
    filter->process(samples.data(), samples.size());
    // An exact comparison, so any change in rounding or in the order of the arithmetic shows up
    // here.
    QCOMPARE(samples, expected);
}

void TestHighPassFilter::blocksFormOneStream()
{
    // The seeded generator gives the same ±20000 samples on every run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(-20000, 20000);
    QVector<qint16> whole(10000);
    for (qint16& v : whole)
        v = qint16(dist(rng));
    QVector<qint16> pieces = whole;

    // An odd order, so that the real-pole section carries state as well.
    QScopedPointer<HighPassFilter> one(makeFilter(2, 5));
    QScopedPointer<HighPassFilter> many(makeFilter(2, 5));
    QVERIFY(one && many);
    one->process(whole.data(), whole.size());
    int at = 0;
    // The sizes include 0, which must do nothing, and 32767, which std::min cuts to what is left.
    // After 1 + 7 + 0 + 4093 + 2 = 4103 samples, the last call gets the remaining 5897.
    for (int size : {1, 7, 0, 4093, 2, 32767}) {
        const int n = std::min(size, pieces.size() - at);
        many->process(pieces.data() + at, n);
        at += n;
    }
    QCOMPARE(at, pieces.size());
    // The pieces must match the single call bit for bit, which holds only if every section carries
    // its state from one call to the next.
    QCOMPARE(pieces, whole);
}

void TestHighPassFilter::resetRestartsTheStream()
{
    QScopedPointer<HighPassFilter> filter(makeFilter(3, 7));
    QVERIFY(filter);
    QVector<qint16> first(500);
    for (int i = 0; i < first.size(); ++i)
        first[i] = qint16(3000 * std::sin(i * 0.37) + 500);
    QVector<qint16> second = first;
    filter->process(first.data(), first.size());
    filter->reset();
    filter->process(second.data(), second.size());
    // The second run matching the first shows that reset returns every section to its starting
    // state.
    QCOMPARE(second, first);
}

// A full-scale step overshoots the 16-bit range; the result saturates instead of
// wrapping around (and without an out-of-range conversion).
void TestHighPassFilter::outputSaturates()
{
    QScopedPointer<HighPassFilter> filter(makeFilter(1, 2));
    QVERIFY(filter);
    QVector<qint16> samples;
    // fill with a size resizes the empty vector to 100 copies of -32768.
    samples.fill(-32768, 100);
    // The signal holds at -32768, jumps to 32767 at index 100 and falls back at index 200. Each
    // jump is 65535 counts in one sample.
    samples << QVector<qint16>(100, 32767) << QVector<qint16>(100, -32768);
    filter->process(samples.data(), samples.size());
    // A high pass lets the whole jump through, which is beyond 32767, so the first two outputs
    // after each step must be clamped to the 16-bit limits.
    QCOMPARE(samples[100], qint16(32767));
    QCOMPARE(samples[101], qint16(32767));
    QCOMPARE(samples[200], qint16(-32768));
    QCOMPARE(samples[201], qint16(-32768));
}

void TestHighPassFilter::setupBounds_data()
{
    QTest::addColumn<FilterParameters>("parameters");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("sections");   // 0: no design
    QTest::addColumn<int>("designedOrder");
    // Orders are clamped into 1 to 12 and the clamped order is what parameters() reports: 20
    // becomes 12 (6 sections), while 0 and -5 become 1 (1 section).
    QTest::newRow("order above 12 is designed as 12") << FilterParameters{1, 20, 250, 30000} << true << 6 << 12;
    QTest::newRow("order 0 is designed as 1") << FilterParameters{2, 0, 250, 30000} << true << 1 << 1;
    QTest::newRow("negative order is designed as 1") << FilterParameters{3, -5, 250, 30000} << true << 1 << 1;
    // Type 0 and unknown types are accepted with an empty error text but build no design.
    QTest::newRow("type None") << FilterParameters{0, 4, 250, 30000} << true << 0 << 0;
    QTest::newRow("unknown type") << FilterParameters{7, 4, 250, 30000} << true << 0 << 0;
    QTest::newRow("sample rate 0") << FilterParameters{1, 4, 250, 0} << false << 0 << 0;
    QTest::newRow("negative sample rate") << FilterParameters{1, 4, 250, -30000} << false << 0 << 0;
    // The cutoff must be strictly below half the rate. 15000 of 30000 is refused, while 14999 of
    // 29999 is accepted because half of 29999 is 14999.5.
    QTest::newRow("cutoff at half the rate") << FilterParameters{1, 4, 15000, 30000} << false << 0 << 0;
    QTest::newRow("cutoff above half the rate") << FilterParameters{2, 4, 20000, 30000} << false << 0 << 0;
    QTest::newRow("cutoff just below half an odd rate") << FilterParameters{1, 4, 14999, 29999} << true << 2 << 4;
    QTest::newRow("cutoff 0") << FilterParameters{3, 4, 0, 30000} << false << 0 << 0;
}

void TestHighPassFilter::setupBounds()
{
    QFETCH(FilterParameters, parameters);
    QFETCH(bool, accepted);
    QFETCH(int, sections);
    QFETCH(int, designedOrder);
    HighPassFilter filter;
    QCOMPARE(filter.setup(parameters), accepted);
    // The error text is empty exactly when setup succeeds.
    QCOMPARE(filter.errorText().isEmpty(), accepted);
    QCOMPARE(filter.hasDesign(), sections > 0);
    QCOMPARE(int(filter.sections().size()), sections);
    if (sections > 0) {
        QCOMPARE(filter.parameters().order, designedOrder);
        QVERIFY(filter.settleLength() >= 10);
    } else {
        // Without a design the settle length is 0.
        QCOMPARE(filter.settleLength(), 0);
    }
}

void TestHighPassFilter::failedSetupDropsThePreviousDesign()
{
    HighPassFilter filter;
    QVERIFY(filter.setup(FilterParameters{1, 4, 250, 30000}));
    // A refused setup also discards the design an earlier setup built, so no stale filter stays in
    // use.
    QVERIFY(!filter.setup(FilterParameters{1, 4, 250, 0}));
    QVERIFY(filter.errorText().contains(QLatin1String("sample rate")));
    QVERIFY(!filter.hasDesign());
    QCOMPARE(filter.settleLength(), 0);
    QVector<qint16> samples{1000, -1000, 5};
    // Without a design, process leaves the samples unchanged.
    filter.process(samples.data(), samples.size());
    QCOMPARE(samples, (QVector<qint16>{1000, -1000, 5}));

    // A later successful setup clears the earlier error text.
    QVERIFY(filter.setup(FilterParameters{1, 4, 250, 30000}));
    QVERIFY(filter.errorText().isEmpty());
}

QTEST_GUILESS_MAIN(TestHighPassFilter)
#include "tst_HighPassFilter.moc"

/*
 * Implements the shared numeric helpers. The log scale and its inverse, the distance, the sample
 * range and the time text depend only on their arguments. unitMeanAndDeviation makes one pass over
 * all waveforms per distinct label. computeCorrelograms groups a slice's timestamps by unit and
 * calls computeCorrelogram once per unordered unit pair, each unit with itself included.
 * computeCorrelogram fills bins for lags -200 to 199 ms by sliding a window over the sorted target
 * times.
 */
#include "model/NumericHelpers.h"

#include "model/WfFeaturesVec.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

// Example: x = 2 gives 693.1 and x = -2 gives -693.1. x = 0.5 gives -693.1 as well, so the inverse
// returns -2 for it and not 0.5.
double signedLogScale(double x)
{
    if (x < 0)
        return -1000.0 * std::log(-x);
    return 1000.0 * std::log(x);
}

double inverseSignedLogScale(double y)
{
    // The sign bit, not y < 0, so that -1 (scaled to -0.0) comes back as -1.
    if (std::signbit(y))
        return -std::exp(y / -1000.0);
    return std::exp(y / 1000.0);
}

double euclideanDistance(const arma::vec &a, const arma::vec &b)
{
    // Only a's length drives the loop, so any extra elements of b are ignored.
    if (b.n_elem < a.n_elem)
        return std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    for (arma::uword i = 0; i < a.n_elem; ++i) {
        const double diff = a[i] - b[i];
        sum += diff * diff;
    }
    return std::sqrt(sum);
}

void sampleMinMax(const qint16 *samples, qint64 count, qint16 &min, qint16 &max)
{
    // Locals and std::min/std::max, not compare-and-store through the references,
    // let the loop run in vector registers.
    qint16 lo = 32767;
    qint16 hi = -32767;
    for (qint64 i = 0; i < count; ++i) {
        lo = std::min(lo, samples[i]);
        hi = std::max(hi, samples[i]);
    }
    min = lo;
    max = hi;
}

QString formatMilliseconds(double milliseconds)
{
    // Beyond this the integer conversions below would overflow.
    if (!std::isfinite(milliseconds) || std::abs(milliseconds) >= 9.0e18)
        return QString();
    constexpr qint64 msPerDay = 86400000;
    constexpr qint64 msPerHour = 3600000;
    constexpr qint64 msPerMinute = 60000;
    // The whole days come from the span truncated to an integer; 64 bits keep
    // spans beyond 24 days from wrapping.
    double t = milliseconds;
    const qint64 days = static_cast<qint64>(t) / msPerDay;
    t -= static_cast<double>(days * msPerDay);
    const qint64 hours = static_cast<qint64>(t / msPerHour);
    t -= static_cast<double>(hours * msPerHour);
    const qint64 minutes = static_cast<qint64>(t / msPerMinute);
    t -= static_cast<double>(minutes * msPerMinute);
    const qint64 seconds = static_cast<qint64>(t / 1000);
    t -= static_cast<double>(seconds * 1000);

    QString text;
    // A higher non-zero unit forces every lower one out, so 1 day and 0 hours and minutes gives
    // "1:0:0:" before the seconds.
    if (days != 0)
        text += QString::number(days) + QLatin1Char(':');
    if (hours != 0 || days != 0)
        text += QString::number(hours) + QLatin1Char(':');
    if (minutes != 0 || hours != 0 || days != 0)
        text += QString::number(minutes) + QLatin1Char(':');
    // A negative span makes an invalid time, whose text is empty.
    text += QTime(0, 0, static_cast<int>(seconds), static_cast<int>(t)).toString(QStringLiteral("ss.zzz"));
    return text;
}

bool unitMeanAndDeviation(const std::vector<QVector<qint16>> &waveforms, const arma::Col<qint32> &labels,
                          arma::mat &means, arma::mat &deviations, arma::uvec &counts, arma::Col<qint32> &units)
{
    if (waveforms.empty() || waveforms.size() != size_t(labels.n_elem))
        return false;
    const int length = waveforms.front().size();
    for (const QVector<qint16> &w : waveforms)
        if (w.size() != length)
            return false;

    // arma::unique returns the labels sorted ascending, so column g belongs to units[g]. Each unit
    // occurs in labels at least once, so c below is never 0.
    units = arma::unique(labels);
    const arma::uword k = units.n_elem;
    means.zeros(arma::uword(length), k);
    deviations.zeros(arma::uword(length), k);
    counts.zeros(k);
    // The per-sample accumulators are reused for each unit and cleared at its start.
    std::vector<double> sums(static_cast<size_t>(length)), squares(static_cast<size_t>(length));
    for (arma::uword g = 0; g < k; ++g) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(squares.begin(), squares.end(), 0.0);
        arma::uword c = 0;
        for (size_t s = 0; s < waveforms.size(); ++s) {
            if (labels[arma::uword(s)] != units[g])
                continue;
            const qint16 *x = waveforms[s].constData();
            for (int i = 0; i < length; ++i) {
                sums[size_t(i)] += x[i];
                // The square is taken in 32 bits; the largest, 32768 squared, is 2^30 and fits.
                squares[size_t(i)] += qint32(x[i]) * qint32(x[i]);
            }
            ++c;
        }
        for (int i = 0; i < length; ++i) {
            const double mean = sums[size_t(i)] / double(c);
            means(arma::uword(i), g) = mean;
            // Population variance as mean of squares minus squared mean: samples 1 and 3 give mean
            // 2 and variance (1 + 9) / 2 - 4 = 1.
            deviations(arma::uword(i), g) = std::sqrt(std::max(0.0, squares[size_t(i)] / double(c) - mean * mean));
        }
        counts[g] = c;
    }
    return true;
}

void computeCorrelograms(int sampleRate, const WfFeaturesVec &slice, std::vector<Correlogram> &out)
{
    // Unit 0 is left out; the other units are sorted and made distinct, and binary search puts
    // each stamp into times[i] for units[i], keeping record order.
    const QVector<int> recordUnits = slice.units();
    const QVector<quint32> stamps = slice.timestamps();
    std::vector<int> units;
    for (int u : recordUnits)
        if (u != 0)
            units.push_back(u);
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());

    const size_t g = units.size();
    std::vector<QVector<quint32>> times(g);
    for (int i = 0; i < recordUnits.size(); ++i) {
        if (recordUnits[i] == 0)
            continue;
        const size_t at = size_t(std::lower_bound(units.begin(), units.end(), recordUnits[i]) - units.begin());
        times[at].append(stamps[i]);
    }

    out.clear();
    out.resize(g * (g + 1) / 2); // g autos and g (g - 1) / 2 pairs
    size_t next = 0;
    // For 3 units this gives 6 correlograms, reference and target being positions in units: (0,0),
    // (1,0), (1,1), (2,0), (2,1), (2,2).
    for (size_t k = 0; k < g; ++k) {
        for (size_t l = 0; l <= k; ++l) {
            Correlogram &c = out[next++];
            computeCorrelogram(sampleRate, times[k], times[l], c);
            c.referenceUnit = units[k];
            c.targetUnit = units[l];
        }
    }
}

void computeCorrelogram(int sampleRate, const QVector<quint32> &reference, const QVector<quint32> &target,
                        Correlogram &out)
{
    out.lagMinimum = -200;
    out.lagMaximum = 200;
    out.binWidth = 1;
    out.bins = QVector<double>(Correlogram::BinCount, 0.0);
    // Integer division: 30000 Hz gives 30 samples per millisecond, while 999 Hz gives 0 and
    // returns with every bin at 0.
    const qint64 p = sampleRate / 1000; // samples per millisecond
    if (p <= 0)
        return;

    // Copies, so that sorting leaves the caller's vectors unchanged.
    QVector<quint32> r = reference;
    QVector<quint32> t = target;
    if (!std::is_sorted(r.cbegin(), r.cend()))
        std::sort(r.begin(), r.end());
    if (!std::is_sorted(t.cbegin(), t.cend()))
        std::sort(t.begin(), t.end());

    // Truncation toward zero puts a difference d into the window exactly
    // when -201 p < d < 200 p. Both bounds only move forward as r grows.
    double *bins = out.bins.data();
    const int n = t.size();
    int lo = 0;
    int hi = 0;
    for (const quint32 ref : qAsConst(r)) {
        // References ascend, so a target this far below the current one is below every later one
        // too, and lo never moves back.
        while (lo < n && qint64(t[lo]) - ref <= -201 * p)
            ++lo;
        if (lo == n)
            break; // every later reference finds the targets further below its window
        // Targets before hi stay below the upper bound for a later reference, so hi only restarts
        // from lo once lo has passed it.
        hi = std::max(hi, lo);
        while (hi < n && qint64(t[hi]) - ref < 200 * p)
            ++hi;
        for (int j = lo; j < hi; ++j)
            bins[(qint64(t[j]) - ref) / p + 200] += 1;
    }
}

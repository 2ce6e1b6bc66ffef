#include "engine/FeatureExtraction.h"

#include "files/SpikeRecord.h"
#include "model/DrawSeed.h"
#include "model/WfFeaturesVec.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace {

// Interpolated distance between the half-level crossings on either side of an
// extreme: a and b are the first samples beyond the level below and above the
// extreme. Returns false when a crossing needs a sample outside [0, n) or its
// two samples are equal.
bool crossingWidth(const qint16 *x, qint64 n, qint64 a, qint64 b, int level, double &width)
{
    if (a + 1 >= n || b - 1 < 0)
        return false;
    const double dl = double(x[a + 1]) - x[a];
    const double dr = double(x[b]) - x[b - 1];
    if (dl == 0.0 || dr == 0.0)
        return false;
    const double tl = a + (level - x[a]) / dl;
    const double tr = (b - 1) + (level - x[b - 1]) / dr;
    width = tr - tl;
    return true;
}

// Searches from pos down to 0 and up to n - 1 for the first samples beyond the
// level (below it when below is set, above it otherwise); the interpolated
// width in microseconds, or 0 when a side has none.
qint32 halfWidth(const qint16 *x, qint64 n, qint64 pos, int level, bool below, int us)
{
    auto beyond = [&](qint64 i) { return below ? x[i] < level : x[i] > level; };
    qint64 a = pos;
    while (a >= 0 && !beyond(a))
        --a;
    qint64 b = pos;
    while (b < n && !beyond(b))
        ++b;
    double width = 0;
    if (a < 0 || b >= n || !crossingWidth(x, n, a, b, level, width))
        return 0;
    return qint32(width * us);
}

} // namespace

void FeatureExtraction::extractFeatures(const qint16 *x, qint64 byteCount, SpikeRecord &record, int sampleRate) const
{
    const qint64 n = byteCount > 0 ? byteCount / 2 : 0;
    const int us = sampleRate > 0 ? int(1000000 / sampleRate) : 0;

    int max = -32768, min = 32767;
    qint64 maxPos = 0, minPos = 0;
    qint64 area = 0;
    for (qint64 i = 0; i < n; ++i) {
        if (x[i] > max) {
            max = x[i];
            maxPos = i;
        }
        if (x[i] < min) {
            min = x[i];
            minPos = i;
        }
        area += std::abs(int(x[i]));
    }

    // Turning points: the last sample before the direction changes.
    // Kept per thread: one allocation per thread instead of several per spike.
    thread_local std::vector<qint64> turns;
    turns.clear();
    bool risingBefore = n > 0 && x[0] >= 0;
    for (qint64 i = 1; i < n; ++i) {
        const bool rising = x[i] - x[i - 1] >= 0;
        if (rising != risingBefore)
            turns.push_back(i - 1);
        risingBefore = rising;
    }

    const int halfMax = int(max * 0.5);
    const int halfMin = int(min * 0.5);
    qint32 peakWidth = 0;
    qint32 valleyWidth = 0;
    if (n > 0 && min <= halfMax)
        peakWidth = halfWidth(x, n, maxPos, halfMax, true, us);
    if (n > 0 && halfMin <= max)
        valleyWidth = halfWidth(x, n, minPos, halfMin, false, us);

    if (turns.size() >= 3) {
        qint64 pA = -1, pB = -1, vA = -1, vB = -1;
        for (size_t j = 1; j + 1 < turns.size() && (pA < 0 || vA < 0); ++j) {
            if (pA < 0 && turns[j] == maxPos) {
                pA = turns[j - 1];
                pB = turns[j + 1];
            }
            if (vA < 0 && turns[j] == minPos) {
                vA = turns[j - 1];
                vB = turns[j + 1];
            }
        }
        for (qint64 k = pA; pA >= 0 && k <= pB; ++k)
            peakWidth += x[k] > halfMax ? 1 : 0;
        for (qint64 k = vA; vA >= 0 && k <= vB; ++k)
            valleyWidth += x[k] < halfMin ? 1 : 0;
    }

    record.peakValue = max;
    record.valleyValue = min;
    record.timeToMax = qint32(maxPos * us);
    record.timeToMin = qint32(minPos * us);
    record.area = qint32(area);
    record.peakFwhm = peakWidth;
    record.valleyFwhm = valleyWidth;
}

double FeatureExtraction::distance2D(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

arma::mat FeatureExtraction::clusteringTendency(const WfFeaturesVec &spikes, int channel) const
{
    constexpr int Features = 17;
    constexpr int Draws = 200;
    const int count = spikes.recordCount();
    if (count == 0)
        return arma::mat();

    std::mt19937_64 random = drawGenerator(DrawPurpose::ClusteringTendency, channel, quint64(count));
    std::vector<int> drawn(Draws);
    for (int &d : drawn)
        d = int(drawBelow(random, quint64(count)));
    std::vector<std::vector<qint32>> values(Features, std::vector<qint32>(Draws));
    for (int f = 0; f < Features; ++f)
        for (int d = 0; d < Draws; ++d)
            values[size_t(f)][size_t(d)] = qint32(spikes.featureValue(drawn[size_t(d)], f, false, false));

    arma::mat matrix(Features, Features, arma::fill::zeros);
    double largest = 0;
    for (int i = 0; i < Features; ++i) {
        for (int j = 0; j < i; ++j) {
            matrix(arma::uword(i), arma::uword(j)) = featurePairDependence(values[size_t(i)], values[size_t(j)]);
            largest = std::max(largest, matrix(arma::uword(i), arma::uword(j)));
        }
    }
    if (largest != 0)
        matrix /= largest;
    return matrix;
}

namespace {

// Orders the points along a greedy nearest-neighbour path from point 0; ties
// go to the earliest point still in the pool.
std::vector<size_t> nearestNeighbourPath(const std::vector<double> &x, const std::vector<double> &y)
{
    const size_t n = x.size();
    std::vector<size_t> pool(n);
    for (size_t i = 0; i < n; ++i)
        pool[i] = i;
    std::vector<size_t> path;
    path.reserve(n);
    if (n == 0)
        return path;
    path.push_back(0);
    pool.erase(pool.begin());
    while (!pool.empty()) {
        const size_t last = path.back();
        size_t best = 0;
        double bestDistance = FeatureExtraction::distance2D(x[last], y[last], x[pool[0]], y[pool[0]]);
        for (size_t p = 1; p < pool.size(); ++p) {
            const double d = FeatureExtraction::distance2D(x[last], y[last], x[pool[p]], y[pool[p]]);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        path.push_back(pool[best]);
        pool.erase(pool.begin() + std::ptrdiff_t(best));
    }
    return path;
}

// Mean of the last `terms` values of s up to i (fewer near the start), still
// divided by terms.
double trailingMean(const std::vector<double> &s, size_t i, size_t terms)
{
    if (terms == 0)
        return 0;
    double sum = 0;
    for (size_t t = 0; t < terms && t <= i; ++t)
        sum += s[i - t];
    return sum / double(terms);
}

} // namespace

double FeatureExtraction::featurePairDependence(const std::vector<qint32> &a, const std::vector<qint32> &b) const
{
    if (a.size() != b.size())
        return -2;
    const size_t n = a.size();
    if (n == 0)
        return 0;
    const std::vector<double> x(a.begin(), a.end());
    const std::vector<double> y(b.begin(), b.end());
    const std::vector<size_t> path = nearestNeighbourPath(x, y);

    // Distances between path points, lower triangle only, scaled to at most
    // 1. Points that all coincide leave every distance 0.
    arma::mat D(n, n, arma::fill::zeros);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < i; ++k)
            D(i, k) = distance2D(x[path[i]], y[path[i]], x[path[k]], y[path[k]]);
    const double largest = D.max();
    if (largest > 0)
        D /= largest;

    // s1: mean distance of each path point to the up to 3m points before it,
    // path point 0 left out.
    const size_t m = size_t(0.05 * double(n));
    std::vector<double> s1(n, 0.0);
    for (size_t i = 1; i < n; ++i) {
        const size_t from = i > 3 * m + 1 ? i - 3 * m : 1;
        double sum = 0;
        for (size_t k = from; k < i; ++k)
            sum += D(i, k);
        s1[i] = from < i ? sum / double(i - from) : 0;
    }

    // Short minus long moving average of the local distance.
    std::vector<double> curve(n);
    for (size_t i = 0; i < n; ++i)
        curve[i] = trailingMean(s1, i, m) - trailingMean(s1, i, 5 * m);
    double mean = 0;
    for (size_t i = 0; i < n; ++i)
        mean += s1[i] - curve[i];
    mean /= double(n);
    double squares = 0;
    for (size_t i = 0; i < n; ++i)
        squares += (s1[i] - curve[i] - mean) * (s1[i] - curve[i] - mean);
    const double sigma = n > 1 ? std::sqrt(squares / double(n - 1)) : 0;

    // Alternating extrema of the curve, starting with a maximum.
    std::vector<size_t> maxima, minima;
    int last = 0; // 0 none yet, 1 maximum, -1 minimum
    for (size_t i = 2; i + 2 < n; ++i) {
        const double d1 = curve[i] - curve[i - 2];
        const double d2 = curve[i + 2] - curve[i];
        if (d1 > 0 && d2 <= 0 && curve[i] > 0 && last != 1) {
            maxima.push_back(i);
            last = 1;
        } else if (d1 <= 0 && d2 > 0 && curve[i] < 0 && last == 1) {
            minima.push_back(i);
            last = -1;
        }
    }

    double result = 0;
    if (!maxima.empty() && curve[maxima[0]] > sigma)
        result = curve[maxima[0]];
    for (size_t j = 1; j < maxima.size() && j - 1 < minima.size(); ++j) {
        const double diff = curve[maxima[j]] - curve[minima[j - 1]];
        if (diff > 2 * sigma)
            result += diff;
    }
    return result;
}

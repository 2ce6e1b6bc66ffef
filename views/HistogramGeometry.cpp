/*
 * Pure functions that turn a histogram's bins and statistics into plot coordinates and labels;
 * none keeps state, so the histogram item can call them in any order and as often as it likes.
 */
#include "views/HistogramGeometry.h"

#include <algorithm>

namespace HistogramGeometry {

// Example of the peak heights: min -50, max 49 and n 100 give span 100, left -50 and right 49.
// Every kind other than the two named ones, the correlogram among them, falls to the symmetric
// default.
Extent extent(int kind, int n, double min, double max)
{
    Extent e;
    switch (kind) {
    case PeakHeights: {
        const double span = max - min + 1.0;
        e.left = span > 0.0 ? min * n / span : min;
        e.right = n + e.left - 1.0;
        break;
    }
    case WaveformEnergy:
        e.right = n;
        break;
    default: {
        // Integer division: n 101 gives -50 to 50, with the middle bin at x 0.
        const int h = n / 2;
        e.left = -h;
        e.right = h;
        break;
    }
    }
    return e;
}

double barHeight(const QVector<double> &values)
{
    double largest = 0.0;
    for (double v : values)
        largest = std::max(largest, v);
    if (largest == 0.0)
        largest = 10.0;
    return 1.1 * largest;
}

QMap<int, QString> scaleMarks(int mean, int deviation, int min, int max, int n, double sceneLeft,
                              double sceneRight)
{
    QMap<int, QString> marks;
    const double span = double(max) - double(min) + 1.0;
    if (n <= 0 || !(span > 0.0))
        return marks;
    // Example: mean 10, deviation 5, min 0, max 99, n 100 and sceneLeft 0 give g 10 and f 5, so
    // the marks fall at 15 and 5, then 20 and 0, and so on. The int() casts truncate towards zero.
    const double g = (double(mean) - min) / span * n + sceneLeft;
    marks.insert(int(g), QString(QChar(0x03BC)));
    const double f = double(deviation) / span * n;
    if (!(f > 0.0))
        return marks;
    const QChar sigma(0x03C3);
    for (int i = 1; i <= 6 && g + i * f < sceneRight; ++i) {
        marks.insert(int(g + i * f), QStringLiteral("+%1").arg(i) + sigma);
        marks.insert(int(g - i * f), QStringLiteral("-%1").arg(i) + sigma);
    }
    return marks;
}

QVector<bool> thinnedLabels(const QVector<double> &xs, double spacing)
{
    QVector<bool> shown(xs.size(), false);
    bool anyShown = false;
    double lastLeft = 0.0;
    // Pairs close in from both ends. With xs 0, 5, 10, 15 and spacing 6, the pair (0, 15) is
    // shown; (5, 10) is hidden because 5 is less than 0 + 6. Gives T F F T. An odd middle label
    // passes the right-hand test through i == j.
    for (int i = 0, j = xs.size() - 1; i <= j; ++i, --j) {
        const bool show = (!anyShown || xs[i] >= lastLeft + spacing) && (i == j || xs[j] - xs[i] > spacing);
        if (show) {
            anyShown = true;
            lastLeft = xs[i];
        }
        shown[i] = shown[j] = show;
    }
    return shown;
}

QMap<int, QString> lagTicks(int lagStart, int lagEnd)
{
    QMap<int, QString> ticks;
    // The 64-bit counter keeps lagStart + 50 from overflowing int near its maximum. Example: -200
    // to 200 gives -150, -100, -50, "0 ms", 50, 100 and 150.
    for (qint64 t = qint64(lagStart) + 50; t < lagEnd; t += 50)
        ticks.insert(int(t), t == 0 ? QStringLiteral("0 ms") : QString::number(t));
    return ticks;
}

QVector<int> correlogramUnits(QVector<int> unitNumbers)
{
    // std::unique drops only adjacent duplicates, so the sort has to come first.
    std::sort(unitNumbers.begin(), unitNumbers.end());
    unitNumbers.erase(std::unique(unitNumbers.begin(), unitNumbers.end()), unitNumbers.end());
    unitNumbers.removeAll(0);
    unitNumbers.removeAll(-1);
    return unitNumbers;
}

} // namespace HistogramGeometry

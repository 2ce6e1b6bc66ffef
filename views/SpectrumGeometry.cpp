/*
 * Pure helpers for the spectrum plot. They size the plot, map a scene x to a frequency and map a
 * frequency range back to scene x. All of them share one axis, on which count values span 0 to the
 * integer half of the sample rate.
 */
#include "views/SpectrumGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SpectrumGeometry {

int plotHeight(const QVector<qint32> &values)
{
    qint64 a = 0;
    for (qint32 v : values)
        a = std::max<qint64>(a, v);
    // Example: a largest value of 300 gives 300 + 30 = 330. The sum is capped at the int maximum
    // before narrowing.
    return int(std::min<qint64>(a + qint64(double(a) * 0.1), std::numeric_limits<int>::max()));
}

int frequencyAt(double x, double width, int sampleRate)
{
    const int top = sampleRate / 2;
    if (!(width > 0.0) || top <= 0)
        return 0;
    const double f = x / width * top;
    if (!(f > 0.0))
        return 0;
    return f >= top ? top : int(f);
}

QString frequencyLabel(double x, double width, int sampleRate)
{
    return QString::number(frequencyAt(x, width, sampleRate)) + QStringLiteral(" Hz");
}

QRectF cutoffLimitRect(int count, int sampleRate, double lowest, double highest, double top, double height)
{
    const int nyquist = sampleRate / 2;
    if (nyquist <= 0 || count <= 0)
        return QRectF(0.0, top, 0.0, height);
    const double perHz = double(count) / nyquist;
    const double left = lowest * perHz;
    const double right = std::max(lowest, highest) * perHz;
    return QRectF(left, top, right - left, height);
}

} // namespace SpectrumGeometry

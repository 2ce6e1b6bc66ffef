#include "model/NumericHelpers.h"

#include <QTime>

#include <cmath>
#include <limits>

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
    min = 32767;
    max = -32767;
    for (qint64 i = 0; i < count; ++i) {
        const qint16 v = samples[i];
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }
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

/*
 * Stateless helpers that turn value ranges, separator lists and strip sizes into scene rectangles,
 * labels and flags for the time views. Each one works on its arguments alone.
 */
#include "views/TimeViewGeometry.h"

#include "model/NumericHelpers.h"

#include <QtGlobal>

#include <cmath>
#include <cstdlib>

namespace TimeViewGeometry {

TraceExtent traceExtent(int minValue, int maxValue)
{
    // Example: samples in [-300, 200] give a = 300, a limit of 330 and bounds of 363.
    const double a = std::max(std::abs(double(minValue)), std::abs(double(maxValue)));
    TraceExtent t;
    t.limit = int(a * 0.1 + a);
    t.bounds = int(t.limit * 0.1 + t.limit);
    return t;
}

QRectF energyLimitRect(int minValue, int maxValue, double length, bool signedEnergy)
{
    // The top is at minus maxValue because scene y is minus the value. With maxValue 500 and
    // unsigned energy, the height 499 puts the bottom edge at value 1.
    const double h = signedEnergy ? double(maxValue) - minValue : double(maxValue) - 1.0;
    return QRectF(0, -double(maxValue), length, h);
}

QRectF energyBounds(int minValue, int maxValue, double length)
{
    // Example: values 0 to 1000 widen by 50 on each side, giving a top at -1050 and a height of
    // 1100.
    const double d = (double(maxValue) - minValue) * 0.05;
    const int top = int(maxValue + d);
    const int bottom = int(minValue - d);
    return QRectF(0, -double(top), length, double(top) - bottom);
}

QVector<quint64> separatorsInWindow(const QStringList &entries, quint64 start, quint64 end)
{
    QVector<quint64> out;
    // Entries that do not parse as unsigned numbers are skipped. The break relies on the entries
    // being ascending.
    for (int i = 0; i + 1 < entries.size(); ++i) {
        bool ok = false;
        const quint64 m = entries.at(i).trimmed().toULongLong(&ok);
        if (!ok || m == 0 || m < start)
            continue;
        if (m > end)
            break;
        out.append(m - start);
    }
    return out;
}

QString separatorText(quint64 position, int sampleRate, bool withMilliseconds)
{
    if (sampleRate <= 0)
        return QString();
    QString text = formatMilliseconds(double(position) / sampleRate * 1000.0);
    if (!withMilliseconds)
        text = text.size() <= 4 ? QStringLiteral("0") : text.left(text.size() - 4);
    return text;
}

QRectF stripSceneRect(qint64 start, qint64 end, int thickness)
{
    return QRectF(double(start), -double(thickness), double(end - start), double(thickness));
}

QRectF stripTrackRect(qint64 start, qint64 end, int thickness)
{
    // Example: a thickness of 10 gives a track from y -8 that is 6 high.
    return QRectF(double(start), double((-4 * thickness) / 5), double(end - start), double(thickness / 2 + 1));
}

double clampThumbX(double proposed, double current, double left, double right, double width)
{
    if (proposed - current > 0)
        return proposed + width < right ? proposed : right - width;
    return proposed > left ? proposed : left;
}

bool overviewShown(int page, quint64 waveforms, quint64 spikesPerSlice, quint64 samplesPerWindow, quint64 end)
{
    if (page > 0)
        return waveforms > spikesPerSlice;
    return samplesPerWindow < end;
}

} // namespace TimeViewGeometry

/*
 * The hit tests share one rule: only entries marked visible count. They take geometry as flat
 * vectors, so they need no scene. waveformAt and waveformsInRect rely on ascending x to bisect or
 * to stop early.
 */
#include "views/SpikePicking.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace SpikePicking {

int waveformAt(const QVector<double> &starts, int length, double px, double tolerance)
{
    if (starts.isEmpty())
        return -1;
    // upper_bound finds the first start past px, so k - 1 is the waveform starting at or before
    // the click and k is the one after it.
    const auto next = std::upper_bound(starts.begin(), starts.end(), px);
    const int k = int(next - starts.begin());
    if (k == 0)
        return tolerance > std::trunc(starts[0] - px) ? 0 : -1;
    // Example: starts 0 and 100, length 40, px 55. Then k is 1, beyondPrevious is 15 and toNext is
    // 45, so a tolerance of 20 picks waveform 0. A click inside waveform k - 1 gives a negative
    // distance, which any positive tolerance beats.
    const double beyondPrevious = std::trunc(px - (starts[k - 1] + length));
    if (k == starts.size())
        return tolerance > beyondPrevious ? k - 1 : -1;
    const double toNext = std::trunc(starts[k] - px);
    if (tolerance > toNext || tolerance > beyondPrevious)
        return beyondPrevious < toNext ? k - 1 : k;
    return -1;
}

QVector<int> waveformsInRect(const QVector<WaveformBox> &boxes, int length, QRectF rect)
{
    QVector<int> hits;
    if (rect.left() < 0)
        rect.setLeft(0);
    for (int i = 0; i < boxes.size(); ++i) {
        const WaveformBox &b = boxes[i];
        if (rect.left() > b.x + length)
            continue;
        // The boxes are ascending, so once one starts past the band's right edge, no later box can
        // meet the band.
        if (rect.left() + rect.width() < b.x)
            break;
        if (b.samples <= 0 || !b.visible)
            continue;
        const double top = -std::max(0, b.high);
        const double height = std::max(0, b.high) - std::min(0, b.low);
        if (QRectF(b.x, top, b.samples, height).intersects(rect))
            hits.append(i);
    }
    return hits;
}

int nearestPoint(const QVector<QPointF> &points, const QVector<bool> &visible, const QPointF &p,
                 double limit)
{
    double best = 8000;
    int found = -1;
    const int n = std::min(points.size(), visible.size());
    for (int i = 0; i < n; ++i) {
        if (!visible[i])
            continue;
        const double d = std::hypot(points[i].x() - p.x(), points[i].y() - p.y());
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found >= 0 && best < limit ? found : -1;
}

QVector<int> pointsInPath(const QVector<QPointF> &points, const QVector<bool> &visible,
                          const QPainterPath &path)
{
    QVector<int> inside;
    // The bounding rectangle turns away most points before the costlier
    // winding test.
    const QRectF bounds = path.boundingRect();
    const int n = std::min(points.size(), visible.size());
    for (int i = 0; i < n; ++i) {
        if (visible[i] && bounds.contains(points[i]) && path.contains(points[i]))
            inside.append(i);
    }
    return inside;
}

} // namespace SpikePicking

/*
 * Holds each unit's cut lines and assigns a spike to the first unit whose lines its waveform all
 * crosses, each line tested against the segments between consecutive samples in the view's
 * coordinates.
 */
#include "engine/ManualSortTemplate.h"

#include <algorithm>
#include <utility>

ManualSortTemplate::ManualSortTemplate(QVector<int> unitNumbers, QVector<QVector<QLineF>> lineSets)
    : m_unitNumbers(std::move(unitNumbers)), m_lineSets(std::move(lineSets))
{
}

bool ManualSortTemplate::crosses(const QLineF &line, const qint16 *waveform, int n)
{
    // Example: a line from x = 2.7 to x = 5.2 tests the segments starting at samples 2, 3, 4 and
    // 5.
    const qint64 a = qint64(line.x1());
    const qint64 b = qint64(line.x2());
    // A line that starts left of the waveform is tested from its first sample.
    const qint64 lo = std::max<qint64>(0, std::min(a, b));
    const qint64 hi = std::max(a, b);
    for (qint64 s = lo; s <= hi && s + 1 < n; ++s) {
        const QLineF segment(double(s), -double(waveform[s]), double(s + 1), -double(waveform[s + 1]));
        QPointF at;
        if (line.intersects(segment, &at) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

bool ManualSortTemplate::test(const QVector<qint16> &waveform, int &unit) const
{
    if (m_lineSets.size() != m_unitNumbers.size())
        return false;
    bool changed = false;
    for (int e = 0; e < m_lineSets.size(); ++e) {
        const QVector<QLineF> &lines = m_lineSets.at(e);
        // A unit without lines never claims a spike and never releases one.
        if (lines.isEmpty())
            continue;
        const bool all = std::all_of(lines.begin(), lines.end(), [&](const QLineF &line) {
            return crosses(line, waveform.constData(), waveform.size());
        });
        if (all) {
            unit = m_unitNumbers.at(e);
            return true;
        }
        // A released spike keeps being tested, so a later unit may still claim it, and then that
        // unit comes back with true.
        if (m_unitNumbers.at(e) == unit) {
            unit = 0;
            changed = true;
        }
    }
    return changed;
}

/*
 * Converts between sample indices and timeline positions by adding or removing pause lengths; each
 * pause is held as a key and a length. setFilePauses or buildCombined chooses the pause list, and
 * setStart fixes the origin. The conversions walk the list with a cursor and a running total of
 * passed lengths, and both persist between calls until rewind.
 */
#include "model/GapMap.h"

namespace {
// Positions are summed modulo 2^32 and read back as two's complement, so that a sum
// past 2^31 - 1 wraps instead of being undefined.
quint32 low32(qint64 v) { return quint32(quint64(v)); }
int asInt(quint32 v) { return int(v); }
} // namespace

void GapMap::setFilePauses(const QVector<PauseMap> &filePauses)
{
    m_filePauses = filePauses;
    if (!filePauses.isEmpty()) {
        m_enabled = true;
        useMap(filePauses.first());
    }
    m_pausesSet = true;
}

void GapMap::buildCombined(const QVector<quint64> &offsets)
{
    m_combined.clear();
    // Needs one offset per file map plus one more; otherwise the combined list stays empty.
    // Example: offsets 0 and 1000 move a pause keyed 150 in the second file to 1150.
    if (!m_filePauses.isEmpty() && offsets.size() == m_filePauses.size() + 1) {
        for (int i = 0; i < m_filePauses.size(); ++i) {
            const PauseMap &file = m_filePauses.at(i);
            for (auto it = file.cbegin(); it != file.cend(); ++it)
                m_combined.insert(offsets.at(i) + it.key(), it.value());
        }
    }
    useMap(m_combined);
}

void GapMap::reset()
{
    m_enabled = false;
    m_filePauses.clear();
    m_current.clear();
    m_cursor = 0;
    m_passed = 0;
    m_start = 0;
    m_startIndex = 0;
    m_pausesSet = false;
}

void GapMap::rewind()
{
    m_passed = 0;
    m_cursor = 0;
}

void GapMap::setStart(int position)
{
    if (!m_enabled)
        return;
    rewind();
    m_start = 0;
    m_startIndex = 0;
    // Computed with the start values zeroed, then rewound so that later conversions begin again
    // from the first pause.
    const int index = positionToIndex(position);
    rewind();
    m_startIndex = index;
    m_start = position;
}

void GapMap::useMap(const PauseMap &map)
{
    m_current.clear();
    m_current.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        m_current.append(Pause(it.key(), it.value()));
    m_cursor = 0;
}

bool GapMap::reaches(quint64 bound, quint32 p, bool inclusive)
{
    // A sum that wrapped to a negative int passes no pause.
    if (asInt(p) < 0)
        return false;
    return inclusive ? bound <= p : bound < p;
}

int GapMap::indexToPosition(int index)
{
    if (!m_enabled)
        return asInt(low32(index) - low32(m_start));
    quint32 p = low32(index) + low32(m_startIndex) + low32(qint64(m_passed));
    // Example: one pause with key 150 and length 50, all bases 0. Index 120 reaches 150 - 50 =
    // 100, so 50 is added and the position is 170.
    while (m_cursor < m_current.size()) {
        const Pause &pause = m_current.at(m_cursor);
        if (!reaches(pause.first - pause.second, p, true))
            break;
        m_passed += pause.second;
        p += low32(qint64(pause.second));
        ++m_cursor;
    }
    return asInt(p - low32(m_start));
}

quint32 GapMap::passPauses(int position, bool atGapEnd)
{
    quint32 p = low32(position);
    if (!m_enabled)
        return p;
    p += low32(m_start);
    // The cursor only moves forward, so a call with a smaller argument than the previous one keeps
    // the pauses already passed.
    while (m_cursor < m_current.size()) {
        const Pause &pause = m_current.at(m_cursor);
        const bool passed = atGapEnd ? reaches(pause.first, p, true)
                                     : reaches(pause.first - pause.second, p, false);
        if (!passed)
            break;
        m_passed += pause.second;
        ++m_cursor;
    }
    return p;
}

int GapMap::positionToIndex(int position)
{
    const quint32 p = passPauses(position, false);
    const int r = asInt(p - low32(m_startIndex) - low32(qint64(m_passed)));
    // Example: with the same pause, position 170 passes it and gives index 120; a negative result
    // becomes 0.
    return r < 0 ? 0 : r;
}

qint64 GapMap::positionToIndexAtGapEnd(int position)
{
    const quint32 p = passPauses(position, true);
    return asInt(p - low32(m_startIndex) - low32(qint64(m_passed)));
}

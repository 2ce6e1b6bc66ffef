#pragma once

#include <QMap>
#include <QPair>
#include <QVector>

// Pauses of a recording: the key is the position at which recording resumes, the
// value the length of the pause; the pause covers [key - length, key).
using PauseMap = QMap<quint64, quint64>;

// Converts between gap-free indices (positions in a channel's stored continuous
// samples, which leave the pauses out) and recording positions (pauses included).
//
// A value type: each user positions its own copy with setStart or rewind and then
// converts a series of non-decreasing arguments, which walks the pauses once. The
// conversions take and return 32-bit values and wrap around past 2^31 - 1 instead of
// overflowing; a negative position lies before every pause.
class GapMap
{
public:
    GapMap() = default;

    // One pause map per continuous file, in file order, empty maps included. A
    // non-empty vector enables the conversions.
    void setFilePauses(const QVector<PauseMap> &filePauses);
    // Puts every file's pauses on one axis: offsets[i] is the start of file i, and
    // there is one offset more than files (the last one is not used). Any other
    // count leaves the combined map empty. The conversions then walk the combined map.
    void buildCombined(const QVector<quint64> &offsets);
    void reset();
    // Begins a new series of conversions from the same origin.
    void rewind();
    // Makes position the origin: afterwards index 0 is the gap-free index of position.
    // Ignored while disabled.
    void setStart(int position);

    // Gap-free index relative to the origin -> recording position relative to it.
    int indexToPosition(int index);
    // Recording position -> gap-free index, never below 0. A pause moves a position
    // once the position lies past the pause's first position.
    int positionToIndex(int position);
    // Like positionToIndex, but a pause counts only once the position has reached its
    // end, and the result may be negative.
    qint64 positionToIndexAtGapEnd(int position);

    bool isEnabled() const { return m_enabled; }
    bool pausesSet() const { return m_pausesSet; }
    PauseMap combinedMap() const { return m_combined; }

private:
    using Pause = QPair<quint64, quint64>;  // resume position, length

    void useMap(const PauseMap &map);
    // Moves the cursor past the pauses that position (relative to start) has passed
    // and returns the absolute position, in 32 bits.
    quint32 passPauses(int position, bool atGapEnd);
    static bool reaches(quint64 bound, quint32 p, bool inclusive);

    bool m_enabled = false;
    QVector<PauseMap> m_filePauses;
    // The map the conversions walk, in key order; the cursor is an index into it so
    // that it stays valid in every copy.
    QVector<Pause> m_current;
    int m_cursor = 0;
    PauseMap m_combined;
    quint64 m_passed = 0;
    bool m_pausesSet = false;
    qint64 m_start = 0;
    qint64 m_startIndex = 0;
};

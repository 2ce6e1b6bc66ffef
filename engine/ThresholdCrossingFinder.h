#pragma once

#include <QVector>
#include <QtGlobal>

// Finds the threshold crossings of one stream of values, handed over block by block.
//
// A crossing is the first value that crosses a threshold away from the side on which
// the search (re)started: the search classifies a value as above the upper threshold,
// below the lower one (dual mode only) or between, and triggers on the first later
// value on another side. After a trigger at k the search restarts, unclassified, at
// k + refractory. The classification and the refractory skip carry over from block
// to block, so the crossings found do not depend on where the block borders fall.
//
// Indices are stream indices: the first value of the stream is 0. Values are 16-bit
// samples or doubles (signal energy), compared with the thresholds as doubles; a NaN
// never triggers and classifies as between.
class ThresholdCrossingFinder
{
public:
    // A negative refractory period counts as 0: the search only moves forward.
    void setup(qint32 high, qint32 low, bool dual, qint32 refractory);
    // New thresholds from the next value on; a change restarts the classification.
    void setThresholds(qint32 high, qint32 low);
    // Back to the start of a stream.
    void reset();

    // Searches the count values of stream indices first ... first + count - 1, which
    // must follow the previous block without a hole, and appends the crossings.
    void find(const qint16 *values, qint64 count, qint64 first, QVector<qint64> &crossings);
    void find(const double *values, qint64 count, qint64 first, QVector<qint64> &crossings);

    qint32 high() const { return m_high; }
    qint32 low() const { return m_low; }

private:
    enum State { Unset, Above, Between, Below };

    template <typename T>
    void run(const T *values, qint64 count, qint64 first, QVector<qint64> &crossings);

    qint32 m_high = 0;
    qint32 m_low = 0;
    bool m_dual = false;
    qint64 m_refractory = 0;
    State m_state = Unset;
    qint64 m_next = 0;  // stream index of the next value to examine
};

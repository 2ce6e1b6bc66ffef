#include "engine/ThresholdCrossingFinder.h"

#include <type_traits>

void ThresholdCrossingFinder::setup(qint32 high, qint32 low, bool dual, qint32 refractory)
{
    m_high = high;
    m_low = low;
    m_dual = dual;
    m_refractory = qMax<qint64>(0, refractory);
    reset();
}

void ThresholdCrossingFinder::setThresholds(qint32 high, qint32 low)
{
    if (high == m_high && low == m_low)
        return;
    m_high = high;
    m_low = low;
    m_state = Unset;
}

void ThresholdCrossingFinder::reset()
{
    m_state = Unset;
    m_next = 0;
}

void ThresholdCrossingFinder::find(const qint16 *values, qint64 count, qint64 first,
                                   QVector<qint64> &crossings)
{
    run(values, count, first, crossings);
}

void ThresholdCrossingFinder::find(const double *values, qint64 count, qint64 first,
                                   QVector<qint64> &crossings)
{
    run(values, count, first, crossings);
}

// Each state scans in a loop of its own until its trigger, so the common case (a
// signal resting between the thresholds) costs two comparisons per value. Samples
// are compared as integers, which gives the same answers as doubles. The negated
// comparisons keep a NaN from ever triggering.
template <typename T>
void ThresholdCrossingFinder::run(const T *values, qint64 count, qint64 first,
                                  QVector<qint64> &crossings)
{
    using Value = typename std::conditional<std::is_integral<T>::value, qint32, double>::type;
    const Value high = m_high;
    const Value low = m_low;
    const bool dual = m_dual;
    qint64 k = qMax<qint64>(m_next - first, 0);
    while (k < count) {
        const Value v = Value(values[k]);
        if (m_state == Unset) {
            if (v > high)
                m_state = Above;
            else if (dual && v < low)
                m_state = Below;
            else
                m_state = Between;
            ++k;
            continue;
        }
        if (m_state == Above) {
            while (k < count && !(Value(values[k]) < high))
                ++k;
        } else if (m_state == Between) {
            if (dual) {
                while (k < count && !(Value(values[k]) > high) && !(Value(values[k]) < low))
                    ++k;
            } else {
                while (k < count && !(Value(values[k]) > high))
                    ++k;
            }
        } else {
            while (k < count && !(Value(values[k]) > low))
                ++k;
        }
        if (k == count)
            break;
        crossings.append(first + k);
        m_state = Unset;
        k += m_refractory;
    }
    m_next = first + k;
}

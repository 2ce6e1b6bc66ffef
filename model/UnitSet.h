// The units of one channel (the clusters its spikes are sorted into) and the
// correlograms between them.
//
// The set is explicitly shared through UnitAccum: the model, the views, the
// spike file and the sorting jobs all hold the one set, on the GUI thread,
// the "SpikePM" thread and pool threads. Every operation therefore takes the
// set's own leaf lock and hands out copies, never pointers into the set.
//
// Slots: every free slot (unit number -2) follows every used slot, so the
// n-th used unit is the n-th slot. Unit -1 (invalidated spikes) is a unit like
// the others except where an operation says otherwise.
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QLineF>
#include <QMetaType>
#include <QSharedData>
#include <QVector>

#include <armadillo>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One unit slot. A plain value: the set keeps its own and copies them out.
class UnitRecord
{
public:
    // A reset record whose mean and deviation have waveformLength samples.
    explicit UnitRecord(int waveformLength = 0);
    // Zero mean and deviation, no waveforms, free, visible, no lines.
    void reset();

    arma::vec mean;      // mean waveform, in sample units
    arma::vec deviation; // population standard deviation at each sample
    qint32 waveforms = 0;
    qint32 unitNumber = -2; // -2 marks a free slot
    bool visible = true;
    QVector<QLineF> lines;  // edit lines for sorting by line cuts
};

// Spike counts of the target unit at lags from the reference unit's spikes.
struct Correlogram
{
    static constexpr int BinCount = 400;

    QVector<double> bins = QVector<double>(BinCount, 0.0); // bin k: lag -200 + k ms
    qint32 referenceUnit = 0;
    qint32 targetUnit = 0;
    qint32 lagMinimum = -200; // ms
    qint32 lagMaximum = 200;  // ms
    qint32 binWidth = 1;      // ms
};

class UnitSet : public QSharedData
{
public:
    // count free slots of waveformLength samples when both are above 0;
    // otherwise an empty set with waveform length 0.
    UnitSet(int waveformLength, int count);
    ~UnitSet();
    UnitSet(const UnitSet &) = delete;
    UnitSet &operator=(const UnitSet &) = delete;

    int waveformLength() const;

    // Gives unitNumber the first free slot, or a new slot at the end when none
    // is free, and returns the slot's place. The slot's other fields stay.
    // Callers look the number up first: a number that has a slot gets a second.
    int takeUnit(int unitNumber);
    // Gives unitNumber a slot unless one holds it already, in one step, so that
    // two threads adding the same unit make one slot. Returns the slot's
    // place; -1 (and no change) for -2.
    int ensureUnit(int unitNumber);
    // Copies the first free slot's place (or a new one at the end) from record;
    // its mean and deviation are fitted to the set's waveform length. A record
    // with unit number -2 leaves the slot free. Returns the slot's place.
    int storeUnit(const UnitRecord &record);
    // A copy of the used slot holding unitNumber; none for -2 or no such slot.
    std::optional<UnitRecord> find(int unitNumber) const;
    // Removes the unit's slot; later slots move up. No-op without the unit.
    void removeUnit(int unitNumber);
    // Removes every slot; the waveform length and the correlograms stay.
    void deleteAll();
    // Resets every slot: all become free, the slots stay.
    void resetAll();
    void clearLines();
    // Appends lines to the unit's lines, giving the unit a slot first when it
    // has none.
    void appendLines(int unitNumber, const QVector<QLineF> &lines);

    // Unit numbers of the used slots in slot order; -1 only when asked for.
    QVector<int> unitNumbers(bool withMinusOne) const;
    int unitCount(bool withMinusOne) const;
    bool isVisible(int unitNumber) const;
    // False (and no change) when the unit has no slot.
    bool setVisible(int unitNumber, bool visible);
    int waveformCount(int unitNumber) const;
    // The lines of every slot, free slots included, in slot order.
    QVector<QVector<QLineF>> allLines() const;
    // unitNumbers(true) and allLines() taken in one step, so that the two
    // pair up by position even while other threads add or remove units.
    void linesOfUnits(QVector<int> &numbers, QVector<QVector<QLineF>> &lines) const;
    // Copies of every slot, free slots included, in slot order.
    std::vector<UnitRecord> records() const;

    // Running statistics of a unit, kept in step with the spike file. A
    // waveform w (as doubles, waveformLength long) joins the unit, which gets
    // a slot when it has none; false when the length differs. Rounding can
    // leave a variance just below 0: it is taken as 0, so a deviation is never
    // NaN.
    bool addWaveform(int unitNumber, const arma::vec &w);
    // count waveforms at once, given by their sum and the sum of their
    // squares, sample by sample: the statistics that adding them one by one
    // gives, under one lock. False when a length differs or count < 1.
    bool addWaveforms(int unitNumber, const arma::vec &sum, const arma::vec &sumOfSquares, int count);
    // w leaves the unit; the last waveform of a unit removes the unit. False
    // when the length differs, the unit has no slot or no waveforms.
    bool removeWaveform(int unitNumber, const arma::vec &w);

    std::vector<Correlogram> correlograms() const;
    void setCorrelograms(std::vector<Correlogram> correlograms);

private:
    int placeOf(int unitNumber) const; // -1 when absent; caller holds m_lock
    QVector<int> numbersLocked(bool withMinusOne) const;
    QVector<QVector<QLineF>> linesLocked() const;
    int freePlace();                   // caller holds m_lock
    // The unit's slot, taken first when it has none; caller holds m_lock.
    UnitRecord &recordFor(int unitNumber);

    mutable std::mutex m_lock;
    int m_waveformLength = 0;
    std::vector<std::unique_ptr<UnitRecord>> m_units;
    std::vector<Correlogram> m_correlograms;
};

typedef QExplicitlySharedDataPointer<UnitSet> UnitAccum;
Q_DECLARE_METATYPE(UnitAccum)

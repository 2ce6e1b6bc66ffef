/*
 * Keeps a channel's unit slots as heap records in a vector behind one mutex. Each public method
 * takes m_lock once and then works through placeOf, freePlace and recordFor, which expect the lock
 * held and never take it themselves; because the mutex is not recursive, a public method must not
 * call another public one while it holds the lock. Statistics are updated from a unit's stored
 * mean and population deviation alone: count times (deviation² + mean²) gives back the sum of
 * squares, so no waveforms are kept.
 */
#include "model/UnitSet.h"

#include <algorithm>
#include <cmath>

using Lock = std::lock_guard<std::mutex>;

// A negative length is clamped to 0, which gives empty vectors instead of a huge unsigned size.
UnitRecord::UnitRecord(int waveformLength)
    : mean(arma::uword(std::max(0, waveformLength)), arma::fill::zeros)
    , deviation(arma::uword(std::max(0, waveformLength)), arma::fill::zeros)
{
}

void UnitRecord::reset()
{
    mean.zeros();
    deviation.zeros();
    waveforms = 0;
    unitNumber = -2;
    visible = true;
    lines.clear();
}

UnitSet::UnitSet(int waveformLength, int count)
{
    // When either argument is 0 or below, the length stays 0 and no slot is made, so addWaveform
    // then accepts only empty waveforms.
    if (waveformLength > 0 && count > 0) {
        m_waveformLength = waveformLength;
        m_units.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            m_units.push_back(std::make_unique<UnitRecord>(waveformLength));
    }
}

UnitSet::~UnitSet() = default;

int UnitSet::waveformLength() const
{
    Lock lock(m_lock);
    return m_waveformLength;
}

int UnitSet::placeOf(int unitNumber) const
{
    if (unitNumber == -2)
        return -1;
    // Used slots come first, so the scan may stop at the first free one.
    for (size_t i = 0; i < m_units.size() && m_units[i]->unitNumber != -2; ++i)
        if (m_units[i]->unitNumber == unitNumber)
            return int(i);
    return -1;
}

int UnitSet::freePlace()
{
    for (size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i]->unitNumber == -2)
            return int(i);
    // No slot is free, so a new one goes at the end, sized to the set's waveform length. This
    // keeps the used slots ahead of the free ones.
    m_units.push_back(std::make_unique<UnitRecord>(m_waveformLength));
    return int(m_units.size() - 1);
}

int UnitSet::takeUnit(int unitNumber)
{
    Lock lock(m_lock);
    const int place = freePlace();
    m_units[size_t(place)]->unitNumber = unitNumber;
    return place;
}

int UnitSet::ensureUnit(int unitNumber)
{
    if (unitNumber == -2)
        return -1;
    Lock lock(m_lock);
    // recordFor takes a slot only when placeOf finds none. The place is then looked up again
    // because recordFor returns the record, not its index.
    recordFor(unitNumber);
    return placeOf(unitNumber);
}

int UnitSet::storeUnit(const UnitRecord &record)
{
    Lock lock(m_lock);
    const int place = freePlace();
    UnitRecord &slot = *m_units[size_t(place)];
    // The whole record is copied, number included. Armadillo's resize keeps the leading samples
    // and sets added ones to zero, so a longer record is cut and a shorter one padded.
    slot = record;
    const arma::uword n = arma::uword(m_waveformLength);
    if (slot.mean.n_elem != n)
        slot.mean.resize(n);
    if (slot.deviation.n_elem != n)
        slot.deviation.resize(n);
    return place;
}

std::optional<UnitRecord> UnitSet::find(int unitNumber) const
{
    Lock lock(m_lock);
    const int place = placeOf(unitNumber);
    if (place < 0)
        return std::nullopt;
    return *m_units[size_t(place)];
}

void UnitSet::removeUnit(int unitNumber)
{
    Lock lock(m_lock);
    const int place = placeOf(unitNumber);
    // erase moves the later slots up one place, so used slots stay ahead of free ones, but places
    // returned earlier no longer hold.
    if (place >= 0)
        m_units.erase(m_units.begin() + place);
}

void UnitSet::deleteAll()
{
    Lock lock(m_lock);
    m_units.clear();
}

void UnitSet::resetAll()
{
    Lock lock(m_lock);
    for (auto &r : m_units)
        r->reset();
}

void UnitSet::clearLines()
{
    Lock lock(m_lock);
    for (auto &r : m_units)
        r->lines.clear();
}

void UnitSet::appendLines(int unitNumber, const QVector<QLineF> &lines)
{
    Lock lock(m_lock);
    int place = placeOf(unitNumber);
    if (place < 0) {
        place = freePlace();
        m_units[size_t(place)]->unitNumber = unitNumber;
    }
    m_units[size_t(place)]->lines += lines;
}

QVector<int> UnitSet::unitNumbers(bool withMinusOne) const
{
    Lock lock(m_lock);
    return numbersLocked(withMinusOne);
}

QVector<int> UnitSet::numbersLocked(bool withMinusOne) const
{
    QVector<int> numbers;
    for (const auto &r : m_units) {
        if (r->unitNumber == -2 || (r->unitNumber == -1 && !withMinusOne))
            continue;
        numbers.append(r->unitNumber);
    }
    return numbers;
}

int UnitSet::unitCount(bool withMinusOne) const
{
    // Counts through unitNumbers, which takes the lock itself.
    return unitNumbers(withMinusOne).size();
}

bool UnitSet::isVisible(int unitNumber) const
{
    Lock lock(m_lock);
    const int place = placeOf(unitNumber);
    return place >= 0 && m_units[size_t(place)]->visible;
}

bool UnitSet::setVisible(int unitNumber, bool visible)
{
    Lock lock(m_lock);
    const int place = placeOf(unitNumber);
    if (place < 0)
        return false;
    m_units[size_t(place)]->visible = visible;
    return true;
}

int UnitSet::waveformCount(int unitNumber) const
{
    Lock lock(m_lock);
    const int place = placeOf(unitNumber);
    return place < 0 ? 0 : m_units[size_t(place)]->waveforms;
}

QVector<QVector<QLineF>> UnitSet::allLines() const
{
    Lock lock(m_lock);
    return linesLocked();
}

void UnitSet::linesOfUnits(QVector<int> &numbers, QVector<QVector<QLineF>> &lines) const
{
    Lock lock(m_lock);
    numbers = numbersLocked(true);
    lines = linesLocked();
}

QVector<QVector<QLineF>> UnitSet::linesLocked() const
{
    QVector<QVector<QLineF>> lines;
    lines.reserve(int(m_units.size()));
    for (const auto &r : m_units)
        lines.append(r->lines);
    return lines;
}

std::vector<UnitRecord> UnitSet::records() const
{
    Lock lock(m_lock);
    std::vector<UnitRecord> copies;
    copies.reserve(m_units.size());
    for (const auto &r : m_units)
        copies.push_back(*r);
    return copies;
}

UnitRecord &UnitSet::recordFor(int unitNumber)
{
    int place = placeOf(unitNumber);
    if (place < 0) {
        place = freePlace();
        m_units[size_t(place)]->unitNumber = unitNumber;
    }
    return *m_units[size_t(place)];
}

bool UnitSet::addWaveform(int unitNumber, const arma::vec &w)
{
    Lock lock(m_lock);
    if (w.n_elem != arma::uword(m_waveformLength))
        return false;
    UnitRecord &r = recordFor(unitNumber);
    // c is the old count and x the new one. The old mean is weighted by c/x, and var is E[w²] −
    // mean². Example at one sample: c = 2, mean 3, deviation 1 (old values 2 and 4), w = 6. Then x
    // = 3, m = 2 + 2 = 4 and var = (2·10 + 36)/3 − 16 = 8/3, which is the population variance of
    // 2, 4 and 6.
    const double c = r.waveforms;
    const double x = c + 1;
    const arma::vec m = w / x + (c / x) * r.mean;
    const arma::vec var = (c * (arma::square(r.deviation) + arma::square(r.mean)) + arma::square(w)) / x
                          - arma::square(m);
    r.mean = m;
    r.deviation = arma::sqrt(arma::clamp(var, 0.0, arma::datum::inf));
    r.waveforms += 1;
    return true;
}

bool UnitSet::addWaveforms(int unitNumber, const arma::vec &sum, const arma::vec &sumOfSquares, int count)
{
    Lock lock(m_lock);
    if (count < 1 || sum.n_elem != arma::uword(m_waveformLength) || sumOfSquares.n_elem != sum.n_elem)
        return false;
    UnitRecord &r = recordFor(unitNumber);
    const double c = r.waveforms;
    const double x = c + count;
    // This is the same update with the batch's sum and sum of squares in place of w and w². With
    // count 1 and sum = w it gives addWaveform's result.
    const arma::vec m = (c * r.mean + sum) / x;
    const arma::vec var = (c * (arma::square(r.deviation) + arma::square(r.mean)) + sumOfSquares) / x - arma::square(m);
    r.mean = m;
    r.deviation = arma::sqrt(arma::clamp(var, 0.0, arma::datum::inf));
    r.waveforms += count;
    return true;
}

bool UnitSet::removeWaveform(int unitNumber, const arma::vec &w)
{
    Lock lock(m_lock);
    if (w.n_elem != arma::uword(m_waveformLength))
        return false;
    const int place = placeOf(unitNumber);
    if (place < 0 || m_units[size_t(place)]->waveforms < 1)
        return false;
    UnitRecord &r = *m_units[size_t(place)];
    // The last waveform erases the slot instead of running the update, where x would be 0. Later
    // slots move up as in removeUnit.
    if (r.waveforms == 1) {
        m_units.erase(m_units.begin() + place);
        return true;
    }
    const double c = r.waveforms;
    const double x = c - 1;
    // This reverses addWaveform. From c = 3, mean 4 and variance 8/3 (values 2, 4, 6), removing w
    // = 6 gives x = 2, m = 6 − 3 = 3 and var = (3·(8/3 + 16) − 36)/2 − 9 = 1, the variance of 2
    // and 4.
    const arma::vec m = (c / x) * r.mean - w / x;
    const arma::vec var = (c * (arma::square(r.deviation) + arma::square(r.mean)) - arma::square(w)) / x
                          - arma::square(m);
    r.mean = m;
    r.deviation = arma::sqrt(arma::clamp(var, 0.0, arma::datum::inf));
    r.waveforms -= 1;
    return true;
}

std::vector<Correlogram> UnitSet::correlograms() const
{
    Lock lock(m_lock);
    return m_correlograms;
}

void UnitSet::setCorrelograms(std::vector<Correlogram> correlograms)
{
    std::vector<Correlogram> old;
    {
        Lock lock(m_lock);
        // The old correlograms are swapped into a local and freed when the function returns, after
        // the lock is released.
        old.swap(m_correlograms);
        m_correlograms = std::move(correlograms);
    }
}

#include "model/UnitSet.h"

UnitRecord::UnitRecord(int waveformLength)
    : mean(qMax(0, waveformLength), 0.0)
    , deviation(qMax(0, waveformLength), 0.0)
{
}

void UnitRecord::reset()
{
    mean.fill(0.0);
    deviation.fill(0.0);
    waveforms = 0;
    unitNumber = -2;
    visible = true;
    lines.clear();
}

UnitSet::UnitSet(int waveformLength, int count)
{
    if (waveformLength > 0 && count > 0) {
        m_waveformLength = waveformLength;
        for (int i = 0; i < count; ++i)
            m_units.append(new UnitRecord(waveformLength));
    }
}

UnitSet::~UnitSet()
{
    qDeleteAll(m_units);
}

UnitRecord *UnitSet::takeUnit(int unitNumber)
{
    for (UnitRecord *r : qAsConst(m_units)) {
        if (r->unitNumber == -2) {
            r->unitNumber = unitNumber;
            return r;
        }
    }
    auto *r = new UnitRecord(m_waveformLength);
    r->unitNumber = unitNumber;
    m_units.append(r);
    return r;
}

UnitRecord *UnitSet::find(int unitNumber) const
{
    if (unitNumber == -2)
        return nullptr;
    for (UnitRecord *r : m_units)
        if (r->unitNumber == unitNumber)
            return r;
    return nullptr;
}

void UnitSet::resetAll()
{
    for (UnitRecord *r : qAsConst(m_units))
        r->reset();
}

QVector<int> UnitSet::unitNumbers(bool withMinusOne) const
{
    QVector<int> numbers;
    for (const UnitRecord *r : m_units) {
        if (r->unitNumber == -2 || (r->unitNumber == -1 && !withMinusOne))
            continue;
        numbers.append(r->unitNumber);
    }
    return numbers;
}

bool UnitSet::isVisible(int unitNumber) const
{
    const UnitRecord *r = find(unitNumber);
    return r && r->visible;
}

UnitRecord *UnitSet::setVisible(int unitNumber, bool visible)
{
    UnitRecord *r = find(unitNumber);
    if (r)
        r->visible = visible;
    return r;
}

// Stand-in for the unit set of a channel: just what the channel model uses
// (unit numbers, visibility, edit lines, the reset of a set that fits). The
// full set, with statistics and correlograms, replaces it.
//
// Explicitly shared through UnitAccum; every free slot follows every used one.
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QLineF>
#include <QMetaType>
#include <QSharedData>
#include <QVector>

class UnitRecord
{
public:
    explicit UnitRecord(int waveformLength);
    void reset();

    QVector<double> mean;
    QVector<double> deviation;
    int waveforms = 0;
    int unitNumber = -2; // -2 marks a free slot
    bool visible = true;
    QVector<QLineF> lines;
};

class UnitSet : public QSharedData
{
public:
    UnitSet(int waveformLength, int count);
    ~UnitSet();
    UnitSet(const UnitSet &) = delete;
    UnitSet &operator=(const UnitSet &) = delete;

    int waveformLength() const { return m_waveformLength; }
    UnitRecord *takeUnit(int unitNumber);
    UnitRecord *find(int unitNumber) const;
    void resetAll();
    QVector<int> unitNumbers(bool withMinusOne) const;
    int unitCount(bool withMinusOne) const { return unitNumbers(withMinusOne).size(); }
    bool isVisible(int unitNumber) const;
    UnitRecord *setVisible(int unitNumber, bool visible);

private:
    int m_waveformLength = 0;
    QVector<UnitRecord *> m_units;
};

typedef QExplicitlySharedDataPointer<UnitSet> UnitAccum;
Q_DECLARE_METATYPE(UnitAccum)

/*
 * Reuses the unit set when its waveform length and unit count already match; otherwise drops it
 * and builds a new one.
 */
#include "model/ChannelSortData.h"

void ChannelSortData::prepareUnits(int waveformLength, int unitCount)
{
    if (m_units && m_units->waveformLength() == waveformLength && m_units->unitCount(true) == unitCount) {
        m_units->resetAll();
        return;
    }
    m_units.reset();
    if (unitCount != 0)
        m_units = UnitAccum(new UnitSet(waveformLength, unitCount));
}

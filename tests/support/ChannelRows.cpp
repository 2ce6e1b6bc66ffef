/*
 * Drive the single ChannelConfigModel instance directly, reading and writing cells under
 * Qt::UserRole, so tests can set rows up with no view. All calls act on that shared instance, so
 * reset comes first in each test.
 */
#include "support/ChannelRows.h"

#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"

void ChannelRows::reset(int count, quint32 sampleRate)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(count, sampleRate);
}

void ChannelRows::set(int row, int column, const QVariant &value)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setData(m->index(row, column), value, Qt::UserRole);
}

QVariant ChannelRows::get(int row, int column)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    return m->data(m->index(row, column), Qt::UserRole);
}

void ChannelRows::giveUnits(int row, const QVector<int> &units)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    // The length is set with zero units first, then with the count wanted; the unit numbers are
    // then added in order.
    m->setWaveformLength(row, 48, 0);
    m->setWaveformLength(row, 48, units.size());
    const UnitAccum set = get(row, ColUnits).value<UnitAccum>();
    // A row without a unit set gets no units, silently.
    if (!set)
        return;
    for (int unit : units)
        set->ensureUnit(unit);
}

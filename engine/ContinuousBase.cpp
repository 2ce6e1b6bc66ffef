/*
 * Holds the shared setup of the continuous-sample jobs. addOperation looks up each requested
 * operation's data kinds in a fixed table and merges them into m_neededKinds. setFilter and
 * setEnergy switch the high-pass filter and the energy transform on or off. setChannel clears
 * their carried state when the job moves to another channel. Column reads and writes go to the
 * channel config model's singleton through the job's session index.
 */
#include "engine/ContinuousBase.h"

#include "engine/AccumulatorExtractWaveforms.h"
#include "model/ChannelConfigModel.h"

ContinuousBase::ContinuousBase(int type, int channel, int priority)
    : Worker(type, channel, priority)
    , m_operationKinds{{0, 1, 2}, {0, 1}, {0}, {0, 1, 2}, {0}, {0, 1}, {}}
{
}

ContinuousBase::~ContinuousBase()
{
    m_energy.release();
    m_filter.release();
}

void ContinuousBase::addOperation(int operation)
{
    // Out-of-range and repeated operations are ignored, so each kind is added once;
    // addOperation(5) then addOperation(3) gives kinds 0, 1, 2.
    if (operation < 0 || operation >= m_operationKinds.size() || m_requestedOperations.contains(operation))
        return;
    m_requestedOperations.append(operation);
    for (qint32 kind : m_operationKinds.at(operation)) {
        if (!m_neededKinds.contains(kind))
            m_neededKinds.append(kind);
    }
}

bool ContinuousBase::setFilter(const FilterParameters &parameters)
{
    m_filterError.clear();
    // Any type outside 1 to 3 means no filter and counts as success.
    if (parameters.type < 1 || parameters.type > 3) {
        m_filter.release();
        m_filterActive = false;
        return true;
    }
    const bool ok = m_filter.setup(parameters);
    // A setup can succeed and still leave no design, in which case filtering stays off.
    m_filterActive = ok && m_filter.hasDesign();
    if (!ok)
        m_filterError = m_filter.errorText();
    return ok;
}

void ContinuousBase::setEnergy(const EnergyParameters &parameters)
{
    if (parameters.type == 0) {
        m_energy.release();
        m_energyActive = false;
        return;
    }
    m_energy.setup(parameters);
    m_energyActive = true;
}

bool ContinuousBase::setChannel(int channel)
{
    if (!Worker::setChannel(channel))
        return false;
    // History built from the previous channel's samples must not carry over; when the base refuses
    // the change, nothing is reset.
    if (m_filterActive)
        m_filter.reset();
    if (m_energyActive)
        m_energy.clearHistory();
    return true;
}

// Both go through an index of the job's own session: once that session has
// ended, reads give nothing and writes are refused.
QVariant ContinuousBase::column(int column) const
{
    return ChannelConfigModel::instance()->data(sessionIndex(column), Qt::UserRole);
}

void ContinuousBase::setColumn(int column, const QVariant &value) const
{
    ChannelConfigModel::instance()->setData(sessionIndex(column), value, Qt::UserRole);
}

AccumulatorExtractWaveforms *makeAccumulator(int type)
{
    return type == 2 ? new AccumulatorExtractWaveforms : nullptr;
}

#include "engine/SpikeSlice.h"

#include "engine/ChannelFileAccess.h"
#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"

#include <exception>
#include <utility>

SpikeSlice::SpikeSlice(int channel, int mode)
    : Worker(WorkerSpikeSlice, channel, 3), m_mode(mode), m_model(ChannelConfigModel::instance())
{
    connect(this, &SpikeSlice::setUnitFinished, m_model, &ChannelConfigModel::slotUpdateChannel);
}

void SpikeSlice::setAssignment(QVector<quint32> spikeIds, int unit)
{
    m_spikeIds = std::move(spikeIds);
    m_unit = unit;
}

void SpikeSlice::doWork()
{
    if (m_mode != AssignUnit)
        return;
    try {
        assignUnit();
    } catch (const std::exception &e) {
        m_model->setData(m_model->index(channel(), ColLastError), QString::fromLocal8Bit(e.what()), Qt::UserRole);
    }
    emit setUnitFinished(channel());
}

void SpikeSlice::assignUnit()
{
    const int ch = channel();
    SdFile *file = m_files ? m_files->openSpikeFile(ch, 3, this) : nullptr;
    if (!file)
        return;
    if (!m_spikeIds.isEmpty()) {
        file->incrementChangeCounter();
        const bool valid = m_unit != -1;
        QString error;
        for (quint32 id : qAsConst(m_spikeIds)) {
            if (id >= file->recordCount() || !file->readRecord(id)) {
                error = QStringLiteral("Spike %1 of channel %2 cannot be read.").arg(id).arg(ch);
                continue;
            }
            const SpikeRecord &r = file->record();
            // An unchanged spike keeps its stamp, so an undo restores only what changed.
            if (r.valid == valid && (!valid || r.unit == m_unit))
                continue;
            if (!file->setRecordUnit(id, m_unit, valid))
                error = file->lastError();
        }
        m_files->updateUnitCounts(ch);
        if (!error.isEmpty())
            m_model->setData(m_model->index(ch, ColLastError), error, Qt::UserRole);
    }
    m_files->closeSpikeFile(ch, this);
}

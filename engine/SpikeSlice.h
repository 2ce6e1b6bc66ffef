#pragma once

#include "files/Worker.h"

#include <QVector>

class ChannelConfigModel;
class SpikeFileAccess;

// The job behind the spike views of a channel. Mode 2 gives a list of spikes one
// unit (the unit assignment of selected waveforms); it is not a channel request and
// ends with setUnitFinished, whether or not the file could be opened. Runs on a
// pool thread.
class SpikeSlice : public Worker
{
    Q_OBJECT
public:
    enum Mode { Slice = 0, Timestamps = 1, AssignUnit = 2 };

    SpikeSlice(int channel, int mode);

    void setFiles(SpikeFileAccess *files) { m_files = files; }
    // Mode 2: the spike indices and their new unit (-1 invalidates them).
    void setAssignment(QVector<quint32> spikeIds, int unit);
    int mode() const { return m_mode; }
    const QVector<quint32> &spikeIds() const { return m_spikeIds; }
    int unit() const { return m_unit; }

    void doWork() override;

signals:
    void setUnitFinished(int channel);

private:
    void assignUnit();

    const int m_mode;
    ChannelConfigModel *m_model;
    SpikeFileAccess *m_files = nullptr;
    QVector<quint32> m_spikeIds;
    int m_unit = 0;
};

#pragma once

#include "files/Worker.h"

#include <QVector>

class ChannelConfigModel;
class SdFile;
class SpikeFileAccess;

// The job behind the spike views of a channel. Mode 0 delivers a window of at most
// "Number Spikes to Display" valid spikes (aligned, with principal components
// computed over the window) with the units' correlograms and, when asked, the
// clustering tendency; mode 1 delivers the timestamps of a time window; both end
// their channel request. Mode 2 gives a list of spikes one unit (the unit
// assignment of selected waveforms); it is not a channel request and ends with
// setUnitFinished, whether or not the file could be opened. Runs on a pool thread.
class SpikeSlice : public Worker
{
    Q_OBJECT
public:
    enum Mode { Slice = 0, Timestamps = 1, AssignUnit = 2 };

    SpikeSlice(int channel, int mode);

    void setFiles(SpikeFileAccess *files) { m_files = files; }
    // Mode 2: the spike indices and their new unit (-1 invalidates them).
    void setAssignment(QVector<quint32> spikeIds, int unit);
    // Mode 0: which end moved (0 start, 1 end); modes 0 and 1: the timestamps.
    void setReference(int reference) { m_reference = reference; }
    void setStart(qint32 start) { m_start = start; }
    void setEnd(qint32 end) { m_end = end; }
    void setRecomputeTendency(bool recompute) { m_recomputeTendency = recompute; }
    int reference() const { return m_reference; }
    qint32 start() const { return m_start; }
    qint32 end() const { return m_end; }
    qint32 firstRecord() const { return m_first; }
    qint32 lastRecord() const { return m_last; }
    bool recomputesTendency() const { return m_recomputeTendency; }
    int mode() const { return m_mode; }
    const QVector<quint32> &spikeIds() const { return m_spikeIds; }
    int unit() const { return m_unit; }

    void doWork() override;

signals:
    void setUnitFinished(int channel);

private:
    void assignUnit();
    void deliverSlice(SdFile &file);
    bool sliceRange(SdFile &file);
    void deliverTimestamps(SdFile &file);
    // Ends the request when the file cannot be opened while the recording stays open.
    void endWithoutFile();

    const int m_mode;
    ChannelConfigModel *m_model;
    SpikeFileAccess *m_files = nullptr;
    qint32 m_first = 0;
    qint32 m_last = 0;
    qint32 m_start = 0;
    qint32 m_end = 0;
    int m_reference = 0;
    bool m_recomputeTendency = false;
    QVector<quint32> m_spikeIds;
    int m_unit = 0;
};

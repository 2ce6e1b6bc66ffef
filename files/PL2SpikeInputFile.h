#ifndef PL2SPIKEINPUTFILE_H
#define PL2SPIKEINPUTFILE_H

#include "files/PL2FileHandle.h"
#include "files/SpikeInputFile.h"

#include <vector>

// Reader of the spike channels of a PL2 file through the PL2 library. A spike
// channel is loaded whole by one library call and handed out spike by spike;
// the loaded channel outlives close, so that a later opening continues with
// it. The file holds no raw event packets. openFile locks the reader until
// close (see PL2FileHandle).
class PL2SpikeInputFile : public SpikeInputFile
{
public:
    explicit PL2SpikeInputFile(const QString &path);
    ~PL2SpikeInputFile() override;

    bool openFile() override;
    void close() override;
    bool readHeaders() override;
    QDateTime timeOrigin() const override { return m_pl2.timeOrigin(); }
    QStringList timeOriginFields() const override { return m_pl2.timeOriginFields(); }
    QString version() const override { return {}; }
    int firstChannelWithData() const override { return m_pl2.firstChannelWithData(); }
    int timestampResolution() const override { return m_pl2.timestampResolution(); }
    bool hasData() const override { return m_pl2.hasAnalogValues() || m_pl2.hasSpikes(); }
    bool hasSpikeData() const override { return m_pl2.hasSpikes(); }
    bool seekPosition(qint64) override { return true; }
    QList<InputChannelInfo> channelList() const override { return m_pl2.channelList(); }

    // `channel` names the wanted channel on entry and the spike's channel on
    // return (-1 when none is handed out).
    bool readSpike(SpikeRecord &spike, char *waveform, int &channel) override;
    int channelOfElectrode(int key) const override;
    int sortedUnitCount(int key) const override;
    int packetSize() const override { return 100; }
    int waveformBytes(int channel) const override;
    bool channelHasSpikes(int channel) const override;

private:
    void loadSpikeChannel(int record);

    PL2FileHandle m_pl2;
    int m_loadedRecord = -1;
    quint64 m_loadedCount = 0;
    quint64 m_nextSpike = 0;
    std::vector<quint64> m_timestamps;
    std::vector<quint16> m_units;
    std::vector<short> m_waveforms;
};

#endif

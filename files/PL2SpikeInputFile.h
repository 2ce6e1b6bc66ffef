#pragma once

#include "files/PL2InputFile.h"
#include "files/SpikeInputFile.h"

#include <vector>

// Reader of the spike channels of a PL2 file through the PL2 library. A spike
// channel is loaded whole by one library call and handed out spike by spike;
// the loaded channel outlives close, so that a later opening continues with
// it. The file holds no raw event packets. Its length grows to the last
// timestamp of each channel loaded.
class PL2SpikeInputFile : public PL2InputFile<SpikeInputFile>
{
public:
    explicit PL2SpikeInputFile(const QString &path);

    bool hasSpikeData() const override { return m_pl2.hasSpikes(); }
    // `channel` names the wanted channel on entry and the spike's channel on
    // return (-1 when none is handed out).
    bool readSpike(SpikeRecord &spike, char *waveform, int &channel) override;
    int channelOfElectrode(int key) const override;
    int sortedUnitCount(int key) const override;
    int packetSize() const override { return 100; }
    int waveformBytes(int channel) const override;
    bool channelHasSpikes(int channel) const override;

protected:
    void headersRead() override { clearChannelEnds(); }

private:
    void loadSpikeChannel(int record);

    int m_loadedRecord = -1;
    quint64 m_loadedCount = 0;
    quint64 m_nextSpike = 0;
    std::vector<quint64> m_timestamps;
    std::vector<quint16> m_units;
    std::vector<short> m_waveforms;
};

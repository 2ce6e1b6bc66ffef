#pragma once

#include "files/ContinuousInputFile.h"
#include "files/PL2InputFile.h"

// Reader of the analog channels of a PL2 file through the PL2 library. Every
// channel of the file's channel table is listed; a channel without analog
// record reads nothing. Positions are value indices of a channel's recorded
// values, fragments joined without gaps; the file reports no pauses.
class PL2ContinuousInputFile : public PL2InputFile<ContinuousInputFile>
{
public:
    explicit PL2ContinuousInputFile(const QString &path);

    bool hasContinuousSamples() const override { return m_pl2.hasAnalogValues(); }
    qint64 currentPosition() const override { return 0; }
    int readChannels(const QVector<int> &channels, const QVector<short *> &destinations,
                     qint64 position, int count) override;
    int readChannel(int channel, short *destination, qint64 position, int count) override;
    qint64 channelSampleCount(int channel) const override;

protected:
    void opened() override;
    void headersRead() override;

private:
    QVector<qint64> m_sampleCounts;     // per channel index
    QVector<qint64> m_readPositions;    // per analog record, where the last read ended
};

#ifndef PL2CONTINUOUSINPUTFILE_H
#define PL2CONTINUOUSINPUTFILE_H

#include "files/ContinuousInputFile.h"
#include "files/PL2FileHandle.h"

// Reader of the analog channels of a PL2 file through the PL2 library. Every
// channel of the file's channel table is listed; a channel without analog
// record reads nothing. Positions are value indices of a channel's recorded
// values, fragments joined without gaps; the file reports no pauses.
// openFile locks the reader until close (see PL2FileHandle).
class PL2ContinuousInputFile : public ContinuousInputFile
{
public:
    explicit PL2ContinuousInputFile(const QString &path);
    ~PL2ContinuousInputFile() override;

    bool openFile() override;
    void close() override;
    bool readHeaders() override;
    QDateTime timeOrigin() const override { return m_pl2.timeOrigin(); }
    QStringList timeOriginFields() const override { return m_pl2.timeOriginFields(); }
    QString version() const override { return {}; }
    int firstChannelWithData() const override { return m_pl2.firstChannelWithData(); }
    int timestampResolution() const override { return m_pl2.timestampResolution(); }
    bool hasData() const override { return m_pl2.hasAnalogValues() || m_pl2.hasSpikes(); }
    bool hasContinuousSamples() const override { return m_pl2.hasAnalogValues(); }
    bool seekPosition(qint64) override { return true; }
    QList<InputChannelInfo> channelList() const override { return m_pl2.channelList(); }

    qint64 currentPosition() const override { return 0; }
    int readChannels(const QVector<int> &channels, const QVector<short *> &destinations,
                     qint64 position, int count) override;
    int readChannel(int channel, short *destination, qint64 position, int count) override;
    qint64 channelSampleCount(int channel) const override;

private:
    PL2FileHandle m_pl2;
    QVector<qint64> m_sampleCounts;     // per channel index
    QVector<qint64> m_readPositions;    // per analog record, where the last read ended
};

#endif

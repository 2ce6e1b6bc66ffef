// The continuous file of one channel: its 16-bit samples, sample i at byte
// 2i, without a header. The import appends to it in passes; detection and
// the display jobs read ranges of it, asking rangeState first whether the
// range is copied yet.
#pragma once

#include "files/ChannelFileBase.h"

#include <QVector>

class CdFile : public ChannelFileBase
{
public:
    // What a job must do before reading a range (rangeState).
    enum RangeState { RangeReady = 0, RangeExtend = 1, RangeFinishFirst = 2, RangeFromRecording = 3 };

    CdFile(const QString &path, int channel);

    // Samples the channel holds when complete.
    void setExpectedSamples(quint64 count) { m_expected.store(count); }
    quint64 expectedSamples() const { return m_expected.load(); }
    quint64 writtenSamples() const { return m_written.load(); }

    // False when complete. Otherwise appends after the written samples, or
    // starts an empty file when none are written.
    bool openForWriting() override;
    bool reset() override;
    // Marks the file and the channel's "CDFile Init" column complete and
    // reports 100 percent. A file made complete in an earlier run of the
    // editing session (the column already set, nothing written by this
    // object) is taken as holding every expected sample.
    void finishWriting() override;
    bool readRecord(quint32) override { return false; }
    quint32 recordCount() const override { return 0; }

    // Appends count samples at the file position (little-endian) and counts
    // them as written.
    bool appendSamples(const qint16 *samples, qint64 count);
    bool seekSample(quint64 index);
    // Reads from the file position at most count samples, no further than
    // the written ones. The vector takes the size of what can be read; the
    // return value is the number read, 0 on a read error. When nothing can
    // be read the vector is left as it was.
    qint64 readSamples(QVector<qint16> &samples, qint64 count);
    // Reads samples start to start + count - 1 into a zero-filled vector of
    // count samples; the part beyond the written samples stays 0. Returns the
    // number read; 0 with the vector untouched when count is 0 or start is
    // at the end of the written samples.
    qint64 readSamplesAt(QVector<qint16> &samples, quint64 start, qint64 count);
    // A RangeState for samples start to start + count - 1.
    int rangeState(quint64 start, quint64 count) const;
    // Reports the copy's progress in column 1 when it rose by at least 2
    // percent since the last report. Called after each appended block.
    void reportProgress();

private:
    qint64 readInto(qint16 *out, qint64 count);

    // Read by the dispatching code of other jobs while the import writes.
    std::atomic<quint64> m_written{0};
    std::atomic<quint64> m_expected{0};
    int m_lastPercent = 0;
};

#pragma once

#include "files/ChannelFileAccess.h"

#include <QMap>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

// An in-memory file service for the continuous jobs: each channel's samples as a
// vector and its spike file as a list of stored spikes. Counts the opens and closes
// and can ask the job to yield, or cancel it, after a number of block reads, the
// way the disk controller does; closing a file clears the yield request as giving
// the disk back does.
class MemoryChannelFiles : public ChannelFileAccess
{
public:
    struct StoredSpike
    {
        quint32 timestamp = 0;
        QVector<qint16> waveform;
    };

    class Continuous : public ContinuousReader
    {
    public:
        QVector<qint16> samples;
        quint64 position = 0;
        std::function<void()> onRead;

        quint64 sampleCount() const override { return quint64(samples.size()); }
        bool seekSample(quint64 index) override;
        quint64 samplePosition() const override { return position; }
        int readSamples(QVector<qint16> &out, int count) override;
    };

    class Spikes : public SpikeFileWriter
    {
    public:
        QVector<StoredSpike> spikes;
        QVector<StoredSpike> saved;  // the spikes at the last finalize
        int waveformBytes = 0;
        int sampleRate = 0;
        int resets = 0;
        int finalizes = 0;
        int savedPositions = 0;
        // Write failures as a full disk gives them: appends refused once this many
        // spikes are stored (-1 never), the closing pass or the header refused.
        int appendLimit = -1;
        bool refuseFinalize = false;
        bool refuseReset = false;

        bool appendSpike(const SpikeRecord &record, const qint16 *waveform, int byteCount) override;
        bool reset(int rate, int bytes) override;
        void reportWaveformLength(bool) override {}
        bool openIndex(bool) override { return true; }
        bool resetUnits() override
        {
            spikes.clear();
            return true;
        }
        bool finalize() override;
        void saveWritePosition() override { ++savedPositions; }
    };

    void setSamples(int row, const QVector<qint16> &samples);
    Spikes &spikeFile(int row);
    // Asks the job to yield (or cancels it) right after its read number `read` of
    // the continuous file, counted from 1 over all opens; 0 never.
    void yieldAfterRead(int read) { m_yieldAt = read; }
    void cancelAfterRead(int read) { m_cancelAt = read; }
    // Refuses the spike file, cancelling the job as the file service does.
    void refuseSpikeFile(bool refuse) { m_refuseSpikes = refuse; }

    int continuousOpens() const { return m_continuousOpens; }
    int openFiles() const { return m_open; }
    int reads() const { return m_reads; }

    ContinuousReader *openContinuousFile(int row, int mode, Worker *job) override;
    void closeContinuousFile(int row, Worker *job) override;
    SpikeFileWriter *openSpikeFileForWriting(int row, Worker *job) override;
    void closeSpikeFile(int row, Worker *job) override;
    int readContinuous(int row, Worker *job, QVector<qint16> &out, quint64 start, int count) override;

private:
    QMap<int, std::shared_ptr<Continuous>> m_continuous;
    QMap<int, std::shared_ptr<Spikes>> m_spikes;
    int m_yieldAt = 0;
    int m_cancelAt = 0;
    bool m_refuseSpikes = false;
    int m_continuousOpens = 0;
    int m_open = 0;
    int m_reads = 0;
};

/*
 * Keeps channel files in memory, by row: continuous sample vectors read through a moving position,
 * and spike files that record appends, resets and finalizes. Opening a continuous file hooks its
 * read callback to count reads across files and to ask the worker to yield or cancel at set
 * counts. m_open counts opens minus closes. Spike files are made on first use and kept, so a test
 * can inspect them afterwards.
 */
#include "support/MemoryChannelFiles.h"

#include "files/SpikeRecord.h"
#include "files/Worker.h"

#include <cstring>

bool MemoryChannelFiles::Continuous::seekSample(quint64 index)
{
    // Seeking exactly to the end succeeds and leaves nothing to read; only past the end fails.
    if (index > quint64(samples.size()))
        return false;
    position = index;
    return true;
}

int MemoryChannelFiles::Continuous::readSamples(QVector<qint16> &out, int count)
{
    // The smaller of count and what is left, negative count giving 0: 10 samples, position 8,
    // count 5 gives n = 2.
    const int n = int(qMin<quint64>(quint64(qMax(count, 0)), quint64(samples.size()) - position));
    if (n > 0) {
        out = samples.mid(int(position), n);
        position += quint64(n);
    }
    // The callback runs on every call, even one that reads nothing.
    if (onRead)
        onRead();
    return n;
}

bool MemoryChannelFiles::Spikes::appendSpike(const SpikeRecord &record, const qint16 *waveform, int byteCount)
{
    // Refuses a waveform of another size than the last reset set, and any append once appendLimit
    // spikes are held; a negative limit never refuses.
    if (byteCount != waveformBytes || (appendLimit >= 0 && spikes.size() >= appendLimit))
        return false;
    StoredSpike s;
    s.timestamp = record.timestamp;
    s.waveform.resize(byteCount / 2);
    std::memcpy(s.waveform.data(), waveform, size_t(byteCount));
    spikes.append(s);
    return true;
}

bool MemoryChannelFiles::Spikes::reset(int rate, int bytes)
{
    if (refuseReset)
        return false;
    sampleRate = rate;
    waveformBytes = bytes;
    spikes.clear();
    ++resets;
    return true;
}

bool MemoryChannelFiles::Spikes::finalize()
{
    // Counted before the refusal check, so refused calls count too; only an accepted one copies
    // spikes into saved.
    ++finalizes;
    if (refuseFinalize)
        return false;
    saved = spikes;
    return true;
}

void MemoryChannelFiles::setSamples(int row, const QVector<qint16> &samples)
{
    auto file = std::make_shared<Continuous>();
    file->samples = samples;
    m_continuous[row] = file;
}

MemoryChannelFiles::Spikes &MemoryChannelFiles::spikeFile(int row)
{
    if (!m_spikes.contains(row))
        m_spikes[row] = std::make_shared<Spikes>();
    return *m_spikes[row];
}

ContinuousReader *MemoryChannelFiles::openContinuousFile(int row, int, Worker *job)
{
    auto it = m_continuous.find(row);
    if (it == m_continuous.end())
        return nullptr;
    ++m_continuousOpens;
    ++m_open;
    Continuous *file = it->get();
    // Each open replaces the callback, so yield and cancel reach the latest job, while m_reads
    // keeps counting across opens; each fires only when the count equals its mark exactly.
    file->onRead = [this, job] {
        ++m_reads;
        if (m_reads == m_yieldAt)
            job->setYieldRequested(true);
        if (m_reads == m_cancelAt)
            job->cancel();
    };
    return file;
}

void MemoryChannelFiles::closeContinuousFile(int, Worker *job)
{
    --m_open;
    // Clears any yield request so it does not carry into the next file.
    job->setYieldRequested(false);
}

SpikeFileWriter *MemoryChannelFiles::openSpikeFileForWriting(int row, Worker *job)
{
    if (m_refuseSpikes) {
        // Refusing cancels the job as well as returning null.
        job->cancel();
        return nullptr;
    }
    ++m_open;
    return &spikeFile(row);
}

void MemoryChannelFiles::closeSpikeFile(int, Worker *job)
{
    --m_open;
    job->setYieldRequested(false);
}

// Reads by start index without moving position or calling onRead; 0 for no file, a count of 0 or
// less, or a start at or past the end.
int MemoryChannelFiles::readContinuous(int row, Worker *, QVector<qint16> &out, quint64 start, int count)
{
    auto it = m_continuous.find(row);
    if (it == m_continuous.end() || count <= 0)
        return 0;
    const QVector<qint16> &all = (*it)->samples;
    if (start >= quint64(all.size()))
        return 0;
    out = all.mid(int(start), count);
    return out.size();
}

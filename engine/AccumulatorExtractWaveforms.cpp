#include "engine/AccumulatorExtractWaveforms.h"

#include "files/SpikeSink.h"
#include "files/SpikeRecord.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <new>

void AccumulatorExtractWaveforms::setup(const DetectionParameters &parameters, const GapMap &gapMap)
{
    m_pre = qMax(0, parameters.pre);
    m_post = qMax(0, parameters.post);
    // A waveform longer than this is no spike; the bound keeps L + 1 in range.
    m_pre = qMin(m_pre, 1 << 20);
    m_post = qMin(m_post, 1 << 20);
    m_length = m_pre + m_post + 1;
    m_finder.setup(parameters.high, parameters.low, parameters.dual, parameters.refractory);
    allocateBatch();
    m_entries.clear();
    m_entries.reserve(size_t(m_batchCapacity));
    m_tail.assign(size_t(m_length), 0);
    m_total = 0;
    m_crossings.clear();
    m_waiting.clear();
    m_gapMap = gapMap;
    m_gapMap.setStart(0);
    m_stored = 0;
    m_failed = false;
    m_errorText.clear();
}

// Starts from 512 and halves before each try, so the first try is 256 waveforms.
void AccumulatorExtractWaveforms::allocateBatch()
{
    for (int capacity = maxBatchCapacity; capacity >= 1; capacity /= 2) {
        try {
            m_batchBuffer.assign(size_t(capacity) * size_t(m_length), 0);
            m_batchCapacity = capacity;
            return;
        } catch (const std::bad_alloc &) {
            m_batchBuffer.clear();
        }
    }
    m_batchCapacity = 0;
}

void AccumulatorExtractWaveforms::setThresholds(qint32 high, qint32 low)
{
    m_finder.setThresholds(high, low);
}

void AccumulatorExtractWaveforms::accumulate(qint64 count, const SampleBlock &block, SpikeSink *sink)
{
    if (count <= 0 || !block.samples)
        return;
    const qint64 end = m_total + count;

    // Crossings of earlier blocks whose waveform ends in this one, in stream order.
    int keep = 0;
    for (qint64 c : qAsConst(m_waiting)) {
        if (c + m_post < end)
            cut(c, block.samples, sink);
        else
            m_waiting[keep++] = c;
    }
    m_waiting.resize(keep);

    m_crossings.clear();
    if (block.energy)
        m_finder.find(block.energy, count, m_total, m_crossings);
    else
        m_finder.find(block.samples, count, m_total, m_crossings);
    for (qint64 c : qAsConst(m_crossings)) {
        if (c + m_post < end)
            cut(c, block.samples, sink);
        else
            m_waiting.append(c);
    }

    // The tail becomes the last L samples of the stream.
    const size_t length = size_t(m_length);
    if (count >= qint64(length)) {
        std::memcpy(m_tail.data(), block.samples + (count - qint64(length)), length * sizeof(qint16));
    } else {
        const size_t n = size_t(count);
        std::memmove(m_tail.data(), m_tail.data() + n, (length - n) * sizeof(qint16));
        std::memcpy(m_tail.data() + (length - n), block.samples, n * sizeof(qint16));
    }
    m_total = end;
    flush(sink);
}

void AccumulatorExtractWaveforms::finish(SpikeSink *sink)
{
    m_waiting.clear();
    flush(sink);
}

// The waveform's samples before the block come from the tail: a waiting crossing
// lies within the last post samples of the stream before the block, so its first
// sample is at most L - 1 samples back.
void AccumulatorExtractWaveforms::cut(qint64 crossing, const qint16 *block, SpikeSink *sink)
{
    if (m_batchCapacity == 0)
        return;
    if (int(m_entries.size()) == m_batchCapacity)
        flush(sink);
    const int slot = int(m_entries.size());
    qint16 *out = m_batchBuffer.data() + size_t(slot) * size_t(m_length);
    const qint64 first = crossing - m_pre;
    const qint64 fromTail = qBound<qint64>(0, m_total - first, m_length);
    if (fromTail > 0)
        std::memcpy(out, m_tail.data() + (m_length - fromTail), size_t(fromTail) * sizeof(qint16));
    const qint64 fromBlock = m_length - fromTail;
    if (fromBlock > 0)
        std::memcpy(out + fromTail, block + (first + fromTail - m_total), size_t(fromBlock) * sizeof(qint16));
    m_entries.push_back({crossing, slot});
}

QString AccumulatorExtractWaveforms::writeErrorText()
{
    return QCoreApplication::translate("AccumulatorExtractWaveforms",
                                       "Detection stopped: the spike file could not be written.");
}

void AccumulatorExtractWaveforms::flush(SpikeSink *sink)
{
    if (!m_entries.empty() && sink && !m_failed) {
        m_gapMap.setStart(0);
        SpikeRecord record;
        record.valid = true;
        for (const Entry &entry : m_entries) {
            // A spike that starts before the stream (padded with zeros) is stamped
            // at its first real sample, which keeps the timestamps non-decreasing.
            const qint64 first = qMax<qint64>(0, entry.crossing - m_pre);
            const quint32 index = quint32(first);
            const quint32 position = quint32(m_gapMap.indexToPosition(int(index)));
            // Pauses only move a position forward; a smaller one has wrapped.
            if (first > qint64(0xFFFFFFFFu) || position < index) {
                m_failed = true;
                m_errorText = QCoreApplication::translate(
                        "AccumulatorExtractWaveforms",
                        "Detection stopped: the recording is too long for spike timestamps "
                        "beyond position 4294967295.");
                break;
            }
            record.timestamp = position;
            if (!sink->appendSpike(record, m_batchBuffer.data() + size_t(entry.slot) * size_t(m_length),
                                   m_length * int(sizeof(qint16)))) {
                m_failed = true;
                m_errorText = writeErrorText();
                break;
            }
            ++m_stored;
        }
    }
    m_entries.clear();
}

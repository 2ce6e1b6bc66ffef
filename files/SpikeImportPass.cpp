/*
 * Keeps one entry per added spike file. In run, it opens the input's spike cursor at the earliest
 * entry cursor, starts every entry, then sends each spike it reads to its channel's entry until
 * the input ends, fails, or the job must stop. An entry leaves the pass through finish (finalize)
 * or through fail, which records the error in the channel model and the row in the failed list.
 * Afterwards each file's input cursor and saved write position are stored for the next pass.
 */
#include "files/SpikeImportPass.h"

#include "files/InputFileSet.h"
#include "files/SdFile.h"
#include "files/Worker.h"
#include "model/ChannelConfigModel.h"

#include <algorithm>

namespace {

// Read cursors in reading order: file, then position (0, the first data
// packet, before every packet of its file).
bool cursorBefore(quint64 a, quint64 b)
{
    // For example, a cursor in file 1 comes before any cursor in file 2, whatever their positions.
    const quint32 fileA = InputFileSet::cursorFile(a), fileB = InputFileSet::cursorFile(b);
    return fileA != fileB ? fileA < fileB : InputFileSet::cursorPosition(a) < InputFileSet::cursorPosition(b);
}

} // namespace

SpikeImportPass::SpikeImportPass(InputFileSet *input, Worker *job)
    : m_input(input)
    , m_job(job)
{
}

void SpikeImportPass::addFile(SdFile *file)
{
    Entry entry;
    entry.file = file;
    entry.row = file->channel();
    entry.cursor = file->inputCursor();
    m_entries.append(entry);
}

void SpikeImportPass::fail(Entry &entry, const QString &text)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(entry.row, ColLastError), text, Qt::UserRole);
    entry.active = false;
    m_failed.append(entry.row);
}

void SpikeImportPass::finish(Entry &entry)
{
    entry.active = false;
    // The entry is made inactive before finalize, so a failed finalize still keeps it out of the
    // copy.
    if (!entry.file->finalize())
        fail(entry, entry.file->lastError());
}

bool SpikeImportPass::anyActive() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.active; });
}

void SpikeImportPass::start(Entry &entry)
{
    SdFile *file = entry.file;
    entry.waveformBytes = m_input->waveformBytes(entry.row);
    // A file already started in an earlier pass keeps its header and goes on appending.
    if (!file->isStarted()) {
        const int electrode = ChannelConfigModel::instance()->value(entry.row, ColElectrode).toInt();
        if (!file->reset(int(m_input->timestampResolution()), entry.waveformBytes)) {
            fail(entry, file->lastError());
            return;
        }
        file->reportWaveformLength(m_input->sortedUnitCount(electrode) != 0);
    }
    // A channel with no spikes is finished at once, even right after its header is written.
    if (!m_input->channelHasSpikes(entry.row))
        finish(entry);
}

bool SpikeImportPass::copySpikes()
{
    // The spike channel's entry, -1 for a channel not copied in this pass.
    QVector<int> entryOf;
    // For example, entries whose rows map to spike channels 3 and 1 give entryOf = [-1, 1, -1, 0].
    // A negative channel adds nothing, and a later entry on the same channel takes the slot.
    for (int i = 0; i < m_entries.size(); ++i) {
        const int channel = m_input->spikeChannelOf(m_entries[i].row);
        while (channel >= entryOf.size())
            entryOf.append(-1);
        if (channel >= 0)
            entryOf[channel] = i;
    }
    QVector<qint16> waveform(qMax(1, m_input->packetSize() / 2 + 1));
    SpikeRecord spike;
    for (;;) {
        int channel = -1;
        quint64 at = 0;
        if (!m_input->readNextSpikeOfAnyChannel(spike, reinterpret_cast<char *>(waveform.data()), channel, at)) {
            const QString error = m_input->readErrorText();
            for (Entry &e : m_entries) {
                if (!e.active)
                    continue;
                // An empty error text means the data ended, so the open files are completed;
                // otherwise each file still active fails with the reader's text.
                if (error.isEmpty())
                    finish(e);
                else
                    fail(e, error);
            }
            return true;
        }
        const int i = channel >= 0 && channel < entryOf.size() ? entryOf[channel] : -1;
        // A spike whose packet lies before the entry's cursor was already written by an earlier
        // copy, so it is skipped.
        if (i >= 0 && m_entries[i].active && !cursorBefore(at, m_entries[i].cursor)) {
            Entry &e = m_entries[i];
            // The reader fills the timestamp, unit and valid flag; the rest of
            // the row's record carries on as in the channel's own copy.
            e.record.timestamp = spike.timestamp;
            e.record.unit = spike.unit;
            e.record.valid = spike.valid;
            if (!e.file->appendSpike(e.record, waveform.constData(), e.waveformBytes))
                fail(e, e.file->lastError());
        }
        if (m_job->yieldRequested() || m_job->isCancelled())
            return false;
    }
}

bool SpikeImportPass::run()
{
    if (m_entries.isEmpty())
        return true;
    quint64 from = m_entries.first().cursor;
    for (const Entry &e : qAsConst(m_entries))
        if (cursorBefore(e.cursor, from))
            from = e.cursor;
    bool ended = true;
    // If the cursor cannot be opened, every entry fails and the pass still reports that it ended.
    if (!m_input->openSpikeCursor(from)) {
        const QString error = m_input->readErrorText();
        for (Entry &e : m_entries)
            fail(e, error);
    } else {
        for (Entry &e : m_entries)
            start(e);
        if (anyActive())
            ended = copySpikes();
    }
    const quint64 reached = m_input->closeSpikeCursor();
    for (Entry &e : m_entries) {
        // A file whose cursor lies ahead of where the pass stopped keeps it.
        if (!cursorBefore(reached, e.cursor))
            e.file->setInputCursor(reached);
        e.file->setWriteSavedPosition(e.file->pos());
    }
    return ended;
}

// One pass of the import over the spike recordings for many channels at once:
// each spike read goes to the spike file of its channel, so the recordings are
// read once whatever the number of channels. Only for spike readers that give
// every channel's spikes in file order (InputFileSet::spikesInFileOrder).
//
// Each file continues from its own read cursor, which a copy on demand may have
// moved on since the last pass: the pass reads from the cursor furthest back,
// and a file takes the spikes whose packets lie at or after its cursor. The
// records written are those of the channel-by-channel copy (Worker::copySpikes),
// and the cursors and write positions stored mean the same to it.
//
// Runs on the import job's thread while the job holds the disk and every added
// file open for writing; it neither opens nor closes session files (finishing a
// file reopens it, as SdFile::finalize does, without letting its lock go, so the
// files' locks are only ever taken in the order they were added). It leaves the
// input file set's spike cursor closed.
#pragma once

#include "files/SpikeRecord.h"

#include <QString>
#include <QVector>

class InputFileSet;
class SdFile;
class Worker;

class SpikeImportPass
{
public:
    SpikeImportPass(InputFileSet *input, Worker *job);

    // A file open for writing, not complete, whose row has a spike channel.
    void addFile(SdFile *file);
    // Copies until every file is complete or has failed (true), or until the
    // job is asked to yield or is cancelled (false); the job's flags are
    // tested after every spike.
    bool run();
    // Rows whose copy failed; their files stay incomplete and their "Last
    // Error" says why.
    QVector<int> failedRows() const { return m_failed; }

private:
    struct Entry
    {
        SdFile *file = nullptr;
        int row = 0;
        quint64 cursor = 0;
        int waveformBytes = 0;
        bool active = true;
        // Reused from spike to spike of the row, as the channel-by-channel
        // copy reuses its one record.
        SpikeRecord record;
    };

    // Writes the header of a file not started yet; finishes at once a file
    // whose channel holds no spike.
    void start(Entry &entry);
    void finish(Entry &entry);
    void fail(Entry &entry, const QString &text);
    bool anyActive() const;
    // Reads spikes from the cursor furthest back until the end, a read error,
    // or a yield or cancel request (false).
    bool copySpikes();

    InputFileSet *m_input;
    Worker *m_job;
    QVector<Entry> m_entries;
    QVector<int> m_failed;
};

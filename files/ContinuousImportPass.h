// One pass of the import over the continuous recordings for many channels at
// once: each block read from a recording file is split into every continuous
// file whose copy stands at that block, so the recordings are read once
// whatever the number of channels.
//
// Each file continues from its own read cursor and written count, which a copy
// on demand (FileInterface finishing a channel for another job) may have moved
// on since the last pass. The files whose cursors stand furthest back are read
// first; the others join them when the read reaches their cursor. The bytes
// written are those of the channel-by-channel copy (Worker::copyContinuous),
// and the cursors stored mean the same to it.
//
// Memory: one block of Block samples per file, whatever the recording's length.
//
// Runs on the import job's thread while the job holds the disk and every added
// file open for writing; it neither opens nor closes session files. It leaves
// the input file set's continuous cursor closed.
#pragma once

#include <QString>
#include <QVector>

class CdFile;
class InputFileSet;
class Worker;

class ContinuousImportPass
{
public:
    // Samples per channel in one block; the job's yield and cancel flags are
    // tested between blocks. Large enough that a read of the recording and
    // each file's write are long sequential runs, small enough that a job of
    // higher priority waits only milliseconds.
    static constexpr int Block = 4096;

    ContinuousImportPass(InputFileSet *input, Worker *job);

    // A file open for writing, not complete, whose row has continuous data.
    void addFile(CdFile *file);
    // Copies until every file is complete or has failed (true), or until the
    // job is asked to yield or is cancelled (false). Every file's read cursor
    // is stored back into it, so that the next pass, or a copy on demand,
    // continues where this one stopped.
    bool run();
    // Rows whose copy failed: the recording could not be read or ended early,
    // or the file could not be written. Their files stay incomplete and their
    // "Last Error" says why.
    QVector<int> failedRows() const { return m_failed; }

private:
    struct Entry
    {
        CdFile *file = nullptr;
        int row = 0;
        quint32 inFile = 0;      // recording file of the cursor
        quint32 position = 0;    // sample position within it
        bool active = true;
        QVector<qint16> block;
    };

    // Moves an entry past the recording files it has copied to their end;
    // ends the entry's copy at the end of the last one.
    void advancePastFileEnds(Entry &entry);
    // Reads one block for the entries whose cursors stand furthest back and
    // appends it to each of their files.
    void copyNextBlock();
    void fail(Entry &entry, const QString &text);

    InputFileSet *m_input;
    Worker *m_job;
    QVector<Entry> m_entries;
    QVector<int> m_failed;
    // Scratch of copyNextBlock, kept between blocks.
    QVector<int> m_groupEntries;
    QVector<int> m_groupRows;
    QVector<short *> m_groupBlocks;
};

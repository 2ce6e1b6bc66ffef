// The import job: copies the opened recordings into the session files that
// FileInterface::importFiles has created: every channel's continuous samples and
// spikes (phase 1), then the recordings' non-neural packets into the events file
// (phase 2). It runs at the lowest priority, gives the disk up whenever a job of
// higher priority asks for it and carries on where it stopped; the session files'
// complete flags and read cursors are its only record of progress, so nothing is
// copied twice and a later import of the same recording skips what is complete.
//
// A channel whose recording cannot be read is left incomplete, with the reason in
// its "Last Error", and the import goes on with the next one.
#pragma once

#include "files/Worker.h"

class InputFileSet;

class FileExtractor : public Worker
{
    Q_OBJECT
public:
    // Continuous files one pass keeps open at most; each takes a descriptor
    // besides the spike files' indexes, which stay open for the session.
    static constexpr int MaxFilesPerPass = 256;

    // The input file set is FileInterface's, not owned.
    FileExtractor(InputFileSet *input, int type, int channel, int priority);

    void doWork() override;
    void extractChannels();
    // One pass over the row's spikes; true when the spike file is complete after it.
    bool extractSpikeChannel(int row);
    void extractEvents();

signals:
    // Emitted once when the body ends, after a cancellation too.
    void FileImported();

private:
    // The continuous samples of every row that still needs them, in passes
    // over the recordings that each copy all those rows at once; a pass ends at
    // a yield request, after which the job queues for the disk again.
    void extractContinuous();
    // One pass over the row's spikes; true when the row's spike part is done.
    bool extractSpikePart(int row);
    // One pass over the events; true when phase 2 is over (complete or failed).
    bool extractEventsPass();

    InputFileSet *m_input;
};

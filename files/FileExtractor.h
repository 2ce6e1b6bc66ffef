// The import job: copies the opened recordings into the session files that
// FileInterface::importFiles has created: every channel's continuous samples and
// spikes (phase 1), then the recordings' non-neural packets into the events file
// (phase 2). It runs at the lowest priority, gives the disk up whenever a job of
// higher priority asks for it and carries on where it stopped; the session files'
// complete flags and read cursors are its only record of progress, so nothing is
// copied twice and a later import of the same recording skips what is complete.
//
// Phase 1 reads each recording once, whatever the number of channels: a pass
// splits every block it reads into all the continuous files that still need it,
// then a pass over the spike recordings hands each spike to its channel's file
// (recordings whose readers give one channel at a time are copied row by row).
// A pass that stops for a job of higher priority leaves each file at its own
// cursor; the next pass, or that job copying a channel on demand, goes on there.
//
// A channel whose recording cannot be read is left incomplete, with the reason in
// its "Last Error", and the import goes on with the next one.
#pragma once

#include "files/Worker.h"

#include <QVector>

class InputFileSet;

class FileExtractor : public Worker
{
    Q_OBJECT
public:
    // Continuous or spike files one pass keeps open at most; each takes a
    // descriptor besides the spike files' indexes, which stay open for the
    // session.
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
    // The spikes of every row that still needs them, in the same way, for
    // recordings whose spikes of all channels come in file order. Rows whose
    // copy fails are marked in failed.
    void extractSpikes(QVector<bool> &failed);
    // One pass over the row's spikes; true when the row's spike part is done.
    bool extractSpikePart(int row);
    // One pass over the events; true when phase 2 is over (complete or failed).
    bool extractEventsPass();

    InputFileSet *m_input;
};

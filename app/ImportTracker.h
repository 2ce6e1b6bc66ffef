// Tells the import signals of the open recording from late ones of a recording
// that was closed or replaced since.
//
// An import task sends one first-channel signal (sucessImportingFile), and,
// when that names a channel, its copy job later one end signal (fileImported).
// Both reach the window queued, so a recording closed in between leaves them in
// the event queue. The signals carry no recording, but the window waits for the
// import task before it closes a recording, so a closed recording's signals
// always come before the next recording's first-channel signal; counting the
// ones still due at each close is therefore enough. Plain value, GUI thread.
#pragma once

class ImportTracker
{
public:
    // An import task of the open recording was started.
    void started();
    // The open recording is closed: whatever of its signals is still due is late.
    void closed();
    // A first-channel signal: true when it belongs to the open recording.
    bool acceptFirstChannel(int channel);
    // An end signal: true when it belongs to the open recording.
    bool acceptImported();
    // The open recording's import has reported its end.
    bool isImportDone() const { return m_done; }

private:
    int m_lateFirstChannel = 0;
    int m_lateImported = 0;
    bool m_awaitFirstChannel = false;
    bool m_awaitImported = false;
    bool m_done = false;
};

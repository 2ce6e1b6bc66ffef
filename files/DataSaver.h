// The save job: writes the valid spikes of every channel, merged in time order
// with the recording's non-neural packets, into the output files of an
// OutputFileSet. Runs once on the global thread pool (which deletes it) at the
// highest disk priority, holding the disk from its first spike file to the end.
//
// The outputs are written as temporary files beside their targets and replace
// the targets only when everything succeeded: after a failure or a cancel the
// targets are as they were and no partial file is left. A target that is one of
// the opened recordings, or lies inside the session folder, is refused.
#pragma once

#include "files/Worker.h"

#include <QStringList>
#include <QVector>

class EvFile;
class OutputFileSet;
class SdFile;

class DataSaver : public Worker
{
    Q_OBJECT
public:
    // Takes ownership of the file set.
    explicit DataSaver(OutputFileSet *fileSet);
    ~DataSaver() override;

    void doWork() override;

    // The spikes to write, once prepare has run.
    quint64 total() const { return m_total; }

signals:
    void reportError(QString error);
    void signalProgress(int value);
    void finished();

private:
    struct Cursor
    {
        SdFile *file = nullptr;
        int channel = 0;
        quint32 index = 0;  // the record loaded into the file's record
    };

    bool refusedTarget();
    void prepare();
    int packetSize() const;
    bool writeData(int packetSize);
    // The next spike of all channels in time order; false when none is left or a
    // record cannot be read (then the error flag is set).
    bool nextSpike(int &cursor);
    bool nextEvent(QByteArray &buffer);
    bool writeEvent(const QByteArray &buffer);
    void dropEvents();
    void closeSpikeFiles();
    void fail(const QString &text);

    OutputFileSet *m_fileSet;
    QVector<Cursor> m_cursors;
    EvFile *m_events = nullptr;
    QString m_errorText;
    bool m_error = false;
    quint64 m_total = 0;
};

#pragma once

#include <QObject>
#include <QStringList>

#include <mutex>

class ChannelConfigModel;

// Writes the channel model's request, state, batch and undo signals as lines
// in the order they are emitted, on whatever thread: "timeSlice 1 1000",
// "spikeSlice 1 777 1", "timestamps 1", "detect 1", "sort 1", "pca 1",
// "state 1 2", "selection", "clearSelection", "slider 1 8",
// "timeRange 1 0 4000", "dataChanged r0,c0-r1,c1", "undo true", "redo false".
class ModelSignalLog : public QObject
{
public:
    explicit ModelSignalLog(ChannelConfigModel *model);

    // The lines so far, which are then forgotten.
    QStringList take();
    // Only the lines of started requests.
    static QStringList requestLines(const QStringList &lines);

private:
    void add(const QString &line);

    std::mutex m_lock;
    QStringList m_lines;
};

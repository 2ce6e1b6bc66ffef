#pragma once

#include "engine/DetectionParameters.h"
#include "engine/EnergyParameters.h"
#include "engine/FilterParameters.h"
#include "model/GapMap.h"

#include <QObject>
#include <atomic>
#include <memory>

class ChannelConfigModel;
class ChannelFileAccess;
class ConfigModel;
class TimeScan;
class TimeSlice;
class TraceBufferPool;

// The dispatcher of the continuous jobs: turns a channel's time-slice and detection
// requests, which arrive queued from the channel model, into TimeSlice and TimeScan
// jobs on the global thread pool. Lives on its own thread "TimePM", which runs its
// event loop until the process ends; the slots therefore run there, one request at
// a time.
class TimeProxyModel : public QObject
{
    Q_OBJECT
public:
    // Pool priorities of the jobs.
    static constexpr int detectionPoolPriority = 2;
    static constexpr int slicePoolPriority = 5;

    // Made on first use, on the GUI thread during start-up, with its thread started;
    // never deleted.
    static TimeProxyModel *instance();

    // The file service the jobs read and write through; not owned. Set once the
    // service exists; without one a detection finds no file and a time slice reads
    // nothing. Any thread.
    static void setFileAccess(ChannelFileAccess *files);
    static ChannelFileAccess *fileAccess();

    static void readFilterParameters(int channel, FilterParameters &filter, EnergyParameters &energy);
    static DetectionParameters readDetectionParameters(int channel);

    // The jobs as the slots build them, not started: the slots start them on the
    // pool, tests run them directly. buildSlice returns null, after ending the
    // request, for a window of width 0.
    TimeScan *buildScan(int channel);
    TimeSlice *buildSlice(int channel, quint64 start);

public slots:
    void slotTimeSliceChanged(int channel, qulonglong start);
    void slotDetectClicked(int channel);

private:
    TimeProxyModel();
    // A refused filter design: its text becomes the channel's "Last Error".
    void reportFilterError(int channel, const QString &text);

    ChannelConfigModel *m_model;
    ConfigModel *m_preferences;
    GapMap m_gapMap;
    // The energy traces of the time-slice windows, reused from window to window.
    std::shared_ptr<TraceBufferPool> m_tracePool;
    static std::atomic<ChannelFileAccess *> s_files;
};

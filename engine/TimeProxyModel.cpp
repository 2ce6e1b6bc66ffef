/*
 * Builds each channel's continuous jobs from the channel model's columns and starts them on the
 * global thread pool. The channel model's queued signals reach the two slots. Each slot reads one
 * snapshot of the channel's filter, energy and detection settings, then configures a TimeScan or
 * TimeSlice with the shared file service and hands it to the pool at its own priority. The file
 * service pointer is atomic, so it can be set and read from different threads. Every slice job
 * built here shares the one trace pool.
 */
#include "engine/TimeProxyModel.h"

#include "engine/TimeScan.h"
#include "engine/TimeSlice.h"
#include "engine/DispatcherThread.h"
#include "engine/TraceBufferPool.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"

#include <QThreadPool>

#include <cmath>

// Null until setFileAccess is called; jobs built before then get a null file service.
std::atomic<ChannelFileAccess *> TimeProxyModel::s_files{nullptr};

namespace {

// Microseconds at a sample rate to whole samples, rounded up and kept in int range.
qint32 samplesOf(double rate, double microseconds)
{
    // Rounds up, so 1 µs at 30000 Hz (0.03 samples) becomes 1 sample.
    const double v = std::ceil(rate * microseconds / 1000000.0);
    // A NaN fails this test and also the v < 0 test, so it ends as 0; minus infinity gives the
    // lowest qint32, plus infinity the highest.
    if (!(v > -2147483648.0))
        return v < 0 ? std::numeric_limits<qint32>::min() : 0;
    return v < 2147483647.0 ? qint32(v) : std::numeric_limits<qint32>::max();
}

} // namespace

TimeProxyModel *TimeProxyModel::instance()
{
    // A function-local static is initialised only once, even when several threads call first, so
    // only one dispatcher and one thread are made.
    static TimeProxyModel *dispatcher = [] {
        auto *d = new TimeProxyModel;
        startDispatcherThread(d, QStringLiteral("TimePM"));
        return d;
    }();
    return dispatcher;
}

TimeProxyModel::TimeProxyModel()
    : m_model(ChannelConfigModel::instance())
    , m_preferences(ConfigModel::instance())
    , m_tracePool(std::make_shared<TraceBufferPool>())
{
    // The queued connections run the slots on the dispatcher's thread rather than on the thread
    // that emitted the request.
    connect(m_model, &ChannelConfigModel::timeSliceChanged, this, &TimeProxyModel::slotTimeSliceChanged,
            Qt::QueuedConnection);
    connect(m_model, &ChannelConfigModel::detectWaveforms, this, &TimeProxyModel::slotDetectClicked,
            Qt::QueuedConnection);
}

void TimeProxyModel::setFileAccess(ChannelFileAccess *files) { s_files.store(files); }
ChannelFileAccess *TimeProxyModel::fileAccess() { return s_files.load(); }

void TimeProxyModel::readFilterParameters(int channel, FilterParameters &filter, EnergyParameters &energy)
{
    // One snapshot: an edit between two reads must not mix two settings.
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(
        channel, {ColHpFilter, ColHpOrder, ColCutoffFreq, ColSampleRate, ColSe, ColSeWidth});
    // An entry missing from the snapshot reads as 0, because QVector::value returns a default
    // QVariant out of range.
    filter.type = v.value(0).toInt();
    filter.order = v.value(1).toInt();
    filter.cutoff = v.value(2).toInt();
    filter.sampleRate = v.value(3).toInt();
    energy.type = v.value(4).toInt();
    energy.width = v.value(5).toInt();
}

DetectionParameters TimeProxyModel::readDetectionParameters(int channel)
{
    DetectionParameters p;
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(
        channel, {ColSampleRate, ColPrethreshold, ColWfLength, ColRefractoryPeriod, ColThreshold, ColRmsMult,
                  ColTEnergy, ColT1, ColT2});
    const double rate = v.value(0).toDouble();
    const double preTime = v.value(1).toDouble();
    const double waveformTime = v.value(2).toDouble();
    const double refractoryTime = v.value(3).toDouble();
    p.pre = samplesOf(rate, preTime);
    const qint32 length = samplesOf(rate, waveformTime);
    p.refractory = samplesOf(rate, refractoryTime);
    // At 30000 Hz, a 500 µs pre-threshold is 15 samples and a 1600 µs waveform is 48, so post
    // becomes 48 - 15 - 1 = 32 and pre + post + 1 equals the waveform length. The subtraction is
    // done in double so saturated values cannot overflow.
    p.post = qint32(double(length) - double(p.pre) - 1.0);
    p.thresholdType = v.value(4).toInt();
    // Type 1 is the only dual type and takes both T1 and T2; type 3 takes the energy threshold
    // alone as its high threshold.
    p.dual = p.thresholdType == 1;
    p.rmsMultiplier = v.value(5).toDouble();
    if (p.thresholdType == 3) {
        p.high = qint32(v.value(6).toLongLong());
    } else {
        p.applyThresholdColumns(v.value(7).toLongLong(), v.value(8).toLongLong());
    }
    return p;
}

void TimeProxyModel::reportFilterError(int channel, const QString &text)
{
    m_model->setData(m_model->index(channel, ColLastError), text, Qt::UserRole);
}

TimeScan *TimeProxyModel::buildScan(int channel)
{
    FilterParameters filter;
    EnergyParameters energy;
    readFilterParameters(channel, filter, energy);
    auto *job = new TimeScan(channel);
    job->setFileAccess(fileAccess());
    // A refused filter is only reported; the job is still built and run.
    if (!job->setFilter(filter))
        reportFilterError(channel, job->filterError());
    if (energy.type != 0) {
        job->setEnergy(energy);
        job->addOperation(ContinuousBase::OpEnergy);
    }
    const DetectionParameters detection = readDetectionParameters(channel);
    // Detection is added only when both sides of the waveform hold at least one sample; otherwise
    // the scan runs without detection.
    if (detection.pre > 0 && detection.post > 0) {
        job->addOperation(ContinuousBase::OpDetection);
        job->setDetectionParameters(ContinuousBase::OpDetection, detection);
    }
    return job;
}

TimeSlice *TimeProxyModel::buildSlice(int channel, quint64 start)
{
    FilterParameters filter;
    EnergyParameters energy;
    readFilterParameters(channel, filter, energy);
    auto *job = new TimeSlice(channel);
    job->setFileAccess(fileAccess());
    job->setTracePool(m_tracePool);
    if (energy.type != 0) {
        job->setEnergy(energy);
        job->addOperation(ContinuousBase::OpEnergy);
    }
    job->addOperation(ContinuousBase::OpSamples);
    job->addOperation(ContinuousBase::OpSpectrum);
    if (!job->setFilter(filter))
        reportFilterError(channel, job->filterError());

    const quint64 end = m_model->value(channel, ColEnd).toULongLong();
    quint64 width = ConfigModel::numberSamplesToDisplay();
    // Clamps the window to the channel's end. With end 1000, 400 samples to display and start 800,
    // start moves back to 600 so the window stays full. Since width never exceeds end, end - width
    // cannot wrap.
    if (end < width)
        width = end;
    if (end < start + width)
        start = end - width;
    // A copy of the model's gap map, started at 0, turns the window's display positions into
    // sample indices of the file.
    m_gapMap = m_model->gapMap();
    m_gapMap.setStart(0);
    // An empty channel ends the request as failed at once, so the model does not wait for a job
    // that would never run.
    if (width == 0) {
        delete job;
        m_model->requestFinished(channel, false);
        return nullptr;
    }
    const qint64 firstIndex = m_gapMap.positionToIndex(int(start));
    const qint64 endIndex = m_gapMap.positionToIndexAtGapEnd(int(start + width));
    m_model->setTimelineRange(channel, start, start + width);
    // A negative index span counts as an empty range.
    job->setRange(quint64(firstIndex), quint64(qMax<qint64>(0, endIndex - firstIndex)));
    return job;
}

void TimeProxyModel::slotDetectClicked(int channel)
{
    // QThreadPool runs higher priorities first, so a pending time slice (5) is picked before a
    // queued scan (2).
    QThreadPool::globalInstance()->start(buildScan(channel), detectionPoolPriority);
}

void TimeProxyModel::slotTimeSliceChanged(int channel, qulonglong start)
{
    if (TimeSlice *job = buildSlice(channel, start))
        QThreadPool::globalInstance()->start(job, slicePoolPriority);
}

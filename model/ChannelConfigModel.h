// The one item model of the system and its hub: one row per channel, one
// column per ChannelColumn. Views, panels and the channel table read and edit
// settings through it; jobs on other threads write results into it and hand
// it their display data; every change leaves it as a signal.
//
// Threads: the GUI thread, the two dispatcher threads and pool jobs all call
// it. One model-wide, non-recursive leaf lock guards the item tree; every
// public entry point takes it, records what the change sets off, lets it go
// and only then emits signals and queues requests, in order. Channel signals
// go out on the calling thread; dataChanged and model resets reach the views
// on the GUI thread only (they are queued there when another thread causes
// them). Rows are resolved by number with a bounds check. A session
// generation number, bumped by clear, by createChannels on an empty model and
// by a session load, is carried in every index; an index or a call of an
// older generation is ignored.
#pragma once

#include "model/ChannelColumn.h"
#include "model/ChannelEffects.h"
#include "model/FftDataAccum.h"
#include "model/GapMap.h"
#include "model/HistogramDataAccum.h"
#include "model/RawDataAccum.h"
#include "model/RootData.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>

class BatchQ;
class ChannelData;
class EditAction;

class ChannelConfigModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Column 0 carries a GroupSelection under this role.
    enum { GroupSelectionRole = Qt::UserRole + 1 };

    // Created on first use, on the GUI thread during start-up; never deleted.
    static ChannelConfigModel *instance();
    ~ChannelConfigModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The raw value (UserRole) of one cell; an invalid QVariant for a row or
    // column that does not exist. Any thread.
    QVariant value(int row, int column) const;
    // The raw values of several columns of one row, read under one lock so
    // that a concurrent edit never yields a mixed set; empty when the row does
    // not exist. Any thread.
    QVector<QVariant> values(int row, std::initializer_list<int> columns) const;
    // For tests: a function that value() and values() call on the reading
    // thread after each read, outside the lock, so that a test can place an
    // edit between two reads without relying on timing. nullptr removes it.
    using ReadHook = void (*)();
    static void setReadHook(ReadHook hook);
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int currentChannel() const { return m_current.load(); }
    // Bumped by clear, createChannels on an empty model and a session load.
    quint64 sessionGeneration() const { return m_generation.load(); }
    QString version() const { return m_version; }

    // GUI thread only (they reset the model).
    void createChannels(int count, quint32 rate);
    void clear();

    // The editing session and parameter files. A save replaces the file only
    // once the new one is complete; a load that fails changes nothing. On
    // false, xmlError says why. loadSession resets the model (GUI thread).
    // loadParameters applies the file to the rows of the 1-based channel
    // numbers in channels (all when empty) that its labels name.
    bool saveXml(const QString &path, bool parametersOnly);
    bool loadSession(const QString &path);
    bool loadParameters(const QString &path, const QList<int> &channels);
    QString xmlError() const;

    // The trailing generation, when not 0, must be the present one; calls of an
    // older session are ignored.
    void initTimeWindow(int channel, qint64 start, qint64 end);
    void setTimelineRange(int channel, quint64 start, quint64 end, quint64 generation = 0);
    void setVisibleRange(int channel, quint64 start, quint64 end);
    void setSpikeTimeline(int channel, quint64 tsStart, quint64 tsEnd, quint64 first, quint64 last,
                          quint64 generation = 0);
    void setVisibleSpikeRange(int channel, quint64 start, quint64 end);
    void moveCurrentSlice(quint64 position, int kind);
    // Appends the pause map of the next continuous file, an empty one too.
    void setFilePauses(const PauseMap &pauses);
    // Whether the gap map must be built again before its next use.
    bool isGapMapStale() const;
    // A copy of the opened recording's gap map, built first when stale from the
    // root's file pauses and channel 0's Separators. Any thread; the caller
    // positions its copy with setStart or rewind before converting.
    GapMap gapMap();
    void addSeparator(int channel, quint64 position);
    QVariant rootValue(int key, int role) const;
    bool setRootValue(int key, const QVariant &value, int role);

    void deliverTimeseries(int channel, const RawDataAccum &accum, quint64 generation = 0);
    void deliverEnergy(int channel, const EnergyDataAccum &accum, quint64 generation = 0);
    void deliverFft(int channel, const FftDataAccum &accum, quint64 generation = 0);
    void deliverHistogram(DisplayDataType type, int channel, const HistogramDataAccum &accum,
                          quint64 generation = 0);
    void deliverTimestamps(int channel, const QVector<quint32> &timestamps, quint64 generation = 0);
    void reportProgress(int channel, int column, int percent, quint64 generation = 0);

    static bool isTableColumn(int column);
    bool isUnitVisible(int channel, int unit) const;
    void storeEditLines(int channel, int unit);
    void setWaveformLength(int channel, int length, int unitCount, quint64 generation = 0);
    void requestGrouping();
    void emitChannelEvent(int channel, int code, const QVariant &v1 = QVariant(), const QVariant &v2 = QVariant(),
                          const QVariant &v3 = QVariant());
    void refreshCurrentRow();

    // The waiting requests of a channel's queue; empty for a row that does not exist.
    QVector<ProcessRequest> waitingRequests(int channel) const;
    // The request in service of a channel's queue; false when none is.
    bool currentRequest(int channel, ProcessRequest *request) const;

    // Ends the request in service of a channel: called once by every job that
    // serves a request, on its own thread, however it ended (success false
    // when it failed or was cancelled). Starts the channel's next request,
    // queues the follow-ups and, after a detection or sorting, hands the batch
    // turn on from this thread. A call when no request is in service, for a
    // row that does not exist or of another session changes nothing.
    void requestFinished(int channel, bool success, quint64 generation = 0);

    // Batches of ProcessQ::Detection or ProcessQ::Sorting over the selected channels, one
    // entry running at a time; GUI thread, except startOperation, which the
    // batch queue calls on the thread where the previous entry ended.
    bool startBatch(int operation);
    // False when the row does not exist, the session has ended or the
    // operation is neither ProcessQ::Detection nor ProcessQ::Sorting.
    bool startOperation(int channel, int operation, quint64 generation = 0);
    void cancelChannel(int channel);
    void cancelAllDetection();
    int batchQueueSize() const;
    void clearBatchQueue();
    bool isDetecting() const;
    BatchQ &batchQueue() const { return *m_batchQ; }
    // Seams for the file service, which cancels running detection jobs: one
    // channel's, and every one. Called without the model's lock.
    void setDetectionCancelHooks(std::function<void(int channel)> cancelChannelDetection,
                                 std::function<void()> cancelDetection);

    // Undo and redo of unit edits, per channel. pushEditAction takes ownership
    // of the action (deleting it for a row that does not exist) and may be
    // called on any thread; undo and redo run on the GUI thread.
    void pushEditAction(int channel, EditAction *action);
    void undo(int channel);
    void redo(int channel);

public slots:
    void slotRowChanged(int row);
    void slotSelectionChanged(QList<int> &newSelection, QList<int> &oldSelection);
    void slotUpdateChannel(int channel);
    void slotUpdatePCA();
    void slotMaxDisplayedSamplesChanged();
    void slotMaxDisplayedWaveformsChanged();

signals:
    void sliderChanged(int channel, SliderType type);
    void thresholdTypeChanged(int channel);
    void signalEnergyTypeChanged(int channel);
    void viewFeaturesChanged(int channel);
    void filteringChanged(int channel);
    void wizardPageChanged(int channel, WizardPage page);
    void sortFeaturesChanged(int channel);
    void visibleUnitsChanged(int channel, QStringList visibleUnits);
    void threeDAxisChanged(int channel, ChannelColumn axis, FeatureID newFeature);
    void twoDAxisChanged(int channel, ChannelColumn axis, FeatureID newFeature);
    void glEditStateChanged(int channel, GLWidgetState editState);
    void timeRangeChanged(int channel, qulonglong min, qulonglong max);
    void spikeTimeRangeChanged(int channel, qulonglong min, qulonglong max);
    void verticalRangeChanged(int channel);
    void spikesInitialized(int channel);
    void featuresChanged(int channel);
    void unitsChanged(int channel);
    void correlogramsChanged(int channel);
    void clusteringTendencyChanged(int channel);
    void waveformSelectionChanged(int channel);
    void waveformEditModeChanged(int channel);
    void updatePCARequested(int channel);
    void errorFound(int channel, QString error);
    void channelStateChanged(int channel, ChannelState state);
    void clearSelection();
    void channelSelectionChanged();
    void channelProgressChanged(int channel, int column, int percent);
    void spikeSliceChanged(int channel, qulonglong value, SpikeMoveReference reference);
    void timeSliceChanged(int channel, qulonglong start);
    void spikeSliceTimestamps(int channel);
    void detectWaveforms(int channel);
    void sortWaveforms(int channel);
    void timeseriesReady(uint channel, RawDataAccum accum);
    void energyReady(uint channel, EnergyDataAccum accum);
    void fftReady(uint channel, FftDataAccum accum);
    void histogramReady(DisplayDataType type, uint channel, HistogramDataAccum accum);
    void timestampsReady(uint channel, QVector<quint32> ts);
    void currentChannelChanged(int channel);
    void groupChannels();
    void setUndoEnabled(bool enabled);
    void setRedoEnabled(bool enabled);

private:
    ChannelConfigModel();

    typedef std::unique_lock<std::mutex> Lock;
    // Under the lock: the channel of a row, or none.
    ChannelData *channelAt(int row) const;
    int channelCountLocked() const;
    // Under the lock: false for an invalid index or one of another session.
    bool isLive(const QModelIndex &index) const;
    bool isLiveGeneration(quint64 generation) const { return generation == 0 || generation == m_generation; }
    // Under the lock: refreshes the preference-driven sizes of the context.
    void refreshPreferences();
    QVariant mergedValue(int row, int column, int role) const;
    bool setSelectedChannelValue(ChannelData *channel, int column, const QVariant &value, int role);
    // Records a dataChanged to be emitted (on the GUI thread) after unlocking.
    void recordDataChanged(int firstRow, int firstColumn, int lastRow, int lastColumn);
    struct Pending
    {
        QVector<ChannelEffects::Effect> effects;
        quint64 generation;
    };
    // Takes the recorded effects; the caller lets the lock go, then runs them.
    Pending takeEffects();
    void run(const Pending &pending);
    struct CellRange
    {
        int firstRow, firstColumn, lastRow, lastColumn;
        quint64 generation;
        bool operator==(const CellRange &o) const
        {
            return firstRow == o.firstRow && firstColumn == o.firstColumn && lastRow == o.lastRow
                && lastColumn == o.lastColumn && generation == o.generation;
        }
    };
    // dataChanged on the GUI thread: at once there, else queued to it.
    void emitDataChanged(int firstRow, int firstColumn, int lastRow, int lastColumn, quint64 generation);
    void flushPendingRanges();
    // GUI thread: emits unless the range belongs to another session or lies outside the rows.
    void emitRange(const CellRange &range);
    bool isCurrentLive(int channel, quint64 generation) const;
    // Runs apply on the current channel under the lock, then what it set off.
    template <typename F>
    void withCurrentChannel(F apply);
    void resetTree(bool bumpGeneration);
    // The starter of every channel's request queue: emits the request's
    // signal; false when the queue no longer belongs to a live channel or a
    // current-channel-only request is for another channel.
    bool startRequest(const ProcessQ &queue, quint32 channel, const ProcessRequest &request);
    // Under the lock: a channel leaving its busy state by cancellation.
    void returnFromDetection(ChannelData *channel);
    // Undo or redo of the channel's history; the enable signals follow in
    // the order each one announces them.
    void stepHistory(int channel, bool undoing);

    mutable std::mutex m_lock;
    std::unique_ptr<RootData> m_root;
    std::atomic<int> m_current{0};
    std::atomic<quint64> m_generation{1};
    ChannelContext m_ctx;
    // Under the lock.
    void buildGapMap();
    bool m_gapMapStale = true;
    GapMap m_gapMap;
    QString m_version;
    QString m_xmlError;
    std::unique_ptr<BatchQ> m_batchQ;
    std::function<void(int)> m_cancelChannelDetection;
    std::function<void()> m_cancelDetection;
    // Guards only the ranges waiting for the GUI thread; never held with m_lock.
    std::mutex m_pendingLock;
    QVector<CellRange> m_pendingRanges;
    bool m_flushQueued = false;
};

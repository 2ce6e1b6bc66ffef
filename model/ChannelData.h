// One channel: the values of its 80 columns, the rules that tie them
// together, and the objects it owns (request queue, sorting data, centroid
// vector, edit lines, undo history).
//
// A channel takes no lock and emits nothing itself. The model calls it while
// holding its own lock; what an edit sets off (events, requests) is recorded
// in the context's effects and carried out by the model after unlocking.
// Events raised through notify are recorded only while the channel is
// displayed (column 76).
#pragma once

#include "model/ChannelColumn.h"
#include "model/ChannelEffects.h"
#include "model/ChannelSortData.h"
#include "model/EditHistory.h"
#include "model/EditLinesData.h"
#include "model/GroupSelection.h"
#include "model/WfFeaturesVec.h"
#include "model/channelItem.h"

#include <QVariantMap>

#include <memory>

class ChannelData : public channelItem
{
    Q_OBJECT
public:
    ChannelData(const QString &label, channelItem *parent);
    ~ChannelData() override;

    int columnCount() const override { return ChannelColumnCount; }
    QVariant data(int column, int role) const override;
    bool setData(int column, const QVariant &value, int role) override;
    bool isUsable() const override;
    // The Channel element of the session and parameter files (ChannelXml).
    bool writeXml(QXmlStreamWriter &writer, bool parametersOnly) override;
    bool readXml(QXmlStreamReader &reader) override;

    // The XML element name of a column: blanks become "_", "2" "Two", "3" "Three".
    static QString xmlTag(int column);

    // The model's context (not owned); without one the channel uses its own.
    // The context's starter becomes the one of the request queue.
    void setContext(ChannelContext *context);
    ChannelContext &context() { return *m_ctx; }

    // Ties the request queue to the row and, for a non-zero rate, applies the
    // rate and a cut-off of min(rate / 4, 250).
    void initChannel(quint64 rate);

    GroupSelection groupSelection(int groupSize, const QString &groupLabel);
    void setGroupSelection(const GroupSelection &value);

    QVariant visibleUnitsValue(int role) const;
    void setVisibleUnits(const QVariant &value, int role);
    void clearWaveformSelection();

    void resetTimeWindow();
    void placeTimeWindow(quint64 position, int kind);
    // False when the switch is refused (Detect to Sort with samples but no waveforms).
    bool setPageWindows(int page);
    void onDisplayedSamplesChanged();
    void onDisplayedWaveformsChanged();

    void refreshSlice();
    void moveSlice(quint64 position, int kind);
    void requestPcaUpdate();
    // The busy state (2 or 3) and the request of a batch entry.
    void startDetection();
    void startSorting();
    // The follow-ups of the request of type finishedType that the queue has
    // just ended (the model finishes the queue itself, outside its lock).
    // A failed request other than a detection or sorting has none.
    void finishRequest(int finishedType, bool success);

    // Records the event only while the channel is displayed.
    void notify(int code, const QVariant &v1 = QVariant(), const QVariant &v2 = QVariant(),
                const QVariant &v3 = QVariant());

    std::shared_ptr<ProcessQ> processQueue() const { return m_queue; }
    ChannelSortData *sortData() const { return m_sortData.get(); }
    EditHistory &editHistory() { return m_history; }
    WfFeaturesVec *centroids() const { return m_centroids.get(); }
    int state() const { return m_state; }
    bool isDisplayed() const { return m_displayed; }

private:
    friend class ChannelXml;

    bool isCurrent() const { return m_ctx->currentChannel == row(); }
    void timeSliceRequest();
    void request(int type, quint64 value, int argument);
    // Records one dataChanged over the model's current row.
    void refreshCurrentRow();

    quint64 *unsignedField(int column);
    const quint64 *unsignedField(int column) const;
    int *enumField(int column);
    const int *enumField(int column) const;
    bool *boolField(int column);
    const bool *boolField(int column) const;
    double *doubleField(int column);
    const double *doubleField(int column) const;
    qint64 *signedField(int column);
    const qint64 *signedField(int column) const;
    QString *textField(int column);
    const QString *textField(int column) const;

    bool setByForm(int column, const QVariant &value, int role);
    bool setEnumValue(int column, const QVariant &value, int role);
    bool setSampleRate(quint64 rate);
    bool setCutoff(quint64 value);
    bool limitWaveformLength(quint32 value);
    bool limitPrethreshold(qint64 value);
    bool setThreshold1(qint64 value);
    bool setThreshold2(qint64 value);
    bool setEnergyThreshold(qint64 value);
    bool setThresholdType(const QVariant &value, int role);
    bool setSignalEnergy(const QVariant &value, int role);
    bool setSortMethod(const QVariant &value, int role);
    bool setEditState(const QVariant &value, int role);
    void refreshUnits();

    ChannelContext m_ownContext;
    ChannelContext *m_ctx = &m_ownContext;

    GroupSelection m_group;
    QString m_name;
    quint64 m_interval = 0;
    quint64 m_start = 0;
    quint64 m_end = 200;
    quint64 m_samples = 0;
    quint64 m_waveforms = 0;
    int m_page = 0;
    quint64 m_sampleRate = 30000;
    int m_filter = 1;
    quint64 m_filterOrder = 4;
    quint64 m_cutoff = 250;
    quint64 m_maxCutoff = 250;
    int m_signalEnergy = 0;
    quint64 m_signalEnergyWidth = 15;
    bool m_artifacts = false;
    int m_thresholdType = 0;
    int m_rememberedThresholdType = 0;
    bool m_symmetric = false;
    double m_rmsMultiple = 3.75;
    qint64 m_t1 = 0;
    qint64 m_t2 = 0;
    qint64 m_tEnergy = 20000;
    bool m_t1Set = false;
    bool m_t2Set = false;
    bool m_teSet = false;
    quint64 m_prethreshold = 333;
    quint64 m_waveformLength = 1600;
    quint64 m_refractoryPeriod = 1000;
    quint32 m_sortFeatures = 7;
    QVariantMap m_featurePairs;
    int m_sortMethod = 0;
    int m_threeDX = 0;
    int m_threeDY = 1;
    int m_threeDZ = 2;
    int m_editState = 0;
    int m_twoDX = 0;
    int m_twoDY = 1;
    quint64 m_unitsToSort = 2;
    double m_penaltyFactor = 1.0;
    ClusterDataPtr m_centroids; // shared with the holders of column 40
    int m_alignment = 0;
    quint64 m_maxShift = 1;
    QStringList m_alignedUnits{QStringLiteral("0")};
    QStringList m_savedVisibleUnits{QStringLiteral("0")};
    EditLinesData m_editLines;
    EditLinesData m_editBoxes;
    int m_editMode = 0;
    quint64 m_validWaveforms = 0;
    quint64 m_invalidWaveforms = 0;
    quint64 m_samplesPerWaveform = 0;
    quint64 m_visibleStart = 0;
    quint64 m_visibleEnd = 3600000;
    quint64 m_visibleSpikeStart = 0;
    quint64 m_visibleSpikeEnd = 0;
    quint64 m_timelineVerticalRange = 0;
    quint64 m_energyVerticalRange = 0;
    quint64 m_absoluteVisibleStart = 0;
    quint64 m_absoluteVisibleEnd = 0;
    quint64 m_timelineStart = 0;
    quint64 m_timelineEnd = 3600000;
    quint64 m_timespikeStart = 0;
    quint64 m_timespikeEnd = 3600000;
    quint64 m_spikeStart = 0;
    quint64 m_spikeEnd = 10000;
    quint64 m_electrode = 0;
    quint64 m_connector = 0;
    quint64 m_pin = 0;
    QString m_label;
    quint64 m_fileCutoff = 0;
    quint64 m_fileOrder = 0;
    quint64 m_fileType = 0;
    QStringList m_lastVisibleUnits;
    bool m_cdFileInit = false;
    bool m_sdFileInit = false;
    bool m_detected = false;
    bool m_displayed = false;
    int m_state = 0;
    QString m_lastError;
    QStringList m_separators;
    std::shared_ptr<ProcessQ> m_queue;
    std::unique_ptr<ChannelSortData> m_sortData;
    quint32 m_changeCounter = 0;
    EditHistory m_history;
};

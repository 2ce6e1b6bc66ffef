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
    // Every column field to its default in the column table.
    void applyDefaults();

    ChannelContext m_ownContext;
    ChannelContext *m_ctx = &m_ownContext;

    GroupSelection m_group;
    // Column values start at the column table's defaults (set by the constructor).
    QString m_name;
    quint64 m_interval{};
    quint64 m_start{};
    quint64 m_end{};
    quint64 m_samples{};
    quint64 m_waveforms{};
    int m_page{};
    quint64 m_sampleRate{};
    int m_filter{};
    quint64 m_filterOrder{};
    quint64 m_cutoff{};
    quint64 m_maxCutoff{};
    int m_signalEnergy{};
    quint64 m_signalEnergyWidth{};
    bool m_artifacts{};
    int m_thresholdType{};
    int m_rememberedThresholdType = 0;
    bool m_symmetric{};
    double m_rmsMultiple{};
    qint64 m_t1{};
    qint64 m_t2{};
    qint64 m_tEnergy{};
    bool m_t1Set{};
    bool m_t2Set{};
    bool m_teSet{};
    quint64 m_prethreshold{};
    quint64 m_waveformLength{};
    quint64 m_refractoryPeriod{};
    quint32 m_sortFeatures{};
    QVariantMap m_featurePairs;
    int m_sortMethod{};
    int m_threeDX{};
    int m_threeDY{};
    int m_threeDZ{};
    int m_editState{};
    int m_twoDX{};
    int m_twoDY{};
    quint64 m_unitsToSort{};
    double m_penaltyFactor{};
    ClusterDataPtr m_centroids; // shared with the holders of column 40
    int m_alignment{};
    quint64 m_maxShift{};
    QStringList m_alignedUnits{QStringLiteral("0")};
    QStringList m_savedVisibleUnits{QStringLiteral("0")};
    EditLinesData m_editLines;
    EditLinesData m_editBoxes;
    int m_editMode{};
    quint64 m_validWaveforms{};
    quint64 m_invalidWaveforms{};
    quint64 m_samplesPerWaveform{};
    quint64 m_visibleStart{};
    quint64 m_visibleEnd{};
    quint64 m_visibleSpikeStart{};
    quint64 m_visibleSpikeEnd{};
    quint64 m_timelineVerticalRange{};
    quint64 m_energyVerticalRange{};
    quint64 m_absoluteVisibleStart = 0;
    quint64 m_absoluteVisibleEnd = 0;
    quint64 m_timelineStart{};
    quint64 m_timelineEnd{};
    quint64 m_timespikeStart{};
    quint64 m_timespikeEnd{};
    quint64 m_spikeStart{};
    quint64 m_spikeEnd{};
    quint64 m_electrode{};
    quint64 m_connector{};
    quint64 m_pin{};
    QString m_label;
    quint64 m_fileCutoff{};
    quint64 m_fileOrder{};
    quint64 m_fileType{};
    QStringList m_lastVisibleUnits;
    bool m_cdFileInit{};
    bool m_sdFileInit{};
    bool m_detected{};
    bool m_displayed{};
    int m_state = 0;
    QString m_lastError;
    QStringList m_separators;
    std::shared_ptr<ProcessQ> m_queue;
    std::unique_ptr<ChannelSortData> m_sortData;
    quint32 m_changeCounter = 0;
    EditHistory m_history;
};

/*
 * Holds one recording channel's settings and display state as a row of columns, read through
 * data() and written through setData() by column number and Qt role. The per-form accessors map a
 * column to its member, so defaults, display text and plain edits share one table. setData routes
 * columns that carry rules (sample rate, cutoff, waveform length, prethreshold, thresholds, signal
 * energy, sort and edit modes) to setters that clamp values and keep related fields consistent.
 * Side effects go through the context that m_ctx points to: notify passes view events only while
 * the channel is displayed, and request puts processing jobs on the channel's ProcessQ. When a job
 * ends, finishRequest updates windows and state and may queue the next job, so start, move and
 * refresh calls and their completions form a loop through the queue.
 */
#include "model/ChannelData.h"

#include "model/ChannelXml.h"

#include <QByteArray>

#include <cmath>

namespace {

// Thresholds are kept as 64-bit numbers but handled as 32-bit ones; the range
// is symmetric so that the mirrored threshold (-T) still fits.
constexpr double ThresholdLimit = 2147483647.0;

// A double truncated toward zero into the threshold range; false for NaN,
// which no threshold can take.
bool thresholdFromDouble(double value, qint64 *out)
{
    if (std::isnan(value))
        return false;
    *out = qint64(std::trunc(qBound(-ThresholdLimit, value, ThresholdLimit)));
    return true;
}

} // namespace

// The centroids, the queue and the sort data are created here, and the methods below dereference
// them without a null check.
ChannelData::ChannelData(const QString &label, channelItem *parent)
    : channelItem(parent)
    , m_centroids(std::make_shared<WfFeaturesVec>())
    , m_label(label)
    , m_queue(std::make_shared<ProcessQ>())
    , m_sortData(new ChannelSortData)
{
    // Defaults are written first so that the setData call below works with the default sample rate
    // and prethreshold when it bounds the length.
    applyDefaults();
    // Going through setData applies limitWaveformLength; with a sample rate of 0 that changes
    // nothing and the default length stays.
    setData(ColWfLength, 1600, Qt::UserRole);
    m_ctx->effects.clear();
}

// Writes each column's default into its member, converting the double default to the column's
// form; columns with no member in the matching accessor, such as text columns, keep their
// constructed value.
void ChannelData::applyDefaults()
{
    for (int c = 0; c < ChannelColumnCount; ++c) {
        const double value = columnInfo(c).defaultValue;
        switch (columnForm(c)) {
        case ColumnForm::Unsigned:
            if (quint64 *field = unsignedField(c))
                *field = quint64(value);
            break;
        case ColumnForm::Signed:
            if (qint64 *field = signedField(c))
                *field = qint64(value);
            break;
        case ColumnForm::Bool:
            if (bool *field = boolField(c))
                *field = value != 0;
            break;
        case ColumnForm::Double:
            if (double *field = doubleField(c))
                *field = value;
            break;
        case ColumnForm::Enum:
            if (int *field = enumField(c))
                *field = int(value);
            break;
        default: break;
        }
    }
    // The sort feature mask has no accessor, so its default is set outside the loop.
    m_sortFeatures = quint32(columnInfo(ColSortFeatures).defaultValue);
}

ChannelData::~ChannelData() = default;

// Passing null makes the channel use its own context; the queue always gets the starter of
// whichever context is chosen.
void ChannelData::setContext(ChannelContext *context)
{
    m_ctx = context ? context : &m_ownContext;
    m_queue->setStarter(m_ctx->starter);
}

// Gives a column's XML element name, or an empty string for a column outside
// 0..ChannelColumnCount-1.
QString ChannelData::xmlTag(int column)
{
    return column >= 0 && column < ChannelColumnCount ? QString::fromLatin1(columnInfo(column).element) : QString();
}

// Delegates all writing to ChannelXml and reports success whatever is written.
bool ChannelData::writeXml(QXmlStreamWriter &writer, bool parametersOnly)
{
    ChannelXml::write(writer, *this, parametersOnly);
    return true;
}

// Delegates all reading to ChannelXml and reports success whatever is read.
bool ChannelData::readXml(QXmlStreamReader &reader)
{
    ChannelXml::read(reader, *this);
    return true;
}

// ---- fields by column -------------------------------------------------------

quint64 *ChannelData::unsignedField(int column)
{
    // The mutable overload reuses the const switch and casts the constness away, so each
    // column-to-member map is written once; the result is null for columns of other forms.
    return const_cast<quint64 *>(static_cast<const ChannelData *>(this)->unsignedField(column));
}

// data and setByForm dereference this result without a null check, so every column whose form is
// Unsigned must appear here.
const quint64 *ChannelData::unsignedField(int column) const
{
    switch (column) {
    case ColWaveforms: return &m_waveforms;
    case ColInterval: return &m_interval;
    case ColStart: return &m_start;
    case ColEnd: return &m_end;
    case ColSamples: return &m_samples;
    case ColSampleRate: return &m_sampleRate;
    case ColHpOrder: return &m_filterOrder;
    case ColCutoffFreq: return &m_cutoff;
    case ColMaxCutoffFreq: return &m_maxCutoff;
    case ColSeWidth: return &m_signalEnergyWidth;
    case ColPrethreshold: return &m_prethreshold;
    case ColWfLength: return &m_waveformLength;
    case ColRefractoryPeriod: return &m_refractoryPeriod;
    case ColNbrUnitsToSort: return &m_unitsToSort;
    case ColMaxShift: return &m_maxShift;
    case ColValidWaveforms: return &m_validWaveforms;
    case ColInvalidWaveforms: return &m_invalidWaveforms;
    case ColSamplesPerWaveform: return &m_samplesPerWaveform;
    case ColVisibleStart: return &m_visibleStart;
    case ColVisibleEnd: return &m_visibleEnd;
    case ColVisibleSpikeStart: return &m_visibleSpikeStart;
    case ColVisibleSpikeEnd: return &m_visibleSpikeEnd;
    case ColTimelineVerticalRange: return &m_timelineVerticalRange;
    case ColSignalEnergyVerticalRange: return &m_energyVerticalRange;
    case ColTimelineStart: return &m_timelineStart;
    case ColTimelineEnd: return &m_timelineEnd;
    case ColTimespikeStart: return &m_timespikeStart;
    case ColTimespikeEnd: return &m_timespikeEnd;
    case ColSpikeStart: return &m_spikeStart;
    case ColSpikeEnd: return &m_spikeEnd;
    case ColElectrode: return &m_electrode;
    case ColConnector: return &m_connector;
    case ColPin: return &m_pin;
    case ColFileCutoffFreq: return &m_fileCutoff;
    case ColOrder: return &m_fileOrder;
    case ColType: return &m_fileType;
    default: return nullptr;
    }
}

int *ChannelData::enumField(int column)
{
    return const_cast<int *>(static_cast<const ChannelData *>(this)->enumField(column));
}

// Enum members hold the index of the value's name in columnValueNames, which is how data and
// setEnumValue read and write them.
const int *ChannelData::enumField(int column) const
{
    switch (column) {
    case ColPage: return &m_page;
    case ColHpFilter: return &m_filter;
    case ColSe: return &m_signalEnergy;
    case ColThreshold: return &m_thresholdType;
    case ColSortMethod: return &m_sortMethod;
    case ColThreeDX: return &m_threeDX;
    case ColThreeDY: return &m_threeDY;
    case ColThreeDZ: return &m_threeDZ;
    case ColThreeDEditState: return &m_editState;
    case ColTwoDX: return &m_twoDX;
    case ColTwoDY: return &m_twoDY;
    case ColWaveformAlignment: return &m_alignment;
    case ColEditMode: return &m_editMode;
    default: return nullptr;
    }
}

bool *ChannelData::boolField(int column)
{
    return const_cast<bool *>(static_cast<const ChannelData *>(this)->boolField(column));
}

const bool *ChannelData::boolField(int column) const
{
    switch (column) {
    case ColArtifacts: return &m_artifacts;
    case ColSymetrical: return &m_symmetric;
    case ColT1Set: return &m_t1Set;
    case ColT2Set: return &m_t2Set;
    case ColTESet: return &m_teSet;
    case ColCDFileInit: return &m_cdFileInit;
    case ColSdFileInit: return &m_sdFileInit;
    case ColDetected: return &m_detected;
    case ColDisplayed: return &m_displayed;
    default: return nullptr;
    }
}

double *ChannelData::doubleField(int column)
{
    return const_cast<double *>(static_cast<const ChannelData *>(this)->doubleField(column));
}

const double *ChannelData::doubleField(int column) const
{
    switch (column) {
    case ColRmsMult: return &m_rmsMultiple;
    case ColPenaltyFactor: return &m_penaltyFactor;
    default: return nullptr;
    }
}

qint64 *ChannelData::signedField(int column)
{
    return const_cast<qint64 *>(static_cast<const ChannelData *>(this)->signedField(column));
}

// setByForm has no signed branch, so these three are written only through the threshold setters
// that setData calls.
const qint64 *ChannelData::signedField(int column) const
{
    switch (column) {
    case ColT1: return &m_t1;
    case ColT2: return &m_t2;
    case ColTEnergy: return &m_tEnergy;
    default: return nullptr;
    }
}

QString *ChannelData::textField(int column)
{
    return const_cast<QString *>(static_cast<const ChannelData *>(this)->textField(column));
}

const QString *ChannelData::textField(int column) const
{
    switch (column) {
    case ColName: return &m_name;
    case ColLabel: return &m_label;
    case ColLastError: return &m_lastError;
    default: return nullptr;
    }
}

// ---- reading ----------------------------------------------------------------

QVariant ChannelData::data(int column, int role) const
{
    // User role gives raw numbers; display and edit roles give text.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return QVariant();
    if (column < 0 || column >= ChannelColumnCount)
        return QVariant();
    const bool raw = role == Qt::UserRole;

    switch (column) {
    // The state shows as "..." only while it lies between StateDetecting and StateBusy; the edit
    // role and other states give an empty value.
    case ColState:
        if (raw)
            return m_state;
        if (role == Qt::DisplayRole && m_state >= StateDetecting && m_state <= StateBusy)
            return QStringLiteral("...");
        return QVariant();
    case ColUnitCount: {
        const UnitAccum units = m_sortData->units();
        // While the sort data has no units the count is an empty value, not 0.
        return units ? QVariant(units->unitCount(false)) : QVariant();
    }
    case ColSortFeatures: return m_sortFeatures;
    case ColFeatureVsFeature: return m_featurePairs;
    case ColCentroids: return QVariant::fromValue<ClusterDataPtr>(m_centroids);
    case ColUnitsAligned: return m_alignedUnits;
    case ColSeparators: return m_separators;
    case ColUnitsVisible: return visibleUnitsValue(role);
    case ColEditLines: return QVariant::fromValue(m_editLines);
    case ColEditBoxes: return QVariant::fromValue(m_editBoxes);
    case ColFeatures: return QVariant::fromValue(m_sortData->features());
    case ColUnits: return QVariant::fromValue(m_sortData->units());
    case ColClusteringMatrix: return QVariant::fromValue(m_sortData->clusteringTendency());
    case ColChangeCounter: return m_changeCounter;
    default: break;
    }

    // Every other column is read by form through the accessors, which must return a member for a
    // column of that form.
    switch (columnForm(column)) {
    case ColumnForm::Unsigned: {
        const quint64 v = *unsignedField(column);
        // Numbers come raw for the user role and as decimal text otherwise, e.g. 1600 or "1600".
        return raw ? QVariant(v) : QVariant(QString::number(v));
    }
    case ColumnForm::Signed: {
        const qint64 v = *signedField(column);
        return raw ? QVariant(v) : QVariant(QString::number(v));
    }
    case ColumnForm::Bool: {
        const bool v = *boolField(column);
        // Booleans become 0 or 1 raw, and "true" or "false" as text.
        return raw ? QVariant(int(v)) : QVariant(v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    case ColumnForm::Double: {
        const double v = *doubleField(column);
        // Doubles show six decimals: 2.5 reads as "2.500000".
        return raw ? QVariant(v) : QVariant(QString::number(v, 'f', 6));
    }
    case ColumnForm::Enum: {
        const int v = *enumField(column);
        if (raw)
            return v;
        const QStringList &names = columnValueNames(column);
        // An index with no name, such as -1 or one past the end of the list, reads as an empty
        // value in display and edit roles.
        return v >= 0 && v < names.size() ? QVariant(names.at(v)) : QVariant();
    }
    // Text is the same in every accepted role.
    case ColumnForm::Text: return *textField(column);
    default: return QVariant();
    }
}

// Lists the visible units in the order unitNumbers gives them: the user role packs each as one
// byte of its low 8 bits, other roles as decimal strings. Units 3 and 260 give bytes 3 and 4, or
// "3" and "260".
QVariant ChannelData::visibleUnitsValue(int role) const
{
    const UnitAccum units = m_sortData->units();
    // No unit set gives an empty value in both forms.
    if (!units)
        return QVariant();
    QByteArray bytes;
    QStringList texts;
    for (int u : units->unitNumbers(false)) {
        if (!units->isVisible(u))
            continue;
        bytes.append(char(u & 0xff));
        texts.append(QString::number(u));
    }
    if (role == Qt::UserRole)
        return bytes;
    return texts;
}

// A channel is usable while its state is at most StateSelected, unless it has neither samples nor
// waveforms and its spike file is already initialised.
bool ChannelData::isUsable() const
{
    if (m_state > StateSelected)
        return false;
    return !(m_samples == 0 && m_waveforms == 0 && m_sdFileInit);
}

// Refreshes the stored group record from the channel before handing out a copy; a hidden channel
// gets row -1, a displayed one keeps the row last written back.
GroupSelection ChannelData::groupSelection(int groupSize, const QString &groupLabel)
{
    m_group.state = m_state;
    m_group.displayed = m_displayed;
    m_group.groupSize = groupSize;
    m_group.groupLabel = groupLabel;
    if (!m_displayed)
        m_group.rowInGroup = -1;
    return m_group;
}

void ChannelData::setGroupSelection(const GroupSelection &value)
{
    m_group = value;
    // The table writes back what it drew; it must neither wake a busy
    // channel nor display a channel that the views do not show.
    if (m_state < StateDetecting || m_state > StateBusy)
        m_state = value.state;
    m_displayed = value.displayed && isCurrent();
}

// ---- editing ----------------------------------------------------------------

void ChannelData::notify(int code, const QVariant &v1, const QVariant &v2, const QVariant &v3)
{
    // Events reach the effects only for a displayed channel; setters that must report for hidden
    // channels too call effects.event directly.
    if (m_displayed)
        m_ctx->effects.event(row(), code, v1, v2, v3);
}

void ChannelData::request(int type, quint64 value, int argument)
{
    // Requests are queued whatever the display state; callers that want work only for a visible
    // channel check m_displayed themselves.
    m_ctx->effects.request(m_queue, type, value, argument);
}

void ChannelData::timeSliceRequest()
{
    // Refiltering starts at the left edge of the detection timeline.
    if (m_displayed)
        request(ProcessQ::TimeSliceFiltering, m_timelineStart, 0);
}

// Stores a plain edit by the column's form and returns true only when the stored value changes;
// signed columns and unknown forms give false.
bool ChannelData::setByForm(int column, const QVariant &value, int role)
{
    switch (columnForm(column)) {
    case ColumnForm::Unsigned: {
        quint64 &field = *unsignedField(column);
        const quint64 v = value.toULongLong();
        if (v == field)
            return false;
        field = v;
        return true;
    }
    case ColumnForm::Bool: {
        bool &field = *boolField(column);
        const bool v = value.toBool();
        if (v == field)
            return false;
        field = v;
        return true;
    }
    case ColumnForm::Double: {
        double &field = *doubleField(column);
        const double v = value.toDouble();
        if (v == field)
            return false;
        field = v;
        return true;
    }
    case ColumnForm::Enum: return setEnumValue(column, value, role);
    case ColumnForm::Text: {
        QString &field = *textField(column);
        const QString v = value.toString();
        if (v == field)
            return false;
        field = v;
        return true;
    }
    default: return false;
    }
}

bool ChannelData::setEnumValue(int column, const QVariant &value, int role)
{
    // The user role stores the integer as given and reports a change even when it equals the old
    // one. Other roles look the text up in the column's names, so an unknown name or the current
    // one changes nothing, while the name at index 2 stores 2.
    int &field = *enumField(column);
    if (role == Qt::UserRole) {
        field = value.toInt();
        return true;
    }
    const int index = columnValueNames(column).indexOf(value.toString());
    if (index < 0 || index == field)
        return false;
    field = index;
    return true;
}

// Returns true only when the caller should treat the cell itself as changed; several columns store
// a value yet return false, reporting through events instead.
bool ChannelData::setData(int column, const QVariant &value, int role)
{
    switch (column) {
    case ColState:
        // State changes are announced directly, for hidden channels too, and never count as a cell
        // change.
        m_state = value.toInt();
        m_ctx->effects.event(row(), EventChannelSelection);
        m_ctx->effects.event(row(), EventChannelState, m_state);
        return false;
    // Derived columns ignore edits.
    case ColUnitCount:
    case ColT1Set:
    case ColT2Set:
    case ColTESet:
    case ColCentroids:
    case ColEditLines:
    case ColEditBoxes:
        return false;
    case ColInterval: {
        // Accepted only below the number of children, and a channel has none.
        const quint64 v = value.toULongLong();
        if (v >= quint64(childCount()) || v == m_interval)
            return false;
        m_interval = v;
        return true;
    }
    case ColPage:
        // A refused page switch leaves the page as it was and sends nothing; an accepted one
        // redraws the slice for the new page.
        if (!setPageWindows(value.toInt()))
            return false;
        notify(EventWizardPage, m_page);
        refreshSlice();
        return true;
    case ColSampleRate: return setSampleRate(value.toULongLong());
    case ColHpFilter:
    case ColHpOrder:
    case ColCutoffFreq: {
        // The cutoff is clamped by setCutoff, while filter type and order are stored plainly; any
        // change refilters the visible slice.
        const bool changed = column == ColCutoffFreq ? setCutoff(value.toULongLong()) : setByForm(column, value, role);
        if (changed) {
            notify(EventFiltering);
            timeSliceRequest();
        }
        return changed;
    }
    case ColSe: return setSignalEnergy(value, role);
    case ColSeWidth: {
        const bool changed = setByForm(column, value, role);
        if (changed) {
            timeSliceRequest();
            notify(EventFiltering);
        }
        return changed;
    }
    case ColThreshold: return setThresholdType(value, role);
    case ColSymetrical: {
        const bool changed = setByForm(column, value, role);
        // Turning symmetry on mirrors T2 from T1 at once; turning it off only marks T1 as set,
        // since T1 keeps its value.
        if (changed)
            setThreshold1(m_t1);
        return changed;
    }
    case ColRmsMult: {
        const bool changed = setByForm(column, value, role);
        // The RMS multiple is reported through the threshold-type event.
        if (changed)
            notify(EventThresholdType);
        return changed;
    }
    case ColT1:
    case ColT2:
    case ColTEnergy: {
        // Thresholds arrive as doubles: NaN is refused and anything else truncated into
        // ±2147483647, so 12.9 sets 12 and 1e12 sets 2147483647.
        qint64 v = 0;
        if (!thresholdFromDouble(value.toDouble(), &v))
            return false;
        if (column == ColT1)
            return setThreshold1(v);
        if (column == ColT2)
            return setThreshold2(v);
        return setEnergyThreshold(v);
    }
    // A negative prethreshold asks for the largest one allowed.
    case ColPrethreshold: return limitPrethreshold(value.toLongLong());
    // toUInt gives 0 for a value it cannot convert, which limitWaveformLength raises to the
    // shortest length.
    case ColWfLength: return limitWaveformLength(value.toUInt());
    case ColSortFeatures: {
        const quint32 mask = value.toUInt();
        if (mask == m_sortFeatures)
            return false;
        m_sortFeatures = mask;
        notify(EventSortFeatures);
        return true;
    }
    case ColFeatureVsFeature: {
        const QVariantMap map = value.toMap();
        if (map == m_featurePairs)
            return false;
        m_featurePairs = map;
        notify(EventViewFeatures);
        return true;
    }
    case ColSortMethod: return setSortMethod(value, role);
    case ColThreeDX:
    case ColThreeDY:
    case ColThreeDZ:
    case ColTwoDX:
    case ColTwoDY: {
        const bool changed = setEnumValue(column, value, role);
        if (changed)
            notify(column <= ColThreeDZ ? EventThreeDAxis : EventTwoDAxis, column, *enumField(column));
        return changed;
    }
    case ColThreeDEditState: return setEditState(value, role);
    case ColUnitsAligned: {
        const QStringList list = value.toStringList();
        if (list == m_alignedUnits)
            return false;
        m_alignedUnits = list;
        return true;
    }
    case ColUnitsVisible:
        // The edit is applied to every known unit and always counts as a change.
        setVisibleUnits(value, role);
        // Announced as the unit numbers shown, whatever form the edit came in.
        notify(EventVisibleUnits, role == Qt::UserRole ? visibleUnitsValue(Qt::DisplayRole) : value);
        notify(EventCellChanged, int(ColUnitsAligned));
        return true;
    case ColEditMode: {
        const bool changed = setEnumValue(column, value, role);
        if (changed) {
            // Changing edit mode drops the waveform selection made under the old mode.
            clearWaveformSelection();
            notify(EventWaveformEditMode);
        }
        return changed;
    }
    case ColInvalidWaveforms: {
        // The valid count is recomputed even when the invalid count is unchanged; 100 stored and
        // 30 invalid give 70 valid.
        const bool changed = setByForm(column, value, role);
        // Saturates: more invalid than stored waveforms leaves none valid.
        m_validWaveforms = m_waveforms > m_invalidWaveforms ? m_waveforms - m_invalidWaveforms : 0;
        return changed;
    }
    case ColTimelineVerticalRange:
    case ColSignalEnergyVerticalRange: {
        const bool changed = setByForm(column, value, role);
        if (changed)
            notify(EventVerticalRange);
        return changed;
    }
    case ColCDFileInit:
        // The file flags record state and never count as cell changes.
        m_cdFileInit = value.toBool();
        return false;
    case ColSdFileInit:
        m_sdFileInit = value.toBool();
        // Only the current channel announces that its spikes are initialised.
        if (isCurrent())
            notify(EventSpikesInitialized);
        return false;
    case ColFeatures:
        // Feature data sent to any channel but the current one is dropped, not stored.
        if (isCurrent()) {
            m_sortData->setFeatures(value.value<FeaturesAccum>());
            notify(EventFeatures);
        }
        return false;
    case ColUnits:
        // The spike file writes false after every change of the unit set, on
        // the thread of the job that made it; the channel table shows the unit
        // count of every channel, not only the current one's.
        if (!value.toBool() && m_ctx->cellChanged)
            m_ctx->cellChanged(row(), ColUnitCount);
        if (isCurrent()) {
            // true announces new correlograms; false means the unit set changed, so the
            // visible-unit list is recomputed before the units event.
            if (value.toBool()) {
                notify(EventCorrelograms);
            } else {
                refreshUnits();
                notify(EventUnits);
            }
        }
        return false;
    case ColClusteringMatrix:
        if (isCurrent()) {
            // As with features, only the current channel keeps the clustering matrix.
            m_sortData->setClusteringTendency(value.value<ClusteringTendencyAccum>());
            notify(EventClusteringTendency);
        }
        return false;
    case ColLastError: {
        const QString text = value.toString();
        if (text == m_lastError)
            return false;
        m_lastError = text;
        // Errors are announced directly, for hidden channels too.
        m_ctx->effects.event(row(), EventError, text);
        return true;
    }
    case ColSeparators:
        // Separators and the change counter are stored without events.
        m_separators = value.toStringList();
        return false;
    case ColChangeCounter:
        m_changeCounter = quint32(value.toInt());
        return false;
    default:
        // Remaining columns are plain values written by form.
        if (column < 0 || column >= ChannelColumnCount)
            return false;
        return setByForm(column, value, role);
    }
}

// ---- column rules -----------------------------------------------------------

bool ChannelData::setSampleRate(quint64 rate)
{
    // A rate of 0 is ignored: the limit rules divide by the rate.
    if (rate == m_sampleRate || rate == 0)
        return false;
    m_sampleRate = rate;
    // The highest cutoff is 90% of half the rate, in integer steps and never below 1: 30000 gives
    // 13500, and a rate of 1 gives 0, raised to 1. A stored cutoff above it is cut down.
    m_maxCutoff = qMax<quint64>(1, (rate / 2) * 9 / 10);
    if (m_cutoff > m_maxCutoff)
        m_cutoff = m_maxCutoff;
    // The waveform length bounds depend on the rate, so the length is re-derived from a request of
    // 1600.
    limitWaveformLength(1600);
    return true;
}

// Clamps the cutoff into 1..m_maxCutoff and also reports a change when the request had to be
// altered: with a maximum of 13500, asking for 20000 stores 13500 and returns true even if 13500
// was already stored.
bool ChannelData::setCutoff(quint64 value)
{
    const quint64 old = m_cutoff;
    m_cutoff = value > m_maxCutoff ? m_maxCutoff : (value == 0 ? 1 : value);
    return !(old == m_cutoff && m_cutoff == value);
}

// The length is at most 128000000/r and at least the larger of 5000000/r and twice 1000000/r plus
// the prethreshold plus 1, the lower bound winning if the two cross. At 30000 with prethreshold
// 10: longest 4266, shortest max(166, 77) = 166, so 1600 stays and 5000 becomes 4266. Returns true
// when the length changed or the request was altered.
bool ChannelData::limitWaveformLength(quint32 value)
{
    const quint64 r = m_sampleRate;
    // Without a rate nothing is bounded and the length stays.
    if (r == 0)
        return false;
    const quint64 longest = 128000000 / r;
    const quint64 shortest = qMax<quint64>(5000000 / r, 2 * (1000000 / r) + m_prethreshold + 1);
    const quint64 old = m_waveformLength;
    m_waveformLength = qMax(shortest, qMin<quint64>(value, longest));
    return !(old == m_waveformLength && m_waveformLength == value);
}

// Mirrors the shortest-length rule: the prethreshold may be at most the length minus twice
// 1000000/r minus 1, and never above 128000000/r. With length 1600 at 30000 the room is 1600-66-1
// = 1533, so 2000 stores 1533 and returns true; a negative request also stores 1533.
bool ChannelData::limitPrethreshold(qint64 value)
{
    const qint64 r = qint64(m_sampleRate);
    if (r == 0)
        return false;
    const qint64 longest = 128000000 / r;
    const qint64 room = qint64(m_waveformLength) - 2 * (1000000 / r) - 1;
    // If the length leaves no room, only the upper bound applies.
    const qint64 limit = room < 0 ? longest : qMin(longest, room);
    const qint64 next = value < 0 ? limit : qMin(value, limit);
    const quint64 old = m_prethreshold;
    m_prethreshold = quint64(next);
    return !(old == m_prethreshold && next == value);
}

// Stores T1 and marks it set. Without symmetry only a changed T1 sends a slider event and returns
// true. With symmetry T2 becomes -T1, and when that moves T2, both sliders and both cells are
// announced; this branch returns false, leaving the cell reports to those events.
bool ChannelData::setThreshold1(qint64 value)
{
    const qint64 old = m_t1;
    m_t1 = value;
    m_t1Set = true;
    if (!m_symmetric) {
        if (m_t1 == old)
            return false;
        notify(EventSlider, int(SliderT1));
        return true;
    }
    const qint64 oldT2 = m_t2;
    // Negation stays in range because thresholds are held to ±2147483647.
    m_t2 = -m_t1;
    if (m_t2 != oldT2) {
        m_t2Set = true;
        notify(EventSlider, int(SliderT1));
        notify(EventSlider, int(SliderT2));
        notify(EventCellChanged, int(ColT1));
        notify(EventCellChanged, int(ColT2));
    }
    return false;
}

// Works as setThreshold1 with the roles swapped, except that the non-symmetric slider event goes
// straight to the effects and so is sent for hidden channels too.
bool ChannelData::setThreshold2(qint64 value)
{
    const qint64 old = m_t2;
    m_t2 = value;
    m_t2Set = true;
    if (!m_symmetric) {
        if (m_t2 == old)
            return false;
        m_ctx->effects.event(row(), EventSlider, int(SliderT2));
        return true;
    }
    const qint64 oldT1 = m_t1;
    m_t1 = -m_t2;
    if (m_t1 != oldT1) {
        m_t1Set = true;
        notify(EventSlider, int(SliderT1));
        notify(EventSlider, int(SliderT2));
        notify(EventCellChanged, int(ColT1));
        notify(EventCellChanged, int(ColT2));
    }
    return false;
}

// Marks the energy threshold set and keeps it valid for the energy mode: outside mode 3 it must be
// positive, so -5 or 0 stores 1. Returns true when the stored value changed or the request was
// altered.
bool ChannelData::setEnergyThreshold(qint64 value)
{
    m_teSet = true;
    const qint64 old = m_tEnergy;
    qint64 next;
    if (m_signalEnergy == 3) // SignedSignalEnergy: any non-zero value, and 0 flips away from 1
        next = value != 0 ? value : (old == 1 ? -1 : 1);
    else
        next = value > 0 ? value : 1;
    if (old == next && next == value)
        return false;
    m_tEnergy = next;
    notify(EventSlider, int(SliderTEnergy));
    notify(EventCellChanged, int(ColTEnergy));
    return true;
}

// Switching to threshold type 1 moves T2 to the other side of zero from T1: T1 = 50, T2 = 30 gives
// T2 = -30, and T1 = -50, T2 = -30 gives T2 = 30. The threshold-type event is sent and true
// returned even when nothing changed.
bool ChannelData::setThresholdType(const QVariant &value, int role)
{
    if (setEnumValue(ColThreshold, value, role) && m_thresholdType == 1) {
        // Dual thresholds lie on both sides of zero.
        if (m_t1 < 0) {
            setThreshold2(qAbs(m_t2));
            notify(EventCellChanged, int(ColT2));
        } else if (m_t2 >= 0) {
            setThreshold2(-m_t2);
            notify(EventCellChanged, int(ColT2));
        }
    }
    notify(EventThresholdType);
    return true;
}

// Non-zero signal energy forces threshold type 3 and remembers the previous type; returning to 0
// restores it. The target is read before the remembered type is updated, so with type 1, going
// from 0 to 2 remembers 1 and sets 3, and going back to 0 restores 1 without ever remembering 3.
bool ChannelData::setSignalEnergy(const QVariant &value, int role)
{
    const bool changed = setEnumValue(ColSe, value, role);
    if (changed) {
        const int target = m_signalEnergy != 0 ? 3 : m_rememberedThresholdType;
        if (m_thresholdType != 3)
            m_rememberedThresholdType = m_thresholdType;
        m_thresholdType = target;
        if (m_signalEnergy != 0)
            setEnergyThreshold(m_tEnergy);
        notify(EventThresholdType);
        notify(EventCellChanged, int(ColThreshold));
        timeSliceRequest();
    }
    // The energy-type event is sent even when nothing changed.
    notify(EventSignalEnergyType);
    return changed;
}

// Leaving k-means while cluster picking is active drops the 3D view back to rotation, since
// setEditState refuses cluster picking without k-means.
bool ChannelData::setSortMethod(const QVariant &value, int role)
{
    const bool changed = setEnumValue(ColSortMethod, value, role);
    if (changed) {
        if (m_sortMethod != SortKmeans && m_editState == GLClusters) {
            m_editState = GLRotate;
            notify(EventCellChanged, int(ColThreeDEditState));
        }
        notify(EventGlEditState, m_editState);
    }
    return changed;
}

bool ChannelData::setEditState(const QVariant &value, int role)
{
    // The requested state is resolved first only for the k-means check; staying in GLClusters is
    // let through. Any accepted change empties the centroid records, and entering cluster picking
    // also clears the waveform selection.
    const int target = role == Qt::UserRole ? value.toInt() : glEditStateNames.indexOf(value.toString());
    // Picking cluster centres needs k-means.
    if (target == GLClusters && m_editState != GLClusters && m_sortMethod != SortKmeans)
        return false;
    if (!setEnumValue(ColThreeDEditState, value, role))
        return false;
    if (m_editState == GLClusters)
        clearWaveformSelection();
    m_centroids->clearRecords();
    notify(EventGlEditState, m_editState);
    notify(EventCellChanged, int(ColThreeDEditState));
    return true;
}

// Sets every known unit's visibility from the edit, hiding any unit absent from it. The user role
// matches units by their low 8 bits, so unit 260 matches byte 4; other roles match decimal
// strings. Nothing happens while there are no units.
void ChannelData::setVisibleUnits(const QVariant &value, int role)
{
    const UnitAccum units = m_sortData->units();
    if (!units)
        return;
    const QByteArray bytes = value.toByteArray();
    const QStringList texts = value.toStringList();
    for (int u : units->unitNumbers(false)) {
        const bool visible =
            role == Qt::UserRole ? bytes.contains(char(u & 0xff)) : texts.contains(QString::number(u));
        units->setVisible(u, visible);
    }
}

// Announces the visible units only when the list differs from the last one announced, so repeated
// unit updates with unchanged visibility send no events.
void ChannelData::refreshUnits()
{
    const QStringList list = visibleUnitsValue(Qt::DisplayRole).toStringList();
    if (list != m_lastVisibleUnits) {
        m_lastVisibleUnits = list;
        notify(EventCellChanged, int(ColUnitsVisible));
        notify(EventCellChanged, int(ColUnitsAligned));
        notify(EventVisibleUnits, list);
    }
}

// Without features there is no selection to clear and no event is sent.
void ChannelData::clearWaveformSelection()
{
    const FeaturesAccum features = m_sortData->features();
    if (!features)
        return;
    features->clearSelection();
    notify(EventWaveformSelection);
}

// ---- windows ----------------------------------------------------------------

bool ChannelData::setPageWindows(int page)
{
    // Carries the visible range between the detection timeline and the spike window on a page
    // switch, so the same stretch of recording stays in view; n4 is the context's
    // samplesToDisplay, n5 its spikesToDisplay.
    const int old = m_page;
    const quint64 n4 = m_ctx->samplesToDisplay;
    const quint64 n5 = m_ctx->spikesToDisplay;
    m_page = page;
    if (old == PageDetect && page == PageSort) {
        // With samples but no waveforms the switch to sorting is refused and the old page
        // restored.
        if (m_samples != 0 && m_waveforms == 0) {
            m_page = PageDetect;
            return false;
        }
        m_absoluteVisibleStart = m_timelineStart + m_visibleStart;
        m_absoluteVisibleEnd = m_timelineStart + m_visibleEnd;
        // View offsets are turned into absolute positions; with more waveforms than n5 the spike
        // window starts at the view, otherwise at m_start. Timeline start 1000 and view 200..700
        // give 1200..1700; with many waveforms the spike window starts at 1200 and the view
        // becomes 0..500.
        m_timespikeStart = m_waveforms > n5 ? m_absoluteVisibleStart : m_start;
        m_timespikeEnd = m_end;
        m_visibleSpikeStart = m_absoluteVisibleStart - m_timespikeStart;
        m_visibleSpikeEnd = m_absoluteVisibleEnd - m_timespikeStart;
    } else if (old == PageSort && page == PageDetect) {
        m_absoluteVisibleStart = m_timespikeStart + m_visibleSpikeStart;
        m_absoluteVisibleEnd = m_timespikeStart + m_visibleSpikeEnd;
        // Going back, the view is made absolute and cut to one timeline window.
        if (m_absoluteVisibleEnd - m_absoluteVisibleStart > n4)
            m_absoluteVisibleEnd = m_absoluteVisibleStart + n4;
        if (m_end - m_start <= n4) {
            m_timelineStart = m_start;
            m_timelineEnd = m_end;
        } else {
            // A channel longer than the window gets a timeline from the view's start if the spike
            // window was longer than n4, else from the spike window's start, pulled back so that
            // it ends at m_end at the latest.
            m_timelineStart = m_timespikeEnd - m_timespikeStart > n4 ? m_absoluteVisibleStart : m_timespikeStart;
            if (m_timelineStart + n4 > m_end)
                m_timelineStart = m_end - n4;
            m_timelineEnd = m_timelineStart + n4;
        }
        m_visibleStart = m_absoluteVisibleStart - m_timelineStart;
        m_visibleEnd = m_absoluteVisibleEnd - m_timelineStart;
    }
    // Other page pairs only store the page.
    return true;
}

// Places the timeline at the channel start with the view covering it; the window is n4 samples, or
// the whole channel if shorter. Start 0, end 10000 and n4 4000 give 0..4000.
void ChannelData::resetTimeWindow()
{
    const quint64 n4 = m_ctx->samplesToDisplay;
    const quint64 span = m_end - m_start;
    m_timelineStart = m_start;
    m_visibleStart = 0;
    if (n4 < span) {
        m_timelineEnd = m_start + n4;
        m_visibleEnd = n4;
    } else {
        m_timelineEnd = m_end;
        m_visibleEnd = span;
    }
}

// After a position the window starts there but is held inside m_end; before it, the window ends
// there but starts no earlier than 0. With end 10000 and n4 4000, after 7000 gives 6000..10000 and
// before 3000 gives 0..4000. Every kind resets the view to the whole window.
void ChannelData::placeTimeWindow(quint64 position, int kind)
{
    const quint64 n4 = m_ctx->samplesToDisplay;
    if (kind != WindowAfterPosition && kind != WindowBeforePosition) {
        // The window stays where it is.
    } else if (m_end >= m_start && m_end - m_start < n4) {
        // A channel shorter than the window is shown whole.
        m_timelineStart = m_start;
        m_timelineEnd = m_end;
    } else if (kind == WindowAfterPosition) {
        if (position + n4 < m_end) {
            m_timelineStart = position;
            m_timelineEnd = position + n4;
        } else {
            m_timelineStart = m_end - n4;
            m_timelineEnd = m_end;
        }
    } else {
        if (n4 < position) {
            m_timelineStart = position - n4;
            m_timelineEnd = position;
        } else {
            m_timelineStart = 0;
            m_timelineEnd = n4;
        }
    }
    m_visibleStart = 0;
    m_visibleEnd = m_timelineEnd - m_timelineStart;
}

// Resets the window for a new samples-per-window count, reloading only when a displayed channel is
// on the detection page.
void ChannelData::onDisplayedSamplesChanged()
{
    resetTimeWindow();
    if (m_displayed && m_page == PageDetect)
        request(ProcessQ::TimeSliceMove, m_timelineStart, 0);
}

// The spike window and its view are reset to the whole channel.
void ChannelData::onDisplayedWaveformsChanged()
{
    m_timespikeStart = m_start;
    m_visibleSpikeStart = 0;
    m_timespikeEnd = m_end;
    m_visibleSpikeEnd = m_end - m_start;
    if (m_displayed && m_page == PageSort)
        request(ProcessQ::SpikeSliceMove, m_timespikeStart, 0);
}

// ---- requests ---------------------------------------------------------------

void ChannelData::refreshSlice()
{
    // Refreshes what the current page shows; on the sort page the refresh is skipped only when
    // there are no waveforms and the spike file is initialised.
    if (!m_displayed)
        return;
    if (m_page <= PageDetect)
        request(ProcessQ::TimeSliceRefresh, m_timelineStart, 0);
    else if (m_waveforms != 0 || !m_sdFileInit)
        request(ProcessQ::SpikeSliceRefresh, m_timespikeStart, 0);
}

// On the detection page the window is placed here and the queue gets its computed start; on the
// sort page the queue gets the raw position. Other pages ignore the move.
void ChannelData::moveSlice(quint64 position, int kind)
{
    if (m_page == PageDetect) {
        placeTimeWindow(position, kind);
        request(ProcessQ::TimeSliceMove, m_timelineStart, kind);
    } else if (m_page == PageSort) {
        request(ProcessQ::SpikeSliceMove, position, kind);
    }
}

void ChannelData::requestPcaUpdate()
{
    if (m_displayed)
        request(ProcessQ::PcaUpdate, 0, 0);
}

void ChannelData::startDetection()
{
    // The state is announced directly and the current row refreshed before the job is queued.
    m_state = StateDetecting;
    m_ctx->effects.event(row(), EventChannelState, m_state);
    refreshCurrentRow();
    request(ProcessQ::Detection, 0, 0);
}

void ChannelData::startSorting()
{
    // Sorting starts with no waveform selection.
    clearWaveformSelection();
    m_state = StateSorting;
    m_ctx->effects.event(row(), EventChannelState, m_state);
    refreshCurrentRow();
    request(ProcessQ::Sorting, 0, 0);
}

void ChannelData::refreshCurrentRow()
{
    // The row refresh is optional in the context and is handed to the effects rather than called
    // here.
    if (m_ctx->refreshCurrentRow)
        m_ctx->effects.call(m_ctx->refreshCurrentRow);
}

// Continues after a queued job ends. Failed jobs end the chain, except detection and sorting,
// whose state must still leave detecting or sorting.
void ChannelData::finishRequest(int t, bool success)
{
    if (!success && t != ProcessQ::Detection && t != ProcessQ::Sorting)
        return;
    const bool hasWaveforms = m_waveforms != 0;
    // Sliders and ranges go straight out as events: they reach receivers only
    // for the current channel, displayed or not.
    switch (t) {
    case ProcessQ::TimeSliceFiltering:
        if (m_displayed && hasWaveforms)
            request(ProcessQ::SpikeTimestamps, m_timelineStart, 0);
        break;
    case ProcessQ::TimeSliceMove:
        // The timeline has moved, so the view is reset to cover it.
        m_visibleStart = 0;
        m_visibleEnd = m_timelineEnd - m_timelineStart;
        if (m_displayed) {
            if (hasWaveforms)
                request(ProcessQ::SpikeTimestamps, m_timelineStart, 0);
            m_ctx->effects.event(row(), EventSlider, int(SliderWindows));
            m_ctx->effects.event(row(), EventTimeRange, m_visibleStart, m_visibleEnd);
        }
        break;
    case ProcessQ::SpikeSliceMove:
        m_visibleSpikeStart = 0;
        m_visibleSpikeEnd = m_timespikeEnd - m_timespikeStart;
        if (m_displayed && hasWaveforms)
            m_ctx->effects.event(row(), EventSlider, int(SliderWindows));
        break;
    case ProcessQ::Detection:
    case ProcessQ::Sorting:
        // A displayed channel returns to selected and a hidden one to idle, even after a failed
        // job; m_detected below is also set after any finished detection.
        m_state = m_displayed ? StateSelected : StateIdle;
        m_ctx->effects.event(row(), EventChannelState, m_state);
        refreshCurrentRow();
        if (m_displayed && hasWaveforms) {
            if (t == ProcessQ::Detection)
                request(ProcessQ::SpikeTimestamps, m_timelineStart, 0);
            else
                request(ProcessQ::SpikeSliceRefresh, m_timespikeStart, 0);
        }
        if (t == ProcessQ::Detection)
            m_detected = true;
        break;
    case ProcessQ::TimeSliceRefresh:
        if (m_displayed && hasWaveforms) {
            request(ProcessQ::SpikeTimestamps, m_timelineStart, 0);
            m_ctx->effects.event(row(), EventTimeRange, m_visibleStart, m_visibleEnd);
        }
        break;
    default: // timestamps, principal components, spike slice refresh: nothing follows
        break;
    }
}

void ChannelData::initChannel(quint64 rate)
{
    // The queue is keyed by the row, with a negative row taken as 0.
    m_queue->setChannel(quint32(qMax(0, row())));
    if (rate != 0) {
        setData(ColSampleRate, rate, Qt::UserRole);
        // The cutoff is set after the rate so that it is clamped by the new maximum: 30000 gives
        // 250, and 400 gives 100.
        setData(ColCutoffFreq, qMin<quint64>(rate / 4, 250), Qt::UserRole);
    }
}

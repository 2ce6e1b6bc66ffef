// The columns of the channel model and the enumerations that travel with them.
//
// Every setting, state and result of a channel is one column of
// ChannelConfigModel; the column number is a ChannelColumn. One table
// (columnInfo) describes every column once: title, element name, form,
// default, the two column sets, value names and where the session file keeps
// it. The global lists below (titles, value names, the two column sets) are
// built from it once, before main runs, and never change, so any thread may
// read them.
#pragma once

#include <QMetaType>
#include <QSet>
#include <QStringList>

enum ChannelColumn {
    ColState = 0,
    ColName,
    ColWaveforms,
    ColUnitCount,
    ColInterval,
    ColStart,
    ColEnd,
    ColSamples,
    ColPage,
    ColSampleRate,
    ColHpFilter, // 10
    ColHpOrder,
    ColCutoffFreq,
    ColMaxCutoffFreq,
    ColSe,
    ColSeWidth,
    ColArtifacts,
    ColThreshold,
    ColSymetrical,
    ColRmsMult,
    ColT1, // 20
    ColT2,
    ColTEnergy,
    ColT1Set,
    ColT2Set,
    ColTESet,
    ColPrethreshold,
    ColWfLength,
    ColRefractoryPeriod,
    ColSortFeatures,
    ColFeatureVsFeature, // 30
    ColSortMethod,
    ColThreeDX,
    ColThreeDY,
    ColThreeDZ,
    ColThreeDEditState,
    ColTwoDX,
    ColTwoDY,
    ColNbrUnitsToSort,
    ColPenaltyFactor,
    ColCentroids, // 40
    ColWaveformAlignment,
    ColMaxShift,
    ColUnitsAligned,
    ColUnitsVisible,
    ColEditLines,
    ColEditBoxes,
    ColEditMode,
    ColValidWaveforms,
    ColInvalidWaveforms,
    ColSamplesPerWaveform, // 50
    ColVisibleStart,
    ColVisibleEnd,
    ColVisibleSpikeStart,
    ColVisibleSpikeEnd,
    ColTimelineVerticalRange,
    ColSignalEnergyVerticalRange,
    ColTimelineStart,
    ColTimelineEnd,
    ColTimespikeStart,
    ColTimespikeEnd, // 60
    ColSpikeStart,
    ColSpikeEnd,
    ColElectrode,
    ColConnector,
    ColPin,
    ColLabel,
    ColFileCutoffFreq,
    ColOrder,
    ColType,
    ColCDFileInit, // 70
    ColSdFileInit,
    ColFeatures,
    ColUnits,
    ColClusteringMatrix,
    ColDetected,
    ColDisplayed,
    ColLastError,
    ColSeparators,
    ColChangeCounter,
    ChannelColumnCount // 80
};

// Column 0. States 2-4 are busy: the channel cannot be selected or edited.
enum ChannelState { StateIdle = 0, StateSelected = 1, StateDetecting = 2, StateSorting = 3, StateBusy = 4 };

// Column 8; the main window uses 3 for "no page" while nothing is open.
enum WizardPage { PageDetect = 0, PageSort = 1, PagePublish = 2, PageNone = 3 };

enum FeatureID {
    FeaturePca1 = 0, // principal components 1-10 are 0-9
    FeaturePeakValue = 10,
    FeatureValleyValue,
    FeatureTimeToMax,
    FeatureTimeToMin,
    FeatureArea,
    FeaturePeakFWHM,
    FeatureValleyFWHM,
    FeatureTime // a plot axis only, never a sort feature
};

enum SortMethod { SortKmeans = 0, SortNNearestNeighbors, SortTDistributionEM, SortTemplate, SortValleySeeking, SortNone };

enum GLWidgetState { GLRotate = 0, GLEdit = 1, GLClusters = 2 };

// Kind of line or range carried by sliderChanged; the plot views add values of their own.
enum SliderType { SliderT1 = 2, SliderT2 = 3, SliderTEnergy = 4, SliderWindows = 8 };

enum DisplayDataType { WaveformEnergyHistogram = 0, PeakHeightHistogram = 1 };

enum SpikeMoveReference { MoveFromStart = 0, MoveFromEnd = 1 };

// How ChannelConfigModel::moveCurrentSlice places the time window against the
// position on the Detect page; any other kind leaves the window where it is.
enum WindowPlacement { WindowAfterPosition = 2, WindowBeforePosition = 3 };

enum UnitOperation { UnitAssign = 0, UnitDelete = 1, UnitInvalidate = 2, UnitRevalidate = 3 };

// How a channel change leaves the model: a code that ChannelConfigModel::emitChannelEvent
// turns into one signal (or a dataChanged of one cell).
enum ChannelEvent {
    EventWizardPage = 0,
    EventSignalEnergyType = 1,
    EventSortFeatures = 2,
    EventViewFeatures = 3,
    EventVisibleUnits = 4,
    EventThreeDAxis = 5,
    EventTwoDAxis = 6,
    EventGlEditState = 7,
    EventFiltering = 8,
    EventThresholdType = 9,
    EventSlider = 10,
    EventNone = 11,
    EventCellChanged = 12,
    EventTimeRange = 13,
    EventSpikeTimeRange = 14,
    EventVerticalRange = 15,
    EventSpikeSlice = 16,
    EventTimeSlice = 17,
    EventSpikeSliceTimestamps = 18,
    EventDetectWaveforms = 19,
    EventSortWaveforms = 20,
    EventChannelState = 21,
    EventSpikesInitialized = 22,
    EventFeatures = 23,
    EventUnits = 24,
    EventCorrelograms = 25,
    EventClusteringTendency = 26,
    EventWaveformSelection = 27,
    EventWaveformEditMode = 28,
    EventError = 29,
    EventUpdatePca = 30,
    EventClearSelection = 31,
    EventChannelSelection = 32
};

// How a column's value is stored and shown (see ChannelData::data).
enum class ColumnForm : char {
    Unsigned, // U: unsigned 64-bit, shown as decimal text
    Signed,   // S: signed 64-bit
    Bool,     // B: shown "true"/"false", raw 0/1
    Double,   // D: shown with six digits after the point
    Enum,     // E: index into the column's value-name list
    Text,     // T
    List,     // L: list of texts under every role
    Special   // X: a column-specific value
};

// Group of a column's element in the editing-session file, in the order the
// groups are written; NotStored for a column the file does not hold.
enum class XmlGroup : char {
    General,
    State,
    Preprocessing,
    ThresholdData,
    WaveformDuration,
    SortingData,
    FeaturesData,
    WaveformEditing,
    Nev,
    TimelineCont,
    TimelineBackend,
    Nsx,
    NotStored
};

// How a column's element text is written and read.
enum class XmlKind : char {
    U64,        // unsigned decimal
    U64ReadS64, // unsigned decimal, read as a signed one (a negative one as 0)
    S64,
    S32,        // an enumerated column, written as its number
    Bool,       // "1" or "0"
    Double,     // six significant digits
    Text,
    Compound    // a list, a map or lines: an element of its own
};

struct ColumnXml
{
    XmlGroup group;
    char slot;          // place of the element in its group, from 0
    XmlKind kind;
    bool inParameters;  // also written to a parameter file
};

// One row of the column table.
struct ColumnInfo
{
    ChannelColumn column;
    const char *title;
    const char *element;        // XML element name
    ColumnForm form;
    double defaultValue;        // of a new channel; U, S, B, D, E and Sort Features only
    bool selectionWide;         // merged over and applied to every selected channel
    bool tableHidden;           // not shown by the channel table
    const QStringList *valueNames; // enumerated columns; null for the others
    ColumnXml xml;
};

// The table row of a column 0-79; a number outside that range gives the row
// of column 0.
const ColumnInfo &columnInfo(int column);
// Element name of an XML group, and whether a parameter file holds the group.
const char *xmlGroupName(XmlGroup group);
bool xmlGroupInParameters(XmlGroup group);

extern const QStringList columnTitles;
extern const QStringList pageNames;
extern const QStringList filterNames;
extern const QStringList signalEnergyNames;
extern const QStringList thresholdNames;
extern const QStringList featureNames;
extern const QStringList sortMethodNames;
extern const QStringList glEditStateNames;
extern const QStringList alignmentNames;
extern const QStringList editModeNames;
extern const QSet<int> selectionWideColumns;
extern const QSet<int> tableHiddenColumns;

// The form of a column; Special for a number outside 0-79.
ColumnForm columnForm(int column);
// The value-name list of an enumerated column; an empty list for any other column.
const QStringList &columnValueNames(int column);

Q_DECLARE_METATYPE(ChannelColumn)
Q_DECLARE_METATYPE(ChannelState)
Q_DECLARE_METATYPE(WizardPage)
Q_DECLARE_METATYPE(FeatureID)
Q_DECLARE_METATYPE(SortMethod)
Q_DECLARE_METATYPE(GLWidgetState)
Q_DECLARE_METATYPE(SliderType)
Q_DECLARE_METATYPE(DisplayDataType)
Q_DECLARE_METATYPE(SpikeMoveReference)
Q_DECLARE_METATYPE(UnitOperation)

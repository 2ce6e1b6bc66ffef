/*
 * Describes every channel column in one compile-time table: its title, session-file element name,
 * value form, the names of its enum values and its group, slot and kind in the session file. The
 * rest derives from that table, such as the title list and the sets of columns whose row sets a
 * given flag, computed once at static initialization. A static_assert ties the table to
 * ChannelColumn order, so the lookups index it by column number directly. Those lookups answer a
 * column outside the range with row 0, the Special form or an empty list. Two further functions
 * give each storage group's element name and whether it is one of the six groups counted as
 * parameters.
 */
#include "model/ChannelColumn.h"

// The QStringList globals below are the value-name lists that the Enum rows of the table point to
// by address; columnValueNames returns them by reference. Each row holds a pointer, not a copy, so
// changing a list here changes every column that points at it.
const QStringList pageNames = {QStringLiteral("Detect"), QStringLiteral("Sort"), QStringLiteral("Publish")};

// Read only by the HP Filter row.
const QStringList filterNames = {QStringLiteral("None"), QStringLiteral("Butterworth"), QStringLiteral("Chebyshev1"),
                                 QStringLiteral("Bessel")};

// Read only by the SE row; it holds five names.
const QStringList signalEnergyNames = {QStringLiteral("None"), QStringLiteral("SignalEnergy"),
                                       QStringLiteral("NonLinearSignalEnergy"), QStringLiteral("SignedSignalEnergy"),
                                       QStringLiteral("Template")};

// Read only by the Threshold row; it holds five names.
const QStringList thresholdNames = {QStringLiteral("Single"), QStringLiteral("Dual"), QStringLiteral("NoiseRMS"),
                                    QStringLiteral("Energy"), QStringLiteral("None")};

// Shared by all five axis rows, the three 3D axes and the two 2D axes, so every axis offers the
// same 18 names: ten numbered PCA entries followed by eight others.
const QStringList featureNames = {
    QStringLiteral("PCA 1"),     QStringLiteral("PCA 2"),       QStringLiteral("PCA 3"),     QStringLiteral("PCA 4"),
    QStringLiteral("PCA 5"),     QStringLiteral("PCA 6"),       QStringLiteral("PCA 7"),     QStringLiteral("PCA 8"),
    QStringLiteral("PCA 9"),     QStringLiteral("PCA 10"),      QStringLiteral("PeakValue"), QStringLiteral("ValleyValue"),
    QStringLiteral("TimeToMax"), QStringLiteral("TimeToMin"),   QStringLiteral("Area"),      QStringLiteral("PeakFWHM"),
    QStringLiteral("ValleyFWHM"), QStringLiteral("Time")};

// Read only by the Sort Method row; it holds six names.
const QStringList sortMethodNames = {QStringLiteral("Kmeans"),   QStringLiteral("NNearestNeighbors"),
                                     QStringLiteral("TDistributionEM"), QStringLiteral("Template"),
                                     QStringLiteral("ValleySeeking"), QStringLiteral("None")};

// Read only by the 3D Edit State row.
const QStringList glEditStateNames = {QStringLiteral("Rotate"), QStringLiteral("Edit"), QStringLiteral("Clusters")};

// Read only by the Waveform Alignment row.
const QStringList alignmentNames = {QStringLiteral("Original"), QStringLiteral("Global Min"),
                                    QStringLiteral("Global Max")};

// Read only by the Edit Mode row.
const QStringList editModeNames = {QStringLiteral("Select"), QStringLiteral("Lines")};

namespace {

// Every column once, in column order. The element name is the title with
// blanks as "_", "2" as "Two" and "3" as "Three"; the session file's element
// order within a group is the slot.
constexpr ColumnInfo table[] = {
    {ColState, "", "", ColumnForm::Special, 0, false, false, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColName, "Name", "Name", ColumnForm::Text, 0, false, false, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColWaveforms, "Waveforms", "Waveforms", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::State, 1, XmlKind::U64, false}},
    {ColUnitCount, "  Units  ", "__Units__", ColumnForm::Special, 0, false, false, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColInterval, "Interval", "Interval", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColStart, "Start", "Start", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::General, 0, XmlKind::U64ReadS64, false}},
    {ColEnd, "End", "End", ColumnForm::Unsigned, 200, false, false, nullptr,
     {XmlGroup::General, 1, XmlKind::U64ReadS64, false}},
    {ColSamples, "Samples", "Samples", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::State, 0, XmlKind::U64ReadS64, false}},
    {ColPage, "Page", "Page", ColumnForm::Enum, 0, true, true, &pageNames,
     {XmlGroup::State, 2, XmlKind::S32, false}},
    {ColSampleRate, "Sample Rate", "Sample_Rate", ColumnForm::Unsigned, 30000, false, false, nullptr,
     {XmlGroup::State, 3, XmlKind::U64, false}},
    {ColHpFilter, "HP Filter", "HP_Filter", ColumnForm::Enum, 1, true, false, &filterNames,
     {XmlGroup::Preprocessing, 0, XmlKind::S32, true}},
    {ColHpOrder, "HP Order", "HP_Order", ColumnForm::Unsigned, 4, true, false, nullptr,
     {XmlGroup::Preprocessing, 1, XmlKind::U64, true}},
    {ColCutoffFreq, "Cutoff Freq", "Cutoff_Freq", ColumnForm::Unsigned, 250, true, false, nullptr,
     {XmlGroup::Preprocessing, 2, XmlKind::U64, true}},
    {ColMaxCutoffFreq, "Max Cutoff Freq", "Max_Cutoff_Freq", ColumnForm::Unsigned, 250, false, false, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColSe, "SE", "SE", ColumnForm::Enum, 0, true, false, &signalEnergyNames,
     {XmlGroup::Preprocessing, 3, XmlKind::S32, true}},
    {ColSeWidth, "SE Width", "SE_Width", ColumnForm::Unsigned, 15, true, false, nullptr,
     {XmlGroup::Preprocessing, 4, XmlKind::U64, true}},
    {ColArtifacts, "Artifacts", "Artifacts", ColumnForm::Bool, 0, true, true, nullptr,
     {XmlGroup::Preprocessing, 5, XmlKind::Bool, true}},
    {ColThreshold, "Threshold", "Threshold", ColumnForm::Enum, 0, true, false, &thresholdNames,
     {XmlGroup::ThresholdData, 0, XmlKind::S32, true}},
    {ColSymetrical, "Symetrical", "Symetrical", ColumnForm::Bool, 0, true, false, nullptr,
     {XmlGroup::ThresholdData, 1, XmlKind::Bool, true}},
    {ColRmsMult, "RMS Mult", "RMS_Mult", ColumnForm::Double, 3.75, true, false, nullptr,
     {XmlGroup::ThresholdData, 2, XmlKind::Double, true}},
    {ColT1, "T 1", "T_1", ColumnForm::Signed, 0, true, false, nullptr,
     {XmlGroup::ThresholdData, 3, XmlKind::S64, true}},
    {ColT2, "T 2", "T_Two", ColumnForm::Signed, 0, true, false, nullptr,
     {XmlGroup::ThresholdData, 4, XmlKind::S64, true}},
    {ColTEnergy, "T Energy", "T_Energy", ColumnForm::Signed, 20000, true, false, nullptr,
     {XmlGroup::ThresholdData, 5, XmlKind::S64, true}},
    {ColT1Set, "T1Set", "T1Set", ColumnForm::Bool, 0, false, true, nullptr,
     {XmlGroup::ThresholdData, 6, XmlKind::Bool, true}},
    {ColT2Set, "T2Set", "TTwoSet", ColumnForm::Bool, 0, false, true, nullptr,
     {XmlGroup::ThresholdData, 7, XmlKind::Bool, true}},
    {ColTESet, "TESet", "TESet", ColumnForm::Bool, 0, false, true, nullptr,
     {XmlGroup::ThresholdData, 8, XmlKind::Bool, true}},
    {ColPrethreshold, "Prethreshold", "Prethreshold", ColumnForm::Unsigned, 333, true, false, nullptr,
     {XmlGroup::WaveformDuration, 0, XmlKind::U64, true}},
    {ColWfLength, "WF Length", "WF_Length", ColumnForm::Unsigned, 1600, true, false, nullptr,
     {XmlGroup::WaveformDuration, 1, XmlKind::U64, true}},
    {ColRefractoryPeriod, "Refractory Period", "Refractory_Period", ColumnForm::Unsigned, 1000, true, false, nullptr,
     {XmlGroup::WaveformDuration, 2, XmlKind::U64, true}},
    {ColSortFeatures, "Sort Features", "Sort_Features", ColumnForm::Special, 7, true, true, nullptr,
     {XmlGroup::FeaturesData, 0, XmlKind::U64, true}},
    {ColFeatureVsFeature, "Feature vs Feature", "Feature_vs_Feature", ColumnForm::Special, 0, true, true, nullptr,
     {XmlGroup::FeaturesData, 1, XmlKind::Compound, false}},
    {ColSortMethod, "Sort Method", "Sort_Method", ColumnForm::Enum, 0, true, false, &sortMethodNames,
     {XmlGroup::SortingData, 0, XmlKind::S32, true}},
    {ColThreeDX, "3D x-axis", "ThreeD_x-axis", ColumnForm::Enum, 0, true, false, &featureNames,
     {XmlGroup::FeaturesData, 2, XmlKind::S32, false}},
    {ColThreeDY, "3D y-axis", "ThreeD_y-axis", ColumnForm::Enum, 1, true, false, &featureNames,
     {XmlGroup::FeaturesData, 3, XmlKind::S32, false}},
    {ColThreeDZ, "3D z-axis", "ThreeD_z-axis", ColumnForm::Enum, 2, true, false, &featureNames,
     {XmlGroup::FeaturesData, 4, XmlKind::S32, false}},
    {ColThreeDEditState, "3D Edit State", "ThreeD_Edit_State", ColumnForm::Enum, 0, true, true, &glEditStateNames,
     {XmlGroup::FeaturesData, 5, XmlKind::S32, false}},
    {ColTwoDX, "2D x-axis", "TwoD_x-axis", ColumnForm::Enum, 0, true, false, &featureNames,
     {XmlGroup::FeaturesData, 6, XmlKind::S32, false}},
    {ColTwoDY, "2D y-axis", "TwoD_y-axis", ColumnForm::Enum, 1, true, false, &featureNames,
     {XmlGroup::FeaturesData, 7, XmlKind::S32, false}},
    {ColNbrUnitsToSort, "Nbr Units to Sort", "Nbr_Units_to_Sort", ColumnForm::Unsigned, 2, true, false, nullptr,
     {XmlGroup::SortingData, 1, XmlKind::U64, true}},
    {ColPenaltyFactor, "Penalty Factor", "Penalty_Factor", ColumnForm::Double, 1.0, true, false, nullptr,
     {XmlGroup::SortingData, 2, XmlKind::Double, true}},
    {ColCentroids, "centroids", "centroids", ColumnForm::Special, 0, true, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColWaveformAlignment, "Waveform Alignment", "Waveform_Alignment", ColumnForm::Enum, 0, false, false, &alignmentNames,
     {XmlGroup::WaveformEditing, 0, XmlKind::S32, false}},
    {ColMaxShift, "Max Shift", "Max_Shift", ColumnForm::Unsigned, 1, false, false, nullptr,
     {XmlGroup::WaveformEditing, 1, XmlKind::U64, false}},
    {ColUnitsAligned, "Units Aligned", "Units_Aligned", ColumnForm::List, 0, false, true, nullptr,
     {XmlGroup::WaveformEditing, 2, XmlKind::Compound, false}},
    {ColUnitsVisible, "Units Visible", "Units_Visible", ColumnForm::Special, 0, false, true, nullptr,
     {XmlGroup::WaveformEditing, 3, XmlKind::Compound, false}},
    {ColEditLines, "Edit Lines", "Edit_Lines", ColumnForm::Special, 0, false, true, nullptr,
     {XmlGroup::WaveformEditing, 4, XmlKind::Compound, false}},
    {ColEditBoxes, "Edit Boxes", "Edit_Boxes", ColumnForm::Special, 0, false, true, nullptr,
     {XmlGroup::WaveformEditing, 5, XmlKind::Compound, false}},
    {ColEditMode, "Edit Mode", "Edit_Mode", ColumnForm::Enum, 0, false, true, &editModeNames,
     {XmlGroup::WaveformEditing, 6, XmlKind::S32, false}},
    {ColValidWaveforms, "Valid Waveforms", "Valid_Waveforms", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nev, 0, XmlKind::U64, false}},
    {ColInvalidWaveforms, "Invalid Waveforms", "Invalid_Waveforms", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nev, 1, XmlKind::U64, false}},
    {ColSamplesPerWaveform, "Samples per Waveform", "Samples_per_Waveform", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nev, 2, XmlKind::U64, false}},
    {ColVisibleStart, "visible Start", "visible_Start", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineCont, 0, XmlKind::U64, false}},
    {ColVisibleEnd, "Visible End", "Visible_End", ColumnForm::Unsigned, 3600000, false, true, nullptr,
     {XmlGroup::TimelineCont, 1, XmlKind::U64, false}},
    {ColVisibleSpikeStart, "visible Spike Start", "visible_Spike_Start", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineCont, 2, XmlKind::U64, false}},
    {ColVisibleSpikeEnd, "Visible Spike End", "Visible_Spike_End", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineCont, 3, XmlKind::U64, false}},
    {ColTimelineVerticalRange, "Timeline Vertical Range", "Timeline_Vertical_Range", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineCont, 4, XmlKind::U64, false}},
    {ColSignalEnergyVerticalRange, "Signal Energy Vertical Range", "Signal_Energy_Vertical_Range", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineCont, 5, XmlKind::U64, false}},
    {ColTimelineStart, "Timeline Start", "Timeline_Start", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineBackend, 0, XmlKind::U64, false}},
    {ColTimelineEnd, "Timeline End", "Timeline_End", ColumnForm::Unsigned, 3600000, false, true, nullptr,
     {XmlGroup::TimelineBackend, 1, XmlKind::U64, false}},
    {ColTimespikeStart, "Timespike Start", "Timespike_Start", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineBackend, 2, XmlKind::U64, false}},
    {ColTimespikeEnd, "Timespike End", "Timespike_End", ColumnForm::Unsigned, 3600000, false, true, nullptr,
     {XmlGroup::TimelineBackend, 3, XmlKind::U64, false}},
    {ColSpikeStart, "Spike Start", "Spike_Start", ColumnForm::Unsigned, 0, false, true, nullptr,
     {XmlGroup::TimelineBackend, 4, XmlKind::U64, false}},
    {ColSpikeEnd, "Spike End", "Spike_End", ColumnForm::Unsigned, 10000, false, true, nullptr,
     {XmlGroup::TimelineBackend, 5, XmlKind::U64, false}},
    {ColElectrode, "Electrode", "Electrode", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nsx, 0, XmlKind::U64, false}},
    {ColConnector, "Connector", "Connector", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nsx, 1, XmlKind::U64, false}},
    {ColPin, "Pin", "Pin", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nsx, 2, XmlKind::U64, false}},
    {ColLabel, "Label", "Label", ColumnForm::Text, 0, true, true, nullptr,
     {XmlGroup::Nsx, 3, XmlKind::Text, true}},
    {ColFileCutoffFreq, "File Cutoff Freq", "File_Cutoff_Freq", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nsx, 4, XmlKind::U64, false}},
    {ColOrder, "Order", "Order", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nsx, 5, XmlKind::U64, false}},
    {ColType, "Type", "Type", ColumnForm::Unsigned, 0, false, false, nullptr,
     {XmlGroup::Nsx, 6, XmlKind::U64, false}},
    {ColCDFileInit, "CDFile Init", "CDFile_Init", ColumnForm::Bool, 0, true, true, nullptr,
     {XmlGroup::Nsx, 7, XmlKind::Bool, false}},
    {ColSdFileInit, "SdFile Init", "SdFile_Init", ColumnForm::Bool, 0, true, true, nullptr,
     {XmlGroup::Nsx, 8, XmlKind::Bool, false}},
    {ColFeatures, "Features", "Features", ColumnForm::Special, 0, true, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColUnits, "Units", "Units", ColumnForm::Special, 0, true, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColClusteringMatrix, "Clustering Matrix", "Clustering_Matrix", ColumnForm::Special, 0, true, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColDetected, "Detected", "Detected", ColumnForm::Bool, 0, false, true, nullptr,
     {XmlGroup::WaveformDuration, 3, XmlKind::Bool, true}},
    {ColDisplayed, "Displayed", "Displayed", ColumnForm::Bool, 0, false, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColLastError, "Last Error", "Last_Error", ColumnForm::Text, 0, true, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColSeparators, "Separators", "Separators", ColumnForm::List, 0, false, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
    {ColChangeCounter, "Change Counter", "Change_Counter", ColumnForm::Special, 0, true, true, nullptr,
     {XmlGroup::NotStored, 0, XmlKind::Compound, false}},
};

// Evaluated at compile time: the table must have exactly ChannelColumnCount rows, and row c must
// describe column c. That lets columnInfo, columnForm and columnValueNames index the table by
// column number without searching.
constexpr bool inColumnOrder()
{
    // A row left out or added changes the count, so a table one row short of ChannelColumnCount
    // fails here before the per-row test runs.
    if (sizeof(table) / sizeof(table[0]) != ChannelColumnCount)
        return false;
    // Catches rows that are all present but swapped: if the End row stood before the Start row,
    // table[5].column would be ColEnd rather than ColStart, and the test fails.
    for (int c = 0; c < ChannelColumnCount; ++c)
        if (table[c].column != c)
            return false;
    return true;
}
// A table edit that breaks either rule stops the build, rather than letting lookups return another
// column's row at run time.
static_assert(inColumnOrder(), "one table row per column, in ChannelColumn order");

// Builds the titles in table order, which the check above makes column order, so entry c is the
// title of column c. ColState's entry is an empty string, and ColUnitCount's keeps its padding
// blanks.
QStringList titles()
{
    QStringList list;
    for (const ColumnInfo &info : table)
        list << QString::fromLatin1(info.title);
    return list;
}

// Collects the columns whose row has the given bool member set. The pointer to member lets one
// function serve every flag; the caller names the member, as the selectionWide and tableHidden
// sets below do.
QSet<int> columnsWhere(bool ColumnInfo::*flag)
{
    QSet<int> set;
    // info.*flag reads that chosen member from each row in turn.
    for (const ColumnInfo &info : table)
        if (info.*flag)
            set.insert(info.column);
    return set;
}

} // namespace

// Built once during static initialization from the table and never changed; it has
// ChannelColumnCount entries, one per column in column order.
const QStringList columnTitles = titles();
// The columns whose row sets selectionWide, and below those that set tableHidden. Being sets, they
// answer membership but keep no column order.
const QSet<int> selectionWideColumns = columnsWhere(&ColumnInfo::selectionWide);
const QSet<int> tableHiddenColumns = columnsWhere(&ColumnInfo::tableHidden);

// Returns the row of a column. A column outside 0 to ChannelColumnCount - 1, such as -1, gets row
// 0, the ColState row, rather than reading outside the table.
const ColumnInfo &columnInfo(int column)
{
    return table[column >= 0 && column < ChannelColumnCount ? column : 0];
}

// Element name of a storage group, taken by the group's numeric value. The list must therefore
// follow the XmlGroup declaration order, and the caller must pass a declared group, since no range
// test is made.
const char *xmlGroupName(XmlGroup group)
{
    // Element names differ from the enumerator spelling, as Threshold_Data and NSX show, so they
    // are listed here rather than built from the enumerator names. The last name is empty.
    static const char *const names[] = {"General",         "State",           "Preprocessing",   "Threshold_Data",
                                        "Waveform_Duration", "Sorting_Data",  "Features_Data",   "Waveform_Editing",
                                        "NEV",             "Timeline_Cont",   "Timeline_Backend", "NSX",
                                        ""};
    return names[int(group)];
}

// True for six groups: Preprocessing, ThresholdData, WaveformDuration, SortingData, FeaturesData
// and Nsx. Every other group, including General, State, WaveformEditing, Nev, the two timeline
// groups and NotStored, gives false.
bool xmlGroupInParameters(XmlGroup group)
{
    switch (group) {
    case XmlGroup::Preprocessing:
    case XmlGroup::ThresholdData:
    case XmlGroup::WaveformDuration:
    case XmlGroup::SortingData:
    case XmlGroup::FeaturesData:
    case XmlGroup::Nsx: return true;
    // default also answers false for any group not named in a case above.
    default: return false;
    }
}

// Form of a column, read from its table row. A column outside the range reports Special, the same
// form the ColState row has.
ColumnForm columnForm(int column)
{
    if (column < 0 || column >= ChannelColumnCount)
        return ColumnForm::Special;
    return table[column].form;
}

// Value names of an Enum column: the list its row points to. A column outside the range gets an
// empty list, and so does a row whose pointer is nullptr, which in this table is every row whose
// form is not Enum.
const QStringList &columnValueNames(int column)
{
    // A function-local static, so the returned reference stays valid after the call. The named
    // lists are globals and live as long.
    static const QStringList none;
    if (column < 0 || column >= ChannelColumnCount || !table[column].valueNames)
        return none;
    return *table[column].valueNames;
}

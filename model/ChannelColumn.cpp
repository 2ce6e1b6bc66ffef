#include "model/ChannelColumn.h"

const QStringList columnTitles = {
    QString(), // 0: the channel state has no title
    QStringLiteral("Name"),
    QStringLiteral("Waveforms"),
    QStringLiteral("  Units  "),
    QStringLiteral("Interval"),
    QStringLiteral("Start"),
    QStringLiteral("End"),
    QStringLiteral("Samples"),
    QStringLiteral("Page"),
    QStringLiteral("Sample Rate"),
    QStringLiteral("HP Filter"),
    QStringLiteral("HP Order"),
    QStringLiteral("Cutoff Freq"),
    QStringLiteral("Max Cutoff Freq"),
    QStringLiteral("SE"),
    QStringLiteral("SE Width"),
    QStringLiteral("Artifacts"),
    QStringLiteral("Threshold"),
    QStringLiteral("Symetrical"),
    QStringLiteral("RMS Mult"),
    QStringLiteral("T 1"),
    QStringLiteral("T 2"),
    QStringLiteral("T Energy"),
    QStringLiteral("T1Set"),
    QStringLiteral("T2Set"),
    QStringLiteral("TESet"),
    QStringLiteral("Prethreshold"),
    QStringLiteral("WF Length"),
    QStringLiteral("Refractory Period"),
    QStringLiteral("Sort Features"),
    QStringLiteral("Feature vs Feature"),
    QStringLiteral("Sort Method"),
    QStringLiteral("3D x-axis"),
    QStringLiteral("3D y-axis"),
    QStringLiteral("3D z-axis"),
    QStringLiteral("3D Edit State"),
    QStringLiteral("2D x-axis"),
    QStringLiteral("2D y-axis"),
    QStringLiteral("Nbr Units to Sort"),
    QStringLiteral("Penalty Factor"),
    QStringLiteral("centroids"),
    QStringLiteral("Waveform Alignment"),
    QStringLiteral("Max Shift"),
    QStringLiteral("Units Aligned"),
    QStringLiteral("Units Visible"),
    QStringLiteral("Edit Lines"),
    QStringLiteral("Edit Boxes"),
    QStringLiteral("Edit Mode"),
    QStringLiteral("Valid Waveforms"),
    QStringLiteral("Invalid Waveforms"),
    QStringLiteral("Samples per Waveform"),
    QStringLiteral("visible Start"),
    QStringLiteral("Visible End"),
    QStringLiteral("visible Spike Start"),
    QStringLiteral("Visible Spike End"),
    QStringLiteral("Timeline Vertical Range"),
    QStringLiteral("Signal Energy Vertical Range"),
    QStringLiteral("Timeline Start"),
    QStringLiteral("Timeline End"),
    QStringLiteral("Timespike Start"),
    QStringLiteral("Timespike End"),
    QStringLiteral("Spike Start"),
    QStringLiteral("Spike End"),
    QStringLiteral("Electrode"),
    QStringLiteral("Connector"),
    QStringLiteral("Pin"),
    QStringLiteral("Label"),
    QStringLiteral("File Cutoff Freq"),
    QStringLiteral("Order"),
    QStringLiteral("Type"),
    QStringLiteral("CDFile Init"),
    QStringLiteral("SdFile Init"),
    QStringLiteral("Features"),
    QStringLiteral("Units"),
    QStringLiteral("Clustering Matrix"),
    QStringLiteral("Detected"),
    QStringLiteral("Displayed"),
    QStringLiteral("Last Error"),
    QStringLiteral("Separators"),
    QStringLiteral("Change Counter"),
};

const QStringList pageNames = {QStringLiteral("Detect"), QStringLiteral("Sort"), QStringLiteral("Publish")};

const QStringList filterNames = {QStringLiteral("None"), QStringLiteral("Butterworth"), QStringLiteral("Chebyshev1"),
                                 QStringLiteral("Bessel")};

const QStringList signalEnergyNames = {QStringLiteral("None"), QStringLiteral("SignalEnergy"),
                                       QStringLiteral("NonLinearSignalEnergy"), QStringLiteral("SignedSignalEnergy"),
                                       QStringLiteral("Template")};

const QStringList thresholdNames = {QStringLiteral("Single"), QStringLiteral("Dual"), QStringLiteral("NoiseRMS"),
                                    QStringLiteral("Energy"), QStringLiteral("None")};

const QStringList featureNames = {
    QStringLiteral("PCA 1"),     QStringLiteral("PCA 2"),       QStringLiteral("PCA 3"),     QStringLiteral("PCA 4"),
    QStringLiteral("PCA 5"),     QStringLiteral("PCA 6"),       QStringLiteral("PCA 7"),     QStringLiteral("PCA 8"),
    QStringLiteral("PCA 9"),     QStringLiteral("PCA 10"),      QStringLiteral("PeakValue"), QStringLiteral("ValleyValue"),
    QStringLiteral("TimeToMax"), QStringLiteral("TimeToMin"),   QStringLiteral("Area"),      QStringLiteral("PeakFWHM"),
    QStringLiteral("ValleyFWHM"), QStringLiteral("Time")};

const QStringList sortMethodNames = {QStringLiteral("Kmeans"),   QStringLiteral("NNearestNeighbors"),
                                     QStringLiteral("TDistributionEM"), QStringLiteral("Template"),
                                     QStringLiteral("ValleySeeking"), QStringLiteral("None")};

const QStringList glEditStateNames = {QStringLiteral("Rotate"), QStringLiteral("Edit"), QStringLiteral("Clusters")};

const QStringList alignmentNames = {QStringLiteral("Original"), QStringLiteral("Global Min"),
                                    QStringLiteral("Global Max")};

const QStringList editModeNames = {QStringLiteral("Select"), QStringLiteral("Lines")};

const QSet<int> selectionWideColumns = {8,  10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 26, 27, 28, 29, 30,
                                        31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 66, 70, 71, 72, 73, 74, 77, 79};

const QSet<int> tableHiddenColumns = {4,  8,  16, 23, 24, 25, 29, 30, 35, 40, 43, 44, 45, 46, 47, 51, 52, 53, 54,
                                      55, 56, 57, 58, 59, 60, 61, 62, 66, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};

ColumnForm columnForm(int column)
{
    // One letter per column 0-79: U S B D E T L X as in ColumnForm.
    static const char forms[] = "XTUXUUUUEU"  // 0-9
                                "EUUUEUBEBD"  // 10-19
                                "SSSBBBUUUX"  // 20-29
                                "XEEEEEEEUD"  // 30-39
                                "XEULXXXEUU"  // 40-49
                                "UUUUUUUUUU"  // 50-59
                                "UUUUUUTUUU"  // 60-69
                                "BBXXXBBTLX"; // 70-79
    static_assert(sizeof(forms) == ChannelColumnCount + 1, "one form per column");
    if (column < 0 || column >= ChannelColumnCount)
        return ColumnForm::Special;
    switch (forms[column]) {
    case 'U': return ColumnForm::Unsigned;
    case 'S': return ColumnForm::Signed;
    case 'B': return ColumnForm::Bool;
    case 'D': return ColumnForm::Double;
    case 'E': return ColumnForm::Enum;
    case 'T': return ColumnForm::Text;
    case 'L': return ColumnForm::List;
    default: return ColumnForm::Special;
    }
}

const QStringList &columnValueNames(int column)
{
    static const QStringList none;
    switch (column) {
    case ColPage: return pageNames;
    case ColHpFilter: return filterNames;
    case ColSe: return signalEnergyNames;
    case ColThreshold: return thresholdNames;
    case ColThreeDX:
    case ColThreeDY:
    case ColThreeDZ:
    case ColTwoDX:
    case ColTwoDY: return featureNames;
    case ColSortMethod: return sortMethodNames;
    case ColThreeDEditState: return glEditStateNames;
    case ColWaveformAlignment: return alignmentNames;
    case ColEditMode: return editModeNames;
    default: return none;
    }
}

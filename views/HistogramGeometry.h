// Geometry of the histogram plots apart from any window: the extent of the
// bars, their height, the statistics marks below the peak heights, which
// marks stay readable at a given spacing, the lag ticks of a correlogram and
// the units that get correlograms.
#pragma once

#include <QMap>
#include <QString>
#include <QVector>

namespace HistogramGeometry {

// The kinds of histogram item. Not the numbering of DisplayDataType, which
// counts the energy histogram first.
enum Kind { PeakHeights = 0, WaveformEnergy = 1, Correlogram = 2 };

struct Extent
{
    double left = 0;
    double right = 0;
};

// The x extent of n bins of a histogram of the kind over the values min to
// max. Peak heights: left = min x n / (max - min + 1) (bin i stands at
// left + i; a range without width counts as one bin per value, left = min);
// energy: 0 to n; correlogram: -(n / 2) to n / 2.
Extent extent(int kind, int n, double min, double max);

// The bars' height: 1.1 x the largest value (from 0 up; exactly 0 counts as 10).
double barHeight(const QVector<double> &values);

// The marks of the peak heights by integer x: mu at the mean, +-i sigma for
// i = 1 ... 6 while mean + i sigma lies left of sceneRight, written in the
// order mu, +1, -1, +2, -2, ... so a later mark replaces an earlier one at
// the same x. A deviation of 0 gives mu alone (every sigma mark would hide
// it); no marks without bins or with max below min.
QMap<int, QString> scaleMarks(int mean, int deviation, int min, int max, int n, double sceneLeft,
                              double sceneRight);

// Which labels at the ascending positions xs stay shown at the spacing:
// pairs from both ends towards the middle, a pair shown while its left label
// lies at least spacing right of the last shown left label and its right
// label more than spacing right of its left one.
QVector<bool> thinnedLabels(const QVector<double> &xs, double spacing);

// A tick every 50 ms from lagStart + 50 while below lagEnd, labelled with the
// number, the one at 0 with "0 ms".
QMap<int, QString> lagTicks(int lagStart, int lagEnd);

// The units that get correlograms, in grid order: unitNumbers ascending,
// without unsorted (0) and invalidated (-1) spikes.
QVector<int> correlogramUnits(QVector<int> unitNumbers);

} // namespace HistogramGeometry

// The Channel element of the editing-session and parameter files: a channel's
// columns in groups, its unit set (the Units element) and its edit lines.
//
// Values read from a file obey the rules an edit obeys: enumerations stay
// inside their value lists, thresholds inside the 32-bit range, the cut-off
// below the channel's maximum, waveform length and prethreshold inside the
// limits of the sampling rate, Units sizes below MaxUnitSamples and
// MaxUnits. Nothing here takes a lock or records an effect: callers hold the
// model's lock, or work on channels outside the model.
#pragma once

#include "model/ChannelColumn.h"

#include <QLineF>
#include <QVector>

class ChannelData;
class ChannelSortData;
class QXmlStreamReader;
class QXmlStreamWriter;

class ChannelXml
{
public:
    // How a column's value is written and read (the column table says which).
    using Kind = XmlKind;

    // Largest Units element read: samples per unit and number of units.
    static constexpr int MaxUnitSamples = 4096;
    static constexpr int MaxUnits = 1024;

    // Writes the channel's Channel element; a parameter file holds only the
    // detection and sorting settings and the label.
    static void write(QXmlStreamWriter &writer, const ChannelData &channel, bool parametersOnly);
    // Reads the Channel element the reader stands on (nothing for another
    // element) into the channel, then brings the values into their ranges.
    // Stops at the first XML error, which the reader keeps.
    static void read(QXmlStreamReader &reader, ChannelData &channel);

    // Stores the detection and sorting settings of source into target, inside
    // target's own cut-off and waveform limits; no setter runs and nothing is
    // announced. Max Cutoff Freq and Detected stay target's.
    static void copyParameters(ChannelData &target, const ChannelData &source);
    // Readies a channel made to read a parameter file: it keeps the file's
    // cut-off, waveform length and prethreshold as they are, for
    // copyParameters to fit them to the target's rate.
    static void prepareForParameters(ChannelData &channel);

    static void writeUnitsXml(QXmlStreamWriter &writer, const ChannelSortData &sortData);
    // On a Units element: prepares the unit set from its counts and reads the
    // units; a set of more than MaxUnitSamples samples or MaxUnits units, or
    // an element without both counts, is skipped and leaves no unit set.
    static void readUnitsXml(QXmlStreamReader &reader, ChannelSortData &sortData);

    // An element named name holding one "Line" per line.
    static void writeEditLinesXml(QXmlStreamWriter &writer, const QString &name, const QVector<QLineF> &lines);
    // On such an element: its lines (a missing or non-finite coordinate is 0).
    static QVector<QLineF> readEditLinesXml(QXmlStreamReader &reader);

private:
    static void writeValue(QXmlStreamWriter &writer, const ChannelData &channel, int column, Kind kind);
    static void storeValue(ChannelData &channel, int column, Kind kind, const QString &text);
    static void readCompound(QXmlStreamReader &reader, ChannelData &channel, int column);
    static void bringIntoRange(ChannelData &channel);
    // Cut-off, prethreshold and waveform length inside the channel's rate limits.
    static void fitToRate(ChannelData &channel);
};

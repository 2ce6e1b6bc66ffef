/*
 * Reads and writes a channel's Channel XML element using a table built once from the column table.
 * Each XmlGroup becomes an element, and its children are the columns placed in that group, ordered
 * by slot. Writing emits Name, then the groups, then session-only data: change counter, units,
 * separators and interval. Reading matches elements by name, stores text through typed field
 * pointers or the channel's setters, and then clamps everything in bringIntoRange. For parameter
 * files, prepareForParameters and copyParameters pass values between channels, and fitToRate
 * re-applies the target's rate limits.
 */
#include "model/ChannelXml.h"

#include "model/ChannelData.h"
#include "model/XmlValue.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <vector>

namespace {

typedef ChannelXml::Kind Kind;

// One child element of a group: the column it holds, how its text is converted, and whether a
// parameter file gets it.
struct Field
{
    int column;
    Kind kind;
    bool inParameters; // also written to a parameter file
};

// A group element: its tag, whether a parameter file includes the group at all, and its fields
// indexed by slot.
struct Group
{
    const char *name;
    bool inParameters;
    std::vector<Field> fields;
};

// The groups of a Channel element and their elements, in the order written,
// as the column table places them.
const std::vector<Group> &groups()
{
    // Built on first use. Every group before NotStored gets an entry, and each column lands at its
    // slot index, so the written order follows slots, not column numbers.
    static const std::vector<Group> table = [] {
        std::vector<Group> list;
        for (int g = 0; g < int(XmlGroup::NotStored); ++g) {
            const XmlGroup group = XmlGroup(g);
            Group entry{xmlGroupName(group), xmlGroupInParameters(group), {}};
            for (int c = 0; c < ChannelColumnCount; ++c) {
                const ColumnXml &x = columnInfo(c).xml;
                if (x.group != group)
                    continue;
                if (entry.fields.size() <= size_t(x.slot))
                    entry.fields.resize(size_t(x.slot) + 1);
                entry.fields[size_t(x.slot)] = Field{c, x.kind, x.inParameters};
            }
            list.push_back(std::move(entry));
        }
        return list;
    }();
    return table;
}

const QLatin1String kUnit("unit");
const QLatin1String kLine("Line");

// Linear search by tag. A nullptr makes read skip the element.
const Group *findGroup(const QStringRef &name)
{
    for (const Group &g : groups())
        if (name == QLatin1String(g.name))
            return &g;
    return nullptr;
}

// Compares with xmlTag of each field's column, so a file's tag must use that form (blanks as "_",
// digits spelled out).
const Field *findField(const Group &group, const QStringRef &name)
{
    for (const Field &f : group.fields)
        if (name == ChannelData::xmlTag(f.column))
            return &f;
    return nullptr;
}

// Thresholds are handled as 32-bit numbers; the range is symmetric so that a
// mirrored threshold still fits.
constexpr qint64 ThresholdLimit = 2147483647;

// The unit set's waveforms as "v0_v1_...".
QString joinValues(const arma::vec &values)
{
    // Each value goes through XmlValue::fromDouble. An empty vector gives an empty string.
    QStringList parts;
    parts.reserve(int(values.n_elem));
    for (double v : values)
        parts.append(XmlValue::fromDouble(v));
    return parts.join(QLatin1Char('_'));
}

// Stores the values of "v0_v1_..." into target from sample 0 on; values
// beyond its length are ignored, samples without one keep theirs.
void splitValues(const QString &text, arma::vec &target)
{
    // Example with a target of length 3: "1_2" sets samples 0 and 1, then finds no further "_" and
    // returns, so sample 2 keeps its value. With "1_2_3_4" the loop ends after three values and
    // "4" is never read.
    int from = 0;
    for (arma::uword i = 0; i < target.n_elem; ++i) {
        const int end = text.indexOf(QLatin1Char('_'), from);
        target[i] = XmlValue::toDouble(text.mid(from, end < 0 ? -1 : end - from));
        if (end < 0)
            return;
        from = end + 1;
    }
}

// Parsed as a float. Text that does not parse, or gives a value that is not finite, becomes 0.
double coordinate(const QString &text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? double(v) : 0.0;
}

// Takes x1, y1, x2 and y2 in any order. A missing one stays 0, a repeated one overwrites the
// earlier value, and unknown children are skipped.
QLineF readLine(QXmlStreamReader &reader)
{
    double c[4] = {0, 0, 0, 0};
    static const char *const names[4] = {"x1", "y1", "x2", "y2"};
    while (reader.readNextStartElement()) {
        int k = 0;
        while (k < 4 && reader.name() != QLatin1String(names[k]))
            ++k;
        if (k < 4)
            c[k] = coordinate(XmlValue::readText(reader));
        else
            reader.skipCurrentElement();
    }
    return QLineF(c[0], c[1], c[2], c[3]);
}

} // namespace

// ---- writing ----------------------------------------------------------------

void ChannelXml::writeEditLinesXml(QXmlStreamWriter &writer, const QString &name, const QVector<QLineF> &lines)
{
    // An empty list still writes the named element with no Line children.
    writer.writeStartElement(name);
    for (const QLineF &line : lines) {
        writer.writeStartElement(kLine);
        writer.writeTextElement(QStringLiteral("x1"), XmlValue::fromDouble(line.x1()));
        writer.writeTextElement(QStringLiteral("y1"), XmlValue::fromDouble(line.y1()));
        writer.writeTextElement(QStringLiteral("x2"), XmlValue::fromDouble(line.x2()));
        writer.writeTextElement(QStringLiteral("y2"), XmlValue::fromDouble(line.y2()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void ChannelXml::writeUnitsXml(QXmlStreamWriter &writer, const ChannelSortData &sortData)
{
    // Writes nothing without a unit set, or when every record is numbered -1 or -2. numUnits
    // counts only the kept records, so it matches the unit children written.
    const UnitAccum units = sortData.units();
    if (!units)
        return;
    std::vector<UnitRecord> written;
    for (UnitRecord &r : units->records())
        if (r.unitNumber != -1 && r.unitNumber != -2)
            written.push_back(std::move(r));
    if (written.empty())
        return;
    // numSamples and numUnits come before any unit because readUnitsXml looks only for these two
    // and stops scanning once both are seen.
    writer.writeStartElement(QStringLiteral("Units"));
    writer.writeTextElement(QStringLiteral("numSamples"), QString::number(units->waveformLength()));
    writer.writeTextElement(QStringLiteral("numUnits"), QString::number(written.size()));
    for (const UnitRecord &r : written) {
        writer.writeStartElement(kUnit);
        writer.writeTextElement(QStringLiteral("avg"), joinValues(r.mean));
        writer.writeTextElement(QStringLiteral("SD"), joinValues(r.deviation));
        writer.writeTextElement(QStringLiteral("unitNumber"), QString::number(r.unitNumber));
        writer.writeTextElement(QStringLiteral("numWaveforms"), QString::number(r.waveforms));
        writer.writeTextElement(QStringLiteral("visible"), XmlValue::fromBool(r.visible));
        writeEditLinesXml(writer, QStringLiteral("lines"), r.lines);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Sort features live in a 32-bit field, so that column is widened here instead of being read
// through unsignedField.
void ChannelXml::writeValue(QXmlStreamWriter &writer, const ChannelData &c, int column, Kind kind)
{
    const QString tag = ChannelData::xmlTag(column);
    switch (kind) {
    case Kind::U64:
    case Kind::U64ReadS64:
        writer.writeTextElement(tag, QString::number(column == ColSortFeatures ? quint64(c.m_sortFeatures)
                                                                               : *c.unsignedField(column)));
        break;
    case Kind::S64: writer.writeTextElement(tag, QString::number(*c.signedField(column))); break;
    case Kind::S32: writer.writeTextElement(tag, QString::number(*c.enumField(column))); break;
    case Kind::Bool: writer.writeTextElement(tag, XmlValue::fromBool(*c.boolField(column))); break;
    case Kind::Double: writer.writeTextElement(tag, XmlValue::fromDouble(*c.doubleField(column))); break;
    case Kind::Text: writer.writeTextElement(tag, *c.textField(column)); break;
    case Kind::Compound:
        // An empty map writes no element. Reading then never reaches readCompound, and the map
        // keeps what it held.
        if (column == ColFeatureVsFeature) {
            if (c.m_featurePairs.isEmpty())
                break;
            writer.writeStartElement(tag);
            for (auto it = c.m_featurePairs.cbegin(); it != c.m_featurePairs.cend(); ++it) {
                writer.writeStartElement(QStringLiteral("Feature"));
                writer.writeTextElement(QStringLiteral("FeatureX"), it.key());
                writer.writeTextElement(QStringLiteral("FeatureY"), it.value().toString());
                writer.writeEndElement();
            }
            writer.writeEndElement();
        } else if (column == ColUnitsAligned || column == ColUnitsVisible) {
            const QStringList &units = column == ColUnitsAligned ? c.m_alignedUnits : c.m_savedVisibleUnits;
            XmlValue::writeList(writer, tag, kUnit, units);
        } else {
            // Any compound column other than ColEditLines is taken as the edit boxes. Either one
            // is written only when it holds lines.
            const EditLinesData &lines = column == ColEditLines ? c.m_editLines : c.m_editBoxes;
            if (lines.size() > 0)
                writeEditLinesXml(writer, tag, lines.lines());
        }
        break;
    }
}

// Name comes first, outside every group. In a parameter file a group not marked for parameters is
// skipped whole, and kept groups write only their parameter fields.
void ChannelXml::write(QXmlStreamWriter &writer, const ChannelData &c, bool parametersOnly)
{
    writer.writeStartElement(QStringLiteral("Channel"));
    writer.writeTextElement(QStringLiteral("Name"), c.m_name);
    for (const Group &group : groups()) {
        if (parametersOnly && !group.inParameters)
            continue;
        writer.writeStartElement(QLatin1String(group.name));
        for (const Field &f : group.fields)
            if (!parametersOnly || f.inParameters)
                writeValue(writer, c, f.column, f.kind);
        writer.writeEndElement();
    }
    // Session-only data. writeUnitsXml dereferences m_sortData, so the channel must own sort data
    // here.
    if (!parametersOnly) {
        writer.writeTextElement(QStringLiteral("Change_Counter"), QString::number(c.m_changeCounter));
        writeUnitsXml(writer, *c.m_sortData);
        if (!c.m_separators.isEmpty())
            XmlValue::writeList(writer, QStringLiteral("Separators"), QStringLiteral("sep"), c.m_separators);
        writer.writeTextElement(QStringLiteral("Interval"), QString::number(c.m_interval));
    }
    writer.writeEndElement();
}

// ---- reading ----------------------------------------------------------------

QVector<QLineF> ChannelXml::readEditLinesXml(QXmlStreamReader &reader)
{
    // Collects every Line child in file order.
    QVector<QLineF> lines;
    XmlValue::readChildren(reader, kLine, [&] { lines.append(readLine(reader)); });
    return lines;
}

// Reads the unit element the reader stands on; false when it names no unit.
static bool readUnit(QXmlStreamReader &reader, UnitRecord &record)
{
    // numbered turns true only once a unitNumber element is read. avg and SD fill vectors sized
    // when the record was built.
    bool numbered = false;
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("avg")) {
            splitValues(XmlValue::readText(reader), record.mean);
        } else if (name == QLatin1String("SD")) {
            splitValues(XmlValue::readText(reader), record.deviation);
        } else if (name == QLatin1String("unitNumber") || name == QLatin1String("numWaveforms")) {
            // Written as integers, read as numbers and truncated.
            const bool isNumber = name == QLatin1String("unitNumber");
            // Example: "7.9" becomes 7, "-5" is clamped to -2, and anything above the 32-bit
            // maximum becomes that maximum. A waveform count of -2 is then raised to 0.
            const double v = std::trunc(XmlValue::toDouble(XmlValue::readText(reader)));
            const qint32 n = qint32(qBound(-2.0, v, double(std::numeric_limits<qint32>::max())));
            if (isNumber) {
                record.unitNumber = n;
                numbered = true;
            } else {
                record.waveforms = qMax(0, n);
            }
        } else if (name == QLatin1String("visible")) {
            record.visible = XmlValue::toBool(XmlValue::readText(reader));
        } else if (name == QLatin1String("lines")) {
            record.lines = ChannelXml::readEditLinesXml(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    return numbered;
}

// Other children before the two counts are skipped. The scan stops once both are seen, leaving the
// unit children for readChildren.
void ChannelXml::readUnitsXml(QXmlStreamReader &reader, ChannelSortData &sortData)
{
    int samples = 0, count = 0;
    bool haveSamples = false, haveCount = false;
    while (!(haveSamples && haveCount) && reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("numSamples")) {
            samples = XmlValue::toS32(XmlValue::readText(reader));
            haveSamples = true;
        } else if (reader.name() == QLatin1String("numUnits")) {
            count = XmlValue::toS32(XmlValue::readText(reader));
            haveCount = true;
        } else {
            reader.skipCurrentElement();
        }
    }
    // When the loop ended without both counts, the reader is already at the end of Units. Only
    // when both were read but do not fit must the rest be skipped.
    const bool fits = samples >= 0 && samples <= MaxUnitSamples && count >= 0 && count <= MaxUnits;
    if (!haveSamples || !haveCount || !fits) {
        // Counts the set cannot take: the channel keeps no units.
        sortData.prepareUnits(0, 0);
        if (haveSamples && haveCount)
            reader.skipCurrentElement();
        return;
    }
    // A count of 0 leaves no set, which sends control to the skip below.
    sortData.prepareUnits(samples, count);
    const UnitAccum units = sortData.units();
    if (!units) {
        reader.skipCurrentElement();
        return;
    }
    // stored caps the accepted units at MaxUnits. Further units are still read, then dropped.
    int stored = 0;
    XmlValue::readChildren(reader, kUnit, [&] {
        // Sized to numSamples, so avg and SD values beyond that length are ignored by splitValues.
        UnitRecord record(samples);
        // A unit without a number stays free; a number that already has a
        // slot would give one unit two slots.
        if (!readUnit(reader, record) || record.unitNumber < -1 || stored >= MaxUnits
            || units->find(record.unitNumber))
            return;
        units->storeUnit(record);
        ++stored;
    });
}

// Replaces the column's previous value with what the element holds. A Feature lacking FeatureX or
// FeatureY stores an empty string in its place.
void ChannelXml::readCompound(QXmlStreamReader &reader, ChannelData &c, int column)
{
    if (column == ColFeatureVsFeature) {
        QVector<QPair<QString, QString>> read;
        XmlValue::readChildren(reader, QLatin1String("Feature"), [&] {
            QString x, y;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("FeatureX"))
                    x = XmlValue::readText(reader);
                else if (reader.name() == QLatin1String("FeatureY"))
                    y = XmlValue::readText(reader);
                else
                    reader.skipCurrentElement();
            }
            read.append({x, y});
        });
        // One key may carry several values. The map lists the values of a key
        // newest first: inserted last to first, they keep the file's order.
        QMultiMap<QString, QVariant> pairs;
        // Example: file pairs (a,1),(a,2) are inserted as (a,2) then (a,1), so the values of a
        // come out 1 then 2.
        for (int i = read.size() - 1; i >= 0; --i)
            pairs.insert(read[i].first, read[i].second);
        // An element with no Feature children clears the map.
        c.m_featurePairs = pairs;
    } else if (column == ColUnitsAligned) {
        c.m_alignedUnits = XmlValue::readList(reader, kUnit);
    } else if (column == ColUnitsVisible) {
        c.m_savedVisibleUnits = XmlValue::readList(reader, kUnit);
    } else {
        // Lines or boxes are cleared and rebuilt one line at a time through EditLinesData's own
        // append.
        EditLinesData &lines = column == ColEditLines ? c.m_editLines : c.m_editBoxes;
        const QVector<QLineF> read = readEditLinesXml(reader);
        lines.clear();
        for (const QLineF &line : read)
            lines.append(line);
    }
}

// Sample rate and cutoff go through their setters so the channel's rules apply. Sort features are
// capped at the 32-bit maximum and later masked by bringIntoRange.
void ChannelXml::storeValue(ChannelData &c, int column, Kind kind, const QString &text)
{
    switch (kind) {
    case Kind::U64:
        if (column == ColSampleRate)
            c.setSampleRate(XmlValue::toU64(text)); // 0 is ignored
        else if (column == ColCutoffFreq)
            c.setCutoff(XmlValue::toU64(text));
        else if (column == ColSortFeatures)
            c.m_sortFeatures = quint32(qMin<quint64>(XmlValue::toU64(text), 0xffffffffu));
        else
            *c.unsignedField(column) = XmlValue::toU64(text);
        break;
    // Kept in an unsigned field but parsed by the signed-text converter.
    case Kind::U64ReadS64: *c.unsignedField(column) = XmlValue::toU64FromS64(text); break;
    case Kind::S64: *c.signedField(column) = XmlValue::toS64(text); break;
    case Kind::S32: *c.enumField(column) = XmlValue::toS32(text); break;
    case Kind::Bool: *c.boolField(column) = XmlValue::toBool(text); break;
    case Kind::Double: *c.doubleField(column) = XmlValue::toDouble(text); break;
    case Kind::Text: *c.textField(column) = text; break;
    // read hands compound fields to readCompound, so storeValue does nothing for them.
    case Kind::Compound: break;
    }
}

// Returns at once unless the reader stands on a Channel start element. A repeated scalar element
// overwrites the earlier one, and unknown top-level children are skipped.
void ChannelXml::read(QXmlStreamReader &reader, ChannelData &c)
{
    if (!reader.isStartElement() || reader.name() != QLatin1String("Channel"))
        return;
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("Name")) {
            c.m_name = XmlValue::readText(reader);
        } else if (name == QLatin1String("Change_Counter")) {
            // Parsed as a signed 32-bit number and cast, so a negative value wraps to a large
            // counter.
            c.m_changeCounter = quint32(XmlValue::toS32(XmlValue::readText(reader)));
        } else if (name == QLatin1String("Interval")) {
            c.m_interval = XmlValue::toU64(XmlValue::readText(reader));
        } else if (name == QLatin1String("Units")) {
            readUnitsXml(reader, *c.m_sortData);
        } else if (name == QLatin1String("Separators")) {
            c.m_separators = XmlValue::readList(reader, QLatin1String("sep"));
        } else if (const Group *group = findGroup(name)) {
            // An element of a group is known only inside its own group.
            while (reader.readNextStartElement()) {
                const Field *f = findField(*group, reader.name());
                if (!f)
                    reader.skipCurrentElement();
                else if (f->kind == Kind::Compound)
                    readCompound(reader, c, f->column);
                else
                    storeValue(c, f->column, f->kind, XmlValue::readText(reader));
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // Clamping runs once after the whole element, so values read in any order are checked
    // together, such as the energy threshold against the signal energy mode.
    bringIntoRange(c);
}

// The cutoff and waveform limits depend on the sample rate already set, so this must follow any
// rate change.
void ChannelXml::fitToRate(ChannelData &c)
{
    c.setCutoff(c.m_cutoff);
    // The prethreshold first, so that it cannot stretch the waveform length
    // beyond the rate's limit; then again, inside the waveform length.
    c.limitPrethreshold(qint64(qMin<quint64>(c.m_prethreshold, quint64(ThresholdLimit))));
    // Capped to 32 bits because limitWaveformLength takes a quint32.
    c.limitWaveformLength(quint32(qMin<quint64>(c.m_waveformLength, 0xffffffffu)));
    // Uses the prethreshold left by the first call, now checked against the new waveform length.
    c.limitPrethreshold(qint64(c.m_prethreshold));
}

// Each S32 column is clamped to its value names; with four names, 5 becomes 3 and -1 becomes 0.
void ChannelXml::bringIntoRange(ChannelData &c)
{
    for (const Group &group : groups())
        for (const Field &f : group.fields)
            if (f.kind == Kind::S32) {
                int &v = *c.enumField(f.column);
                // Page 3 ("no page") is the main window's, never a channel's.
                v = qBound(0, v, columnValueNames(f.column).size() - 1);
            }
    // Filter order stays in 1..12 and energy width in 1..99. Thresholds stay within
    // ±ThresholdLimit.
    c.m_filterOrder = qBound<quint64>(1, c.m_filterOrder, 12);
    c.m_signalEnergyWidth = qBound<quint64>(1, c.m_signalEnergyWidth, 99);
    c.m_t1 = qBound(-ThresholdLimit, c.m_t1, ThresholdLimit);
    c.m_t2 = qBound(-ThresholdLimit, c.m_t2, ThresholdLimit);
    c.m_tEnergy = qBound(-ThresholdLimit, c.m_tEnergy, ThresholdLimit);
    // The energy threshold is positive, or non-zero for the signed energy.
    if (c.m_signalEnergy == 3 ? c.m_tEnergy == 0 : c.m_tEnergy <= 0)
        c.m_tEnergy = 1;
    fitToRate(c);
    // Clears bit FeatureTime and every bit above it.
    c.m_sortFeatures &= (1u << FeatureTime) - 1; // PCA 1 to Valley FWHM
    // Units to sort stay in 1..MaxUnits, and the maximum shift is at least 1.
    c.m_unitsToSort = qBound<quint64>(1, c.m_unitsToSort, MaxUnits);
    c.m_maxShift = qMax<quint64>(1, c.m_maxShift);
}

// ---- parameters -------------------------------------------------------------

void ChannelXml::prepareForParameters(ChannelData &channel)
{
    // Without a rate the waveform limits keep what they are given.
    channel.m_sampleRate = 0;
    // The cutoff ceiling is set to the largest value, so no earlier ceiling remains on this
    // channel.
    channel.m_maxCutoff = std::numeric_limits<quint64>::max();
}

// Copies processing and sorting parameters from s to t field by field. The sample rate and the
// fields not listed keep t's values.
void ChannelXml::copyParameters(ChannelData &t, const ChannelData &s)
{
    t.m_filter = s.m_filter;
    t.m_filterOrder = s.m_filterOrder;
    t.m_signalEnergy = s.m_signalEnergy;
    t.m_signalEnergyWidth = s.m_signalEnergyWidth;
    t.m_artifacts = s.m_artifacts;
    t.m_thresholdType = s.m_thresholdType;
    t.m_symmetric = s.m_symmetric;
    t.m_rmsMultiple = s.m_rmsMultiple;
    t.m_t1 = s.m_t1;
    t.m_t2 = s.m_t2;
    t.m_tEnergy = s.m_tEnergy;
    t.m_t1Set = s.m_t1Set;
    t.m_t2Set = s.m_t2Set;
    t.m_teSet = s.m_teSet;
    t.m_refractoryPeriod = s.m_refractoryPeriod;
    t.m_sortFeatures = s.m_sortFeatures;
    t.m_sortMethod = s.m_sortMethod;
    t.m_unitsToSort = s.m_unitsToSort;
    t.m_penaltyFactor = s.m_penaltyFactor;
    // The file's values inside the target's own rate limits.
    t.m_cutoff = s.m_cutoff;
    t.m_prethreshold = s.m_prethreshold;
    t.m_waveformLength = s.m_waveformLength;
    // Runs after all three are copied, so cutoff, prethreshold and waveform length are fitted
    // together to t's own sample rate.
    fitToRate(t);
}

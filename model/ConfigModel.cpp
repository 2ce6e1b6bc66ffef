/*
 * Keeps the preferences in one row of a QStandardItemModel, fills that row with defaults, and
 * reads and writes it as XML in a given folder. instance() builds the single model and connects
 * its two display-count signals to the channel model. setData stores a value, refreshes the
 * lock-guarded copies that other threads read, and announces point-size and display-count changes.
 * load matches the file's elements by key tag and passes each value to setValue with signals
 * blocked. save groups the same keys under File, Display and Preferences elements. Unit colours
 * are held twice: as names in column 2 and as QColor values that refreshColors appends.
 */
#include "model/ConfigModel.h"

#include "model/ChannelConfigModel.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

// Indexed by Column; keyTag turns each text into an XML element name. Index 10 matches no Column
// enumerator, and neither load nor save uses it.
const char *const kKeys[ConfigModel::ColumnCount] = {
    "Last Path",
    "Recent Files",
    "Unit Colors",
    "Point Size",
    "Number Samples to Display",
    "Number Spikes to Display",
    "Apply Settings to All Selected Channels",
    "Deletion of Channel Files",
    "Continue Prev Editing Session",
    "Ask Continue Prev Editing Session",
    "",
    "Updates on Startup",
};

// Sixty-four colour names that QColor parses by name; defaultUnitColors repeats them to make 256
// unit colours.
const char *const kBaseColors[64] = {
    "darkgray", "lime", "dodgerblue", "magenta", "yellow", "aqua", "red", "darkorchid",
    "green", "salmon", "teal", "deeppink", "sandybrown", "deepskyblue", "moccasin", "mediumslateblue",
    "palevioletred", "firebrick", "darkseagreen", "lightblue", "sienna", "plum", "springgreen", "mediumvioletred",
    "turquoise", "tomato", "tan", "gold", "steelblue", "navajowhite", "coral", "cornflowerblue",
    "crimson", "greenyellow", "rosybrown", "royalblue", "hotpink", "khaki", "darkorange", "blueviolet",
    "chocolate", "cadetblue", "lightsteelblue", "aquamarine", "darkgoldenrod", "navy", "indianred", "mediumvioletred",
    "lightyellow", "lightpink", "skyblue", "tan", "powderblue", "indigo", "olive", "peru",
    "seashell", "thistle", "violet", "yellowgreen", "darksalmon", "orangered", "darkturquoise", "mediumpurple",
};

// Appended straight to a folder path, so the leading slash separates the file name from the
// folder.
const QString kFileName = QStringLiteral("/configModel.xml");

// A loaded count outside the dialog's range is held to it; text that is not
// a number leaves the current value.
QString clampedCount(const QString &text, qulonglong low, qulonglong high, const QString &current)
{
    bool ok = false;
    // Surrounding whitespace is ignored; text outside the 64-bit range fails the conversion and
    // keeps current.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return current;
    // The comparison is signed, so negative text also ends at low. For spikes, "50" gives "100"
    // and "20000000" gives "10000000".
    const qulonglong clamped = v < qlonglong(low) ? low : std::min<qulonglong>(qulonglong(v), high);
    return QString::number(clamped);
}

} // namespace

// Stays null until instance() has built and connected the model; the static getters read it from
// any thread without a lock.
std::atomic<ConfigModel *> ConfigModel::s_instance{nullptr};

ConfigModel *ConfigModel::instance()
{
    // A function-local static runs the lambda once, even when several threads make the first call,
    // and every later call returns the same pointer.
    static ConfigModel *model = [] {
        auto *m = new ConfigModel;
        // The channel model resizes the displayed slices when these change.
        connect(m, &ConfigModel::numDisplayedSamplesChanged, ChannelConfigModel::instance(),
                &ChannelConfigModel::slotMaxDisplayedSamplesChanged);
        connect(m, &ConfigModel::numDisplayedWaveformsChanged, ChannelConfigModel::instance(),
                &ChannelConfigModel::slotMaxDisplayedWaveformsChanged);
        // Stored only after both connections exist, so a thread that sees the pointer sees a model
        // that is already connected.
        s_instance = m;
        return m;
    }();
    return model;
}

qulonglong ConfigModel::numberSamplesToDisplay()
{
    const ConfigModel *m = s_instance.load();
    // The fallbacks match the member defaults and the constructor's values, so readers get the
    // same numbers before and after the model exists.
    return m ? m->numSamplesToDisplay() : 3600000;
}

qulonglong ConfigModel::numberSpikesToDisplay()
{
    const ConfigModel *m = s_instance.load();
    return m ? m->numSpikesToDisplay() : 10000;
}

QString ConfigModel::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ConfigModel::configurationFolder()
{
    return documentsFolder() + QStringLiteral("/Quarnvale Instruments/Configuration");
}

QString ConfigModel::defaultDataFolder()
{
    return documentsFolder() + QStringLiteral("/Quarnvale Instruments/Data");
}

QStringList ConfigModel::defaultUnitColors()
{
    QStringList names;
    names.reserve(256);
    // 4 repeats of 64 names fill the 256 reserved entries, so index 64 gives the same name as
    // index 0.
    for (int repeat = 0; repeat < 4; ++repeat)
        for (const char *name : kBaseColors)
            names << QString::fromLatin1(name);
    return names;
}

QString ConfigModel::key(int column)
{
    // Any column outside 0..11 gives an empty key instead of reading past kKeys.
    if (column < 0 || column >= ColumnCount)
        return QString();
    return QString::fromLatin1(kKeys[column]);
}

QString ConfigModel::keyTag(int column)
{
    // XML element names cannot contain spaces, so "Point Size" is written as Point_Size; load
    // matches against the same tag.
    return key(column).replace(QLatin1Char(' '), QLatin1Char('_'));
}

ConfigModel::ConfigModel(QObject *parent)
    : QStandardItemModel(1, ColumnCount, parent)
{
    // Every column gets an item first, so value() and listValue() never meet a null item for a
    // valid column.
    for (int c = 0; c < ColumnCount; ++c)
        setItem(0, c, new QStandardItem);
    // The list columns go through the base setData and skip the override; they have no cached copy
    // and no signal.
    QStandardItemModel::setData(index(0, LastPath), defaultDataFolder(), Qt::EditRole);
    QStandardItemModel::setData(index(0, RecentFiles), QStringList(), Qt::EditRole);
    QStandardItemModel::setData(index(0, UnitColors), defaultUnitColors(), Qt::EditRole);
    // Fills m_colors from the default names before any thread can ask unitColor.
    refreshColors();
    // The signals that these setValue calls emit reach no receiver, because instance() connects
    // only after construction.
    setValue(PointSize, QStringLiteral("2"));
    setValue(DeletionOfChannelFiles, QStringLiteral("false"));
    setValue(ContinuePrevEditingSession, QStringLiteral("true"));
    setValue(AskContinuePrevEditingSession, QStringLiteral("true"));
    setValue(NumberSamplesToDisplay, QStringLiteral("3600000"));
    setValue(NumberSpikesToDisplay, QStringLiteral("10000"));
    setValue(ApplySettingsToAllSelectedChannels, QStringLiteral("false"));
    setValue(UpdatesOnStartup, QStringLiteral("false"));
}

bool ConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The base call comes first, so refreshCachedValue and any connected handler read the new
    // value.
    QStandardItemModel::setData(index, value, role);
    refreshCachedValue(index.column());
    switch (index.column()) {
    case PointSize:
        // The value is sent as an int; text that is not a number gives 0.
        emit pointSizeChanged(value.toInt());
        break;
    case NumberSamplesToDisplay:
        emit numDisplayedSamplesChanged();
        break;
    case NumberSpikesToDisplay:
        emit numDisplayedWaveformsChanged();
        break;
    default:
        break;
    }
    return true;
}

bool ConfigModel::setValue(int column, const QVariant &value)
{
    return setData(index(0, column), value, Qt::EditRole);
}

QString ConfigModel::value(int column) const
{
    const QStandardItem *it = item(0, column);
    // A column with no item gives an empty text.
    return it ? it->data(Qt::DisplayRole).toString() : QString();
}

QStringList ConfigModel::listValue(int column) const
{
    const QStandardItem *it = item(0, column);
    return it ? it->data(Qt::EditRole).toStringList() : QStringList();
}

void ConfigModel::refreshCachedValue(int column)
{
    if (column != NumberSamplesToDisplay && column != NumberSpikesToDisplay)
        return;
    // Parsed outside the lock, so the lock covers only the store; text that is not an unsigned
    // number becomes 0.
    const qulonglong v = value(column).toULongLong();
    std::lock_guard<std::mutex> guard(m_lock);
    (column == NumberSamplesToDisplay ? m_samplesToDisplay : m_spikesToDisplay) = v;
}

void ConfigModel::refreshColors()
{
    // The names are converted before the lock is taken, which keeps the hold on the leaf lock
    // short; an unknown name gives an invalid QColor.
    const QStringList names = listValue(UnitColors);
    QList<QColor> added;
    added.reserve(names.size());
    for (const QString &name : names)
        added << QColor(name);
    std::lock_guard<std::mutex> guard(m_lock);
    m_colors += added;
}

QColor ConfigModel::unitColor(int index) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The bounds are checked under the lock because refreshColors may append from the GUI thread
    // at the same time.
    if (index < 0 || index >= m_colors.size())
        return QColor(Qt::red);
    return m_colors.at(index);
}

QList<QColor> ConfigModel::unitColors() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_colors;
}

qulonglong ConfigModel::numSamplesToDisplay() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_samplesToDisplay;
}

qulonglong ConfigModel::numSpikesToDisplay() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_spikesToDisplay;
}

bool ConfigModel::load(const QString &folder)
{
    // beginResetModel runs before signals are blocked, and endResetModel runs after they are
    // restored, so attached views still get both reset notifications. In between, setValue's
    // change signals stay silent.
    beginResetModel();
    const bool wasBlocked = blockSignals(true);
    QFile file(folder + kFileName);
    // A missing or unreadable file leaves every value unchanged and still closes the reset.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        blockSignals(wasBlocked);
        endResetModel();
        return false;
    }

    // Columns stored as one text element each; the two list columns are handled separately.
    static const int kTextColumns[] = {LastPath, PointSize, NumberSamplesToDisplay, NumberSpikesToDisplay,
                                       ApplySettingsToAllSelectedChannels, DeletionOfChannelFiles,
                                       ContinuePrevEditingSession, AskContinuePrevEditingSession,
                                       UpdatesOnStartup};
    QStringList recentFiles;
    QStringList colorNames;
    QXmlStreamReader xml(&file);
    // Every start element is examined at any depth. The wrapper elements are therefore entered,
    // and their children are matched by tag alone, whatever group they sit in.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == keyTag(RecentFiles)) {
            // Reads children until the list element ends; any child not named "file" is skipped
            // with its content.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("file"))
                    recentFiles << xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
            continue;
        }
        if (name == keyTag(UnitColors)) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("color"))
                    colorNames << xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
            continue;
        }
        for (int column : kTextColumns) {
            if (name != keyTag(column))
                continue;
            // Child elements inside a value are skipped, and only the text around them is kept.
            QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            // Loaded counts are held to the dialog's range; for example, 5000 samples becomes
            // 10000.
            if (column == NumberSamplesToDisplay)
                text = clampedCount(text, kMinSamplesToDisplay, kMaxSamplesToDisplay, value(column));
            else if (column == NumberSpikesToDisplay)
                text = clampedCount(text, kMinSpikesToDisplay, kMaxSpikesToDisplay, value(column));
            // With signals blocked, setValue still refreshes the cached counts but emits nothing.
            setValue(column, text);
            break;
        }
    }
    // The collected lists replace the previous ones; refreshColors then appends colours for the
    // loaded names.
    QStandardItemModel::setData(index(0, RecentFiles), recentFiles, Qt::EditRole);
    QStandardItemModel::setData(index(0, UnitColors), colorNames, Qt::EditRole);
    refreshColors();
    blockSignals(wasBlocked);
    endResetModel();
    return true;
}

bool ConfigModel::save(const QString &folder) const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    // Written beside the old file and renamed over it only when complete.
    QSaveFile file(folder + kFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The root element; load never checks its name.
    xml.writeStartElement(QStringLiteral("KIVO"));

    xml.writeStartElement(QStringLiteral("File"));
    xml.writeTextElement(keyTag(LastPath), value(LastPath));
    xml.writeStartElement(keyTag(RecentFiles));
    for (const QString &f : listValue(RecentFiles))
        xml.writeTextElement(QStringLiteral("file"), f);
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Display"));
    xml.writeStartElement(keyTag(UnitColors));
    for (const QString &c : listValue(UnitColors))
        xml.writeTextElement(QStringLiteral("color"), c);
    xml.writeEndElement();
    for (int column : {PointSize, NumberSamplesToDisplay, NumberSpikesToDisplay, ApplySettingsToAllSelectedChannels})
        xml.writeTextElement(keyTag(column), value(column));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Preferences"));
    for (int column : {DeletionOfChannelFiles, ContinuePrevEditingSession, AskContinuePrevEditingSession, UpdatesOnStartup})
        xml.writeTextElement(keyTag(column), value(column));
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    // The commit runs only when the writer reported no error. Otherwise the uncommitted QSaveFile
    // is discarded and the old file stays in place.
    return !xml.hasError() && file.commit();
}

#pragma once
// The application's preferences: one row of text values, edited on the GUI
// thread (the preferences dialog maps its editors onto the columns) and kept
// in "/configModel.xml" of the configuration folder.
//
// The GUI thread reads and writes the items directly. Jobs on other threads
// read only through numSamplesToDisplay(), numSpikesToDisplay(), unitColor()
// and unitColors(), which use a copy kept under a leaf lock.

#include <QColor>
#include <QStandardItemModel>
#include <QStringList>
#include <atomic>
#include <mutex>

class ConfigModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Column {
        LastPath = 0,
        RecentFiles = 1,
        UnitColors = 2,
        PointSize = 3,
        NumberSamplesToDisplay = 4,
        NumberSpikesToDisplay = 5,
        ApplySettingsToAllSelectedChannels = 6,
        DeletionOfChannelFiles = 7,
        ContinuePrevEditingSession = 8,
        AskContinuePrevEditingSession = 9,
        UpdatesOnStartup = 11,
        ColumnCount = 12
    };

    // Ranges the preferences dialog allows; a loaded file is held to them.
    static constexpr qulonglong kMinSamplesToDisplay = 10000;
    static constexpr qulonglong kMaxSamplesToDisplay = 100000000;
    static constexpr qulonglong kMinSpikesToDisplay = 100;
    static constexpr qulonglong kMaxSpikesToDisplay = 10000000;

    // Created on first use, on the GUI thread during start-up; never deleted.
    static ConfigModel *instance();

    static QString documentsFolder();
    static QString configurationFolder();
    static QString defaultDataFolder();
    // The 64 default names repeated four times.
    static QStringList defaultUnitColors();
    // Preference keys by column; columns without a preference give an empty text.
    static QString key(int column);
    static QString keyTag(int column);

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Convenience for setData on row 0.
    bool setValue(int column, const QVariant &value);
    // Display text of a column (row 0).
    QString value(int column) const;
    QStringList listValue(int column) const;

    // Appends a colour for every name of column 2 (the list is not emptied first).
    void refreshColors();
    // Red for -1 and for indices past the list. Safe from any thread.
    QColor unitColor(int index) const;
    QList<QColor> unitColors() const;

    // Columns 4 and 5 as numbers. Safe from any thread.
    qulonglong numSamplesToDisplay() const;
    qulonglong numSpikesToDisplay() const;
    // The same of the one model, or the defaults while it does not exist yet
    // (the channel model is made first and reads them). Safe from any thread.
    static qulonglong numberSamplesToDisplay();
    static qulonglong numberSpikesToDisplay();

    bool load(const QString &folder);
    // Creates the folder when it is missing.
    bool save(const QString &folder) const;

signals:
    void pointSizeChanged(int size);
    void numDisplayedSamplesChanged();
    void numDisplayedWaveformsChanged();

protected:
    explicit ConfigModel(QObject *parent = nullptr);

private:
    void refreshCachedValue(int column);

    static std::atomic<ConfigModel *> s_instance;

    mutable std::mutex m_lock; // guards the three copies below
    QList<QColor> m_colors;
    qulonglong m_samplesToDisplay = 3600000;
    qulonglong m_spikesToDisplay = 10000;
};

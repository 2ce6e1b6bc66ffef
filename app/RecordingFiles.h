// The main window's record of what the user opened: the path chosen last, the
// folder the file dialogs open in, the recent files (newest first, at most 10,
// no duplicates) and whether the open recording came from a concatenated file
// session. The last path and the recent files live in the preferences.
#ifndef KIVO_APP_RECORDINGFILES_H
#define KIVO_APP_RECORDINGFILES_H

#include <QString>
#include <QStringList>

class ConfigModel;

struct RecordingFiles
{
    static constexpr int maxRecentFiles = 10;

    QString lastFile;
    QString lastPath;
    QStringList recentFiles;
    bool concatenated = false;

    // Puts lastFile (when set) at the front of the recent files, drops its
    // later duplicates (paths compared exactly) and the entries past the tenth.
    void addRecent();
    // Removes the first entry equal to path; true when one was removed.
    bool removeRecent(const QString &path);
    // Preference columns "Last Path" and "Recent Files".
    void saveToPreferences(ConfigModel *config) const;
    void loadFromPreferences(const ConfigModel *config);
};

#endif

// The main window's record of what the user opened, with the file-level steps
// of opening: the path chosen last, the folder the file dialogs open in, the
// recent files (newest first, at most 10, no duplicates) and whether the open
// recording came from a concatenated file session. The last path and the
// recent files live in the preferences.
//
// The steps that can fail show their own modal box (without parent, except the
// question whether to continue an editing session) and return false or an empty
// list; the caller only stops. GUI thread.
#pragma once

#include <QString>
#include <QStringList>

class ConfigModel;
class QWidget;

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

    // The open-file dialog; the chosen path (also lastFile, put first among the
    // recent files), or a null text when cancelled.
    QString chooseFile(QWidget *parent);
    // The recordings a path stands for: the lines of a concatenated file
    // session ("cfs"), else the path itself; sets concatenated. Empty after a
    // box when a session file holds no line or cannot be read.
    QStringList readFileList(const QString &path);

    static bool checkExists(const QString &path);
    // Whether the drive of path has 1.2 times the listed files' size free.
    static bool hasEnoughSpace(const QString &path, const QStringList &files);
    // The question whether to continue the previous editing session, or the
    // stored answer when the user switched the question off.
    static bool askContinueSession(QWidget *parent);
    // Settles an existing session folder before an opening: restores its
    // editing session into the channel model when the user wants to continue
    // it and it can be read; otherwise tells why it cannot be continued (an
    // unreadable session is set aside, not removed) and removes the program's
    // files there. True when the session continues.
    static bool continueSession(QWidget *parent, const QString &folder);
    // Removes the program's files of the folder when forced or when the
    // preferences delete channel files.
    static void removeSessionFolder(const QString &folder, bool force);
    // The list, with the NEV files that belong to it when the user wants them,
    // once the session folder of path is made (and a concatenated file session
    // written); empty when that failed.
    static QStringList addRelatedFiles(QStringList files, const QString &path);
    static QStringList askRelatedFiles(const QStringList &files);
    // For continuous files without any spike, low-rate or PL2 file among them:
    // the NEV file beside each one with the same base name, where it exists.
    static QStringList findRelatedNevFiles(const QStringList &files);
    static bool createSessionFolder(const QStringList &files, const QString &path);
    // A "cfs" path gets the list, one path a line (replaced only once written
    // whole); any other path is left alone. False for an empty path.
    static bool writeSessionFile(const QStringList &files, const QString &path);
};

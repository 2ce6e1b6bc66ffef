/*
 * Performs the file-system steps on the session folder. Each operation checks the folder with
 * exists() first, and removal filters entries through the file service's name test.
 */
#include "app/SessionFolder.h"

#include "files/FileInterface.h"

#include <QDir>
#include <QFileInfo>

const char SessionFolder::kSessionFile[] = "channelModel.xml";

QString SessionFolder::of(const QString &path)
{
    return FileInterface::sessionFolderOf(path);
}

bool SessionFolder::exists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool SessionFolder::make(const QString &folder)
{
    // mkpath also succeeds when the folder is already there. Checking again rejects a plain file
    // with the same name.
    return !folder.isEmpty() && QDir().mkpath(folder) && exists(folder);
}

bool SessionFolder::removeProgramFiles(const QString &folder, const QString &keep)
{
    // A folder that is missing already counts as removed.
    if (!exists(folder))
        return true;
    QDir dir(folder);
    // Hidden and system files are listed too, so program files with those attributes are not
    // missed. Subfolders are never listed, so a folder that holds one stays.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // A link is removed as a link; what it points to is left alone.
        if (name != keep && FileInterface::isSessionFileName(name))
            dir.remove(name);
    }
    // rmdir fails quietly when anything is left in the folder; the result then comes from
    // exists().
    QDir().rmdir(folder);
    return !exists(folder);
}

QString SessionFolder::setAsideSession(const QString &folder)
{
    const QDir dir(folder);
    const QString session = dir.filePath(QLatin1String(kSessionFile));
    QString target = dir.filePath(QStringLiteral("channelModel-unreadable.xml"));
    // If "channelModel-unreadable.xml" is taken, the loop tries "-2", then "-3", and so on. A
    // dangling link also counts as taken.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = dir.filePath(QStringLiteral("channelModel-unreadable-%1.xml").arg(n));
    return QFile::rename(session, target) ? target : QString();
}

/*
 * Resolves a path through links and "..": an existing file's canonical path, else its name under
 * its canonical folder, else the cleaned absolute path.
 */
#include "files/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

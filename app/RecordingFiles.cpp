#include "app/RecordingFiles.h"

#include "model/ConfigModel.h"

void RecordingFiles::addRecent()
{
    if (lastFile.isEmpty())
        return;
    recentFiles.removeAll(lastFile);
    recentFiles.prepend(lastFile);
    while (recentFiles.size() > maxRecentFiles)
        recentFiles.removeLast();
}

bool RecordingFiles::removeRecent(const QString &path)
{
    return recentFiles.removeOne(path);
}

void RecordingFiles::saveToPreferences(ConfigModel *config) const
{
    config->setValue(ConfigModel::LastPath, lastPath);
    config->setValue(ConfigModel::RecentFiles, recentFiles);
}

void RecordingFiles::loadFromPreferences(const ConfigModel *config)
{
    lastPath = config->value(ConfigModel::LastPath);
    recentFiles = config->listValue(ConfigModel::RecentFiles);
}

/*
 * Reads the update server and the download page from the settings file on every call. When a value
 * is missing, it falls back to compile-time defaults, which a build can replace by defining the
 * two macros.
 */
#include "app/UpdateSettings.h"

#include "app/WindowLayout.h"
#include "model/ConfigModel.h"

#include <QSettings>

#ifndef KIVO_UPDATE_SERVER
#define KIVO_UPDATE_SERVER "https://www.quarnvale.com"
#endif
#ifndef KIVO_DOWNLOAD_PAGE
#define KIVO_DOWNLOAD_PAGE "https://www.quarnvale.com/downloads"
#endif

const char UpdateSettings::serverKey[] = "Updates/Server";
const char UpdateSettings::downloadPageKey[] = "Updates/DownloadPage";

namespace {

QString setting(const char *key, const char *fallback)
{
    // A fresh QSettings on each call means edits to the file are picked up at the next read.
    QSettings settings(WindowLayout::filePath(ConfigModel::configurationFolder()), QSettings::IniFormat);
    const QString value = settings.value(QLatin1String(key)).toString().trimmed();
    // A value that is empty or only whitespace counts as missing.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString UpdateSettings::server()
{
    QString address = setting(serverKey, KIVO_UPDATE_SERVER);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString UpdateSettings::versionFileUrl()
{
    return server() + QStringLiteral("/KIVO/version.txt");
}

QString UpdateSettings::downloadPage()
{
    // Unlike the server, the download page keeps any trailing "/".
    return setting(downloadPageKey, KIVO_DOWNLOAD_PAGE);
}

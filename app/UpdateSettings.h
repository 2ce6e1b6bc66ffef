// Where the update check looks: the update server, whose version file is
// "/KIVO/version.txt", and the download page named when a newer version
// exists. Both are keys of the user's "/settings.ini" in the configuration
// folder, read at each check, so that a changed server takes effect without
// a restart; without the keys the build's defaults hold.
#pragma once

#include <QString>

struct UpdateSettings
{
    static const char serverKey[];
    static const char downloadPageKey[];

    // Scheme and host (and port), without a trailing "/".
    static QString server();
    static QString versionFileUrl();
    static QString downloadPage();
};

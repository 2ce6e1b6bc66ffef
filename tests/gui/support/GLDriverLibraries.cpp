/*
 * Tries dlopen on swrast_dri.so in each folder of LIBGL_DRIVERS_PATH, then in the fixed system
 * folders, and returns at the first that loads. RTLD_NODELETE keeps that library mapped after any
 * later dlclose, so its allocations keep a known module until exit.
 */
#include "tests/gui/support/GLDriverLibraries.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <dlfcn.h>

bool GLDriverLibraries::keepLoaded()
{
    QList<QByteArray> folders;
    const QByteArray configured = qgetenv("LIBGL_DRIVERS_PATH");
    if (!configured.isEmpty())
        folders += configured.split(':');
    folders << "/usr/lib/x86_64-linux-gnu/dri" << "/usr/lib/aarch64-linux-gnu/dri" << "/usr/lib64/dri"
            << "/usr/lib/dri";
    for (const QByteArray &folder : qAsConst(folders)) {
        const QByteArray path = folder + "/swrast_dri.so";
        // Never closed: RTLD_NODELETE keeps it mapped whatever the GL library does.
        if (dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE))
            return true;
    }
    return false;
}

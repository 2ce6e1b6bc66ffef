// Paths compared as the file system resolves them.
#pragma once

#include <QString>

// The path with links and ".." resolved; a file that does not exist yet keeps
// its name under its resolved folder. Any thread.
QString resolvedPath(const QString &path);

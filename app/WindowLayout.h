// The window layout file "/settings.ini" of a folder: the main window's
// geometry and the state of its tool bars and docks (found by object name).
// The user's copy lives in the configuration folder; a default copy ships
// beside the program and is read only. Missing or unreadable values restore
// nothing; a file that cannot be written is not reported.
#pragma once

#include <QString>

class QMainWindow;

namespace WindowLayout {

QString filePath(const QString &folder);
// Whether the folder's layout file holds a tool-bar and dock state.
bool hasState(const QString &folder);
// Restores the geometry only.
void loadGeometry(QMainWindow *window, const QString &folder);
// Restores the tool-bar and dock state with the window's size held fixed (so
// the docks take the stored sizes within it), then the geometry.
void restore(QMainWindow *window, const QString &folder);
// Shows every view dock first, so that the stored state has them all visible.
void save(QMainWindow *window, const QString &folder);

} // namespace WindowLayout

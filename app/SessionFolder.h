// The session folder beside an opened recording: its name, its making, the
// removal of what the program put in it and the setting aside of an editing
// session that cannot be read.
//
// The folder may hold files of the user's own; only the files the program makes
// there (FileInterface::isSessionFileName) are ever removed, and the folder only
// when nothing else is left in it. GUI thread; failures are reported through the
// return values, never as boxes.
#pragma once

#include <QString>

namespace SessionFolder {

// The editing session's file name inside the folder.
extern const char kSessionFile[];

// The folder of a recording or concatenated file session path: the file name
// with its last "." replaced by "-", in the file's own folder.
QString of(const QString &path);
bool exists(const QString &folder);
// Makes the folder and its parents; true when it exists afterwards.
bool make(const QString &folder);
// Removes the program's files from the folder, but the one named keep, then
// the folder when it is empty; true when the folder is gone.
bool removeProgramFiles(const QString &folder, const QString &keep = QString());
// Renames the folder's editing session to a free name beginning with
// "channelModel-unreadable", so that a fresh import neither reads nor removes
// it; the new path, empty when the rename failed.
QString setAsideSession(const QString &folder);

} // namespace SessionFolder

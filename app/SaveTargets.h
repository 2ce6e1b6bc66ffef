// The output files of "Save As...": the name typed in the save dialog turned
// into the name of the chosen format, and the checks before anything is
// written: no output may be one of the opened recordings, and an output that
// exists already is replaced only when the user agrees.
//
// The name rules and the checks are plain functions; confirm() shows the boxes
// (modal, without parent). GUI thread.
#pragma once

#include <QString>
#include <QStringList>

namespace SaveTargets {

// The save dialog's filter list, one entry per output format.
QString filter();
// The format suffix named by a filter entry ("nev", "mat", "csv" or "nex"): the
// three characters before its closing ")".
QString suffixOfFilter(const QString &selectedFilter);
// The chosen name with the suffix: unchanged when it already ends in "." and
// the suffix, else its file name cut at its last "." (a name without "." is
// kept whole) and the suffix appended; the folder is kept as it is.
QString outputPath(const QString &chosen, const QString &suffix);
// The outputs that are one of the sources, compared by the paths the file
// system resolves them to (links, "..", case on a case-blind drive).
QStringList sourcesAmong(const QStringList &outputs, const QStringList &sources);
QStringList existing(const QStringList &outputs);
// Refuses outputs that are sources (an "Error" box) and asks before replacing
// existing ones unless askReplace is false (a dialog asked already); true
// when the save may go on.
bool confirm(const QStringList &outputs, const QStringList &sources, bool askReplace = true);

} // namespace SaveTargets

/*
 * Turns the save dialog's choice into output paths and guards the save before anything is written.
 * suffixOfFilter and outputPath build the name. sourcesAmong and existing find clashes, and
 * confirm uses both: it refuses first and asks second.
 */
#include "app/SaveTargets.h"

#include "files/ResolvedPath.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QObject>

QString SaveTargets::filter()
{
    return QObject::tr("Neural event file (*.nev);;Matlab file (*.mat);;CSV file (*.csv);;NeuroExplorer (*.nex)");
}

QString SaveTargets::suffixOfFilter(const QString &selectedFilter)
{
    const int close = selectedFilter.lastIndexOf(QLatin1Char(')'));
    // For "Matlab file (*.mat)" the ")" is at index 18, so mid(15, 3) gives "mat". Only
    // three-letter suffixes come out right. When there is no ")", lastIndexOf gives -1 and the
    // suffix is empty.
    return close < 3 ? QString() : selectedFilter.mid(close - 3, 3);
}

QString SaveTargets::outputPath(const QString &chosen, const QString &suffix)
{
    // With an empty suffix the name is returned unchanged.
    if (suffix.isEmpty() || chosen.endsWith(QLatin1Char('.') + suffix))
        return chosen;
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A "." counts only after the last "/". "/data/run.1/rec" with "csv" gives
    // "/data/run.1/rec.csv", and "/data/rec.nev" with "mat" gives "/data/rec.mat".
    const QString base = dot > slash ? chosen.left(dot) : chosen;
    return base + QLatin1Char('.') + suffix;
}

QStringList SaveTargets::sourcesAmong(const QStringList &outputs, const QStringList &sources)
{
    // The sources are resolved once, not once per output.
    QStringList resolvedSources;
    for (const QString &source : sources)
        resolvedSources << resolvedPath(source);
    QStringList found;
    for (const QString &output : outputs)
        if (resolvedSources.contains(resolvedPath(output)))
            found << output;
    return found;
}

QStringList SaveTargets::existing(const QStringList &outputs)
{
    QStringList found;
    for (const QString &output : outputs)
        if (QFileInfo::exists(output) || QFileInfo(output).isSymLink())
            found << output;
    return found;
}

bool SaveTargets::confirm(const QStringList &outputs, const QStringList &sources, bool askReplace)
{
    // The refusal comes before the question, so an output that is also a source never reaches the
    // replace box.
    if (!sourcesAmong(outputs, sources).isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QObject::tr("Error"),
                        QObject::tr("The current file(s) cannot be overwritten. Please choose a different file name(s)."),
                        QMessageBox::Ok);
        box.exec();
        return false;
    }
    // When askReplace is false, the disk is not checked at all.
    const QStringList present = askReplace ? existing(outputs) : QStringList();
    if (present.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, QObject::tr("Replace File(s)"),
                    QObject::tr("The following file(s) exist already. Do you want to replace them?") + QLatin1Char('\n')
                        + present.join(QLatin1Char('\n')),
                    QMessageBox::Yes | QMessageBox::No);
    // Any answer other than Yes, including closing the box, stops the save.
    return box.exec() == QMessageBox::Yes;
}

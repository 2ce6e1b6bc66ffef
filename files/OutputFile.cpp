/*
 * Holds helpers that the writers share and the two functions that map an extension to a format
 * code and a code to a new writer. Error helpers set text and return false, so a writer can end a
 * failing step with a single return.
 */
#include "files/OutputFile.h"

#include "files/CsvOutputFile.h"
#include "files/MatOutputFile.h"
#include "files/NevOutputFile.h"
#include "files/NexOutputFile.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"

#include <QHash>

QVector<int> OutputFile::channelUnits(int row)
{
    const UnitAccum units = ChannelConfigModel::instance()->value(row, ColUnits).value<UnitAccum>();
    // A row with no unit set gives an empty list, so its channel gets no variables or entries.
    return units ? units->unitNumbers(false) : QVector<int>();
}

bool OutputFile::unknownUnit(const SavedSpike &spike)
{
    // Always gives false, so callers can write `return unknownUnit(spike)`.
    setErrorText(QStringLiteral("No unit %1 of channel %2 in %3").arg(spike.unit).arg(spike.channel).arg(targetName()));
    return false;
}

bool OutputFile::timestampOutOfRange(const SavedSpike &spike)
{
    setErrorText(QStringLiteral("Timestamp %1 of channel %2 is beyond the range of %3")
                     .arg(spike.timestamp)
                     .arg(spike.channel)
                     .arg(targetName()));
    return false;
}

OutputFormat outputFormatOf(const QString &extension)
{
    static const QHash<QString, OutputFormat> formats = {
        {QStringLiteral("nev"), OutputNev},
        {QStringLiteral("csv"), OutputCsv},
        {QStringLiteral("mat"), OutputMat},
        {QStringLiteral("nex"), OutputNex},
    };
    // Lookup is done on the lowercased extension, so "NEV" gives OutputNev, and "txt" or an empty
    // extension gives OutputNone.
    return formats.value(extension.toLower(), OutputNone);
}

OutputFile *createOutputFile(int format, const QString &path)
{
    // The writer is made with new; the caller owns and deletes it.
    switch (format) {
    case OutputNev: return new NevOutputFile(path);
    case OutputCsv: return new CsvOutputFile(path);
    case OutputMat: return new MatOutputFile(path);
    case OutputNex: return new NexOutputFile(path);
    default: return nullptr;
    }
}

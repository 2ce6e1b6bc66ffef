/*
 * Gives every recording reader its shared state (channel count, time offset, length, error text),
 * opens the file read-only with a readable error, and maps a file suffix to the readers that
 * handle it. createInputFiles is where a path becomes readers: it looks up the format by suffix
 * and builds one reader per data kind, and the input file set later sorts these by kind().
 */
#include "files/InputFileFormatbase.h"

#include "files/NSxInputFile.h"
#include "files/NevInputFile.h"
#include "files/PL2ContinuousInputFile.h"
#include "files/PL2SpikeInputFile.h"

#include <QFileInfo>
#include <QHash>

InputFileFormatbase::InputFileFormatbase(const QString &path, Kind kind, InputFormat format)
    : QFile(path), m_kind(kind), m_format(format)
{
}

void InputFileFormatbase::setLength(qint64 length)
{
    m_length = length;
}

bool InputFileFormatbase::reset()
{
    // Only the base fields are cleared here; the error text is not touched by this method.
    m_channelCount = 0;
    m_timeOffset = 0;
    m_length = 0;
    return true;
}

int InputFileFormatbase::channelCount() const
{
    return m_channelCount;
}

QMap<qint64, qint64> InputFileFormatbase::pauses() const
{
    return {};
}

bool InputFileFormatbase::openFile()
{
    if (QFile::open(QIODevice::ReadOnly))
        return true;
    // The text joins the path with QFile's own error string so the user sees which file failed.
    setErrorText(QStringLiteral("Error opening ") + fileName() + QStringLiteral(": ") + errorString());
    return false;
}

void InputFileFormatbase::close()
{
    if (isOpen())
        QFile::close();
}

QStringList InputFileFormatbase::decimalFields(const quint16 fields[8])
{
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << QString::number(fields[i]);
    return out;
}

InputFormat inputFormatOf(const QString &suffix)
{
    static const QHash<QString, InputFormat> formats = {
        {QStringLiteral("nev"), NevFormat},
        {QStringLiteral("nsx"), NsxFormat},
        {QStringLiteral("pl2"), Pl2Format},
    };
    // Lower-casing makes the lookup case-blind: "NEV" and "nev" both map to the NEV format.
    QString key = suffix.toLower();
    // Every suffix that contains "ns" folds into the one NSx key, so "ns5", "NS2" and "nsx" all
    // become NsxFormat.
    if (key.contains(QLatin1String("ns")))
        key = QStringLiteral("nsx");
    // Any suffix not in the table, including an empty one, is unsupported.
    return formats.value(key, UnsupportedFormat);
}

QVector<InputFileFormatbase *> createInputFiles(const QString &path)
{
    switch (inputFormatOf(QFileInfo(path).suffix())) {
    case NevFormat:
        return {new NevInputFile(path)};
    case NsxFormat:
        return {new NSxInputFile(path)};
    case Pl2Format:
        // A PL2 file holds both kinds, so the same path gets two readers, continuous first.
        return {new PL2ContinuousInputFile(path), new PL2SpikeInputFile(path)};
    case UnsupportedFormat:
        break;
    }
    // An unknown suffix yields no readers, which the caller counts as a file it cannot load.
    return {};
}

const QStringList &relatedFileSuffixes()
{
    static const QStringList suffixes = {QStringLiteral(".ns1"), QStringLiteral(".ns2"),
                                         QStringLiteral(".nev"), QStringLiteral(".pl")};
    return suffixes;
}

#include "app/VersionList.h"

#include <QStringList>

namespace {

const QString kPrefix = QStringLiteral("VER ");

bool isNewer(int major, int minor, int patch)
{
    if (major != VersionList::baseMajor)
        return major > VersionList::baseMajor;
    if (minor != VersionList::baseMinor)
        return minor > VersionList::baseMinor;
    return patch > VersionList::basePatch;
}

} // namespace

VersionList::Result VersionList::check(const QString &text)
{
    QString list = text;
    // The prefix is optional; only a file that begins with it has it removed
    // wherever it stands.
    if (list.startsWith(kPrefix))
        list.remove(kPrefix);
    // Line breaks end the file and may part its entries, as blanks do.
    const QStringList entries = list.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);

    bool anyValid = false;
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(QLatin1Char('.'));
        if (fields.size() != 3)
            continue;
        int numbers[3];
        bool valid = true;
        for (int i = 0; i < 3 && valid; ++i)
            numbers[i] = fields[i].toInt(&valid, 10);
        if (!valid || numbers[0] < 0 || numbers[1] < 0 || numbers[2] < 0)
            continue;
        if (isNewer(numbers[0], numbers[1], numbers[2]))
            return Result::Newer;
        anyValid = true;
    }
    return anyValid ? Result::UpToDate : Result::Invalid;
}

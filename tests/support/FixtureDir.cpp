/*
 * Writes each fixture image to a fresh file, numbered in call order as f0, f1 and on; a failed
 * write ends the program.
 */
#include "support/FixtureDir.h"

#include "support/LeBytes.h"

QString FixtureDir::write(const QByteArray &image, const QString &suffix)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.%2").arg(m_files++).arg(suffix));
    if (!LeBytes::writeFile(path, image))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

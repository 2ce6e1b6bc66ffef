#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// A temporary folder that holds a test's fixture files, removed with it.
class FixtureDir
{
public:
    // Writes the image to a new file with the given suffix and returns its
    // path; aborts the test program when the file cannot be written.
    QString write(const QByteArray &image, const QString &suffix);
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

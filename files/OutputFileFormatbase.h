#pragma once

#include <QFile>
#include <QString>

#include <mutex>

// Base of every output writer: a QFile with the writer's format code, version
// text, header size and error text, and a lock held while the file is open.
//
// The file a writer writes may be a temporary one beside the real output; the
// target name is then the output path that error texts name. A writer is used
// by one thread, which opens and closes it; the lock is taken by open and let
// go by close on that thread.
class OutputFileFormatbase : public QFile
{
public:
    OutputFileFormatbase(int format, const QString &path);
    ~OutputFileFormatbase() override;

    // Takes the lock and opens the file; on failure lets the lock go, sets the
    // error text and gives false.
    bool open(OpenMode mode) override;
    // Closes an open file and lets the lock go. A failed flush of buffered
    // bytes is kept: see closeFailed().
    void close() override;
    // Clears the version text and the header counters; always true (it takes
    // the place of QIODevice::reset and does not seek).
    bool reset() override;

    int format() const { return m_format; }
    QString version() const { return m_version; }
    qint32 headerSize() const { return m_headerSize; }
    QString errorText() const { return m_errorText; }
    QString targetName() const { return m_targetName.isEmpty() ? fileName() : m_targetName; }
    void setTargetName(const QString &name) { m_targetName = name; }

protected:
    // Flushes and closes; false, with the error text set, when the buffered
    // bytes could not be written.
    bool closeChecked();
    // Opens the file in `mode`, writes `size` bytes at `position` (no seek for
    // -1) and closes it; false, with the error text set, when any step fails.
    bool writeFile(OpenMode mode, qint64 position, const char *data, qint64 size);
    // Sets the error text "Error writing <target>: <device error>" and gives false.
    bool writeFailed();
    void setErrorText(const QString &text) { m_errorText = text; }
    void setVersion(const QString &version) { m_version = version; }
    void setHeaderSize(qint32 size) { m_headerSize = size; }

private:
    int m_format;
    QString m_version = QStringLiteral("0.0");
    qint32 m_headerSize = 0;
    QString m_errorText;
    QString m_targetName;
    std::mutex m_lock;
    bool m_locked = false;
};

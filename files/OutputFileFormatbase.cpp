/*
 * Wraps QFile so that each open takes a mutex and each close lets it go, with m_locked recording
 * whether this object holds it. writeFile performs a whole open, seek, write, flush and close
 * cycle per call, turning any failure into an error text and a false result. Writers use it for
 * headers written at different times.
 */
#include "files/OutputFileFormatbase.h"

OutputFileFormatbase::OutputFileFormatbase(int format, const QString &path)
    : QFile(path), m_format(format)
{
}

OutputFileFormatbase::~OutputFileFormatbase()
{
    // QFile's destructor would close without letting the lock go.
    close();
}

bool OutputFileFormatbase::open(OpenMode mode)
{
    // The lock is taken before opening, and released below if the open fails.
    m_lock.lock();
    if (QFile::open(mode)) {
        m_locked = true;
        return true;
    }
    m_lock.unlock();
    m_errorText = QStringLiteral("Error opening ") + targetName() + QStringLiteral(": ") + errorString();
    return false;
}

void OutputFileFormatbase::close()
{
    // Closing a closed file does nothing, so repeated closes from deleteOutputFiles and the
    // destructor are harmless.
    if (!isOpen())
        return;
    QFile::close();
    // The lock is only released if this object's own open took it.
    if (m_locked) {
        m_locked = false;
        m_lock.unlock();
    }
}

bool OutputFileFormatbase::reset()
{
    // Restores the defaults set at construction.
    m_version = QStringLiteral("0.0");
    m_headerSize = 0;
    return true;
}

bool OutputFileFormatbase::closeChecked()
{
    // Flushing before close makes buffered write errors visible, because close itself reports
    // nothing.
    const bool flushed = flush();
    if (!flushed)
        writeFailed();
    close();
    return flushed;
}

bool OutputFileFormatbase::writeFile(OpenMode mode, qint64 position, const char *data, qint64 size)
{
    if (!open(mode))
        return false;
    // A short write counts as a failure just like a failed seek. The error text is set before
    // close, so it still describes the write.
    if ((position >= 0 && !seek(position)) || write(data, size) != size) {
        writeFailed();
        close();
        return false;
    }
    return closeChecked();
}

bool OutputFileFormatbase::writeFailed()
{
    m_errorText = QStringLiteral("Error writing ") + targetName() + QStringLiteral(": ") + errorString();
    return false;
}

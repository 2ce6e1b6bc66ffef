/*
 * Wraps QFile with a per-file mutex whose holder is recorded as an atomic thread id. open takes
 * the lock, close lets it go only for its holder, and reopen changes the open mode in between
 * without letting it go. Failures store their message and return false, and model access goes
 * through the channel model instance for this file's row.
 */
#include "files/ChannelFileBase.h"

#include "model/ChannelConfigModel.h"

ChannelFileBase::ChannelFileBase(int kind, const QString &path, int channel)
    : QFile(path)
    , m_kind(kind)
    , m_channel(channel)
{
}

ChannelFileBase::~ChannelFileBase()
{
    close();
}

bool ChannelFileBase::open(OpenMode mode)
{
    // The mutex is not recursive, so a second open on the holding thread would deadlock; it is
    // refused first.
    if (holdsLock())
        return fail(QStringLiteral("%1 is already open on this thread.").arg(fileName()));
    m_lock.lock();
    // The owner is recorded before QFile::open and cleared again before the unlock when the open
    // fails.
    m_owner.store(std::this_thread::get_id());
    if (!QFile::open(mode)) {
        openFailed();
        m_owner.store(std::thread::id());
        m_lock.unlock();
        return false;
    }
    m_currentRecord = -1;
    return true;
}

bool ChannelFileBase::reopen(OpenMode mode)
{
    if (!holdsLock())
        return open(mode);
    QFile::close();
    // On failure the owner stays set, so the later close still lets the lock go.
    if (!QFile::open(mode))
        return openFailed();
    m_currentRecord = -1;
    return true;
}

void ChannelFileBase::close()
{
    // Another thread's open file is not ours to close.
    if (!holdsLock())
        return;
    QFile::close();
    m_owner.store(std::thread::id());
    m_lock.unlock();
}

bool ChannelFileBase::reset()
{
    m_currentRecord = -1;
    setComplete(false);
    return true;
}

void ChannelFileBase::finishWriting()
{
    setComplete(true);
}

bool ChannelFileBase::openFailed()
{
    return fail(QStringLiteral("Cannot open %1: %2").arg(fileName(), errorString()));
}

bool ChannelFileBase::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool ChannelFileBase::readExactly(char *data, qint64 count)
{
    const qint64 got = read(data, count);
    if (got == count)
        return true;
    // A negative count is a read error, a shorter one means the file ended: 6 of 8 bytes reports 2
    // bytes early.
    return fail(got < 0 ? QStringLiteral("Cannot read %1: %2").arg(fileName(), errorString())
                        : QStringLiteral("%1 ends %2 bytes early.").arg(fileName()).arg(count - got));
}

bool ChannelFileBase::writeExactly(const char *data, qint64 count)
{
    if (write(data, count) == count)
        return true;
    return fail(QStringLiteral("Cannot write %1: %2").arg(fileName(), errorString()));
}

bool ChannelFileBase::seekTo(qint64 position)
{
    if (seek(position))
        return true;
    return fail(QStringLiteral("Cannot go to byte %1 of %2.").arg(position).arg(fileName()));
}

bool ChannelFileBase::readAt(qint64 position, void *data, qint64 count)
{
    m_currentRecord = -1;
    return seekTo(position) && readExactly(static_cast<char *>(data), count);
}

bool ChannelFileBase::holdsAtLeast(quint64 bytes)
{
    // Checks the file's current size against a length taken from its header, so a truncated file
    // is caught before records are read.
    if (bytes <= quint64(size()))
        return true;
    return fail(QStringLiteral("%1 holds %2 bytes, fewer than the %3 its header describes.")
                    .arg(fileName())
                    .arg(size())
                    .arg(bytes));
}

QVariant ChannelFileBase::modelValue(int column) const
{
    return ChannelConfigModel::instance()->value(m_channel, column);
}

void ChannelFileBase::setModelValue(int column, const QVariant &value)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(m_channel, column), value, Qt::UserRole);
}

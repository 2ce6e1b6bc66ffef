// The common base of a channel's session files: the continuous file, the
// spike file and the events file of a recording's session folder.
//
// Each file carries its own non-recursive lock, taken by open and held until
// close, so that two jobs never work on one file at once; every successful
// open is followed by exactly one close on the same thread. close is safe to
// call again and lets the lock go only when the calling thread holds it.
// Operations that can fail return false and keep their reason in lastError.
#pragma once

#include <QFile>
#include <QString>
#include <QVariant>

#include <atomic>
#include <mutex>
#include <thread>

class ChannelFileBase : public QFile
{
public:
    enum Kind { KindCd = 0, KindSd = 1, KindEv = 2 };

    ChannelFileBase(int kind, const QString &path, int channel);
    // Closes the file when the destroying thread still holds it.
    ~ChannelFileBase() override;
    ChannelFileBase(const ChannelFileBase &) = delete;
    ChannelFileBase &operator=(const ChannelFileBase &) = delete;

    // Takes the file lock and opens the file; the lock stays held on success
    // and is let go on failure. A thread that already holds the file is
    // refused instead of deadlocking on its own lock.
    bool open(OpenMode mode) override;
    void close() override;

    virtual bool openForWriting() = 0;
    // Forgets what was written: the file counts as incomplete again. Takes
    // the place of QIODevice::reset, whose seek to 0 a session file has no
    // use for; always true.
    bool reset() override;
    // The file holds all of its channel's data.
    virtual void finishWriting();
    virtual bool readRecord(quint32 index) = 0;
    virtual quint32 recordCount() const = 0;

    bool isComplete() const { return m_complete.load(); }
    int kind() const { return m_kind; }
    // The model row of the file; -1 for the events file.
    int channel() const { return m_channel; }
    // Major and minor version of the header last read or written, as "1.0".
    QString versionText() const { return m_versionText; }
    // Index of the record at the file position; -1 when unknown.
    qint64 currentRecord() const { return m_currentRecord; }
    // The input file set's read cursor where this file's copy stopped.
    quint64 inputCursor() const { return m_inputCursor.load(); }
    void setInputCursor(quint64 cursor) { m_inputCursor.store(cursor); }
    QString lastError() const { return m_error; }

protected:
    // Closes the file and opens it again in mode without letting its lock go,
    // so that a thread holding other files as well takes no lock out of the
    // order it took them in. On failure the file is closed and still held
    // until close; a thread that does not hold the file opens it as open does.
    bool reopen(OpenMode mode);
    bool fail(const QString &error);
    // Reads or writes exactly count bytes at the file position.
    bool readExactly(char *data, qint64 count);
    bool writeExactly(const char *data, qint64 count);
    bool seekTo(qint64 position);
    // Reads count bytes at position; the file then stands at no known record.
    bool readAt(qint64 position, void *data, qint64 count);
    // False, with the reason, when the file is shorter than a header read
    // from it says it must be.
    bool holdsAtLeast(quint64 bytes);
    // The channel's column under role 256 in the channel model.
    QVariant modelValue(int column) const;
    void setModelValue(int column, const QVariant &value);

    void setComplete(bool complete) { m_complete.store(complete); }
    bool holdsLock() const { return m_owner.load() == std::this_thread::get_id(); }

    qint64 m_currentRecord = -1;
    QString m_versionText;

private:
    // False, with the reason the file could not be opened.
    bool openFailed();

    const int m_kind;
    const int m_channel;
    std::mutex m_lock;
    // The thread that holds m_lock; no thread while the file is closed.
    std::atomic<std::thread::id> m_owner{std::thread::id()};
    std::atomic<bool> m_complete{false};
    std::atomic<quint64> m_inputCursor{0};
    QString m_error;
};

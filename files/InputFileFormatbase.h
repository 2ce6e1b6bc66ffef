#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>

// Format code of a recording file.
enum InputFormat { NevFormat = 0, NsxFormat = 1, Pl2Format = 2, UnsupportedFormat = 3 };

// One channel of a recording file, in the file's channel order.
struct InputChannelInfo
{
    QString label;              // empty when the file names none
    qint64 electrodeId = 0;     // PL2: source << 16 | channel
    qint64 connector = 0;
    qint64 pin = 0;
    qint64 filterType = 0;      // NSx low-pass filter; 0 for other formats
    qint64 cutoffFrequency = 0;
    qint64 filterOrder = 0;
    bool hasContinuous = false; // set by the input file set while it merges
    bool hasSpikeChannel = false;
    bool hasSpikes = false;     // set by the NEV reader's scan
};

// Base of every recording reader: a QFile on the recording's path with the
// operations the input file set uses. A reader never throws; an operation that
// fails returns false (or a short count) and leaves its reason in errorText(),
// which stays until the next failure or reset(). A reader is used by one thread
// at a time. Positions and lengths are in the reader's own units.
class InputFileFormatbase : public QFile
{
public:
    enum Kind { ContinuousKind = 0, SpikeKind = 1 };

    InputFileFormatbase(const QString &path, Kind kind, InputFormat format);

    virtual void setLength(qint64 length);
    // Clears channel count, time offset and length; subclasses clear their
    // tables and cursors. Always returns true (it takes the place of
    // QIODevice::reset and does not seek).
    bool reset() override;
    virtual QDateTime timeOrigin() const = 0;
    virtual QString version() const = 0;
    virtual int firstChannelWithData() const = 0;
    virtual int timestampResolution() const = 0;
    virtual int channelCount() const;
    virtual bool hasData() const = 0;
    virtual bool hasContinuousSamples() const = 0;
    virtual bool hasSpikeData() const = 0;
    // Pause length before each position at which the recording resumes.
    virtual QMap<qint64, qint64> pauses() const;
    // Opens the file read-only; on failure the error text names the file.
    virtual bool openFile();
    // Opens the file, reads and checks every header and closes the file again.
    virtual bool readHeaders() = 0;
    virtual bool seekPosition(qint64 position) = 0;
    virtual QList<InputChannelInfo> channelList() const = 0;
    // Year, month, day of week, day, hour, minute, second, millisecond.
    virtual QStringList timeOriginFields() const = 0;
    // Closes the device when it is open.
    void close() override;

    QString errorText() const { return m_errorText; }
    qint64 timeOffset() const { return m_timeOffset; }
    void setTimeOffset(qint64 offset) { m_timeOffset = offset; }
    qint64 length() const { return m_length; }
    Kind kind() const { return m_kind; }
    InputFormat formatCode() const { return m_format; }

protected:
    void setErrorText(const QString &text) { m_errorText = text; }
    static QStringList decimalFields(const quint16 fields[8]);

    int m_channelCount = 0;

private:
    QString m_errorText;
    qint64 m_timeOffset = 0;
    qint64 m_length = 0;
    const Kind m_kind;
    const InputFormat m_format;
};

// Format code of a file suffix; every suffix containing "ns" counts as NSx.
InputFormat inputFormatOf(const QString &suffix);
// New readers for one path (two for PL2, continuous first; none for an unknown
// suffix). The caller owns them. Nothing is opened.
QVector<InputFileFormatbase *> createInputFiles(const QString &path);
// Suffixes of recordings that belong with an opened file: ".ns1", ".ns2", ".nev", ".pl".
const QStringList &relatedFileSuffixes();

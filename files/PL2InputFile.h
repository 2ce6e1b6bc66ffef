#pragma once

#include "files/PL2FileHandle.h"

// What the two PL2 readers share, over either reader base (continuous or
// spike): opening and closing through the PL2 library, reading the channel
// table, and the answers taken from the file information. Both readers of a
// file build the same channel table, so they number their channels alike.
//
// openFile locks the reader and close unlocks it; a failed opening leaves
// nothing locked or open. The same thread opens and closes.
template <class Base>
class PL2InputFile : public Base
{
public:
    explicit PL2InputFile(const QString &path) : Base(path, Pl2Format) {}
    ~PL2InputFile() override { PL2InputFile::close(); }

    bool openFile() override
    {
        if (!m_pl2.open(this->fileName())) {
            this->setErrorText(QStringLiteral("Error opening ") + this->fileName());
            return false;
        }
        opened();
        if (Base::openFile())
            return true;
        m_pl2.close();
        return false;
    }

    void close() override
    {
        if (!m_pl2.isOpen())
            return;
        Base::close();
        m_pl2.close();
    }

    bool readHeaders() override
    {
        if (!openFile()) {
            this->setErrorText(QStringLiteral("Error opening file"));
            return false;
        }
        const QString error = m_pl2.readChannelHeaders();
        if (!error.isEmpty()) {
            this->setErrorText(error);
            close();
            return false;
        }
        this->m_channelCount = m_pl2.channelCount();
        headersRead();
        close();
        return true;
    }

    QDateTime timeOrigin() const override { return m_pl2.timeOrigin(); }
    QStringList timeOriginFields() const override { return m_pl2.timeOriginFields(); }
    QString version() const override { return {}; }
    int firstChannelWithData() const override { return m_pl2.firstChannelWithData(); }
    int timestampResolution() const override { return m_pl2.timestampResolution(); }
    bool hasData() const override { return m_pl2.hasAnalogValues() || m_pl2.hasSpikes(); }
    // Positions are passed to every read.
    bool seekPosition(qint64) override { return true; }
    QList<InputChannelInfo> channelList() const override { return m_pl2.channelList(); }

protected:
    // Called once the library has opened the file, before the QFile opens.
    virtual void opened() {}
    // Called with the channel table built, before the file closes.
    virtual void headersRead() = 0;

    PL2FileHandle m_pl2;
};

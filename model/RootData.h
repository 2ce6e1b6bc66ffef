// The root of the channel item tree: values that belong to the whole opened
// recording, reached by key number (the role is ignored). Its children are
// the channels, child r being model row r.
#pragma once

#include "model/channelItem.h"

#include <QMap>
#include <QStringList>

typedef QMap<quint64, quint64> PauseMap; // resume position -> pause length

class RootData : public channelItem
{
    Q_OBJECT
public:
    enum Key { KeyPauses = 0, KeyCDFileInit = 1, KeyFileType = 2, KeyTimeStampResolution = 3, KeyGroupSize = 4,
               KeyTimeOrigin = 6 };

    RootData();

    int columnCount() const override { return 7; }
    QVariant data(int key, int role) const override;
    // Always false: a root value never produces a model signal.
    bool setData(int key, const QVariant &value, int role) override;
    // The Root element of the session and parameter files (SessionXml).
    bool writeXml(QXmlStreamWriter &writer, bool parametersOnly) override;
    bool readXml(QXmlStreamReader &reader) override;

    void addFilePauses(const PauseMap &pauses) { m_pauses.append(pauses); }
    QList<PauseMap> filePauses() const { return m_pauses; }

    // "Pauses", "CDFile Init", "File Type", "Time Stamp Resolution", "Group Size", "", "Time Origin".
    static const QStringList &keyNames();

private:
    friend class SessionXml;

    QList<PauseMap> m_pauses;
    bool m_cdFileInit = false;
    int m_fileType = 3;
    quint32 m_timeStampResolution = 30000;
    quint32 m_groupSize = 1; // never 0: the group labels divide by it
    QStringList m_timeOrigin;
};

/*
 * Stores the recording-wide values as fields read and written by key. Reading and writing the Root
 * XML element is left to SessionXml, which as a friend reaches the fields directly.
 */
#include "model/RootData.h"

#include "model/SessionXml.h"

RootData::RootData()
    : channelItem(nullptr)
{
}

QVariant RootData::data(int key, int) const
{
    switch (key) {
    case KeyCDFileInit: return m_cdFileInit;
    case KeyFileType: return m_fileType;
    case KeyTimeStampResolution: return m_timeStampResolution;
    // Reads as at least 1, so a caller dividing by it never sees 0.
    case KeyGroupSize: return qMax(1u, m_groupSize);
    case KeyTimeOrigin: return m_timeOrigin;
    // Keys 0 and 5 give an invalid value; the pauses are reached through filePauses.
    default: return QVariant();
    }
}

bool RootData::setData(int key, const QVariant &value, int)
{
    switch (key) {
    case KeyCDFileInit: m_cdFileInit = value.toBool(); break;
    case KeyFileType: m_fileType = int(value.toUInt()); break;
    case KeyTimeStampResolution: m_timeStampResolution = value.toUInt(); break;
    case KeyGroupSize: m_groupSize = qMax(1u, value.toUInt()); break;
    case KeyTimeOrigin: m_timeOrigin = value.toStringList(); break;
    default: break;
    }
    return false;
}

const QStringList &RootData::keyNames()
{
    // Indexed by key, and rootTag in SessionXml turns each name into an element name.
    static const QStringList names = {QStringLiteral("Pauses"), QStringLiteral("CDFile Init"),
                                      QStringLiteral("File Type"), QStringLiteral("Time Stamp Resolution"),
                                      QStringLiteral("Group Size"), QString(), QStringLiteral("Time Origin")};
    return names;
}

bool RootData::writeXml(QXmlStreamWriter &writer, bool)
{
    // The whole root is written whatever parametersOnly says.
    SessionXml::writeRoot(writer, *this);
    return true;
}

bool RootData::readXml(QXmlStreamReader &reader)
{
    SessionXml::readRoot(reader, *this);
    return true;
}

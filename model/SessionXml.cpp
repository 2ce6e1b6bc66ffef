/*
 * Writes and reads the session and parameter XML documents: a document element holding a version
 * text, one Root element and one Channel element per channel. document builds the bytes in memory
 * and save stores them. readFile loads a file, the reader loops walk it, and checkDocument drains
 * the rest to find damage. save, readSession and readParameters set m_error to a text naming the
 * path on failure and clear it on success, so a caller reads it right after a false or null
 * result.
 */
#include "model/SessionXml.h"

#include "model/ChannelData.h"
#include "model/ChannelXml.h"
#include "model/XmlValue.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kDocument = QStringLiteral("KIVO");
const QString kVersion = QStringLiteral("XML_Version");
const QString kRoot = QStringLiteral("Root");
const QString kChannel = QStringLiteral("Channel");

// The element name of a root value: its key name with blanks as "_".
QString rootTag(int key)
{
    QString tag = RootData::keyNames().value(key);
    tag.replace(QLatin1Char(' '), QLatin1Char('_'));
    return tag;
}

} // namespace

// ---- writing ----------------------------------------------------------------

void SessionXml::writeRoot(QXmlStreamWriter &writer, const RootData &root)
{
    writer.writeStartElement(kRoot);
    // Each file gives a filepause element of pause elements with ts and duration texts, in key
    // order. An empty map still writes an empty filepause, so the file count survives a round
    // trip.
    writer.writeStartElement(rootTag(RootData::KeyPauses));
    for (const PauseMap &pauses : root.m_pauses) {
        writer.writeStartElement(QStringLiteral("filepause"));
        for (auto it = pauses.cbegin(); it != pauses.cend(); ++it) {
            writer.writeStartElement(QStringLiteral("pause"));
            writer.writeTextElement(QStringLiteral("ts"), QString::number(it.key()));
            writer.writeTextElement(QStringLiteral("duration"), QString::number(it.value()));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // Written in a different order from the key numbers; readRoot matches by name, so order does
    // not matter on reading.
    writer.writeTextElement(rootTag(RootData::KeyCDFileInit), XmlValue::fromBool(root.m_cdFileInit));
    writer.writeTextElement(rootTag(RootData::KeyTimeStampResolution), QString::number(root.m_timeStampResolution));
    writer.writeTextElement(rootTag(RootData::KeyFileType), QString::number(root.m_fileType));
    writer.writeTextElement(rootTag(RootData::KeyGroupSize), QString::number(root.m_groupSize));
    XmlValue::writeList(writer, rootTag(RootData::KeyTimeOrigin), QStringLiteral("time"), root.m_timeOrigin);
    writer.writeEndElement();
}

QByteArray SessionXml::document(RootData &root, const QString &version, bool parametersOnly)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(kDocument);
    writer.writeTextElement(kVersion, version);
    // parametersOnly is passed to every channel, and channels follow in row order, which
    // readSession restores as child order.
    root.writeXml(writer, parametersOnly);
    for (int row = 0; row < root.childCount(); ++row)
        root.child(row)->writeXml(writer, parametersOnly);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

bool SessionXml::save(const QString &path, const QByteArray &document)
{
    // Writing goes to a temporary file that commit moves into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // A short write also fails before commit is tried.
    if (file.write(document) != document.size() || !file.commit()) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false; // the uncommitted temporary file is removed, the old file stays
    }
    m_error.clear();
    return true;
}

// ---- reading ----------------------------------------------------------------

void SessionXml::readRoot(QXmlStreamReader &reader, RootData &root)
{
    // Pauses are replaced, not appended to; every other value keeps its previous one when its
    // element is missing.
    root.m_pauses.clear();
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == rootTag(RootData::KeyPauses)) {
            XmlValue::readChildren(reader, QLatin1String("filepause"), [&] {
                PauseMap pauses;
                XmlValue::readChildren(reader, QLatin1String("pause"), [&] {
                    // A missing ts or duration counts as 0; values are read as 32 bits and widened
                    // into the 64-bit map.
                    quint32 position = 0, length = 0;
                    while (reader.readNextStartElement()) {
                        if (reader.name() == QLatin1String("ts"))
                            position = XmlValue::toU32(XmlValue::readText(reader));
                        else if (reader.name() == QLatin1String("duration"))
                            length = XmlValue::toU32(XmlValue::readText(reader));
                        else
                            reader.skipCurrentElement();
                    }
                    // Two pauses with the same ts keep only the last one, since QMap::insert
                    // replaces the value.
                    pauses.insert(position, length);
                });
                root.m_pauses.append(pauses);
            });
        } else if (name == rootTag(RootData::KeyCDFileInit)) {
            root.m_cdFileInit = XmlValue::toBool(XmlValue::readText(reader));
        } else if (name == rootTag(RootData::KeyTimeStampResolution)) {
            // Timestamps are divided by the resolution: 0 keeps the one there.
            const quint32 resolution = quint32(XmlValue::toS32(XmlValue::readText(reader)));
            if (resolution != 0)
                root.m_timeStampResolution = resolution;
        } else if (name == rootTag(RootData::KeyFileType)) {
            // Clamped to 0-3: 7 becomes 3 and -1 becomes 0.
            root.m_fileType = qBound(0, XmlValue::toS32(XmlValue::readText(reader)), 3);
        } else if (name == rootTag(RootData::KeyGroupSize)) {
            // 0 becomes 1, keeping RootData's rule that the group size is never 0.
            root.m_groupSize = qMax(1u, quint32(XmlValue::toS32(XmlValue::readText(reader))));
        } else if (name == rootTag(RootData::KeyTimeOrigin)) {
            root.m_timeOrigin = XmlValue::readList(reader, QLatin1String("time"));
        } else {
            reader.skipCurrentElement();
        }
    }
}

bool SessionXml::readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > MaxFileSize) {
        m_error = QStringLiteral("\"%1\" is too large to be a session or parameter file.").arg(path);
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool SessionXml::checkDocument(QXmlStreamReader &reader, const QString &path)
{
    // Whatever follows the document element must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        m_error = QStringLiteral("\"%1\" is damaged: %2 (line %3).")
                      .arg(path, reader.errorString())
                      .arg(reader.lineNumber());
        return false;
    }
    return true;
}

std::unique_ptr<RootData> SessionXml::readSession(const QString &path)
{
    QByteArray bytes;
    if (!readFile(path, &bytes))
        return nullptr;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    auto root = std::make_unique<RootData>();
    // checkDocument sets its own error and returns false on a parse error, so damage is reported
    // instead of the wrong-element message.
    if (!reader.readNextStartElement() || reader.name() != kDocument) {
        if (checkDocument(reader, path))
            m_error = QStringLiteral("\"%1\" is not an editing session.").arg(path);
        return nullptr;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == kRoot) {
            // Root and Channel may come in any order and number; a second Root reads over the
            // first's values and replaces its pauses.
            root->readXml(reader);
        } else if (reader.name() == kChannel) {
            // The channel is a child of root while it reads its XML, and initChannel runs only
            // after its values are read.
            auto *channel = new ChannelData(QStringLiteral("channel"), root.get());
            root->appendChild(channel);
            channel->readXml(reader);
            channel->initChannel(0);
        } else {
            reader.skipCurrentElement();
        }
    }
    // Draining to the end also catches damage after the last element read.
    if (!checkDocument(reader, path))
        return nullptr;
    if (root->childCount() == 0) {
        m_error = QStringLiteral("\"%1\" holds no channel.").arg(path);
        return nullptr;
    }
    m_error.clear();
    return root;
}

bool SessionXml::readParameters(const QString &path, const QString &version,
                                std::vector<ParameterChannel> *channels)
{
    // Emptied first, and cleared again on later failures, so every false return leaves no
    // channels.
    channels->clear();
    QByteArray bytes;
    if (!readFile(path, &bytes))
        return false;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    if (!reader.readNextStartElement() || reader.name() != kDocument) {
        if (checkDocument(reader, path))
            m_error = QStringLiteral("\"%1\" is not a parameter file.").arg(path);
        return false;
    }
    bool versionSeen = false;
    QString fileVersion;
    while (reader.readNextStartElement()) {
        // Only the first version element counts, and a Channel element before it is skipped.
        if (reader.name() == kVersion && !versionSeen) {
            fileVersion = XmlValue::readText(reader);
            versionSeen = true;
            // A different version stops reading at once, so its channels are never parsed.
            if (fileVersion != version)
                break;
        } else if (reader.name() == kChannel && versionSeen) {
            ParameterChannel p;
            // Each channel is a parentless temporary owned by its ParameterChannel and prepared
            // for parameters before readXml.
            p.channel.reset(new ChannelData(QStringLiteral("temporary"), nullptr));
            ChannelXml::prepareForParameters(*p.channel);
            p.channel->readXml(reader);
            // Labels the model gives are "Channel" and the channel number.
            bool ok = false;
            // Example: label "Channel12" gives 12; when the text after the first seven characters
            // is not an integer, the number is -1.
            const int n = p.channel->data(ColLabel, Qt::UserRole).toString().mid(7).toInt(&ok);
            p.number = ok ? n : -1;
            channels->push_back(std::move(p));
        } else {
            reader.skipCurrentElement();
        }
    }
    // Checked before checkDocument, so a mismatch is reported even though reading stopped early.
    if (versionSeen && fileVersion != version) {
        channels->clear();
        m_error = QStringLiteral("\"%1\" has parameter version \"%2\"; only version \"%3\" can be applied.")
                      .arg(path, fileVersion, version);
        return false;
    }
    if (!checkDocument(reader, path)) {
        channels->clear();
        return false;
    }
    if (!versionSeen) {
        m_error = QStringLiteral("\"%1\" holds no \"%2\".").arg(path, kVersion);
        return false;
    }
    if (channels->empty()) {
        m_error = QStringLiteral("\"%1\" holds no channel.").arg(path);
        return false;
    }
    m_error.clear();
    return true;
}

// The editing-session and parameter files as documents: the "KIVO" element
// with its version, the Root element of the whole recording and one Channel
// element per channel (ChannelXml).
//
// Reading builds channels outside the model and fails as a whole: a file
// that cannot be opened, is not a well-formed "KIVO" document or holds no
// channel gives no result and an error text, so a caller never applies half
// a file. Writing goes through a temporary file that replaces the old one
// only once it is complete. No lock is taken: the caller holds the model's
// lock while the tree is read to write it, or applies what was read.
#pragma once

#include "model/RootData.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class ChannelData;
class QXmlStreamReader;
class QXmlStreamWriter;

class SessionXml
{
public:
    // Files above this size are refused before they are read into memory.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // A Channel element of a parameter file and the number its label ends in.
    struct ParameterChannel
    {
        int number = -1; // the number after "Channel" in the label; -1 when none
        std::unique_ptr<ChannelData> channel;
    };

    // The whole document, UTF-8, indented by four spaces per level.
    static QByteArray document(RootData &root, const QString &version, bool parametersOnly);
    static void writeRoot(QXmlStreamWriter &writer, const RootData &root);
    // On a Root element: its values replace those of the root; the pauses
    // are the element's own.
    static void readRoot(QXmlStreamReader &reader, RootData &root);

    // Writes the document to path in text mode; the earlier file stays whole
    // when this fails.
    bool save(const QString &path, const QByteArray &document);
    // A new root holding the file's channels, each ready (initChannel (0));
    // none on failure. The version is not compared.
    std::unique_ptr<RootData> readSession(const QString &path);
    // The Channel elements of a parameter file whose "XML_Version" is version.
    bool readParameters(const QString &path, const QString &version, std::vector<ParameterChannel> *channels);

    QString errorString() const { return m_error; }

private:
    // The file's bytes, or false with the error text.
    bool readFile(const QString &path, QByteArray *bytes);
    // False, with the error text, when the reader failed or its document
    // element is not "KIVO".
    bool checkDocument(QXmlStreamReader &reader, const QString &path);

    QString m_error;
};

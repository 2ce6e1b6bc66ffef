// The value texts of the editing-session and parameter files, and the list
// elements both the root and the channels write.
//
// A text that does not parse as the number expected (empty, "true", out of
// range, not finite) reads as 0.
#pragma once

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

class QXmlStreamWriter;

class XmlValue
{
public:
    static quint64 toU64(const QString &text);
    static qint64 toS64(const QString &text);
    // A signed text for an unsigned value: a negative number reads as 0.
    static quint64 toU64FromS64(const QString &text);
    static qint32 toS32(const QString &text);
    static quint32 toU32(const QString &text);
    // Any signed 32-bit number other than 0 is true; "true" is not a number.
    static bool toBool(const QString &text);
    static double toDouble(const QString &text);

    // At most six significant digits, the shorter of fixed and exponential.
    static QString fromDouble(double value) { return QString::number(value, 'g', 6); }
    static QString fromBool(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

    // The text of the element the reader stands on; an element holding
    // elements is an XML error.
    static QString readText(QXmlStreamReader &reader);
    // On an element: calls read for each child named name, the reader on the
    // child's start, and skips every other child whole.
    template <typename F>
    static void readChildren(QXmlStreamReader &reader, QLatin1String name, F read)
    {
        while (reader.readNextStartElement()) {
            if (reader.name() == name)
                read();
            else
                reader.skipCurrentElement();
        }
    }
    // On a list element: the texts of its itemName children in order.
    static QStringList readList(QXmlStreamReader &reader, QLatin1String itemName);
    // A list element; an empty list gives an empty-element tag.
    static void writeList(QXmlStreamWriter &writer, const QString &name, const QString &itemName,
                          const QStringList &items);
};

#include "model/XmlValue.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

quint64 XmlValue::toU64(const QString &text)
{
    bool ok = false;
    const quint64 v = text.toULongLong(&ok);
    return ok ? v : 0;
}

qint64 XmlValue::toS64(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

quint64 XmlValue::toU64FromS64(const QString &text)
{
    return quint64(qMax<qint64>(0, toS64(text)));
}

qint32 XmlValue::toS32(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

quint32 XmlValue::toU32(const QString &text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    return ok ? v : 0;
}

bool XmlValue::toBool(const QString &text)
{
    return toS32(text) != 0;
}

double XmlValue::toDouble(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString XmlValue::readText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

QStringList XmlValue::readList(QXmlStreamReader &reader, const QString &itemName)
{
    QStringList items;
    while (reader.readNextStartElement()) {
        if (reader.name() == itemName)
            items.append(readText(reader));
        else
            reader.skipCurrentElement();
    }
    return items;
}

void XmlValue::writeList(QXmlStreamWriter &writer, const QString &name, const QString &itemName,
                         const QStringList &items)
{
    writer.writeStartElement(name);
    for (const QString &item : items)
        writer.writeTextElement(itemName, item);
    writer.writeEndElement();
}

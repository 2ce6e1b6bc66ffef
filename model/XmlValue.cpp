/*
 * Turns the value texts of the session and parameter files into numbers, and reads and writes
 * their list elements. Each numeric reader passes its QString converter to parsed, which gives 0
 * whenever the converter reports failure; toBool and toU64FromS64 build on the signed readers and
 * inherit that.
 */
#include "model/XmlValue.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace {

// The converted number, or 0 when the text is not one of its type.
template <typename T, typename Convert>
T parsed(const QString &text, Convert convert)
{
    bool ok = false;
    const T v = convert(text, &ok);
    // ok decides, not the value: "12a" or an empty text gives T(0) whatever convert returned.
    return ok ? v : T(0);
}

} // namespace

quint64 XmlValue::toU64(const QString &text)
{
    return parsed<quint64>(text, [](const QString &t, bool *ok) { return t.toULongLong(ok); });
}

qint64 XmlValue::toS64(const QString &text)
{
    return parsed<qint64>(text, [](const QString &t, bool *ok) { return t.toLongLong(ok); });
}

quint64 XmlValue::toU64FromS64(const QString &text)
{
    // Example: "-5" parses as -5 and is raised to 0; a text beyond the qint64 range fails toS64
    // and also gives 0.
    return quint64(qMax<qint64>(0, toS64(text)));
}

qint32 XmlValue::toS32(const QString &text)
{
    return parsed<qint32>(text, [](const QString &t, bool *ok) { return t.toInt(ok); });
}

quint32 XmlValue::toU32(const QString &text)
{
    return parsed<quint32>(text, [](const QString &t, bool *ok) { return t.toUInt(ok); });
}

bool XmlValue::toBool(const QString &text)
{
    return toS32(text) != 0;
}

double XmlValue::toDouble(const QString &text)
{
    const double v = parsed<double>(text, [](const QString &t, bool *ok) { return t.toDouble(ok); });
    // A converted infinity or NaN also becomes 0, so callers see only finite numbers.
    return std::isfinite(v) ? v : 0.0;
}

QString XmlValue::readText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

QStringList XmlValue::readList(QXmlStreamReader &reader, QLatin1String itemName)
{
    QStringList items;
    readChildren(reader, itemName, [&] { items.append(readText(reader)); });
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

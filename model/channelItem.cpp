/*
 * Gives the item tree's nodes their defaults: no values, and setData, writeXml and readXml
 * refused. Each node owns its children and deletes them with itself. The QObject parent is left
 * null, so ownership runs only through m_children.
 */
#include "model/channelItem.h"

channelItem::channelItem(channelItem *parent)
    : QObject(nullptr)
    , m_parent(parent)
{
}

channelItem::~channelItem()
{
    qDeleteAll(m_children);
}

QVariant channelItem::data(int, int) const
{
    return QVariant();
}

bool channelItem::setData(int, const QVariant &, int)
{
    return false;
}

bool channelItem::writeXml(QXmlStreamWriter &, bool)
{
    return false;
}

bool channelItem::readXml(QXmlStreamReader &)
{
    return false;
}

void channelItem::appendChild(channelItem *item)
{
    m_children.append(item);
}

channelItem *channelItem::child(int index) const
{
    if (index < 0 || index >= m_children.size())
        return nullptr;
    return m_children.at(index);
}

int channelItem::row() const
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<channelItem *>(this));
}

// A node of the channel model's item tree: the root (RootData) or a channel
// (ChannelData). Owns its children; the parent is given at construction and
// not owned. Values are reached by column (or key) number and role.
#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class QXmlStreamReader;
class QXmlStreamWriter;

class channelItem : public QObject
{
    Q_OBJECT
public:
    explicit channelItem(channelItem *parent = nullptr);
    ~channelItem() override;

    virtual int columnCount() const { return 0; }
    virtual QVariant data(int column, int role) const;
    // True when the stored value changed.
    virtual bool setData(int column, const QVariant &value, int role);
    virtual bool writeXml(QXmlStreamWriter &writer, bool parametersOnly);
    virtual bool readXml(QXmlStreamReader &reader);
    virtual bool isUsable() const { return true; }

    // Takes ownership; the item's parent stays the one given to its constructor.
    void appendChild(channelItem *item);
    channelItem *child(int index) const;
    int childCount() const { return m_children.size(); }
    // Position among the parent's children; 0 without a parent, -1 when the
    // parent does not list the item.
    int row() const;
    channelItem *parentItem() const { return m_parent; }

private:
    QList<channelItem *> m_children;
    channelItem *m_parent;
};

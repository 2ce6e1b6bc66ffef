#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class BTreeIndex;
class BTreeNode;

// The index file of a spike file: a 16-byte header (t, node size, root offset; all
// little-endian) followed by node records of 32t - 3 bytes, each child written
// before its parent and the root last.
//
// Nothing read from the file is trusted: the header must describe a node size that
// fits the file, every record must lie inside the file and below the node that
// points to it, and its key count and leaf byte must be possible. A damaged index
// can therefore neither make a read leave the file nor make a search loop.
class BTreeFile : public QFile
{
public:
    static constexpr qint64 HeaderSize = 16;

    explicit BTreeFile(BTreeIndex *index);

    // Fixes the node layout for t and writes a header with root offset 0; nodes then
    // follow at offset 16.
    bool writeHeader(int t);
    // Appends the node's record at nextOffset. For the root the header's root offset
    // is then set to it. A short write is reported, and the record's place is used
    // up all the same, so that no later node takes the offset a parent holds.
    bool writeNode(BTreeNode &node, bool root);
    // Reads and checks the header, then the root record. root stays null for an
    // empty tree (root offset 0), which is valid; on false it is null as well.
    bool readRoot(std::unique_ptr<BTreeNode> &root);
    // Reads the record at offset into node (made with this file's t) when the record
    // lies inside the file, starts below limit (the offset of the node pointing to
    // it) and holds possible values; otherwise leaves node empty and returns false.
    bool readNode(qint64 offset, qint64 limit, BTreeNode &node);

    int t() const { return m_t; }
    int nodeSize() const { return m_nodeSize; }
    qint64 rootOffset() const { return m_rootOffset; }
    qint64 nextOffset() const { return m_nextOffset; }
    // Forgets every node: the next node is written at offset 16 and the header
    // names no root.
    bool restart();
    QString lastError() const { return m_error; }

private:
    void setLayout(int t);
    bool writeHeaderFields();
    bool fail(const QString &error);

    int m_t = 0;
    int m_nodeSize = 0;
    int m_keysSize = 0;
    int m_valuesSize = 0;
    int m_childOffsetsSize = 0;
    static constexpr int NSize = 4;
    static constexpr int LeafSize = 1;
    qint64 m_rootOffset = 0;
    qint64 m_nextOffset = HeaderSize;
    BTreeIndex *m_index;
    QByteArray m_scratch;
    QString m_error;
};


#pragma once

#include <QString>

#include <memory>

#include "files/BTreeFile.h"
#include "files/BTreeNode.h"

// The timestamp index of one spike file: a B-tree from each spike's timestamp to
// its record index, kept in the file named like the spike file followed by ".b".
//
// Written while the spike file grows, with timestamps in non-decreasing order: only
// the right edge of the tree stays in memory, every node is written as soon as it
// can no longer change, and flush writes the rest, the root last. Searches need the
// flushed file. Not thread-safe: one job uses an index at a time.
class BTreeIndex
{
public:
    static constexpr int DefaultDegree = 128;

    BTreeIndex();
    ~BTreeIndex();
    BTreeIndex(const BTreeIndex &) = delete;
    BTreeIndex &operator=(const BTreeIndex &) = delete;

    // keep: take over an existing index read-only (false when it is missing or
    // damaged; the index is then open without root and every search fails).
    // Otherwise the file is created or emptied and a new tree begins.
    bool open(const QString &fileName, bool keep);
    // False when the index is not open for writing, when key is lower than the key
    // inserted before it, or when a finished node could not be written.
    bool insert(quint32 key, qint32 value);
    // Writes every node still in memory and then the root, and records the root
    // offset in the header. Nothing to do without a root or when read-only.
    bool flush();
    // Closes the file and frees the nodes in memory; nothing is written.
    void close();
    // Forgets the tree: the file is cut back to an empty index and rewritten from
    // offset 16 by the next inserts.
    bool reset();

    // See BTreeNode::find; false without a root.
    bool find(quint32 key, quint32 &foundKey, qint32 &foundValue, bool above) const;

    bool isOpen() const { return m_open; }
    int degree() const { return m_t; }
    const BTreeNode *root() const { return m_root.get(); }
    BTreeFile &file() { return m_file; }
    QString errorString() const { return m_error; }

private:
    friend class BTreeNode;
    bool writable() const;
    bool fail(const QString &error);

    std::unique_ptr<BTreeNode> m_root;
    int m_t = DefaultDegree;
    bool m_open = false;
    BTreeFile m_file;
    quint32 m_lastKey = 0;
    QString m_error;
};

#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class BTreeIndex;

// One node of a spike file's timestamp index: up to 2t - 1 (timestamp, record index)
// entries and, in an inner node, up to 2t children.
//
// While the index is written only the right edge of the tree is in memory; every
// other child exists only in the index file, found through its child offset. A node
// owns the children it holds in memory.
class BTreeNode
{
public:
    BTreeNode(int t, bool leaf, BTreeIndex *index);

    // Above: the entry with the smallest key >= key; below: the entry with the
    // largest key <= key. Children are read from the index file as the search walks
    // down; a child that cannot be read, or whose record is damaged, counts as empty.
    // Call it on the root.
    bool find(quint32 key, quint32 &foundKey, qint32 &foundValue, bool above) const;

    // Inserts into a node that is not full. Keys arrive in non-decreasing order, so
    // the entry always goes down the right edge; false when that child is not in
    // memory (only possible when the order was broken).
    bool insertNonFull(quint32 key, qint32 value);
    // Splits the full child y at position i of this node; the left half y is written
    // to the file at once and freed. False when that write failed.
    bool splitChild(int i, BTreeNode *y);
    // Writes the children still in memory, then this node; position is the node's
    // slot in its parent, -1 for the root.
    bool write(int position);

    int t() const { return m_t; }
    int n() const { return m_n; }
    bool isLeaf() const { return m_leaf; }
    quint32 key(int i) const { return m_keys[size_t(i)]; }
    qint32 value(int i) const { return m_values[size_t(i)]; }
    qint64 childOffset(int i) const { return m_childOffsets[size_t(i)]; }
    // Where the node's record lies in the index file; -1 while it has none.
    qint64 fileOffset() const { return m_fileOffset; }

private:
    friend class BTreeFile;
    friend class BTreeIndex;

    int m_t;
    std::vector<std::unique_ptr<BTreeNode>> m_children;
    BTreeNode *m_parent = nullptr;
    BTreeIndex *m_index;
    std::vector<quint32> m_keys;
    std::vector<qint32> m_values;
    std::vector<qint64> m_childOffsets;
    int m_n = 0;
    bool m_leaf;
    qint64 m_fileOffset = -1;
};

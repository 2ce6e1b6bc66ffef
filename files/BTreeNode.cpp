/*
 * One B-tree node and the recursive steps of building and searching the tree. insertNonFull splits
 * a full child before descending into it, and each split writes the left half at once and drops
 * it, so only the right edge stays in memory; write appends the rest, children first. find walks
 * file records through one scratch node.
 */
#include "files/BTreeNode.h"

#include "files/BTreeFile.h"
#include "files/BTreeIndex.h"

#include <algorithm>

BTreeNode::BTreeNode(int t, bool leaf, BTreeIndex *index)
    : m_t(t)
    , m_children(size_t(2 * t))
    , m_index(index)
    , m_keys(size_t(2 * t - 1), 0)
    , m_values(size_t(2 * t - 1), 0)
    , m_childOffsets(size_t(2 * t), 0)
    , m_leaf(leaf)
{
}

bool BTreeNode::find(quint32 key, quint32 &foundKey, qint32 &foundValue, bool above) const
{
    BTreeFile &file = m_index->file();
    const qint64 fileSize = file.size();
    bool haveCandidate = false;
    quint32 candidateKey = 0;
    qint32 candidateValue = 0;
    std::unique_ptr<BTreeNode> scratch;
    const BTreeNode *node = this;

    // One walk from the root down; each step either answers or descends one level.
    while (node->m_n > 0) {
        const int n = node->m_n;
        const quint32 *keys = node->m_keys.data();
        int c;
        int next;
        bool outside;  // every key of the node lies on the far side of key
        if (above) {
            // above seeks the smallest key >= key: with keys {10, 20, 30} and key 15, c = 1 makes
            // 20 a candidate and child 1 is searched for keys between 10 and 20; key 35 descends
            // into child n.
            c = int(std::lower_bound(keys, keys + n - 1, key) - keys);  // n - 1 when none
            outside = c == n - 1 && keys[c] < key;
            next = outside ? n : c;
        } else {
            // below seeks the largest key <= key: key 25 gives upper_bound 2, so c = 1 (20), and
            // child 2 holds the keys between 20 and 30.
            c = int(std::upper_bound(keys + 1, keys + n, key) - keys) - 1;  // 0 when none
            outside = c == 0 && key < keys[0];
            next = outside ? 0 : c + 1;
        }
        if (outside) {
            if (node->m_leaf)
                break;
        } else if (keys[c] == key || node->m_leaf) {
            // keys[c] lies on key's side; in a leaf it is closer than any candidate taken from
            // above.
            foundKey = keys[c];
            foundValue = node->m_values[size_t(c)];
            return true;
        } else {
            haveCandidate = true;
            candidateKey = keys[c];
            candidateValue = node->m_values[size_t(c)];
        }
        // Taken before readNode, since scratch may be the node being read and is overwritten; an
        // offset of 0, of a child never written, fails the read.
        const qint64 childOffset = node->m_childOffsets[size_t(next)];
        const qint64 limit = node->m_fileOffset >= 0 ? node->m_fileOffset : fileSize;
        if (!scratch)
            scratch = std::make_unique<BTreeNode>(m_t, true, m_index);
        if (!file.readNode(childOffset, limit, *scratch))
            break;  // an unreadable child is searched as an empty one
        node = scratch.get();
    }
    if (!haveCandidate)
        return false;
    foundKey = candidateKey;
    foundValue = candidateValue;
    return true;
}

bool BTreeNode::insertNonFull(quint32 key, qint32 value)
{
    int i = m_n - 1;
    if (m_leaf) {
        // Strict > places a key after any equal ones already in the leaf.
        while (i >= 0 && m_keys[size_t(i)] > key) {
            m_keys[size_t(i + 1)] = m_keys[size_t(i)];
            m_values[size_t(i + 1)] = m_values[size_t(i)];
            --i;
        }
        m_keys[size_t(i + 1)] = key;
        m_values[size_t(i + 1)] = value;
        ++m_n;
        return true;
    }
    while (i >= 0 && m_keys[size_t(i)] > key)
        --i;
    BTreeNode *child = m_children[size_t(i + 1)].get();
    // Children released by write() are null: their subtree is on file and takes no key.
    if (!child)
        return false;
    bool written = true;
    if (child->m_n == 2 * m_t - 1) {
        written = splitChild(i + 1, child);
        // keys[i + 1] is now the promoted median; a key not below it belongs to the new right
        // half.
        if (m_keys[size_t(i + 1)] <= key)
            ++i;
    }
    child = m_children[size_t(i + 1)].get();
    if (!child)
        return false;
    return child->insertNonFull(key, value) && written;
}

bool BTreeNode::splitChild(int i, BTreeNode *y)
{
    const int t = m_t;
    auto z = std::make_unique<BTreeNode>(y->m_t, y->m_leaf, m_index);
    z->m_n = t - 1;
    // y's top t - 1 keys go to z, key t - 1 moves up here and y keeps the bottom t - 1: for t = 2,
    // {a, b, c} gives y {a}, b, z {c}. This node needs room for one more key.
    for (int j = 0; j < t - 1; ++j) {
        z->m_keys[size_t(j)] = y->m_keys[size_t(j + t)];
        z->m_values[size_t(j)] = y->m_values[size_t(j + t)];
    }
    if (!y->m_leaf) {
        for (int j = 0; j < t; ++j) {
            z->m_children[size_t(j)] = std::move(y->m_children[size_t(j + t)]);
            z->m_childOffsets[size_t(j)] = y->m_childOffsets[size_t(j + t)];
            if (z->m_children[size_t(j)])
                z->m_children[size_t(j)]->m_parent = z.get();
        }
    }
    y->m_n = t - 1;

    // Shifted while m_n is still the old count, to free child slot i + 1.
    for (int j = m_n; j >= i + 1; --j) {
        m_children[size_t(j + 1)] = std::move(m_children[size_t(j)]);
        m_childOffsets[size_t(j + 1)] = m_childOffsets[size_t(j)];
    }
    z->m_parent = this;
    m_children[size_t(i + 1)] = std::move(z);

    for (int j = m_n - 1; j >= i; --j) {
        m_keys[size_t(j + 1)] = m_keys[size_t(j)];
        m_values[size_t(j + 1)] = m_values[size_t(j)];
    }
    m_keys[size_t(i)] = y->m_keys[size_t(t - 1)];
    m_values[size_t(i)] = y->m_values[size_t(t - 1)];
    ++m_n;

    // The left half can no longer change: it goes to the file now, and from here on
    // it is found through child offset i.
    const bool written = y->write(i);
    m_children[size_t(i)].reset();
    return written;
}

bool BTreeNode::write(int position)
{
    bool ok = true;
    if (!m_leaf) {
        for (int j = 0; j <= m_n; ++j) {
            if (m_children[size_t(j)]) {
                ok = m_children[size_t(j)]->write(j) && ok;
                m_children[size_t(j)].reset();
            }
        }
    }
    BTreeFile &file = m_index->file();
    // Recorded before writeNode, which puts the record at nextOffset; the parent, written later,
    // lies above it as readNode requires.
    if (m_parent && position >= 0 && position <= m_parent->m_n)
        m_parent->m_childOffsets[size_t(position)] = file.nextOffset();
    return file.writeNode(*this, position == -1) && ok;
}

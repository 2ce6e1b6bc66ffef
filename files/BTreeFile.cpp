/*
 * Reads and writes index records through one scratch buffer of a node's size. writeHeader or
 * readRoot fixes the layout before any node is written or read; writeNode hands out offsets from
 * nextOffset in append order, so children, written first, lie below their parents, and readNode
 * refuses any record that the header and the parent's offset cannot allow.
 */
#include "files/BTreeFile.h"

#include "files/BTreeIndex.h"
#include "files/BTreeNode.h"

#include <QtEndian>

namespace {
void putInt32(char *at, qint32 v) { qToLittleEndian<qint32>(v, at); }
void putInt64(char *at, qint64 v) { qToLittleEndian<qint64>(v, at); }
qint32 getInt32(const char *at) { return qFromLittleEndian<qint32>(at); }
qint64 getInt64(const char *at) { return qFromLittleEndian<qint64>(at); }
} // namespace

BTreeFile::BTreeFile(BTreeIndex *index)
    : m_index(index)
{
}

void BTreeFile::setLayout(int t)
{
    m_t = t;
    // 2t - 1 keys and 2t - 1 values of 4 bytes, 2t child offsets of 8, a 4-byte count and a leaf
    // byte: for t = 128 that is 1020 + 1020 + 2048 + 4 + 1 = 4093 = 32t - 3.
    m_keysSize = 4 * (2 * t - 1);
    m_valuesSize = 4 * (2 * t - 1);
    m_childOffsetsSize = 16 * t;
    m_nodeSize = 32 * t - 3;
    m_scratch.resize(m_nodeSize);
}

bool BTreeFile::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool BTreeFile::writeHeaderFields()
{
    char header[HeaderSize];
    // t at byte 0, the node size at 4, the root offset at 8.
    putInt32(header, m_t);
    putInt32(header + 4, m_nodeSize);
    putInt64(header + 8, m_rootOffset);
    if (!seek(0) || write(header, HeaderSize) != HeaderSize)
        return fail(QStringLiteral("Cannot write the index header of %1: %2").arg(fileName(), errorString()));
    return true;
}

bool BTreeFile::writeHeader(int t)
{
    setLayout(t);
    m_rootOffset = 0;
    m_nextOffset = HeaderSize;
    return writeHeaderFields();
}

bool BTreeFile::restart()
{
    m_rootOffset = 0;
    m_nextOffset = HeaderSize;
    // Cutting back to the header leaves no record of the old tree behind the next writes.
    if (!resize(HeaderSize))
        return fail(QStringLiteral("Cannot empty the index %1: %2").arg(fileName(), errorString()));
    return writeHeaderFields();
}

bool BTreeFile::writeNode(BTreeNode &node, bool root)
{
    Q_ASSERT(node.m_t == m_t);
    // Slots past the node's entries carry no meaning and are written as zeros.
    m_scratch.fill('\0', m_nodeSize);
    char *record = m_scratch.data();
    for (int i = 0; i < node.m_n; ++i) {
        qToLittleEndian<quint32>(node.m_keys[size_t(i)], record + 4 * i);
        putInt32(record + m_keysSize + 4 * i, node.m_values[size_t(i)]);
    }
    // A leaf's child offsets stay zero from the fill.
    if (!node.m_leaf) {
        char *offsets = record + m_keysSize + m_valuesSize;
        for (int i = 0; i <= node.m_n; ++i)
            putInt64(offsets + 8 * i, node.m_childOffsets[size_t(i)]);
    }
    putInt32(record + m_keysSize + m_valuesSize + m_childOffsetsSize, node.m_n);
    record[m_nodeSize - LeafSize] = node.m_leaf ? 1 : 0;

    const qint64 offset = m_nextOffset;
    m_nextOffset += m_nodeSize;
    node.m_fileOffset = offset;
    bool ok = true;
    if (!seek(offset) || write(record, m_nodeSize) != m_nodeSize)
        ok = fail(QStringLiteral("Cannot write an index node of %1: %2").arg(fileName(), errorString()));
    if (root) {
        // The header names the root only once the root's record is in place.
        m_rootOffset = offset;
        // The header is written even after a failed record write; a failure of either is returned.
        ok = writeHeaderFields() && ok;
    }
    return ok;
}

bool BTreeFile::readRoot(std::unique_ptr<BTreeNode> &root)
{
    root.reset();
    const qint64 fileSize = size();
    char header[HeaderSize];
    if (fileSize < HeaderSize || !seek(0) || read(header, HeaderSize) != HeaderSize)
        return fail(QStringLiteral("The index %1 has no complete header.").arg(fileName()));
    // t and the node size are checked together below; 32t - 3 is computed in 64 bits so a huge t
    // cannot wrap to a matching size.
    const qint32 t = getInt32(header);
    const qint32 nodeSize = getInt32(header + 4);
    const qint64 rootOffset = getInt64(header + 8);
    // A tree is read only when one node fits the file, which bounds t, and with it
    // every node allocation, by the file size.
    if (t < 2 || 32 * qint64(t) - 3 != nodeSize)
        return fail(QStringLiteral("The index %1 has an impossible node size (t %2, %3 bytes).")
                            .arg(fileName())
                            .arg(t)
                            .arg(nodeSize));
    m_rootOffset = rootOffset;
    // nextOffset starts at the file's end.
    m_nextOffset = fileSize;
    if (rootOffset == 0) {
        m_t = t;  // an index that was never flushed holds no tree and reads no node
        return true;
    }
    // Checked only for a non-empty tree, which must hold at least one record after the header.
    if (HeaderSize + nodeSize > fileSize)
        return fail(QStringLiteral("The index %1 is shorter than one node.").arg(fileName()));
    setLayout(t);

    auto node = std::make_unique<BTreeNode>(t, true, m_index);
    // With fileSize as limit the root may lie anywhere inside the file.
    if (!readNode(rootOffset, fileSize, *node))
        return fail(QStringLiteral("The root node of the index %1 is damaged.").arg(fileName()));
    root = std::move(node);
    return true;
}

bool BTreeFile::readNode(qint64 offset, qint64 limit, BTreeNode &node)
{
    Q_ASSERT(node.m_t == m_t);
    node.m_n = 0;
    node.m_fileOffset = -1;
    // Offset 0, which a child never written keeps, fails the check below, and a record must end
    // inside the file.
    const qint64 fileSize = size();
    // A child lies below the node that points to it (it was written first), so a
    // walk down the tree always moves towards the file's start and must end.
    if (m_nodeSize <= 0 || offset < HeaderSize || offset > fileSize - m_nodeSize || offset >= limit)
        return false;
    if (!seek(offset) || read(m_scratch.data(), m_nodeSize) != m_nodeSize)
        return false;
    const char *record = m_scratch.constData();
    const qint32 n = getInt32(record + m_keysSize + m_valuesSize + m_childOffsetsSize);
    const char leaf = record[m_nodeSize - LeafSize];
    if (n < 0 || n > 2 * m_t - 1 || (leaf != 0 && leaf != 1))
        return false;

    // All slots are copied, not only the first n, so the node's arrays mirror the record.
    for (int i = 0; i < 2 * m_t - 1; ++i) {
        node.m_keys[size_t(i)] = qFromLittleEndian<quint32>(record + 4 * i);
        node.m_values[size_t(i)] = getInt32(record + m_keysSize + 4 * i);
    }
    const char *offsets = record + m_keysSize + m_valuesSize;
    for (int i = 0; i < 2 * m_t; ++i)
        node.m_childOffsets[size_t(i)] = getInt64(offsets + 8 * i);
    node.m_leaf = leaf == 1;
    node.m_n = n;
    node.m_fileOffset = offset;
    return true;
}

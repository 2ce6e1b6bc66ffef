/*
 * Drives one index file: open either loads the root of an existing tree read-only or starts an
 * empty one of degree 128, insert grows the tree from non-decreasing keys while the nodes write
 * what is finished, and flush writes the rest. m_root is the one node held directly.
 */
#include "files/BTreeIndex.h"

BTreeIndex::BTreeIndex()
    : m_file(this)
{
}

BTreeIndex::~BTreeIndex()
{
    close();
}

bool BTreeIndex::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool BTreeIndex::writable() const
{
    return m_open && (m_file.openMode() & QIODevice::WriteOnly);
}

bool BTreeIndex::open(const QString &fileName, bool keep)
{
    close();
    m_error.clear();
    m_lastKey = 0;
    m_file.setFileName(fileName);
    // Records are read and written whole, so a buffer would only delay writes and
    // let other readers of the file see a stale tree.
    if (keep) {
        // An index taken over is never written: writable() stays false for it.
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return fail(QStringLiteral("Cannot open the index %1: %2").arg(fileName, m_file.errorString()));
        m_open = true;
        // On failure m_open stays true and m_root null, so every search fails.
        if (!m_file.readRoot(m_root))
            return fail(m_file.lastError());
        m_t = m_file.t();
        return true;
    }
    // A new tree: whatever the file held before must not survive past the header.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(QStringLiteral("Cannot create the index %1: %2").arg(fileName, m_file.errorString()));
    m_open = true;
    m_t = DefaultDegree;
    if (!m_file.writeHeader(m_t))
        return fail(m_file.lastError());
    return true;
}

bool BTreeIndex::insert(quint32 key, qint32 value)
{
    if (!writable())
        return fail(QStringLiteral("The index is not open for writing."));
    // The first key makes a leaf root that lives only in memory until a split or flush writes it.
    if (!m_root) {
        m_root = std::make_unique<BTreeNode>(m_t, true, this);
        m_root->m_keys[0] = key;
        m_root->m_values[0] = value;
        m_root->m_n = 1;
        m_lastKey = key;
        return true;
    }
    // Equal keys pass; a smaller one is refused and leaves m_lastKey as it was.
    if (key < m_lastKey)
        return fail(QStringLiteral("Index keys must not decrease (%1 after %2).").arg(key).arg(m_lastKey));

    bool ok;
    // A full root (255 keys for t = 128) gets a new parent and is split, which writes its left
    // half; the tree grows one level.
    if (m_root->m_n == 2 * m_t - 1) {
        auto s = std::make_unique<BTreeNode>(m_t, false, this);
        s->m_children[0] = std::move(m_root);
        s->m_children[0]->m_parent = s.get();
        const bool written = s->splitChild(0, s->m_children[0].get());
        m_root = std::move(s);
        // Keys do not decrease, so the new key belongs to the right half.
        ok = m_root->m_children[1]->insertNonFull(key, value) && written;
    } else {
        ok = m_root->insertNonFull(key, value);
    }
    m_lastKey = key;
    // With no file error the insert met a released child, as flush leaves behind for every child
    // of the root.
    if (!ok)
        return fail(m_file.lastError().isEmpty() ? QStringLiteral("The index cannot take more keys after it was flushed.")
                                                 : m_file.lastError());
    return true;
}

bool BTreeIndex::flush()
{
    if (!m_root || !writable())
        return true;
    if (!m_root->write(-1))
        return fail(m_file.lastError());
    return true;
}

void BTreeIndex::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_open = false;
    m_root.reset();
}

bool BTreeIndex::reset()
{
    m_root.reset();
    m_lastKey = 0;
    // A read-only index only forgets its tree in memory.
    if (!writable())
        return true;
    if (!m_file.restart())
        return fail(m_file.lastError());
    return true;
}

bool BTreeIndex::find(quint32 key, quint32 &foundKey, qint32 &foundValue, bool above) const
{
    return m_root && m_root->find(key, foundKey, foundValue, above);
}

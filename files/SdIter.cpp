/*
 * Moves a record index over an SdFile and reads each record it lands on through the file; the
 * cursor is at its end once the index reaches the file's record count.
 */
#include "files/SdIter.h"

#include "files/SdFile.h"

SdIter::SdIter(SdFile *file, quint32 index)
    : m_file(file)
    , m_index(index)
{
}

SdIter &SdIter::operator++()
{
    ++m_index;
    if (!atEnd())
        m_file->readRecord(m_index);
    return *this;
}

SdIter &SdIter::operator--()
{
    if (m_index == 0)
        return *this;
    --m_index;
    m_file->readRecord(m_index);
    return *this;
}

bool SdIter::atEnd() const
{
    return m_index >= m_file->recordCount();
}

bool SdIter::readRecord()
{
    return m_file->readRecord(m_index);
}

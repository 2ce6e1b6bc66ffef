// A cursor over the records of a spike file, handed out by SdFile::iterator.
// Moving it reads the record it lands on, in sequence without a seek where
// the file already stands there. The file must outlive the cursor and be
// open for reading while it moves.
#pragma once

#include <QtGlobal>

class SdFile;

class SdIter
{
public:
    SdIter(SdFile *file, quint32 index);

    // Steps to the next record and reads it, unless that is the end.
    SdIter &operator++();
    // Steps back and reads; nothing at record 0.
    SdIter &operator--();
    bool atEnd() const;
    quint32 index() const { return m_index; }
    // Places the cursor without reading; readRecord then reads there.
    void setIndex(quint32 index) { m_index = index; }
    bool readRecord();
    SdFile *file() const { return m_file; }

private:
    SdFile *m_file;
    quint32 m_index;
};

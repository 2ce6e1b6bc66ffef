/*
 * Adapts a CdFile to the detection job's reader interface, turning byte offsets into sample
 * positions and sizing the output vector to what was read.
 */
#include "files/CdFileReader.h"

#include "files/CdFile.h"

quint64 CdFileReader::sampleCount() const { return m_file->writtenSamples(); }

bool CdFileReader::seekSample(quint64 index) { return m_file->seekSample(index); }

quint64 CdFileReader::samplePosition() const { return quint64(m_file->pos()) / 2; }

int CdFileReader::readSamples(QVector<qint16> &out, int count)
{
    const qint64 n = m_file->readSamples(out, count);
    if (n <= 0)
        out.clear();
    else if (out.size() != n)
        out.resize(int(n));
    return int(n);
}

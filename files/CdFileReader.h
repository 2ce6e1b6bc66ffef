// A channel's continuous session file as the detection job reads it: the job-facing
// reader over a CdFile that the file service has opened for the job.
#pragma once

#include "files/ChannelFileAccess.h"

class CdFile;

class CdFileReader : public ContinuousReader
{
public:
    // The file is not owned; it must stay open while the reader is used.
    explicit CdFileReader(CdFile *file) : m_file(file) {}

    quint64 sampleCount() const override;
    bool seekSample(quint64 index) override;
    quint64 samplePosition() const override;
    int readSamples(QVector<qint16> &out, int count) override;

private:
    CdFile *m_file;
};

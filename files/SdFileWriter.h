// A channel's spike session file as the detection job writes it: the job-facing
// writer over an SdFile that the file service has opened for the job.
#pragma once

#include "files/ChannelFileAccess.h"

class SdFile;

class SdFileWriter : public SpikeFileWriter
{
public:
    // The file is not owned; it must stay open while the writer is used.
    explicit SdFileWriter(SdFile *file) : m_file(file) {}

    bool appendSpike(const SpikeRecord &record, const qint16 *waveform, int byteCount) override;
    bool reset(int sampleRate, int waveformBytes) override;
    void reportWaveformLength(bool flag) override;
    bool openIndex(bool keep) override;
    bool resetUnits() override;
    bool finalize() override;
    void saveWritePosition() override;

private:
    SdFile *m_file;
};

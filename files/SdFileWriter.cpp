#include "files/SdFileWriter.h"

#include "files/SdFile.h"

bool SdFileWriter::appendSpike(const SpikeRecord &record, const qint16 *waveform, int byteCount)
{
    // The file fills in the record's index and shape features; the job's stays as it is.
    SpikeRecord copy;
    record.copyFields(copy);
    return m_file->appendSpike(copy, waveform, byteCount);
}

bool SdFileWriter::reset(int sampleRate, int waveformBytes) { return m_file->reset(sampleRate, waveformBytes); }

void SdFileWriter::reportWaveformLength(bool flag) { m_file->reportWaveformLength(flag); }

bool SdFileWriter::openIndex(bool keep) { return m_file->openIndex(keep); }

bool SdFileWriter::resetUnits() { return m_file->resetUnits(); }

bool SdFileWriter::finalize() { return m_file->finalize(); }

void SdFileWriter::saveWritePosition() { m_file->setWriteSavedPosition(m_file->pos()); }

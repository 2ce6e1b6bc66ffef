#pragma once

#include "model/UnitSet.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class SdFile;

// Helpers of the session-file tests: a fresh channel model, whole-file reads
// and spike files written spike by spike.
namespace SessionFileFixture {

// Empties the channel model and gives it `channels` rows at 30000 Hz.
void prepareModel(int channels);
// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// The channel's unit set (the Units column).
UnitAccum channelUnits(int channel);

// A 320-byte spike file header written out field by field.
QByteArray spikeHeader(qint32 channel, qint32 recordSize, qint32 rate, quint32 count, qint32 excluded);

// Starts a writing pass of waveforms of `samples` samples at 30000 Hz, with a
// fresh index and the channel's unit set prepared for that length.
bool startSpikeFile(SdFile &file, int samples);
bool appendSpike(SdFile &file, quint32 timestamp, const QVector<qint16> &samples, int unit, bool valid = true,
                 int shift = 0);

} // namespace SessionFileFixture

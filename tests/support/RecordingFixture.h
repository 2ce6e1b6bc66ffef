#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class NevFileWriter;
class SyntheticRecording;

// Recordings on disk for the tests of the file service and the jobs behind it.
namespace RecordingFixture {

// Writes the recording as `base`.ns5 (one packet from timestamp 0) and, when a
// NEV image is given, `base`.nev; returns the paths, NSx first. Aborts the test
// program when a file cannot be written.
QStringList write(const QString &base, const SyntheticRecording &recording, const NevFileWriter *nev);
// The whole file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace RecordingFixture

#ifndef SESSIONFILEFIXTURE_H
#define SESSIONFILEFIXTURE_H

#include <QByteArray>
#include <QString>

// Helpers of the session-file tests: a fresh channel model and whole-file reads.
namespace SessionFileFixture {

// Empties the channel model and gives it `channels` rows at 30000 Hz.
void prepareModel(int channels);
// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace SessionFileFixture

#endif

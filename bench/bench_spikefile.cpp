// Throughput of storing spikes: 1,000,000 spikes of 48 samples appended to a
// spike file (shape features, unit running statistics, index) and the file
// finalized (principal components over at most 10,000 spikes), against one
// sequential write of the same number of bytes in the same run.
#include "files/SdFile.h"
#include "files/Worker.h"
#include "model/ChannelConfigModel.h"
#include "support/FixtureDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

constexpr int Spikes = 1000000;
constexpr int Samples = 48;
constexpr int Shapes = 64;

// Seconds for writing `bytes` to a new file with one write.
double sequentialWrite(const QString &path, const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return -1;
    file.close();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Spike files are finalized in pool jobs, whose BLAS products stay on the job's thread.
    Worker::limitBlasThreads();
    FixtureDir dir;
    ChannelConfigModel::instance()->createChannels(1, 30000);

    // Spike-like shapes of four units, a few samples apart in amplitude.
    QVector<QVector<qint16>> shapes(Shapes, QVector<qint16>(Samples));
    for (int s = 0; s < Shapes; ++s)
        for (int i = 0; i < Samples; ++i)
            shapes[s][i] = qint16((200 + 40 * (s % 4) + s) * std::sin(0.3 * (i - 12)) * std::exp(-0.08 * (i - 12) * (i - 12) / 4));

    const qint64 bytes = 320 + qint64(Spikes) * (133 + 2 * Samples);
    const QByteArray image(int(bytes), '\x5a');
    const double before = sequentialWrite(dir.filePath("sequential"), image);

    SdFile file(dir.filePath("SpikeChannel0"), 0);
    QElapsedTimer timer;
    timer.start();
    if (!file.openForWriting() || !file.reset(30000, 2 * Samples) || !file.openIndex(false))
        return 1;
    file.reportWaveformLength(true);
    SpikeRecord record;
    for (int j = 0; j < Spikes; ++j) {
        record.timestamp = quint32(j) * 30;
        record.unit = j % 4;
        record.valid = j % 50 != 49;
        if (!file.appendSpike(record, shapes[j % Shapes].constData(), 2 * Samples))
            return 2;
    }
    const double appended = timer.nsecsElapsed() / 1e9;
    if (!file.finalize())
        return 3;
    file.close();
    const double stored = timer.nsecsElapsed() / 1e9;

    const double after = sequentialWrite(dir.filePath("sequential"), image);
    if (before < 0 || after < 0)
        return 4;
    const double sequential = std::min(before, after);
    const double mb = bytes / 1e6;
    out << "spike file: " << Spikes << " spikes of " << Samples << " samples (" << mb << " MB) appended in "
        << appended << " s, finalized in " << stored - appended << " s: " << stored << " s, " << mb / stored
        << " MB/s\n";
    out << "sequential: the same bytes in one write in " << sequential << " s, " << mb / sequential << " MB/s\n";
    out << "ratio (spike file / sequential speed): " << sequential / stored << " (target at least 0.333)\n";
    return 0;
}

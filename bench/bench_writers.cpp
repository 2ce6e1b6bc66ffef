// Throughput of the output writers: one million sorted spikes of 48 samples
// from 32 channels saved through the output file set in each format, beside
// one sequential write of as many bytes as the NEV file holds.
#include "files/OutputFileSet.h"
#include "support/ChannelRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Channels = 32;
constexpr int Spikes = 1000000;
constexpr int Samples = 48;

// Seconds to save every spike to `path`; bytes receives the file size, or -1 on failure.
double save(const QString &path, int format, qint64 &bytes)
{
    QElapsedTimer timer;
    timer.start();
    QVector<qint32> rows;
    for (int c = 0; c < Channels; ++c)
        rows << c;
    OutputFileSet set({FileRange{path, 0, quint64(Spikes) * 10 + 1, 0}}, format);
    bool ok = set.createOutputFiles();
    if (ok) {
        set.writeHeaders(rows, 30000, 30000, 8 + 2 * Samples);
        ok = set.openAll();
    }
    const QVector<qint16> waveform(Samples, 7);
    for (int i = 0; ok && i < Spikes; ++i)
        ok = set.writePacket(SavedSpike{i % Channels, (i / Channels) % 3, quint64(i) * 10}, waveform);
    ok = ok && set.finishAll() && set.commitOutputFiles();
    const double seconds = timer.nsecsElapsed() / 1e9;
    bytes = ok ? QFileInfo(path).size() : -1;
    if (!ok)
        QTextStream(stderr) << set.errorText() << "\n";
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ChannelRows::reset(Channels);
    for (int c = 0; c < Channels; ++c) {
        ChannelRows::set(c, ColElectrode, c + 1);
        ChannelRows::giveUnits(c, {0, 1, 2});
    }
    QTemporaryDir dir;
    QTextStream out(stdout);

    qint64 nevBytes = 0;
    const double nevSeconds = save(dir.filePath("out.nev"), OutputNev, nevBytes);
    if (nevBytes < 0)
        return 1;

    // The baseline writes the same bytes in the writers' block size.
    const QByteArray block(1 << 20, 'x');
    QElapsedTimer timer;
    timer.start();
    {
        QFile plain(dir.filePath("plain.bin"));
        if (!plain.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 left = nevBytes; left > 0; left -= block.size()) {
            const qint64 n = std::min<qint64>(left, block.size());
            if (plain.write(block.constData(), n) != n)
                return 1;
        }
        if (!plain.flush())
            return 1;
    }
    const double plainSeconds = timer.nsecsElapsed() / 1e9;
    out << "nev seconds=" << nevSeconds << " bytes=" << nevBytes << " sequential seconds=" << plainSeconds
        << " ratio=" << nevSeconds / plainSeconds << "\n";

    const struct
    {
        const char *name;
        int format;
    } others[] = {{"csv", OutputCsv}, {"mat", OutputMat}, {"nex", OutputNex}};
    for (const auto &o : others) {
        qint64 bytes = 0;
        const double seconds = save(dir.filePath(QString("out.") + o.name), o.format, bytes);
        out << o.name << " seconds=" << seconds << " bytes=" << bytes << "\n";
    }
    return 0;
}

// Throughput of the recording readers: reading every channel of an NSx file
// in long runs, and the NEV packet scan at opening.
#include "files/NSxInputFile.h"
#include "files/NevInputFile.h"
#include "support/FixtureDir.h"
#include "support/NevFileWriter.h"
#include "support/NsxFileWriter.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

int main()
{
    const int channels = 32;
    // 2^19 = 524,288 frames per channel.
    const int frames = 1 << 19;
    const int packets = 300000;
    FixtureDir dir;

    NsxFileWriter nsx;
    nsx.channels = NsxFileWriter::numberedChannels(channels);
    nsx.packets << nsx.rampPacket(0, 0, frames / 2) << nsx.rampPacket(frames / 2 + 100, frames / 2, frames / 2);
    const QString nsxPath = dir.write(nsx.packetForm(), "ns5");

    NevFileWriter nev;
    for (int e = 1; e <= channels; ++e)
        nev.extendedHeaders << NevFileWriter::waveformHeader(quint16(e));
    const QVector<qint16> waveform(48, 7);
    // Every tenth packet (i % 10 == 9) is an event, so 30,000 events and 270,000 spikes are
    // written. The spikes cycle over channels 1 to 32, with timestamps i × 10.
    for (int i = 0; i < packets; ++i) {
        if (i % 10 == 9)
            nev.addEvent(quint32(i * 10), 0);
        else
            nev.addSpike(quint32(i * 10), quint16(1 + i % channels), 0, waveform);
    }
    const QString nevPath = dir.write(nev.image(), "nev");

    QTextStream out(stdout);
    NSxInputFile reader(nsxPath);
    QElapsedTimer timer;
    // The timer starts before `readHeaders` and `openFile`, so opening the file counts toward the
    // NSx time.
    timer.start();
    if (!reader.readHeaders() || !reader.openFile())
        return 1;
    QVector<short> samples(65536);
    qint64 total = 0;
    // Each channel is read in runs of 65,536 frames, which is 8 reads per channel. `total` sums
    // the counts the reader returns.
    for (int c = 0; c < channels; ++c)
        for (qint64 at = 0; at < frames; at += samples.size())
            total += reader.readChannel(c, samples.data(), at, samples.size());
    reader.close();
    const double nsxSeconds = timer.nsecsElapsed() / 1e9;
    // The rate counts the sample data, 524,288 × 32 × 2 bytes, once per channel read: about
    // 1,073.7 MB in all.
    out << "NSx: " << total << " samples of " << channels << " channels, one channel at a time, in "
        << nsxSeconds << " s (" << (double(frames) * channels * 2 * channels / 1e6 / nsxSeconds)
        << " MB of file read per s)\n";

    NevInputFile scan(nevPath);
    timer.restart();
    // Only `readHeaders` is timed here, since the packet scan happens at opening.
    if (!scan.readHeaders())
        return 1;
    const double nevSeconds = timer.nsecsElapsed() / 1e9;
    out << "NEV: scan of " << packets << " packets at opening in " << nevSeconds << " s ("
        << packets / nevSeconds / 1e6 << " M packets per s)\n";
    return 0;
}

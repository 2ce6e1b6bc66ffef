// Drives the program's own code paths without a window and times each stage:
// opening and importing recordings through FileInterface and FileExtractor, a
// detection batch over every channel through ChannelConfigModel::startBatch as
// the Detect button starts it, a sorting batch over every channel with waveforms
// as the Sort button starts it, and saving through DataSaver as "Save As..." does.
// --sort1 times the sort of one channel of recorded spikes up to the moment the
// user sees it end: from the Sort button to the refreshed spike slice; --assign
// then times a unit assignment of 1000 selected waveforms up to the refreshed
// slice, which it checks shows them in their new unit.
//
// Usage: kivo-bench [--generate CHANNELS SECONDS] [--set "TITLE=VALUE"]...
//                   [--reference] [--keep-session] [--detect] [--sort] [--save FILE]...
//                   [--sort1 SPIKES [--assign]] [RECORDING...]
// Without recordings it generates one (default 32 channels, 600 s at 30 kHz, NSx
// with a matching NEV; with --detect the NSx alone) in a temporary folder. --sort
// implies --detect; it reports the spikes sorted and the units found, unit 0 (the
// unsorted spikes) not counted. --sort1 generates its own recording: a NEV
// file of one channel with SPIKES spikes of two known units over noise, sorted
// with the channel's default settings; --assign needs at least 10000 spikes, so
// that the slice holds the default display count. Each stage prints one line of
// key=value pairs; the last line is peak_rss_mb=R. --reference also times one
// read of the recordings and, after the import, one sequential write of as many
// bytes as the session files hold, and prints the import's time over their sum. Every run starts from a fresh
// session folder and, unless --keep-session, removes the files it made there.

#include "engine/HighPassFilter.h"
#include "engine/SpikeProxyModel.h"
#include "engine/TimeProxyModel.h"
#include "files/BatchQ.h"
#include "files/CdFile.h"
#include "files/DataSaver.h"
#include "files/FileInterface.h"
#include "files/SdFile.h"
#include "files/Worker.h"
#include "model/ChannelConfigModel.h"
#include "model/ProcessQ.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "engine/UnitAssignment.h"
#include "support/NevFileWriter.h"
#include "support/NsxFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <random>

namespace {

constexpr int kRate = 30000;
constexpr int kWaveform = 48;
// Every channel has a spike every kSpikeEvery samples, shifted per channel.
constexpr int kSpikeEvery = 3000;

ChannelConfigModel *model() { return ChannelConfigModel::instance(); }

[[noreturn]] void failWith(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::exit(1);
}

// A stage that leaves "Last Error" on any channel has failed, whatever else it
// reports: every channel's text goes to stderr and the run ends with status 1.
void failOnChannelErrors(const char *stage)
{
    bool failed = false;
    for (int r = 0; r < model()->rowCount(); ++r) {
        const QString error = model()->value(r, ColLastError).toString();
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s: channel %d: %s\n", stage, r + 1, qPrintable(error));
            failed = true;
        }
    }
    if (failed)
        std::exit(1);
}

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Noise with a spike of a fixed shape on every channel; written as it is made, so
// that memory stays small whatever the length.
QStringList generate(const QString &folder, int channels, qint64 seconds)
{
    const qint64 frames = seconds * kRate;
    QVector<qint16> shape(kWaveform);
    for (int i = 0; i < kWaveform; ++i) {
        const double a = (i - 12) / 2.0, b = (i - 20) / 4.0;
        shape[i] = qint16(std::lround(-300 * std::exp(-a * a / 2) + 100 * std::exp(-b * b / 2)));
    }
    NsxFileWriter nsx;
    nsx.channels = NsxFileWriter::numberedChannels(channels);
    NsxFileWriter::Packet packet;
    packet.declaredPoints = frames;
    nsx.packets << packet;
    const QString nsxPath = folder + QStringLiteral("/bench.ns5");
    QFile out(nsxPath);
    if (!out.open(QIODevice::WriteOnly))
        failWith(QStringLiteral("Cannot write %1").arg(nsxPath));
    out.write(nsx.packetForm());
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 10.0);
    const qint64 block = 4096;
    QVector<qint16> frameBlock;
    QByteArray bytes;
    for (qint64 f0 = 0; f0 < frames; f0 += block) {
        const qint64 n = qMin(block, frames - f0);
        frameBlock.resize(int(n * channels));
        for (qint64 f = 0; f < n; ++f) {
            for (int c = 0; c < channels; ++c) {
                const qint64 at = (f0 + f + c * 37) % kSpikeEvery;
                const double s = at < kWaveform ? shape[int(at)] : 0.0;
                frameBlock[int(f * channels + c)] = qint16(std::lround(noise(random) + s));
            }
        }
        bytes.resize(frameBlock.size() * 2);
        qToLittleEndian<qint16>(frameBlock.constData(), frameBlock.size(), bytes.data());
        if (out.write(bytes) != bytes.size())
            failWith(QStringLiteral("Cannot write %1").arg(nsxPath));
    }
    out.close();

    NevFileWriter nev;
    nev.packetSize = 8 + 2 * kWaveform;
    for (int c = 0; c < channels; ++c)
        nev.extendedHeaders << NevFileWriter::waveformHeader(quint16(c + 1), 1, quint8(c + 1), 1);
    qint64 spikes = 0;
    for (qint64 t = 0; t + kSpikeEvery <= frames; t += kSpikeEvery) {
        for (int c = channels - 1; c >= 0; --c) {
            const qint64 first = t + (kSpikeEvery - c * 37) % kSpikeEvery;
            if (first + kWaveform <= frames)
                nev.addSpike(quint32(first), quint16(c + 1), 1, shape);
        }
        if (++spikes % 100 == 0)
            nev.addEvent(quint32(t), 0);
    }
    const QString nevPath = folder + QStringLiteral("/bench.nev");
    QFile nevFile(nevPath);
    if (!nevFile.open(QIODevice::WriteOnly) || nevFile.write(nev.image()) < 0)
        failWith(QStringLiteral("Cannot write %1").arg(nevPath));
    return {nsxPath, nevPath};
}

// One channel of recorded spikes, written as a NEV file as it is made: SPIKES
// spikes alternating irregularly between two units of distinct shape, with noise
// of SD 10 on every sample, 60 to 140 samples apart.
QString generateSpikes(const QString &folder, qint64 spikes)
{
    QVector<qint16> shapes[2];
    for (int u = 0; u < 2; ++u) {
        shapes[u].resize(kWaveform);
        for (int i = 0; i < kWaveform; ++i) {
            const double a = (i - 12) / 2.0, b = (i - 20) / 4.0;
            shapes[u][i] = u == 0 ? qint16(std::lround(-300 * std::exp(-a * a / 2) + 100 * std::exp(-b * b / 2)))
                                  : qint16(std::lround(-150 * std::exp(-a * a / 2) + 180 * std::exp(-b * b / 2)));
        }
    }
    NevFileWriter nev;
    nev.packetSize = 8 + 2 * kWaveform;
    nev.extendedHeaders << NevFileWriter::waveformHeader(1, 1, 1, 1);
    const QString path = folder + QStringLiteral("/spikes.nev");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(nev.image()) < 0)
        failWith(QStringLiteral("Cannot write %1").arg(path));
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::uniform_int_distribution<int> gap(60, 140), unit(0, 1);
    QVector<qint16> wave(kWaveform);
    quint32 t = 1000;
    for (qint64 s = 0; s < spikes; ++s) {
        const QVector<qint16> &shape = shapes[unit(random)];
        for (int i = 0; i < kWaveform; ++i)
            wave[i] = qint16(std::lround(shape[i] + noise(random)));
        nev.addSpike(t, 1, 0, wave);
        t += quint32(gap(random));
        if (nev.packets.size() >= (1 << 20) || s + 1 == spikes) {
            if (out.write(nev.packets) != nev.packets.size())
                failWith(QStringLiteral("Cannot write %1").arg(path));
            nev.packets.clear();
        }
    }
    return path;
}

void selectAll()
{
    QList<int> rows, none;
    for (int r = 0; r < model()->rowCount(); ++r)
        rows << r;
    model()->slotSelectionChanged(rows, none);
}

// A channel setting by its column title, applied to every channel as the option
// panels apply it.
void applySetting(const QString &assignment)
{
    const int eq = assignment.indexOf(QLatin1Char('='));
    if (eq <= 0)
        failWith(QStringLiteral("--set needs TITLE=VALUE, not %1").arg(assignment));
    const QString title = assignment.left(eq), value = assignment.mid(eq + 1);
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title) {
            selectAll();
            model()->setData(model()->index(0, c), value, Qt::DisplayRole);
            return;
        }
    }
    failWith(QStringLiteral("No channel setting is titled %1").arg(title));
}

void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
}

// A job that only stands in for the benchmark when it asks the service for files.
class BenchJob : public Worker
{
public:
    BenchJob() : Worker(WorkerSpikeSlice, 0, 3) {}
    void doWork() override {}
};

struct Totals
{
    qint64 samples = 0;
    qint64 spikes = 0;
};

Totals sessionTotals(FileInterface *files)
{
    Totals t;
    BenchJob job;
    for (int r = 0; r < files->channelCount(); ++r) {
        t.samples += model()->data(model()->index(r, ColCDFileInit), Qt::UserRole).toBool()
                             && files->inputFileSet().channelHasContinuous(r)
                         ? files->inputFileSet().channelSampleCount(r)
                         : 0;
        if (SdFile *sd = files->openSpikeFile(r, QIODevice::ReadOnly, &job)) {
            t.spikes += sd->recordCount();
            files->closeSpikeFile(r, &job);
        }
    }
    return t;
}

// The filter cascade of row 0's settings over every continuous sample in memory.
double filterOnly(FileInterface *files, qint64 &samples)
{
    FilterParameters p;
    EnergyParameters e;
    TimeProxyModel::readFilterParameters(0, p, e);
    QElapsedTimer timer;
    double total = 0;
    samples = 0;
    BenchJob job;
    for (int r = 0; r < files->channelCount(); ++r) {
        CdFile *cd = files->openContinuousFile(r, QIODevice::ReadOnly, &job);
        if (!cd)
            continue;
        QVector<qint16> block;
        cd->seekSample(0);
        std::vector<qint16> all;
        while (cd->readSamples(block, 1 << 20) > 0)
            all.insert(all.end(), block.begin(), block.end());
        files->closeContinuousFile(r, &job);
        HighPassFilter filter;
        if (!filter.setup(p))
            continue;
        timer.start();
        for (size_t at = 0; at < all.size(); at += 65536)
            filter.process(all.data() + at, qint64(qMin<size_t>(65536, all.size() - at)));
        total += timer.nsecsElapsed() / 1e9;
        samples += qint64(all.size());
    }
    return total;
}

bool anySorting(FileInterface *files)
{
    for (int r = 0; r < files->channelCount(); ++r)
        if (model()->data(model()->index(r, ColState), Qt::UserRole).toInt() == StateSorting)
            return true;
    return false;
}

int unitsFound(FileInterface *files)
{
    int units = 0;
    for (int r = 0; r < files->channelCount(); ++r)
        if (const UnitAccum set = model()->data(model()->index(r, ColUnits), Qt::UserRole).value<UnitAccum>())
            for (int u : set->unitNumbers(false))
                units += u > 0 ? 1 : 0;
    return units;
}

// Runs the event loop until the model announces new features of the channel
// while start() says the awaited result is in; returns the seconds from start to
// that signal as the GUI thread sees it, or -1 after limitSeconds.
double timeToFeatures(int channel, const std::function<void()> &start, const std::function<bool()> &done,
                      double limitSeconds)
{
    QEventLoop loop;
    QElapsedTimer timer;
    double seconds = -1;
    const QMetaObject::Connection c =
        QObject::connect(model(), &ChannelConfigModel::featuresChanged, &loop, [&](int ch) {
            if (ch == channel && done()) {
                seconds = timer.nsecsElapsed() / 1e9;
                loop.quit();
            }
        });
    QTimer::singleShot(int(limitSeconds * 1000), &loop, &QEventLoop::quit);
    timer.start();
    start();
    loop.exec();
    QObject::disconnect(c);
    return seconds;
}

FeaturesAccum featuresOf(int channel)
{
    return model()->data(model()->index(channel, ColFeatures), Qt::UserRole).value<FeaturesAccum>();
}

// The sort of channel 0 alone, from the Sort button's batch to the spike slice
// that the sort's end refreshes.
void sortOneChannel(FileInterface *files)
{
    model()->setData(model()->index(0, ColPage), int(PageSort), Qt::UserRole);
    const double shown = timeToFeatures(0, [] { model()->slotRowChanged(0); }, [] { return true; }, 60);
    if (shown < 0)
        failWith(QStringLiteral("The first spike slice of channel 1 never came"));
    const double seconds = timeToFeatures(
        0,
        [] {
            QList<int> rows{0}, none;
            model()->slotSelectionChanged(rows, none);
            if (!model()->startBatch(ProcessQ::Sorting))
                failWith(QStringLiteral("The sort of channel 1 did not start"));
        },
        [] { return model()->data(model()->index(0, ColState), Qt::UserRole).toInt() != StateSorting; }, 600);
    const QString error = model()->data(model()->index(0, ColLastError), Qt::UserRole).toString();
    if (seconds < 0 || !error.isEmpty())
        failWith(error.isEmpty() ? QStringLiteral("The sort of channel 1 never ended") : error);
    std::printf("sort1 seconds=%.3f spikes=%lld units=%d\n", seconds, sessionTotals(files).spikes,
                unitsFound(files));
}

// A new unit for every tenth waveform of the displayed slice, through
// UnitAssignment as a unit key does, up to the refreshed slice; units_seconds is
// the time up to the unit set's announcement, which the end of the assignment
// job brings.
void assignSelection()
{
    const FeaturesAccum slice = featuresOf(0);
    if (!slice || slice->recordCount() < 1000)
        failWith(QStringLiteral("The spike slice of channel 1 holds fewer than 1000 spikes"));
    QVector<int> picked;
    const int step = slice->recordCount() / 1000;
    for (int i = 0; i < 1000; ++i)
        picked << i * step;
    slice->setSelection(picked);
    int unit = 1;
    if (const UnitAccum set = model()->data(model()->index(0, ColUnits), Qt::UserRole).value<UnitAccum>())
        for (int u : set->unitNumbers(false))
            unit = qMax(unit, u + 1);
    // The unit set's announcement comes first: the assignment job has ended.
    QElapsedTimer timer;
    double unitsSeconds = -1;
    QObject context;
    QObject::connect(model(), &ChannelConfigModel::unitsChanged, &context, [&](int ch) {
        if (ch == 0 && unitsSeconds < 0)
            unitsSeconds = timer.nsecsElapsed() / 1e9;
    });
    const double seconds = timeToFeatures(
        0,
        [unit, &timer] {
            timer.start();
            UnitAssignment assignment;
            assignment.assignUnit(unit, 0, UnitAssign, 0);
        },
        [slice] { return featuresOf(0) != slice; }, 60);
    if (seconds < 0)
        failWith(QStringLiteral("The assignment never reached the spike slice"));
    if (featuresOf(0)->units().count(unit) != picked.size())
        failWith(QStringLiteral("The refreshed spike slice does not show the assigned unit"));
    std::printf("assign seconds=%.4f selected=%d slice=%d units_seconds=%.4f\n", seconds, picked.size(),
                slice->recordCount(), unitsSeconds);
}

void flushToDisk()
{
#ifdef Q_OS_UNIX
    ::sync();
#endif
}

// One sequential write of as many bytes as the import left in the session
// folder, in blocks as large as the reference read's, beside that folder; the
// file is removed again. Returns the seconds it took.
double referenceWrite(const QString &sessionFolder)
{
    qint64 bytes = 0;
    for (const QFileInfo &info : QDir(sessionFolder).entryInfoList(QDir::Files))
        bytes += info.size();
    const QString path = QFileInfo(sessionFolder).dir().filePath(QStringLiteral("kivo-bench-reference-write"));
    flushToDisk();
    QFile out(path);
    const QByteArray buffer(1 << 22, '\x5a');
    QElapsedTimer timer;
    timer.start();
    if (!out.open(QIODevice::WriteOnly))
        failWith(QStringLiteral("Cannot write %1").arg(path));
    for (qint64 left = bytes; left > 0; left -= buffer.size())
        if (out.write(buffer.constData(), qMin<qint64>(left, buffer.size())) < 0)
            failWith(QStringLiteral("Cannot write %1").arg(path));
    out.close();
    const double seconds = timer.nsecsElapsed() / 1e9;
    out.remove();
    std::printf("reference_write seconds=%.3f bytes=%lld\n", seconds, bytes);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList recordings, settings, saves;
    bool reference = false, keep = false, detect = false, sort = false, assign = false;
    qint64 sortOne = 0;
    int genChannels = 32;
    qint64 genSeconds = 600;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--set") && !args.isEmpty())
            settings << args.takeFirst();
        else if (a == QLatin1String("--save") && !args.isEmpty())
            saves << args.takeFirst();
        else if (a == QLatin1String("--generate") && args.size() >= 2) {
            genChannels = args.takeFirst().toInt();
            genSeconds = args.takeFirst().toLongLong();
        } else if (a == QLatin1String("--reference"))
            reference = true;
        else if (a == QLatin1String("--keep-session"))
            keep = true;
        else if (a == QLatin1String("--detect"))
            detect = true;
        else if (a == QLatin1String("--sort"))
            detect = sort = true;
        else if (a == QLatin1String("--sort1") && !args.isEmpty())
            sortOne = args.takeFirst().toLongLong();
        else if (a == QLatin1String("--assign"))
            assign = true;
        else if (a.startsWith(QLatin1String("--")))
            failWith(QStringLiteral("Unknown option %1").arg(a));
        else
            recordings << a;
    }

    QTemporaryDir generated;
    if (assign && sortOne < 10000)
        failWith(QStringLiteral("--assign needs --sort1 with at least 10000 spikes"));
    if (sortOne > 0) {
        if (!recordings.isEmpty() || detect)
            failWith(QStringLiteral("--sort1 makes its own recording and detects nothing"));
        recordings << generateSpikes(generated.path(), sortOne);
    }
    if (recordings.isEmpty()) {
        if (genChannels <= 0 || genSeconds <= 0)
            failWith(QStringLiteral("--generate needs a positive channel count and length"));
        recordings = generate(generated.path(), genChannels, genSeconds);
        // Rows that carry recorded spikes start without a filter; a detection
        // run measures the settings a new user gets on a continuous recording.
        if (detect)
            recordings = recordings.mid(0, 1);
    }
    qint64 recordingBytes = 0;
    for (const QString &r : recordings)
        recordingBytes += QFileInfo(r).size();

    double readSeconds = 0;
    if (reference) {
        // Each timed stage starts with no dirty pages of an earlier one to write back.
        flushToDisk();
        QElapsedTimer timer;
        timer.start();
        QByteArray buffer(1 << 22, '\0');
        qint64 read = 0;
        for (const QString &r : recordings) {
            QFile f(r);
            if (!f.open(QIODevice::ReadOnly))
                failWith(QStringLiteral("Cannot read %1").arg(r));
            for (qint64 n; (n = f.read(buffer.data(), buffer.size())) > 0;)
                read += n;
        }
        readSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("reference_read seconds=%.3f bytes=%lld\n", readSeconds, qint64(read));
    }

    // Delete the channel files at the end unless they are to be kept.
    ConfigModel::instance()->setValue(ConfigModel::DeletionOfChannelFiles,
                                      keep ? QStringLiteral("false") : QStringLiteral("true"));
    FileInterface *files = FileInterface::instance();
    TimeProxyModel::instance();
    SpikeProxyModel::instance();
    TimeProxyModel::setFileAccess(files->channelFileAccess());
    SpikeProxyModel::setFileAccess(files->spikeFileAccess());
    const QString folder = FileInterface::sessionFolderOf(recordings.first());
    if (QDir(folder).exists() && !QDir(folder).isEmpty() && !keep)
        failWith(QStringLiteral("The session folder %1 is not empty").arg(folder));
    model()->clear();

    if (reference)
        flushToDisk();
    QElapsedTimer timer;
    timer.start();
    if (!files->openFiles(recordings, folder))
        failWith(files->errorText());
    for (const QString &s : settings)
        applySetting(s);
    bool importEnded = false;
    QObject::connect(files, &FileInterface::fileImported, [&] { importEnded = true; });
    if (!files->importFiles())
        failWith(files->errorText());
    waitUntil([&] { return importEnded; });
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    failOnChannelErrors("import");
    Totals t = sessionTotals(files);
    std::printf("import seconds=%.3f channels=%d samples=%lld spikes=%lld bytes=%lld\n", importSeconds,
                files->channelCount(), t.samples, t.spikes, recordingBytes);
    if (reference) {
        const double writeSeconds = referenceWrite(folder);
        if (readSeconds + writeSeconds > 0)
            std::printf("import_ratio ratio=%.2f\n", importSeconds / (readSeconds + writeSeconds));
    }

    if (detect) {
        selectAll();
        timer.start();
        if (model()->startBatch(ProcessQ::Detection))
            waitUntil([] { return !model()->batchQueue().isBusy() && !model()->isDetecting(); });
        const double detectSeconds = timer.nsecsElapsed() / 1e9;
        failOnChannelErrors("detect");
        t = sessionTotals(files);
        std::printf("detect seconds=%.3f samples=%lld spikes=%lld\n", detectSeconds, t.samples, t.spikes);
        qint64 filtered = 0;
        const double filterSeconds = filterOnly(files, filtered);
        std::printf("filter_only seconds=%.3f samples=%lld\n", filterSeconds, filtered);
    }

    if (sort) {
        // startBatch passes over the channels without waveforms.
        selectAll();
        timer.start();
        if (model()->startBatch(ProcessQ::Sorting))
            waitUntil([files] { return !model()->batchQueue().isBusy() && !anySorting(files); });
        const double sortSeconds = timer.nsecsElapsed() / 1e9;
        failOnChannelErrors("sort");
        std::printf("sort seconds=%.3f spikes=%lld units=%d\n", sortSeconds, sessionTotals(files).spikes,
                    unitsFound(files));
    }

    if (sortOne > 0) {
        sortOneChannel(files);
        if (assign)
            assignSelection();
        failOnChannelErrors("sort1");
    }

    for (const QString &path : saves) {
        DataSaver *saver = files->createSaver({path});
        if (!saver)
            failWith(QStringLiteral("%1 names no known output format").arg(path));
        bool ended = false;
        QString error;
        // Nothing was edited: every stored spike is valid and saved.
        const qint64 spikes = sessionTotals(files).spikes;
        QObject::connect(saver, &DataSaver::finished, [&] { ended = true; });
        QObject::connect(saver, &DataSaver::reportError, [&](const QString &e) { error = e; });
        timer.start();
        QThreadPool::globalInstance()->start(saver, 5);
        waitUntil([&] { return ended; });
        if (!error.isEmpty())
            failWith(error);
        failOnChannelErrors("save");
        std::printf("save seconds=%.3f file=%s spikes=%lld bytes=%lld\n", timer.nsecsElapsed() / 1e9,
                    qPrintable(path), spikes, qint64(QFileInfo(path).size()));
    }

    files->closeAll();
    std::printf("peak_rss_mb=%.1f\n", peakRssMb());
    return 0;
}

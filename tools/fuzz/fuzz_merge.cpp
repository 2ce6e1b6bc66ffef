// Fuzz driver of the merged reading: splits each input into an NSx and a NEV
// file (the first two bytes give the NSx part's length), opens the pair
// through InputFileSet as a recording is opened, and reads every row's
// samples, spikes and the events through the merged cursors, so that the
// pauses, the file order and the pairing of channels are exercised as well as
// the readers.
#include "files/InputFileSet.h"
#include "files/SpikeRecord.h"
#include "model/ChannelConfigModel.h"
#include "tools/fuzz/FuzzFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// The readers of the pair are files; the two need names of their own.
QString partFile(const uint8_t *data, size_t size, const char *suffix)
{
    return fuzzFile(data, size, suffix);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_merge";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 2)
        return 0;
    const size_t split = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const QString nsx = partFile(data + 2, split, "ns5");
    const QString nev = partFile(data + 2 + split, size - 2 - split, "nev");

    // Each input is a recording of its own: an emptied model records its
    // pauses and file boundaries again, as opening after a close does.
    ChannelConfigModel::instance()->clear();
    InputFileSet set;
    if (!set.open({nsx, nev}))
        return 0;
    const int rows = std::min(set.channelCount(), 8);
    std::vector<short> samples(4096);
    for (int row = 0; row < rows; ++row) {
        if (set.channelHasContinuous(row) && set.openContinuousCursor(InputFileSet::packCursor(0, 0))) {
            int rounds = 0;
            while (rounds++ < 256 && set.readContinuous(row, samples.data(), int(samples.size())) > 0) {
            }
            set.closeContinuousCursor();
        }
        QVector<short> direct;
        set.readContinuousDirect(row, direct, std::max<qint64>(0, set.channelSampleCount(row) - 100), 200);
        if (set.openSpikeCursor(InputFileSet::packCursor(0, 0))) {
            SpikeRecord spike;
            std::vector<char> waveform(size_t(std::max(set.waveformBytes(row), 0)) + 2);
            int spikes = 0;
            while (spikes++ < 100000 && set.readNextSpike(spike, waveform.data(), row)) {
            }
            set.closeSpikeCursor();
        }
    }
    if (set.openSpikeCursor(InputFileSet::packCursor(0, 0))) {
        std::vector<char> packet(size_t(std::max(set.packetSize(), 8)));
        int events = 0;
        while (events++ < 100000 && set.readNextEvent(packet.data(), set.packetSize())) {
        }
        set.closeSpikeCursor();
    }
    set.deleteReaders();
    return 0;
}

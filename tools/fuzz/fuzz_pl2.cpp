// Fuzz driver of the PL2 readers over the stand-in PL2 layer: reads the
// headers of each input with both readers, then the analog values and the
// spikes of every channel.
#include "files/PL2ContinuousInputFile.h"
#include "files/PL2SpikeInputFile.h"
#include "files/SpikeRecord.h"
#include "tools/fuzz/FuzzFile.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(data, size, "pl2");
    PL2ContinuousInputFile continuous(path);
    if (continuous.readHeaders() && continuous.openFile()) {
        std::vector<short> buffer(512);
        for (int c = 0; c < std::min(continuous.channelCount(), 8); ++c) {
            const qint64 total = continuous.channelSampleCount(c);
            for (qint64 position : {qint64(0), total / 2, total})
                continuous.readChannel(c, buffer.data(), position, int(buffer.size()));
        }
        continuous.close();
    }
    PL2SpikeInputFile spikes(path);
    if (spikes.readHeaders() && spikes.openFile()) {
        SpikeRecord spike;
        for (int c = 0; c < std::min(spikes.channelCount(), 8); ++c) {
            std::vector<char> waveform(size_t(std::max(0, spikes.waveformBytes(c))) + 1);
            spikes.sortedUnitCount(c);
            int channel = c;
            for (int i = 0; i < 256; ++i) {
                channel = c;
                if (!spikes.readSpike(spike, waveform.data(), channel) || channel < 0)
                    break;
            }
        }
        spikes.close();
    }
    return 0;
}

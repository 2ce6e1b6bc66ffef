// Fuzz driver of the NEV reader: reads the headers (and the scan of the
// packets) of each input, then every spike and every raw packet.
#include "files/NevInputFile.h"
#include "files/SpikeRecord.h"
#include "tools/fuzz/FuzzFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NevInputFile file(fuzzFile(data, size, "nev"));
    if (!file.readHeaders())
        return 0;
    file.timeOrigin();
    file.extendedHeaders();
    for (const InputChannelInfo &info : file.channelList())
        file.sortedUnitCount(int(info.electrodeId));
    if (!file.openFile() || !file.seekPosition(-1))
        return 0;
    std::vector<char> waveform(size_t(file.waveformBytes(0)) + 1);
    SpikeRecord spike;
    int channel = -1;
    while (file.readSpike(spike, waveform.data(), channel)) {
        if (channel < 0 || channel >= file.channelCount())
            __builtin_trap();
    }
    std::vector<char> packet(size_t(file.packetSize()) + 1);
    file.seekPosition(-1);
    while (file.readPacket(packet.data(), file.packetSize())) {
    }
    file.close();
    return 0;
}

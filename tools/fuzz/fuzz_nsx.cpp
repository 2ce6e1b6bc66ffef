// Fuzz driver of the NSx reader: reads the headers of each input and then
// samples of a few channels from several positions.
#include "files/NSxInputFile.h"
#include "tools/fuzz/FuzzFile.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NSxInputFile file(fuzzFile(data, size, "ns5"));
    file.reset();
    if (!file.readHeaders())
        return 0;
    file.timeOrigin();
    file.channelList();
    if (!file.openFile())
        return 0;
    std::vector<short> buffer(1024);
    const int channels = std::min(file.channelCount(), 3);
    for (int c = -1; c <= channels; ++c) {
        const qint64 total = file.channelSampleCount(c);
        for (qint64 position : {qint64(0), total / 3, total - 1, total, total + 5}) {
            int rounds = 0;
            while (rounds++ < 64 && file.readChannel(c, buffer.data(), position, int(buffer.size())) > 0)
                position = file.currentPosition();
        }
    }
    if (file.channelCount() >= 2) {
        std::vector<short> second(1024);
        file.readChannels({0, file.channelCount() - 1}, {buffer.data(), second.data()}, 0, 1024);
    }
    file.close();
    return 0;
}

#pragma once

#include "files/InputFileFormatbase.h"

// A reader of continuous 16-bit samples. Positions are sample indices of the
// file (per channel); a read returns fewer values than asked at the end of the
// file or on an error, the error text telling the two apart.
class ContinuousInputFile : public InputFileFormatbase
{
public:
    ContinuousInputFile(const QString &path, InputFormat format)
        : InputFileFormatbase(path, ContinuousKind, format) {}

    int firstChannelWithData() const override { return 0; }
    bool hasSpikeData() const override { return false; }

    virtual qint64 currentPosition() const = 0;
    // Reads `count` sample times of every listed channel from `position`, each
    // channel into its own destination; returns the number of sample times read.
    virtual int readChannels(const QVector<int> &channels, const QVector<short *> &destinations,
                             qint64 position, int count) = 0;
    // Reads up to `count` samples of one channel from `position` into destination.
    virtual int readChannel(int channel, short *destination, qint64 position, int count) = 0;
    // Samples of the channel in the file; 0 for an index out of range.
    virtual qint64 channelSampleCount(int channel) const = 0;
};

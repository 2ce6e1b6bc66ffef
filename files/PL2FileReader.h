#pragma once

// The PL2 file access layer the PL2 readers call. Real PL2 files need the
// vendor's library, which this build does not include; this layer stands in
// for it with the same seven calls over a simple little-endian file of its own
// (written by the test support library). Every call returns non-zero on
// success. Handles are valid from PL2_OpenFile to PL2_CloseFile; the calls are
// safe from several threads, each handle being used by one thread at a time.
//
// Stand-in file layout, all numbers little-endian:
//   0   8  "KVPL2SIM"
//   8   8  timestamp frequency (IEEE double)
//   16 32  creation time: eight int32: years since 1900, month from 0, day of
//          month, day of week, hour, minute, second, milliseconds
//   48  4  analog channel count (uint32)
//   52  4  spike channel count (uint32)
//   56     analog channel records (64 bytes each), then spike channel records
//          (72 bytes each)
// Analog record: name (32, NUL-padded), source (u32), channel (u32), fragment
// count (u32), reserved (4), value count (u64), data offset (u64). Its data:
// per fragment a timestamp (u64) and a value count (u64), then all values
// (int16) of the fragments one after another.
// Spike record: name (32), source (u32), channel (u32), samples per spike
// (u32), sort enabled (u32), unit count (u32), reserved (4), spike count
// (u64), data offset (u64). Its data: the timestamps (u64 each), the units
// (u16 each), then the waveforms (samples per spike int16 each).

#include <QtGlobal>
#include <ctime>

struct PL2FileInfo
{
    double timestampFrequency = 0;
    std::tm creationTime = {};          // tm_year from 1900, tm_mon from 0
    int creationMilliseconds = 0;
    quint32 totalAnalogChannels = 0;
    quint32 totalSpikeChannels = 0;
};

struct PL2AnalogChannelInfo
{
    char name[64] = {};
    quint32 sourceNumber = 0;
    quint32 channelNumber = 0;
    quint64 numberOfValues = 0;
    quint32 maximumFragments = 0;
};

struct PL2SpikeChannelInfo
{
    char name[64] = {};
    quint32 sourceNumber = 0;
    quint32 channelNumber = 0;
    quint32 samplesPerSpike = 0;
    quint32 sortEnabled = 0;
    quint32 numberOfUnits = 0;
    quint64 numberOfSpikes = 0;
};

int PL2_OpenFile(const char *path, int *handle);
int PL2_CloseFile(int handle);
int PL2_GetFileInfo(int handle, PL2FileInfo *info);
int PL2_GetAnalogChannelInfo(int handle, int channel, PL2AnalogChannelInfo *info);
int PL2_GetSpikeChannelInfo(int handle, int channel, PL2SpikeChannelInfo *info);
// Reads up to valuesToRead values of an analog channel after skipping
// valuesToSkip, fragments joined; fragmentTimestamps and fragmentCounts hold the
// channel's maximum number of fragments each.
int PL2_GetAnalogChannelDataSubset(int handle, int channel, quint64 valuesToSkip, quint32 valuesToRead,
                                   quint64 *fragmentsReturned, quint64 *valuesReturned,
                                   quint64 *fragmentTimestamps, quint64 *fragmentCounts, short *values);
// Reads every spike of a spike channel; the arrays hold the channel's number of spikes.
int PL2_GetSpikeChannelData(int handle, int channel, quint64 *spikesReturned, quint64 *timestamps,
                            quint16 *units, short *waveforms);

// Makes the two data calls report `surplus` more values or spikes than they
// delivered, as a faulty library might; tests use it, 0 restores.
void PL2StandIn_setReportedSurplus(quint64 surplus);

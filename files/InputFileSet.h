#pragma once

#include "files/InputChannelList.h"
#include "files/SpikeInputFile.h"

#include <QStringList>
#include <QVector>

class ContinuousInputFile;
class SpikeRecord;

// The open selection of recordings: continuous and spike readers checked to
// belong together, ordered by recording start and placed one after the other
// on one time axis, their channels merged into the rows of ChannelConfigModel.
// Afterwards it reads a row's samples, a row's spikes and the non-neural event
// packets across file borders from a read cursor that the caller keeps.
//
// open and the accessors run on the GUI thread while no job runs; the merged
// reads run on one job thread at a time (the one holding the disk), which
// closes every cursor it opens. The set takes no lock.
//
// Read cursor: file index (in recording-start order) in the low 32 bits, the
// position within that file in the high 32 bits: a sample position for a
// continuous file, a byte offset for a spike file (0: the first data packet).
// open refuses selections whose positions or merged timestamps would not fit.
class InputFileSet
{
public:
    enum CurrentKind { ContinuousCursor = 0, SpikeCursor = 1, NoCursor = 2 };

    InputFileSet() = default;
    ~InputFileSet();
    InputFileSet(const InputFileSet &) = delete;
    InputFileSet &operator=(const InputFileSet &) = delete;

    static quint64 packCursor(quint32 file, quint32 position) { return quint64(position) << 32 | file; }
    static quint32 cursorFile(quint64 cursor) { return quint32(cursor); }
    static quint32 cursorPosition(quint64 cursor) { return quint32(cursor >> 32); }

    // Releases the readers of an earlier selection, then creates, checks and
    // orders the readers of `paths` and gives ChannelConfigModel a row per
    // channel. On false errorText() holds the reason; the model is untouched.
    bool open(const QStringList &paths);
    QString errorText() const { return m_errorText; }
    void deleteReaders();

    int channelCount() const { return m_channels.count(); }
    int fileCount() const { return m_fileCount; }
    bool channelHasContinuous(int row) const { return m_channels.hasContinuous(row); }
    bool channelHasSpikeChannel(int row) const { return m_channels.hasSpikeChannel(row); }
    bool channelHasSpikes(int row) const { return m_channels.hasSpikes(row); }
    bool hasContinuousData() const;
    bool hasSpikeData() const;
    int continuousIndexOf(int row) const { return m_channels.continuousIndexOf(row); }
    // The channel index of the row's spikes in the spike readers, -1 for none.
    int spikeChannelOf(int row) const { return m_channels.spikeChannelOf(row); }
    // Samples of the row's continuous channel over all files; 0 without one.
    qint64 channelSampleCount(int row) const;
    qint64 totalContinuousLength() const;
    qint64 totalSpikeLength() const;
    qint64 timestampResolution() const;
    int firstChannelWithData() const;
    // End of each file on the merged time axis, in file order.
    QVector<qint64> fileEnds() const { return m_fileEnds; }
    QStringList continuousFileNames() const;
    QStringList spikeFileNames() const;
    QStringList fileNames() const;

    // Merged reading. After a failed read (a -1 count, or false that is not
    // the end) readErrorText() holds the reason; it is empty at a plain end.
    // Every open clears it.
    bool openContinuousCursor(quint64 cursor);
    // Reads up to `count` samples of the row from the cursor on, across file
    // borders. Fewer than asked only at the end of the last file; -1 when a
    // file ends early, fails to read or the next file fails to open, and the
    // cursor then stays where this call began.
    int readContinuous(int row, short *destination, int count);
    quint64 closeContinuousCursor();
    // Samples of the row's continuous channel in recording file `file`; 0
    // without one.
    qint64 fileSampleCount(quint32 file, int row) const;
    // Reads `count` sample times from `position` of recording file `file` for
    // several rows at once, each row into its own destination: one read of the
    // file's block serves them all. Every row must hold `count` samples from
    // there in that file. The file stays open as the continuous cursor for the
    // next call (closeContinuousCursor closes it). Returns count, or -1 with
    // readErrorText when the file ends early or fails to read or open.
    int readContinuousRows(quint32 file, quint32 position, const QVector<int> &rows,
                           const QVector<short *> &destinations, int count);
    bool openSpikeCursor(quint64 cursor);
    // The row's next spike, its timestamp moved onto the merged axis. False at
    // the end of the last file, which rewinds the cursor to (0, 0).
    bool readNextSpike(SpikeRecord &spike, char *waveform, int row);
    // Whether every spike reader gives the spikes of all channels in file
    // order (readNextSpikeOfAnyChannel); a reader that reads one channel at a time
    // does not.
    bool spikesInFileOrder() const;
    // The next spike of any channel, as readNextSpike gives it, with its
    // channel index in the spike readers (spikeChannelOf) and the read cursor
    // of its packet (where a copy of that channel alone would start reading
    // it). The waveform buffer holds packetSize() bytes. False at the end of
    // the last file, as readNextSpike.
    bool readNextSpikeOfAnyChannel(SpikeRecord &spike, char *waveform, int &channel, quint64 &packetCursor);
    // The next non-neural packet of `size` bytes, its timestamp moved onto the
    // merged axis. False at the end of the last file, as readNextSpike.
    bool readNextEvent(char *packet, int size);
    quint64 closeSpikeCursor();
    QString readErrorText() const { return m_readErrorText; }
    // `count` samples of the row from a gap-free sample index of the merged
    // recording (files joined without their pauses, as the session files hold
    // them); positions past the end read as 0. Returns the number read, -1 on
    // a read error. Leaves no cursor open.
    int readContinuousDirect(int row, QVector<short> &samples, qint64 position, int count);

    // Asked of the spike reader at the cursor (the first one when none is open).
    int waveformBytes(int row) const;
    int sortedUnitCount(int electrodeId) const;
    QVector<SpikeInputFile::ExtendedHeader> extendedHeaders() const;
    int packetSize() const { return m_packetSize; }
    CurrentKind currentKind() const { return m_currentKind; }

private:
    bool fail(const QString &text);
    bool readAllHeaders();
    bool checkChannelCounts();
    bool checkSamplingRates();
    bool checkPacketSizes();
    void orderByRecordingStart(QVector<InputFileFormatbase *> &readers) const;
    void placeOnTimeAxis();
    bool checkPositionRange();
    void fillModel();

    ContinuousInputFile *continuousReader(qint64 file) const;
    SpikeInputFile *spikeReader(qint64 file) const;
    SpikeInputFile *currentSpikeReader() const;
    void startCursor(CurrentKind kind, quint64 cursor);
    bool openReader(quint32 file, quint32 position);
    bool readFailed(const QString &text);
    // The spike reader at the cursor while it is open and nothing failed.
    SpikeInputFile *cursorSpikeReader() const;
    // Moves a timestamp of the reader onto the merged axis; false past 32 bits.
    bool toMergedTime(const SpikeInputFile *reader, quint32 &timestamp);
    // Closes the spike reader at the cursor and opens the next one; false at
    // the end of the last file (cursor (0, 0)) or when the next fails to open.
    bool nextSpikeFile();

    QVector<InputFileFormatbase *> m_continuous;
    QVector<InputFileFormatbase *> m_spike;
    InputChannelList m_channels;
    QVector<qint64> m_fileEnds;
    int m_fileCount = 0;
    int m_packetSize = 0;
    QString m_errorText;

    CurrentKind m_currentKind = NoCursor;
    quint32 m_file = 0;
    quint32 m_position = 0;
    bool m_readFailed = false;
    QString m_readErrorText;
    // The channel indices of readContinuousRows' rows, kept between calls.
    QVector<int> m_channelScratch;
};

/*
 * Opens a selection of recordings as continuous and spike readers, checks that they agree, orders
 * them by recording start and lays them end to end on one time axis, then builds the merged
 * channel rows and fills the channel model. After open(), one cursor at a time (continuous or
 * spike, in m_currentKind, m_file and m_position) reads across the file boundaries as if the
 * recordings were one. Each cursor is opened from a packed file-and-position value and its close
 * gives that value back for a later resume. A read failure sets m_readFailed and m_readErrorText,
 * which stay until the next cursor starts.
 */
#include "files/InputFileSet.h"

#include "files/ContinuousInputFile.h"
#include "files/SpikeRecord.h"
#include "model/ChannelConfigModel.h"

#include <QtEndian>
#include <algorithm>

namespace {

// Positions and timestamps handed out travel in 32 bits (read cursors, spike
// records, event packets): every one of them must stay below this.
const qint64 PositionLimit = qint64(1) << 32;

// A packet counts as an event when the 16-bit little-endian field at byte 4 is 0 or above 2048;
// the packet must hold at least 6 bytes.
bool isEventPacket(const char *packet)
{
    const quint16 id = qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(packet) + 4);
    return id == 0 || id > 2048;
}

} // namespace

InputFileSet::~InputFileSet()
{
    // The set owns every reader it made, so deleting it closes and frees them.
    deleteReaders();
}

// Besides freeing the readers, this resets the cursor and the merged tables, so an open() that
// fails keeps nothing of an earlier selection.
void InputFileSet::deleteReaders()
{
    qDeleteAll(m_continuous);
    m_continuous.clear();
    qDeleteAll(m_spike);
    m_spike.clear();
    m_channels.clear();
    m_fileEnds.clear();
    m_fileCount = 0;
    m_packetSize = 0;
    m_currentKind = NoCursor;
    m_file = m_position = 0;
    m_readFailed = false;
}

bool InputFileSet::fail(const QString &text)
{
    // Storing the reason and returning false lets each check end with "return fail(...)".
    m_errorText = text;
    return false;
}

// ---- opening ----------------------------------------------------------------

bool InputFileSet::open(const QStringList &paths)
{
    // Earlier readers and errors go first, so a failed open leaves an empty set.
    deleteReaders();
    m_errorText.clear();
    m_readErrorText.clear();
    if (paths.isEmpty())
        return fail(QStringLiteral("No files were selected. Please revise your selection and try again."));
    // A path with an unknown suffix yields no reader and is dropped without an error as long as
    // another path yields one.
    for (const QString &path : paths) {
        for (InputFileFormatbase *reader : createInputFiles(path)) {
            if (reader->kind() == InputFileFormatbase::ContinuousKind)
                m_continuous << reader;
            else
                m_spike << reader;
        }
    }
    const int c = m_continuous.size();
    const int s = m_spike.size();
    if (c == 0 && s == 0)
        return fail(QStringLiteral("The selected file format is not supported and cannot be loaded"));
    // File k of the continuous list is paired with file k of the spike list, so mixed selections
    // need equal counts: two PL2 files give 2 and 2, but two NSx files with one NEV file fail.
    if (c != 0 && s != 0 && c != s)
        return fail(QStringLiteral("Combined continuous and spike files must have the same count"));
    m_fileCount = s != 0 ? s : c;

    // The headers come first because the channel counts, rates, packet sizes and lengths that the
    // checks compare are read from them; the first failing step ends the open.
    if (!readAllHeaders() || !checkChannelCounts() || !checkSamplingRates() || !checkPacketSizes())
        return false;
    if (m_fileCount > 1) {
        // Each list is ordered on its own, by its readers' time origins.
        orderByRecordingStart(m_continuous);
        orderByRecordingStart(m_spike);
    }
    // The offsets need the final order, and the range check needs the offsets.
    placeOnTimeAxis();
    if (!checkPositionRange())
        return false;
    // Only the first reader of each kind gives the channel layout; the channel-count check has
    // compared the others with their predecessors.
    m_channels.build(m_continuous.isEmpty() ? QList<InputChannelInfo>() : m_continuous.first()->channelList(),
                     m_spike.isEmpty() ? QList<InputChannelInfo>() : m_spike.first()->channelList());
    fillModel();
    return true;
}

bool InputFileSet::readAllHeaders()
{
    // Each reader is reset before its headers are read, so a reopened selection starts clean; the
    // first failure ends the loop with that reader's error text.
    for (InputFileFormatbase *reader : m_continuous + m_spike) {
        reader->reset();
        if (!reader->readHeaders())
            return fail(reader->errorText());
    }
    return true;
}

bool InputFileSet::checkChannelCounts()
{
    for (const QVector<InputFileFormatbase *> *list : {&m_continuous, &m_spike}) {
        for (int i = 1; i < list->size(); ++i) {
            const int previous = list->at(i - 1)->channelCount();
            // A reader is compared only with its predecessor in the same list, and a predecessor
            // that reports 0 channels is not compared.
            if (previous != 0 && list->at(i)->channelCount() != previous)
                return fail(QStringLiteral("The selected files have a different number of channels."));
        }
    }
    return true;
}

bool InputFileSet::checkSamplingRates()
{
    // Continuous and spike readers are checked as one list, so a continuous file must also match
    // the rate of the spike files.
    const QVector<InputFileFormatbase *> all = m_continuous + m_spike;
    for (int i = 1; i < all.size(); ++i) {
        const int previous = all.at(i - 1)->timestampResolution();
        if (previous != 0 && all.at(i)->timestampResolution() != previous)
            return fail(QStringLiteral("The selected files have different sampling rates."));
    }
    return true;
}

bool InputFileSet::checkPacketSizes()
{
    if (m_spike.isEmpty())
        return true;
    // The first spike file sets the packet size that every later spike file must equal; the merged
    // reading relies on one size for all.
    m_packetSize = spikeReader(0)->packetSize();
    if (m_packetSize == 0)
        return fail(QStringLiteral("One or more of the selected files contain data packets of zero length."));
    for (int i = 1; i < m_spike.size(); ++i)
        if (spikeReader(i)->packetSize() != m_packetSize)
            return fail(QStringLiteral("The selected files contain data packets of different sizes."));
    return true;
}

// Picks the earliest remaining start again and again; only a strictly earlier
// start replaces the candidate, so equal starts keep the selection order.
void InputFileSet::orderByRecordingStart(QVector<InputFileFormatbase *> &readers) const
{
    QVector<InputFileFormatbase *> remaining = readers;
    QVector<InputFileFormatbase *> ordered;
    while (!remaining.isEmpty()) {
        int best = 0;
        for (int i = 1; i < remaining.size(); ++i)
            if (remaining.at(i)->timeOrigin() < remaining.at(best)->timeOrigin())
                best = i;
        ordered << remaining.takeAt(best);
    }
    readers = ordered;
}

// File k starts where file k - 1 ends: the lengths of the continuous files
// make the axis when there are any, else those of the spike files.
void InputFileSet::placeOnTimeAxis()
{
    // Worked case: continuous lengths 1000 and 500 give offsets 0 and 1000, the same offsets for
    // spike files 0 and 1, and file ends 1000 and 1500.
    m_fileEnds.clear();
    qint64 sum = 0;
    for (int k = 0; k < m_fileCount; ++k) {
        if (!m_spike.isEmpty())
            m_spike.at(k)->setTimeOffset(sum);
        if (!m_continuous.isEmpty()) {
            m_continuous.at(k)->setTimeOffset(sum);
            sum += m_continuous.at(k)->length();
        } else {
            sum += m_spike.at(k)->length();
        }
        m_fileEnds << sum;
    }
}

bool InputFileSet::checkPositionRange()
{
    for (int k = 0; k < m_fileCount; ++k) {
        for (const QVector<InputFileFormatbase *> *list : {&m_continuous, &m_spike}) {
            if (list->isEmpty())
                continue;
            const InputFileFormatbase *reader = list->at(k);
            // Offset plus length may reach 2^32 but not pass it: a file at offset 4,294,000,000
            // with length 1,000,000 ends at 4,295,000,000 and is refused.
            if (reader->timeOffset() + reader->length() > PositionLimit)
                return fail(QStringLiteral("The selected recordings are too long to be opened together: "
                                           "their timestamps would pass 32 bits."));
        }
        // Per-file sample positions and spike-file byte offsets are kept in the 32-bit cursor
        // position, so each must stay below 2^32.
        if (const ContinuousInputFile *reader = continuousReader(k)) {
            for (int c = 0; c < reader->channelCount(); ++c)
                if (reader->channelSampleCount(c) >= PositionLimit)
                    return fail(QStringLiteral("The file %1 holds too many samples: its sample positions "
                                               "would pass 32 bits.").arg(reader->fileName()));
        }
        if (const SpikeInputFile *reader = spikeReader(k)) {
            if (reader->size() >= PositionLimit)
                return fail(QStringLiteral("The file %1 is too large: its byte offsets would pass 32 bits.")
                                .arg(reader->fileName()));
        }
    }
    return true;
}

void InputFileSet::fillModel()
{
    if (m_continuous.isEmpty() && m_spike.isEmpty())
        return;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Rows already in the model are kept; only the rows beyond them get their values below.
    const int prior = model->rowCount();
    model->createChannels(channelCount(), quint32(timestampResolution()));
    // File type 2 means both kinds, 1 spike files only, 0 continuous files only.
    const int fileType = !m_continuous.isEmpty() && !m_spike.isEmpty() ? 2 : m_continuous.isEmpty() ? 1 : 0;
    model->setRootValue(RootData::KeyFileType, fileType, Qt::UserRole);
    // The time origin comes from the first continuous reader, or from the first spike reader when
    // there is no continuous one.
    const InputFileFormatbase *first = !m_continuous.isEmpty() ? m_continuous.first() : m_spike.first();
    model->setRootValue(RootData::KeyTimeOrigin, first->timeOriginFields(), Qt::UserRole);

    auto set = [model](int row, int column, const QVariant &value) {
        model->setData(model->index(row, column), value, Qt::UserRole);
    };
    for (int row = prior; row < channelCount(); ++row) {
        const InputChannelInfo &info = m_channels.rows().at(row);
        if (info.hasContinuous) {
            // A continuous row's time window spans all continuous samples; a spike-only row with
            // spikes spans the spike files' total length; a row with neither gets no window and no
            // page here.
            model->initTimeWindow(row, 0, totalContinuousLength());
            set(row, ColSamples, channelSampleCount(row));
            set(row, ColPage, PageDetect);
        } else if (info.hasSpikes) {
            model->initTimeWindow(row, 0, totalSpikeLength());
            set(row, ColPage, PageSort);
        }
        set(row, ColName, info.label);
        set(row, ColElectrode, QString::number(info.electrodeId));
        set(row, ColConnector, QString::number(info.connector));
        set(row, ColPin, QString::number(info.pin));
        set(row, ColType, QString::number(info.filterType));
        set(row, ColFileCutoffFreq, QString::number(info.cutoffFrequency));
        set(row, ColOrder, QString::number(info.filterOrder));
        // A row with both samples and stored spikes gets 0 in its high-pass filter column.
        if (info.hasContinuous && info.hasSpikes)
            set(row, ColHpFilter, 0);
    }
    // Pauses and file separators are set only when the model started empty.
    if (prior != 0)
        return;
    for (const InputFileFormatbase *reader : qAsConst(m_continuous)) {
        const QMap<qint64, qint64> pauses = reader->pauses();
        PauseMap map;
        for (auto it = pauses.begin(); it != pauses.end(); ++it)
            map.insert(quint64(it.key()), quint64(it.value()));
        model->setFilePauses(map);
    }
    // Every row gets a separator at 0 and one at each file end, for example at 0, 1000 and 1500
    // for the two files above.
    for (int row = 0; row < channelCount(); ++row) {
        model->addSeparator(row, 0);
        for (qint64 end : qAsConst(m_fileEnds))
            model->addSeparator(row, quint64(end));
    }
}

// ---- flags and totals -------------------------------------------------------

ContinuousInputFile *InputFileSet::continuousReader(qint64 file) const
{
    // An index outside the list gives null rather than failing.
    return file >= 0 && file < m_continuous.size() ? static_cast<ContinuousInputFile *>(m_continuous.at(int(file)))
                                                   : nullptr;
}

SpikeInputFile *InputFileSet::spikeReader(qint64 file) const
{
    return file >= 0 && file < m_spike.size() ? static_cast<SpikeInputFile *>(m_spike.at(int(file))) : nullptr;
}

SpikeInputFile *InputFileSet::currentSpikeReader() const
{
    // Outside a spike cursor the first spike file answers, so header queries such as waveform
    // sizes and unit counts come from file 0 then.
    return spikeReader(m_currentKind == SpikeCursor ? m_file : 0);
}

bool InputFileSet::hasContinuousData() const
{
    return std::any_of(m_continuous.begin(), m_continuous.end(),
                       [](const InputFileFormatbase *r) { return r->hasContinuousSamples(); });
}

bool InputFileSet::hasSpikeData() const
{
    return std::any_of(m_spike.begin(), m_spike.end(), [](const InputFileFormatbase *r) { return r->hasSpikeData(); });
}

qint64 InputFileSet::channelSampleCount(int row) const
{
    // A spike-only row has no continuous channel and counts 0 samples; otherwise the counts of all
    // files are summed.
    const int channel = continuousIndexOf(row);
    if (channel < 0)
        return 0;
    qint64 sum = 0;
    for (int k = 0; k < m_continuous.size(); ++k)
        sum += continuousReader(k)->channelSampleCount(channel);
    return sum;
}

qint64 InputFileSet::totalContinuousLength() const
{
    qint64 sum = 0;
    for (const InputFileFormatbase *reader : m_continuous)
        sum += reader->length();
    return sum;
}

qint64 InputFileSet::totalSpikeLength() const
{
    qint64 sum = 0;
    for (const InputFileFormatbase *reader : m_spike)
        sum += reader->length();
    return sum;
}

qint64 InputFileSet::timestampResolution() const
{
    // The rate check has made every reader's resolution equal, so the first reader speaks for all.
    if (!m_continuous.isEmpty())
        return m_continuous.first()->timestampResolution();
    return m_spike.isEmpty() ? 0 : m_spike.first()->timestampResolution();
}

// A spike reader without any spike (-1) leaves the choice to the continuous rows.
int InputFileSet::firstChannelWithData() const
{
    if (m_continuous.isEmpty() && m_spike.isEmpty())
        return -1;
    if (m_spike.isEmpty())
        return 0;
    // The spike reader names a spike channel, which is mapped to its row; -1 stays -1.
    const int spikeRow = m_channels.rowOfSpikeChannel(m_spike.first()->firstChannelWithData());
    if (m_continuous.isEmpty())
        return spikeRow;
    // This finds the last row that has a continuous channel.
    int lastContinuous = -1;
    for (int row = 0; row < channelCount(); ++row)
        if (channelHasContinuous(row))
            lastContinuous = row;
    // When either side is -1 the other is taken; else the smaller: spike row 3 and last continuous
    // row 5 give 3, spike row -1 and 5 give 5.
    if (spikeRow < 0 || lastContinuous < 0)
        return std::max(spikeRow, lastContinuous);
    return std::min(spikeRow, lastContinuous);
}

QStringList InputFileSet::continuousFileNames() const
{
    QStringList names;
    for (const InputFileFormatbase *reader : m_continuous)
        names << reader->fileName();
    return names;
}

QStringList InputFileSet::spikeFileNames() const
{
    QStringList names;
    for (const InputFileFormatbase *reader : m_spike)
        names << reader->fileName();
    return names;
}

// Continuous file names win when any exist, as they do for the time axis.
QStringList InputFileSet::fileNames() const
{
    return m_continuous.isEmpty() ? spikeFileNames() : continuousFileNames();
}

int InputFileSet::waveformBytes(int row) const
{
    const SpikeInputFile *reader = currentSpikeReader();
    const int channel = spikeChannelOf(row);
    // A continuous-only row or a missing spike reader gives 0 bytes.
    return reader && channel >= 0 ? reader->waveformBytes(channel) : 0;
}

int InputFileSet::sortedUnitCount(int electrodeId) const
{
    const SpikeInputFile *reader = currentSpikeReader();
    return reader ? reader->sortedUnitCount(electrodeId) : 0;
}

QVector<SpikeInputFile::ExtendedHeader> InputFileSet::extendedHeaders() const
{
    const SpikeInputFile *reader = currentSpikeReader();
    return reader ? reader->extendedHeaders() : QVector<SpikeInputFile::ExtendedHeader>();
}

// ---- merged reading ---------------------------------------------------------

bool InputFileSet::readFailed(const QString &text)
{
    // The flag stays set until startCursor clears it; meanwhile readContinuous gives -1 and
    // cursorSpikeReader gives null.
    m_readFailed = true;
    m_readErrorText = text;
    return false;
}

// Unpacks the cursor into file and position and clears the failure state; it opens nothing, so
// openReader must follow.
void InputFileSet::startCursor(CurrentKind kind, quint64 cursor)
{
    m_currentKind = kind;
    m_file = cursorFile(cursor);
    m_position = cursorPosition(cursor);
    m_readFailed = false;
    m_readErrorText.clear();
}

// Opens the reader of the current kind for `file` and places it at `position`.
bool InputFileSet::openReader(quint32 file, quint32 position)
{
    // The reader of the cursor's kind for that file; an index outside the list is a read failure.
    InputFileFormatbase *reader = m_currentKind == SpikeCursor ? static_cast<InputFileFormatbase *>(spikeReader(file))
                                                               : continuousReader(file);
    if (!reader)
        return readFailed(QStringLiteral("No recording file %1 to read").arg(file));
    if (!reader->openFile())
        return readFailed(reader->errorText());
    // m_file and m_position change only when the reader is open and placed; on failure the reader
    // is closed again.
    bool placed;
    if (m_currentKind == SpikeCursor)
        placed = reader->seekPosition(position == 0 ? -1 : qint64(position)); // 0: the first data packet
    else // a file without samples has nothing to seek to and reads nothing
        placed = reader->seekPosition(position) || (position == 0 && !reader->hasData());
    if (!placed) {
        reader->close();
        return readFailed(QStringLiteral("Unable to seek to position %1 in %2").arg(position).arg(reader->fileName()));
    }
    m_file = file;
    m_position = position;
    return true;
}

bool InputFileSet::openContinuousCursor(quint64 cursor)
{
    startCursor(ContinuousCursor, cursor);
    return openReader(m_file, m_position);
}

// Returns 0 for a row without continuous samples, a non-positive count or no continuous cursor,
// and -1 once a read has failed.
int InputFileSet::readContinuous(int row, short *destination, int count)
{
    const int channel = continuousIndexOf(row);
    if (channel < 0 || count <= 0 || m_currentKind != ContinuousCursor)
        return 0;
    if (m_readFailed)
        return -1;
    // The start is kept so a failure can put the cursor back where this call began.
    const quint32 startFile = m_file;
    const quint32 startPosition = m_position;
    int total = 0;
    while (count > 0) {
        ContinuousInputFile *reader = continuousReader(m_file);
        if (!reader || !reader->isOpen())
            break;
        // A negative count from the reader counts as none read, which the short-read check below
        // then reports.
        const int n = std::max(0, reader->readChannel(channel, destination, m_position, count));
        m_position += quint32(n);
        total += n;
        destination += n;
        count -= n;
        // When the count is met the reader stays open, so the next call goes on from m_position.
        if (count == 0)
            break;
        // Anything short of the file's own sample count is a failure: moving on
        // to the next file would shift the rest of the channel in time.
        const qint64 expected = reader->channelSampleCount(channel);
        // Worked case: channel with 100 samples in file 0, cursor at 90, count 30: 10 are read,
        // position 100 equals the file's count, file 1 opens at 0 and gives 20, and 30 is
        // returned; had file 0 stopped at 95, the call fails.
        if (m_position < expected) {
            QString text = QStringLiteral("Unable to read sample %1 of %2 in %3")
                               .arg(m_position).arg(expected).arg(reader->fileName());
            if (!reader->errorText().isEmpty())
                text += QStringLiteral(": ") + reader->errorText();
            reader->close();
            m_file = startFile;
            m_position = startPosition;
            readFailed(text);
            return -1;
        }
        reader->close();
        // At the end of the last file the loop stops and the short total is returned.
        if (int(m_file) + 1 >= m_continuous.size())
            break;
        // openReader has already recorded the failure; the cursor goes back to where this call
        // began.
        if (!openReader(m_file + 1, 0)) {
            m_file = startFile;
            m_position = startPosition;
            return -1;
        }
    }
    return total;
}

qint64 InputFileSet::fileSampleCount(quint32 file, int row) const
{
    const ContinuousInputFile *reader = continuousReader(file);
    const int channel = continuousIndexOf(row);
    return reader && channel >= 0 ? reader->channelSampleCount(channel) : 0;
}

int InputFileSet::readContinuousRows(quint32 file, quint32 position, const QVector<int> &rows,
                                     const QVector<short *> &destinations, int count)
{
    // Reads several rows of one file at one position; unlike readContinuous it never crosses into
    // the next file, so a count past the file's end is a failure.
    if (count <= 0 || rows.isEmpty())
        return 0;
    ContinuousInputFile *reader = continuousReader(file);
    // The cursor is reopened at the given file and position when it is of another kind, has
    // failed, is on another file or its reader is closed; an open reader on the right file is read
    // at `position` directly.
    if (m_currentKind != ContinuousCursor || m_readFailed || m_file != file || !reader || !reader->isOpen()) {
        if (m_currentKind == ContinuousCursor)
            closeContinuousCursor();
        startCursor(ContinuousCursor, packCursor(file, position));
        if (!openReader(file, position))
            return -1;
        reader = continuousReader(file);
    }
    // The scratch vector is reused across calls and maps rows to the reader's channel indices.
    m_channelScratch.resize(rows.size());
    for (int k = 0; k < rows.size(); ++k) {
        m_channelScratch[k] = continuousIndexOf(rows[k]);
        if (m_channelScratch[k] < 0)
            return readFailed(QStringLiteral("Row %1 has no continuous channel").arg(rows[k])), -1;
    }
    const int n = reader->readChannels(m_channelScratch, destinations, position, count);
    // Anything short of `count` closes the reader and fails, so the next call reopens it.
    if (n != count) {
        QString text = QStringLiteral("Unable to read sample %1 of %2 in %3")
                           .arg(qint64(position) + qMax(0, n))
                           .arg(reader->channelSampleCount(m_channelScratch.first()))
                           .arg(reader->fileName());
        if (!reader->errorText().isEmpty())
            text += QStringLiteral(": ") + reader->errorText();
        reader->close();
        return readFailed(text), -1;
    }
    // m_position then points after the samples read, which closeContinuousCursor packs for a later
    // resume.
    m_position = position + quint32(n);
    return n;
}

quint64 InputFileSet::closeContinuousCursor()
{
    if (ContinuousInputFile *reader = continuousReader(m_file))
        reader->close();
    m_currentKind = NoCursor;
    // The packed value reopens the cursor at the same file and position through
    // openContinuousCursor.
    return packCursor(m_file, m_position);
}

// A one-off read: it replaces the cursor state, starts its own continuous cursor and leaves no
// cursor open.
int InputFileSet::readContinuousDirect(int row, QVector<short> &samples, qint64 position, int count)
{
    const int channel = continuousIndexOf(row);
    if (m_continuous.isEmpty() || channel < 0 || count <= 0 || position < 0)
        return 0;
    // The buffer is zero-filled first, so samples not read stay 0.
    samples.fill(0, count);
    // The stored samples leave the pauses out, so the files are joined by
    // their sample counts, not by their ends on the recording's time axis.
    qint64 begin = 0;
    int file = 0;
    // Worked case: per-file counts 100 and 50 place position 120 in file 1 at 20; a position of
    // 150 or more returns 0.
    for (; file < m_continuous.size(); ++file) {
        const qint64 n = continuousReader(file)->channelSampleCount(channel);
        if (position < begin + n)
            break;
        begin += n;
    }
    if (file == m_continuous.size())
        return 0;
    startCursor(ContinuousCursor, packCursor(quint32(file), quint32(position - begin)));
    int n = -1;
    // A failed open leaves -1, which is returned after the cursor is closed.
    if (openReader(m_file, m_position))
        n = readContinuous(row, samples.data(), count);
    closeContinuousCursor();
    return n;
}

bool InputFileSet::openSpikeCursor(quint64 cursor)
{
    startCursor(SpikeCursor, cursor);
    return openReader(m_file, m_position);
}

bool InputFileSet::nextSpikeFile()
{
    SpikeInputFile *reader = spikeReader(m_file);
    // A read error of the current file ends the cursor with a failure instead of moving to the
    // next file.
    if (reader->error() == QFileDevice::ReadError)
        return readFailed(QStringLiteral("Error reading %1: %2").arg(reader->fileName(), reader->errorString()));
    reader->close();
    // After the last file the cursor returns to file 0, position 0 with no reader open, so
    // cursorSpikeReader gives null and the reading loops end.
    if (int(m_file) + 1 >= m_spike.size()) {
        m_file = m_position = 0;
        return false;
    }
    return openReader(m_file + 1, 0);
}

SpikeInputFile *InputFileSet::cursorSpikeReader() const
{
    // Null ends every spike reading loop: the cursor is of another kind, has failed, or its reader
    // is closed.
    if (m_currentKind != SpikeCursor || m_readFailed)
        return nullptr;
    SpikeInputFile *reader = spikeReader(m_file);
    return reader && reader->isOpen() ? reader : nullptr;
}

bool InputFileSet::toMergedTime(const SpikeInputFile *reader, quint32 &timestamp)
{
    // Adds the file's place on the merged axis: timestamp 500 in a file at offset 1000 becomes
    // 1500, and a sum of 2^32 or more fails.
    const qint64 merged = qint64(timestamp) + reader->timeOffset();
    if (merged >= PositionLimit)
        return readFailed(QStringLiteral("A packet of %1 lies beyond 32-bit timestamps").arg(reader->fileName()));
    timestamp = quint32(merged);
    return true;
}

bool InputFileSet::readNextSpike(SpikeRecord &spike, char *waveform, int row)
{
    // The row's spike channel in the spike reader; a continuous-only row reads nothing.
    const int wanted = spikeChannelOf(row);
    if (wanted < 0)
        return false;
    while (SpikeInputFile *reader = cursorSpikeReader()) {
        // A PL2 reader takes the wanted channel on entry.
        int channel = wanted;
        // The channel is in and out: the reader reports the packet's channel, and a negative value
        // means the file has no more spikes.
        const bool read = reader->readSpike(spike, waveform, channel);
        if (read && channel == wanted)
            return toMergedTime(reader, spike.timestamp);
        // Packets of other channels are skipped; the end of a file moves on to the next one.
        if (channel < 0 && !nextSpikeFile())
            return false;
    }
    return false;
}

bool InputFileSet::spikesInFileOrder() const
{
    // True only when there are spike readers and every one is NEV.
    return !m_spike.isEmpty() && std::all_of(m_spike.begin(), m_spike.end(), [](const InputFileFormatbase *r) {
        return r->formatCode() == NevFormat;
    });
}

bool InputFileSet::readNextSpikeOfAnyChannel(SpikeRecord &spike, char *waveform, int &channel, quint64 &packetCursor)
{
    while (SpikeInputFile *reader = cursorSpikeReader()) {
        channel = -1;
        const bool read = reader->readSpike(spike, waveform, channel);
        if (read && channel >= 0) {
            // The position just read less one packet is the packet's own start: with 104-byte
            // packets, a reader at 5304 gives 5200.
            packetCursor = packCursor(m_file, quint32(reader->pos() - reader->packetSize()));
            return toMergedTime(reader, spike.timestamp);
        }
        if (channel < 0 && !nextSpikeFile())
            return false;
    }
    return false;
}

bool InputFileSet::readNextEvent(char *packet, int size)
{
    // At least 8 bytes are needed for the 4-byte timestamp and the field at byte 4.
    if (size < 8)
        return false;
    while (SpikeInputFile *reader = cursorSpikeReader()) {
        if (reader->readPacket(packet, size)) {
            // Packets that are not events are skipped.
            if (!isEventPacket(packet))
                continue;
            uchar *stamp = reinterpret_cast<uchar *>(packet);
            quint32 timestamp = qFromLittleEndian<quint32>(stamp);
            if (!toMergedTime(reader, timestamp))
                return false;
            // The merged timestamp replaces the file's own in the packet, little-endian as read.
            qToLittleEndian<quint32>(timestamp, stamp);
            return true;
        }
        // A failed packet read means the file is done; the next file opens at its first data
        // packet.
        if (!nextSpikeFile())
            return false;
    }
    return false;
}

quint64 InputFileSet::closeSpikeCursor()
{
    if (SpikeInputFile *reader = spikeReader(m_file)) {
        if (reader->isOpen()) {
            // The reader's byte position is kept before closing, so the packed value resumes at
            // the next unread packet.
            m_position = quint32(reader->pos());
            reader->close();
        }
    }
    m_currentKind = NoCursor;
    // The packed value reopens the cursor at that spot through openSpikeCursor.
    return packCursor(m_file, m_position);
}

/*
 * Runs the save job in a fixed order: check the targets, open the inputs, create the outputs,
 * write the headers, then merge the data. refusedTarget checks the output paths, and prepare opens
 * each channel's spike file and, when enabled, the events file. After createOutputFiles,
 * writeHeaders and openAll, writeData merges spikes across channels by timestamp and writes the
 * pending event packets before each spike. Each failure or cancel goes through fail, which keeps
 * only the first text. Inputs are closed on every path; outputs are committed only without an
 * error, otherwise deleted, and an empty text (a cancel) is not reported.
 */
#include "files/DataSaver.h"

#include "files/EvFile.h"
#include "files/FileInterface.h"
#include "files/OutputFile.h"
#include "files/OutputFileSet.h"
#include "files/ResolvedPath.h"
#include "files/SdFile.h"
#include "model/ChannelConfigModel.h"
#include "model/RootData.h"

#include <QtEndian>

namespace {

const QString kWriteError = QStringLiteral("Unable to write data to output file(s)");

} // namespace

DataSaver::DataSaver(OutputFileSet *fileSet)
    : Worker(WorkerDataSaver, 0, 6)
    , m_fileSet(fileSet)
{
}

DataSaver::~DataSaver() { delete m_fileSet; }

// Later failures keep the flag set but not their text; an empty text marks a cancel, which doWork
// deletes the outputs for without emitting reportError.
void DataSaver::fail(const QString &text)
{
    if (!m_error)
        m_errorText = text;
    m_error = true;
}

// Both sides go through resolvedPath, so two spellings of one file match. The session test adds a
// slash so that a sibling whose name merely begins with the session folder's name is not refused.
bool DataSaver::refusedTarget()
{
    FileInterface *files = FileInterface::instance();
    QStringList recordings;
    const QStringList opened = files->inputFileSet().continuousFileNames() + files->inputFileSet().spikeFileNames();
    for (const QString &name : opened)
        recordings << resolvedPath(name);
    const QString session = files->sessionFolder().isEmpty() ? QString() : resolvedPath(files->sessionFolder());
    for (const FileRange &range : m_fileSet->ranges()) {
        const QString target = resolvedPath(range.name);
        if (recordings.contains(target)) {
            fail(QStringLiteral("The output file %1 is one of the opened recordings.").arg(range.name));
            return true;
        }
        if (!session.isEmpty() && (target == session || target.startsWith(session + QLatin1Char('/')))) {
            fail(QStringLiteral("The output file %1 lies inside the session folder %2.")
                     .arg(range.name, files->sessionFolder()));
            return true;
        }
    }
    return false;
}

void DataSaver::doWork()
{
    // A refused target skips prepare, so no input is opened and no output file is created.
    if (!refusedTarget()) {
        prepare();
        if (!isCancelled() && !m_fileSet->createOutputFiles())
            fail(m_fileSet->errorText());
    }
    if (!m_error && isCancelled())
        fail(QString());
    if (!m_error) {
        ChannelConfigModel *model = ChannelConfigModel::instance();
        // The sample rate comes from the current channel's row, or row 0 when no channel is
        // current.
        const int current = qMax(0, model->currentChannel());
        const qint32 rate = model->value(current, ColSampleRate).toInt();
        const quint32 resolution = model->rootValue(RootData::KeyTimeStampResolution, Qt::UserRole).toUInt();
        const int size = packetSize();
        QVector<qint32> channels;
        for (const Cursor &c : qAsConst(m_cursors))
            channels.append(c.channel);
        m_fileSet->writeHeaders(channels, rate, resolution, size);
        if (m_events && m_events->readExtendedHeaders()) {
            m_fileSet->addEventHeaders(m_events->extendedHeaders());
            m_fileSet->setPacketSize(size);
        }
        if (!m_fileSet->openAll())
            fail(QStringLiteral("Error writing headers to file(s)"));
        else if (writeData(size) && !m_fileSet->finishAll())
            fail(kWriteError);
        else if (!m_error && isCancelled())
            fail(QString());
    }
    dropEvents();
    closeSpikeFiles();
    if (!m_error && !m_fileSet->commitOutputFiles())
        fail(kWriteError);
    if (m_error) {
        m_fileSet->deleteOutputFiles();
        if (!m_errorText.isEmpty())
            emit reportError(m_errorText);
    } else {
        emit signalProgress(100);
    }
    emit finished();
}

void DataSaver::prepare()
{
    FileInterface *files = FileInterface::instance();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int n = qMin(files->channelCount(), model->rowCount());
    for (int row = 0; row < n && !isCancelled(); ++row) {
        SdFile *file = files->openSpikeFile(row, QIODevice::ReadOnly, this);
        if (!file)
            continue;
        Cursor c;
        c.file = file;
        c.channel = row;
        m_cursors.append(c);
        m_total += file->validCount();
    }
    if (!isCancelled() && model->rootValue(RootData::KeyCDFileInit, Qt::UserRole).toBool())
        m_events = files->openEventsFile(this);
}

// Starts at 256, shrinks to the smallest waveform plus 8 bytes among channels with records, and
// grows to the events packet size; it is then rounded down to a multiple of 4. For example, a
// 96-byte waveform gives 104, and an events size of 106 raises it to 106, which rounds to 104.
int DataSaver::packetSize() const
{
    int size = 256;
    for (const Cursor &c : m_cursors)
        if (c.file->recordCount() > 0 && c.file->waveformBytes() + 8 < size)
            size = c.file->waveformBytes() + 8;
    if (m_events)
        size = qMax(size, m_events->packetSize());
    return size - size % 4;
}

// A false result also closes the events file, so a null m_events is what ends the event loops in
// writeData.
bool DataSaver::nextEvent(QByteArray &buffer)
{
    if (!m_events)
        return false;
    if (m_events->readNextPacket(buffer.data(), buffer.size()))
        return true;
    dropEvents();
    return false;
}

bool DataSaver::writeEvent(const QByteArray &buffer)
{
    const quint32 timestamp = qFromLittleEndian<quint32>(buffer.constData());
    if (!m_fileSet->writePacket(timestamp, buffer.constData(), buffer.size())) {
        fail(kWriteError);
        dropEvents();
        return false;
    }
    return true;
}

void DataSaver::dropEvents()
{
    if (m_events) {
        FileInterface::instance()->closeEventsFile(this);
        m_events = nullptr;
    }
}

bool DataSaver::nextSpike(int &cursor)
{
    cursor = -1;
    quint32 best = 0;
    for (int i = 0; i < m_cursors.size(); ++i) {
        const Cursor &c = m_cursors.at(i);
        if (c.index >= c.file->recordCount())
            continue;
        // Equal timestamps: the channel that comes later in the list goes first.
        const quint32 t = c.file->record().timestamp;
        if (cursor < 0 || t <= best) {
            cursor = i;
            best = t;
        }
    }
    return cursor >= 0;
}

bool DataSaver::writeData(int packetSize)
{
    for (Cursor &c : m_cursors) {
        c.index = 0;
        if (c.file->recordCount() > 0 && !c.file->readRecord(0)) {
            fail(c.file->lastError());
            return false;
        }
    }
    // The events file's own packet size: the output's, a multiple of 4, may be smaller.
    QByteArray event(m_events ? qMax(packetSize, m_events->packetSize()) : packetSize, '\0');
    // An events file that cannot seek to its packets or has no first packet is dropped, and the
    // save continues with spikes only.
    if (m_events && (!m_events->seekToPackets() || !nextEvent(event)))
        dropEvents();

    const int format = m_fileSet->format();
    // The packet less its 8 header bytes, at 2 bytes a sample: 104 gives 48.
    const int waveformSamples = (packetSize - 8) / 2;
    quint64 written = 0;
    int lastStep = 0;
    QVector<qint16> waveform;
    int at = -1;
    while (nextSpike(at)) {
        if (isCancelled()) {
            fail(QString());
            return false;
        }
        Cursor &c = m_cursors[at];
        const SpikeRecord &record = c.file->record();
        // Invalid records are not written but still advance their cursor.
        if (record.valid) {
            SavedSpike spike;
            spike.channel = c.channel;
            spike.unit = record.unit;
            spike.timestamp = record.timestamp;
            waveform = record.samples;
            // Every NEV packet has one size, so each waveform is cut or zero-padded to it.
            if (format == OutputNev)
                waveform.resize(waveformSamples);
            // Events strictly earlier than the spike go first; an event with the spike's timestamp
            // follows it.
            while (m_events && qFromLittleEndian<quint32>(event.constData()) < record.timestamp) {
                if (!writeEvent(event))
                    break;
                nextEvent(event);
            }
            if (!m_fileSet->writePacket(spike, waveform)) {
                fail(kWriteError);
                return false;
            }
            ++written;
            // Emits at most once per 5% step, with m_total of 0 treated as 1. For example, 37 of
            // 200 spikes gives 18 and no signal, while 40 gives 20 and step 4.
            const int percent = int(double(written) / double(qMax<quint64>(1, m_total)) * 100.0);
            if (percent % 5 == 0 && percent / 5 != lastStep) {
                lastStep = percent / 5;
                emit signalProgress(percent);
            }
        }
        // The next record is loaded at once, because nextSpike compares the timestamps of the
        // loaded records.
        if (++c.index < c.file->recordCount() && !c.file->readRecord(c.index)) {
            fail(c.file->lastError());
            return false;
        }
    }
    while (m_events) {
        if (!writeEvent(event))
            break;
        nextEvent(event);
    }
    return !m_error;
}

// Files are closed through FileInterface by the channel prepare opened them with, and the list is
// emptied so a second call closes nothing.
void DataSaver::closeSpikeFiles()
{
    FileInterface *files = FileInterface::instance();
    for (const Cursor &c : qAsConst(m_cursors))
        files->closeSpikeFile(c.channel, this);
    m_cursors.clear();
}

#include "files/FileExtractor.h"

#include "files/CdFile.h"
#include "files/ContinuousImportPass.h"
#include "files/EvFile.h"
#include "files/FileInterface.h"
#include "files/InputFileSet.h"
#include "files/SdFile.h"
#include "files/SpikeImportPass.h"
#include "model/ChannelConfigModel.h"

#include <QtEndian>

#include <vector>

namespace {

// The continuous and the spike session files, as the shared pass loop sees them.
struct ContinuousFiles
{
    using Pass = ContinuousImportPass;
    static bool needed(FileInterface *files, InputFileSet *input, int row)
    {
        return files->hasContinuousFile(row) && input->channelHasContinuous(row)
               && !files->continuousFileComplete(row);
    }
    static CdFile *open(FileInterface *files, int row, Worker *job)
    {
        return files->openContinuousFileForWriting(row, job);
    }
    static void close(FileInterface *files, int row, Worker *job) { files->closeContinuousFile(row, job); }
};

struct SpikeFiles
{
    using Pass = SpikeImportPass;
    static bool needed(FileInterface *files, InputFileSet *input, int row)
    {
        return files->hasSpikeFile(row) && input->channelHasSpikeChannel(row) && !files->spikeFileComplete(row);
    }
    static SdFile *open(FileInterface *files, int row, Worker *job) { return files->openSpikeFileForWriting(row, job); }
    static void close(FileInterface *files, int row, Worker *job) { files->closeSpikeFile(row, job); }
};

// Passes over the recordings, each copying up to MaxFilesPerPass rows that
// still need it at once, until no row needs one or the job is cancelled; a
// pass ends at a yield request, after which the job queues for the disk again.
// Rows whose copy fails are marked in failed and left out of later passes.
template <class Files>
void extractInPasses(InputFileSet *input, Worker *job, QVector<bool> &failed)
{
    FileInterface *files = FileInterface::instance();
    while (!job->isCancelled()) {
        // The complete flags are read while the disk is held: no copy on demand
        // can complete a file between the choice and its opening.
        if (!files->holdDisk(job))
            break;
        QVector<int> rows;
        for (int row = 0; row < failed.size() && rows.size() < FileExtractor::MaxFilesPerPass; ++row) {
            if (!failed[row] && Files::needed(files, input, row))
                rows.append(row);
        }
        typename Files::Pass pass(input, job);
        QVector<int> opened;
        for (int row : qAsConst(rows)) {
            auto *file = Files::open(files, row, job);
            if (!file)
                break;  // the job was cancelled
            opened.append(row);
            pass.addFile(file);
        }
        if (!job->isCancelled())
            pass.run();
        for (int row : pass.failedRows())
            failed[row] = true;
        for (int row : qAsConst(opened))
            Files::close(files, row, job);
        files->releaseDisk(job);
        if (rows.isEmpty())
            break;
    }
}

} // namespace

FileExtractor::FileExtractor(InputFileSet *input, int type, int channel, int priority)
    : Worker(type, channel, priority)
    , m_input(input)
{
}

void FileExtractor::doWork()
{
    // A job of a closed session leaves the next one's files alone.
    if (sessionGeneration() == ChannelConfigModel::instance()->sessionGeneration()) {
        extractChannels();
        extractEvents();
    }
    FileInterface::instance()->importEnded();
    emit FileImported();
}

void FileExtractor::extractChannels()
{
    FileInterface *files = FileInterface::instance();
    const int n = files->channelCount();
    for (int row = 0; row < n && !isCancelled(); ++row) {
        if (files->hasSpikeFile(row) && !files->spikeFileComplete(row) && !m_input->channelHasContinuous(row)
            && !m_input->channelHasSpikes(row))
            extractSpikeChannel(row);
    }
    extractContinuous();
    // Rows whose spikes could not be copied in a shared pass; their "Last
    // Error" says why and the row-by-row copy passes over them.
    QVector<bool> failed(n, false);
    if (m_input->spikesInFileOrder())
        extractSpikes(failed);
    int row = 0;
    while (row < n) {
        if (isCancelled())
            break;
        if (failed[row] || extractSpikePart(row))
            ++row;
    }
}

void FileExtractor::extractSpikes(QVector<bool> &failed)
{
    extractInPasses<SpikeFiles>(m_input, this, failed);
}

void FileExtractor::extractContinuous()
{
    QVector<bool> failed(FileInterface::instance()->channelCount(), false);
    extractInPasses<ContinuousFiles>(m_input, this, failed);
}

bool FileExtractor::extractSpikePart(int row)
{
    FileInterface *files = FileInterface::instance();
    if (!files->hasSpikeFile(row) || !m_input->channelHasSpikeChannel(row) || files->spikeFileComplete(row))
        return true;
    SdFile *file = files->openSpikeFileForWriting(row, this);
    if (!file)
        return false;
    const bool copied = copySpikes(m_input, file);
    files->closeSpikeFile(row, this);
    return !copied || file->isComplete();
}

bool FileExtractor::extractSpikeChannel(int row)
{
    FileInterface *files = FileInterface::instance();
    SdFile *file = files->openSpikeFileForWriting(row, this);
    if (!file)
        return false;
    copySpikes(m_input, file);
    const bool complete = file->isComplete();
    files->closeSpikeFile(row, this);
    return complete;
}

void FileExtractor::extractEvents()
{
    FileInterface *files = FileInterface::instance();
    while (!isCancelled() && !files->eventsFileComplete() && m_input->hasSpikeData()) {
        if (extractEventsPass())
            break;
    }
}

bool FileExtractor::extractEventsPass()
{
    FileInterface *files = FileInterface::instance();
    EvFile *events = files->openEventsFileForWriting(this);
    if (!events)
        return false;
    bool over = false;
    if (!m_input->openSpikeCursor(events->inputCursor())) {
        over = true;
    } else {
        const int size = m_input->packetSize();
        if (!events->isHeaderWritten()) {
            events->setExtendedHeaders(m_input->extendedHeaders());
            if (!events->writeHeader(size) || !events->writeExtendedHeaders())
                over = true;
        }
        std::vector<char> packet(size_t(qMax(size, 8)), 0);
        while (!over) {
            if (!m_input->readNextEvent(packet.data(), size)) {
                // A failed read is not the end of the recording: the file stays
                // incomplete and the save goes without events.
                if (m_input->readErrorText().isEmpty())
                    events->finalize();
                over = true;
                break;
            }
            const quint16 id = qFromLittleEndian<quint16>(packet.data() + 4);
            if (quint16(id - 1) >= 2048 && !events->appendPacket(packet.data(), size)) {
                over = true;
                break;
            }
            if (yieldRequested() || isCancelled())
                break;
        }
    }
    events->setInputCursor(m_input->closeSpikeCursor());
    files->closeEventsFile(this);
    return over;
}

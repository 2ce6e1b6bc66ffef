/*
 * Serves real SdFile spike files from one directory to spike jobs, with hooks that let a test
 * inject refusals, yield requests and session changes. create writes and finalizes a channel's
 * file and keeps it in m_files, so later opens return that same object. openSpikeFile and
 * closeSpikeFile count total opens and currently open files, and set or clear the job's yield
 * flag.
 */
#include "support/SpikeFiles.h"

#include "files/SdFile.h"
#include "files/Worker.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "support/SessionFileFixture.h"

#include <QDir>

SpikeFiles::SpikeFiles(const QString &directory) : m_directory(directory) {}

SpikeFiles::~SpikeFiles() = default;

SdFile *SpikeFiles::create(int row, const QVector<Spike> &spikes)
{
    auto file = std::make_shared<SdFile>(QDir(m_directory).filePath(QStringLiteral("Spikes%1").arg(row)), row);
    // With no spikes, 32-sample waveforms are assumed; otherwise the first spike's length is used
    // for the whole file.
    const int samples = spikes.isEmpty() ? 32 : spikes.first().samples.size();
    if (!SessionFileFixture::startSpikeFile(*file, samples))
        return nullptr;
    for (int i = 0; i < spikes.size(); ++i) {
        const Spike &s = spikes.at(i);
        // Spikes 0, 1, 2 get timestamps 100, 200, 300. Any failure returns null, and the file is
        // not kept.
        if (!SessionFileFixture::appendSpike(*file, quint32(100 * (i + 1)), s.samples, s.unit, s.valid, s.shift))
            return nullptr;
    }
    if (!file->finalize())
        return nullptr;
    m_files[row] = file;
    return file.get();
}

SdFile *SpikeFiles::file(int row) const
{
    return m_files.value(row).get();
}

SdFile *SpikeFiles::openSpikeFile(int row, int, Worker *job)
{
    ++m_opens;
    // The hook runs before the session check, so a test can end the session inside it and have
    // this same open refused.
    if (m_onOpen)
        m_onOpen(m_opens);
    const bool ended = job->sessionGeneration() != ChannelConfigModel::instance()->sessionGeneration();
    // refuseFromOpen(3) lets opens 1 and 2 through and refuses every later one. A job from an
    // earlier session is refused on any open.
    if (ended || (m_refuseFrom > 0 && m_opens >= m_refuseFrom)) {
        job->cancel();
        return nullptr;
    }
    SdFile *f = file(row);
    if (f) {
        ++m_openNow;
        // yieldOnOpens(2) leaves the job asked to yield after opens 1 and 2 only. A row without a
        // file returns null and is not counted as open.
        if (m_opens <= m_yieldOpens)
            job->setYieldRequested(true);
    }
    return f;
}

void SpikeFiles::closeSpikeFile(int, Worker *job)
{
    --m_openNow;
    // Clearing the yield request on close mirrors giving the disk back.
    job->setYieldRequested(false);
}

void SpikeFiles::incrementChangeCounter(int row)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    const QModelIndex at = m->index(row, ColChangeCounter);
    m->setData(at, m->data(at, Qt::UserRole).toInt() + 1, Qt::UserRole);
}

void SpikeFiles::updateUnitCounts(int row)
{
    if (SdFile *f = file(row)) {
        f->updateChannelCounts();
        f->refreshUnits();
    }
}

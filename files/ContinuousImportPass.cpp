/*
 * Copies samples from the recording files into several channels' continuous files in one pass,
 * reading each block once for every channel whose input cursor stands at the same place. Each
 * entry's cursor (recording file index and sample position) is unpacked from its file in addFile
 * and packed back at the end of run, so a later pass resumes there. copyNextBlock advances the
 * furthest-back cursors, and advancePastFileEnds moves cursors across file boundaries and ends an
 * entry as finished or failed.
 */
#include "files/ContinuousImportPass.h"

#include "files/CdFile.h"
#include "files/InputFileSet.h"
#include "files/Worker.h"
#include "model/ChannelConfigModel.h"

#include <algorithm>

namespace {

bool cursorBefore(quint32 fileA, quint32 positionA, quint32 fileB, quint32 positionB)
{
    return fileA != fileB ? fileA < fileB : positionA < positionB;
}

} // namespace

ContinuousImportPass::ContinuousImportPass(InputFileSet *input, Worker *job)
    : m_input(input)
    , m_job(job)
{
}

void ContinuousImportPass::addFile(CdFile *file)
{
    Entry entry;
    entry.file = file;
    entry.row = file->channel();
    entry.inFile = InputFileSet::cursorFile(file->inputCursor());
    entry.position = InputFileSet::cursorPosition(file->inputCursor());
    entry.block.resize(Block);
    m_entries.append(entry);
}

void ContinuousImportPass::fail(Entry &entry, const QString &text)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The error goes to the channel's last-error column, the row is kept in m_failed, and the
    // entry takes no further part.
    model->setData(model->index(entry.row, ColLastError), text, Qt::UserRole);
    entry.active = false;
    m_failed.append(entry.row);
}

// A cursor at the end of a recording file means the start of the next one, as
// it does to the channel-by-channel copy.
void ContinuousImportPass::advancePastFileEnds(Entry &entry)
{
    // This is a loop so that recording files holding no samples for this row are skipped in one
    // call. At the last file the entry ends, and it is complete only when every expected sample
    // was written.
    while (entry.active && qint64(entry.position) >= m_input->fileSampleCount(entry.inFile, entry.row)) {
        if (int(entry.inFile) + 1 < m_input->fileCount()) {
            ++entry.inFile;
            entry.position = 0;
            continue;
        }
        CdFile *file = entry.file;
        entry.active = false;
        if (file->writtenSamples() != file->expectedSamples()) {
            fail(entry, QStringLiteral("The recording ended after %1 of the %2 samples of channel %3.")
                            .arg(file->writtenSamples())
                            .arg(file->expectedSamples())
                            .arg(entry.row + 1));
        } else {
            file->finishWriting();
        }
    }
}

void ContinuousImportPass::copyNextBlock()
{
    // The group: the entries whose cursors stand furthest back.
    m_groupEntries.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        if (!e.active)
            continue;
        // A later entry ahead of the lead is skipped. One behind it empties the group and becomes
        // the new lead, and an equal one joins: cursors (0,500), (0,200), (0,200) give the last
        // two.
        if (!m_groupEntries.isEmpty()) {
            const Entry &lead = m_entries[m_groupEntries.first()];
            if (cursorBefore(lead.inFile, lead.position, e.inFile, e.position))
                continue;
            if (cursorBefore(e.inFile, e.position, lead.inFile, lead.position))
                m_groupEntries.clear();
        }
        m_groupEntries.append(i);
    }
    if (m_groupEntries.isEmpty())
        return;
    const Entry &lead = m_entries[m_groupEntries.first()];
    const quint32 inFile = lead.inFile;
    const quint32 position = lead.position;
    // The block stops at the next cursor ahead in the same recording file, so
    // that its entry joins the group instead of being read apart from it.
    qint64 count = Block;
    // With the lead at 200 and another cursor at 500 in the same file, count becomes 300, so the
    // next call finds both at 500.
    for (const Entry &e : qAsConst(m_entries))
        if (e.active && e.inFile == inFile && e.position > position)
            count = std::min(count, qint64(e.position - position));
    m_groupRows.clear();
    m_groupBlocks.clear();
    for (int i : qAsConst(m_groupEntries)) {
        Entry &e = m_entries[i];
        // The block also stops at the shortest remaining length, in this recording file, among the
        // group's rows.
        count = std::min(count, m_input->fileSampleCount(inFile, e.row) - qint64(position));
        m_groupRows.append(e.row);
        m_groupBlocks.append(e.block.data());
    }
    const int n = m_input->readContinuousRows(inFile, position, m_groupRows, m_groupBlocks, int(count));
    if (n < 0) {
        // The cursors stay where the failed read began.
        const QString text = m_input->readErrorText();
        for (int i : qAsConst(m_groupEntries))
            fail(m_entries[i], text);
        return;
    }
    for (int i : qAsConst(m_groupEntries)) {
        Entry &e = m_entries[i];
        // An append failure ends only that entry; the other entries of the group keep the block
        // and advance.
        if (!e.file->appendSamples(e.block.constData(), n)) {
            fail(e, e.file->lastError());
            continue;
        }
        e.position += quint32(n);
        e.file->reportProgress();
        advancePastFileEnds(e);
    }
}

bool ContinuousImportPass::run()
{
    for (Entry &e : m_entries)
        advancePastFileEnds(e);
    bool ended = false;
    for (;;) {
        if (std::none_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.active; })) {
            ended = true;
            break;
        }
        copyNextBlock();
        // This is checked after each block, so a yield or cancel stops between blocks with every
        // cursor at a block boundary.
        if (m_job->yieldRequested() || m_job->isCancelled())
            break;
    }
    m_input->closeContinuousCursor();
    for (const Entry &e : qAsConst(m_entries))
        e.file->setInputCursor(InputFileSet::packCursor(e.inFile, e.position));
    // True only when every entry ended, by finishing or failing; false when a yield or cancel
    // stopped the pass early.
    return ended;
}

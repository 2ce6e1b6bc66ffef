/*
 * Collects sorted spikes per (channel, unit) row in memory and writes them as text. setChannels
 * builds the rows and the channel-to-first-row index that rowIndex looks up, and writePacket only
 * appends a timestamp. writeMainHeader writes the header line with the file truncated, and finish
 * reopens the file for appending and writes one line per row.
 */
#include "files/CsvOutputFile.h"

namespace {
// Lines are written in blocks of about this many bytes.
constexpr int TextBlockBytes = 1 << 20;
}

CsvOutputFile::CsvOutputFile(const QString &path)
    : OutputFile(OutputCsv, path)
{
}

void CsvOutputFile::prepareHeader(const QVector<qint32> &, qint32, quint32, qint32)
{
    m_header = QByteArrayLiteral("Channel, Unit, Timestamps \n");
}

void CsvOutputFile::setChannels(const QVector<qint32> &channels)
{
    m_rows.clear();
    m_firstRow.clear();
    for (qint32 channel : channels) {
        // A channel listed twice keeps its first rows; otherwise its units would get a second set
        // and m_firstRow would point at that later set.
        if (m_firstRow.contains(channel))
            continue;
        m_firstRow.insert(channel, m_rows.size());
        for (int unit : channelUnits(channel))
            m_rows.append(Row{channel, unit, {}});
    }
}

int CsvOutputFile::rowIndex(int channel, int unit) const
{
    return pairIndex(m_rows, m_firstRow, channel, unit);
}

bool CsvOutputFile::writeMainHeader()
{
    return writeFile(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text, -1, m_header.constData(),
                     m_header.size());
}

bool CsvOutputFile::writePacket(const SavedSpike &spike, const QVector<qint16> &)
{
    const int row = rowIndex(spike.channel, spike.unit);
    if (row < 0)
        return unknownUnit(spike);
    m_rows[row].timestamps.append(spike.timestamp);
    return true;
}

bool CsvOutputFile::finish()
{
    const QVector<Row> rows = std::move(m_rows);
    m_rows.clear();
    m_firstRow.clear();
    if (!open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    QByteArray block;
    block.reserve(TextBlockBytes + 64);
    bool ok = true;
    // Once a write has failed, later blocks are discarded unwritten; the block is emptied either
    // way so it never keeps growing.
    auto flushBlock = [&] {
        if (ok && write(block) != block.size())
            ok = writeFailed();
        block.resize(0);
    };
    for (const Row &row : rows) {
        block += QByteArray::number(quint32(row.channel));
        block += ", ";
        block += QByteArray::number(row.unit);
        for (quint64 ts : row.timestamps) {
            block += ", ";
            block += QByteArray::number(ts);
            // Flushing inside the timestamp loop keeps memory near TextBlockBytes even for a very
            // long line, which may then span two blocks.
            if (block.size() >= TextBlockBytes)
                flushBlock();
        }
        block += '\n';
    }
    flushBlock();
    if (!ok) {
        close();
        return false;
    }
    return closeChecked();
}

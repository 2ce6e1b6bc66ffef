/*
 * Writes a NEX file from spikes by keeping the int32 timestamps of each (channel, unit) variable
 * in memory. prepareHeader zeroes and fills the fixed file header, and must run before
 * setChannels, because it writes 0 into the variable count that setChannels then replaces.
 * writeMainHeader creates or empties the file with that header. writePacket only appends a
 * timestamp to its variable. finish reopens the file without truncating it and writes the variable
 * headers and then the timestamp blocks behind the main header.
 */
#include "files/NexOutputFile.h"

#include "model/ChannelConfigModel.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

qint32 saturatedInt32(qint64 v)
{
    // Values outside int32 are pinned to its limits rather than wrapped; for example 3,000,000,000
    // becomes 2147483647.
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

NexOutputFile::NexOutputFile(const QString &path)
    : OutputFile(OutputNex, path)
{
}

void NexOutputFile::prepareHeader(const QVector<qint32> &channels, qint32, quint32 timestampResolution, qint32)
{
    m_header.fill('\0');
    char *h = m_header.data();
    std::memcpy(h, "NEX1", 4);
    qToLittleEndian<qint32>(106, h + 4);
    qToLittleEndian<double>(double(timestampResolution), h + 264);
    // Without a saved channel the file begins and ends at 0.
    qint64 begin = 0, end = -1;
    for (int i = 0; i < channels.size(); ++i) {
        const QVector<QVariant> range = ChannelConfigModel::instance()->values(channels.at(i), {ColStart, ColEnd});
        const qint64 start = range.value(0).toLongLong();
        const qint64 last = range.value(1).toLongLong();
        // The first channel seeds both ends, and later channels widen them. For ranges [10,50] and
        // [5,40], begin is 5 and end is 50.
        begin = i == 0 ? start : std::min(begin, start);
        end = i == 0 ? last : std::max(end, last);
    }
    qToLittleEndian<qint32>(saturatedInt32(begin), h + 272);
    // The stored end is one past the last sample, so the example above stores 51. With no channel,
    // the end of -1 stores 0.
    qToLittleEndian<qint32>(saturatedInt32(end + 1), h + 276);
    // The variable count starts at 0 here and is filled in by setChannels.
    qToLittleEndian<qint32>(0, h + 280);
    qToLittleEndian<qint32>(FileHeaderSize, h + 284);
}

void NexOutputFile::setChannels(const QVector<qint32> &channels)
{
    m_variables.clear();
    m_firstVariable.clear();
    for (qint32 channel : channels) {
        // A channel row listed twice keeps only its first set of variables.
        if (m_firstVariable.contains(channel))
            continue;
        const double rate = ChannelConfigModel::instance()->value(channel, ColSampleRate).toDouble();
        // The index is recorded before the channel's variables are appended, so pairIndex can scan
        // them as one consecutive run. A channel without units gets an index but no entries, and
        // every lookup for it gives -1.
        m_firstVariable.insert(channel, m_variables.size());
        for (int unit : channelUnits(channel))
            addVariable(channel, unit, rate);
    }
    qToLittleEndian<qint32>(saturatedInt32(m_variables.size()), m_header.data() + 280);
}

void NexOutputFile::addVariable(int channel, int unit, double sampleRate)
{
    m_variables.append(Variable{channel, unit, sampleRate, {}});
}

int NexOutputFile::variableIndex(int channel, int unit) const
{
    return pairIndex(m_variables, m_firstVariable, channel, unit);
}

bool NexOutputFile::writeMainHeader()
{
    // Truncate empties an existing file. finish later opens without Truncate, so this header must
    // be written first.
    return writeFile(QIODevice::WriteOnly | QIODevice::Truncate, -1, m_header.data(), FileHeaderSize);
}

bool NexOutputFile::writePacket(const SavedSpike &spike, const QVector<qint16> &)
{
    const int v = variableIndex(spike.channel, spike.unit);
    if (v < 0)
        return unknownUnit(spike);
    // The file stores timestamps as int32.
    if (spike.timestamp > quint64(std::numeric_limits<qint32>::max()))
        return timestampOutOfRange(spike);
    // Timestamps stay in arrival order within each variable.
    m_variables[v].timestamps.append(qint32(spike.timestamp));
    return true;
}

bool NexOutputFile::finish()
{
    // The variables are moved out and the lookup table is cleared, so any spike written after
    // finish gets -1 from variableIndex and fails as an unknown unit.
    const QVector<Variable> variables = std::move(m_variables);
    m_variables.clear();
    m_firstVariable.clear();

    // For 3 variables, dataStart is 544 + 3 * 208 = 1168.
    const qint64 dataStart = FileHeaderSize + qint64(VariableHeaderSize) * variables.size();
    std::vector<char> headers(size_t(dataStart - FileHeaderSize), '\0');
    qint64 offset = dataStart;
    for (int i = 0; i < variables.size(); ++i) {
        const Variable &v = variables.at(i);
        char *h = headers.data() + i * VariableHeaderSize;
        qToLittleEndian<qint32>(0, h);
        qToLittleEndian<qint32>(101, h + 4);
        const QByteArray name = QByteArrayLiteral("channel_") + QByteArray::number(v.channel)
            + QByteArrayLiteral("_unit_") + QByteArray::number(v.unit);
        // At most 63 bytes are copied into the 64-byte zeroed slot, so the name always ends in a
        // zero byte.
        std::memcpy(h + 8, name.constData(), size_t(std::min(name.size(), 63)));
        qToLittleEndian<qint32>(qint32(offset), h + 72);
        qToLittleEndian<qint32>(v.timestamps.size(), h + 76);
        qToLittleEndian<qint32>(v.channel, h + 80);
        qToLittleEndian<qint32>(v.unit, h + 84);
        qToLittleEndian<double>(v.sampleRate, h + 112);
        // Each timestamp takes 4 bytes. A variable with 10 timestamps starting at 1168 puts the
        // next one at 1208.
        offset += 4 * qint64(v.timestamps.size());
    }
    // Data offsets are int32 fields.
    if (offset > std::numeric_limits<qint32>::max()) {
        setErrorText(QStringLiteral("Too many timestamps for ") + targetName());
        return false;
    }
    // ReadWrite keeps the main header written by writeMainHeader and overwrites from
    // FileHeaderSize on.
    if (!writeFile(QIODevice::ReadWrite, FileHeaderSize, headers.data(), qint64(headers.size())))
        return false;

    std::vector<char> data(size_t(offset - dataStart));
    size_t at = 0;
    for (const Variable &v : variables) {
        // Each variable's whole vector is converted to little-endian in one call, back to back in
        // the order of the headers.
        qToLittleEndian<qint32>(v.timestamps.constData(), v.timestamps.size(), data.data() + at);
        at += 4 * size_t(v.timestamps.size());
    }
    return writeFile(QIODevice::ReadWrite, dataStart, data.data(), qint64(data.size()));
}

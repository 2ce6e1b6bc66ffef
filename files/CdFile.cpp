/*
 * Stores one channel's samples as raw little-endian 16-bit values. It keeps the written and
 * expected sample counts in atomics so that other threads can judge ranges while the import
 * appends. Reads are clamped to the written count, and progress and completion are pushed to the
 * channel model.
 */
#include "files/CdFile.h"

#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

// A vector holds at most this many samples.
static constexpr qint64 MaxBlock = std::numeric_limits<int>::max() / 2;

CdFile::CdFile(const QString &path, int channel)
    : ChannelFileBase(KindCd, path, channel)
{
}

bool CdFile::openForWriting()
{
    if (isComplete())
        return fail(QStringLiteral("%1 is complete.").arg(fileName()));
    // A nonzero count means samples were already written through this object, so the file is
    // extended; otherwise it is truncated and started empty.
    if (m_written.load() != 0)
        return open(QIODevice::WriteOnly | QIODevice::Append);
    return open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool CdFile::reset()
{
    ChannelFileBase::reset();
    m_written.store(0);
    m_expected.store(0);
    m_lastPercent = 0;
    return true;
}

void CdFile::finishWriting()
{
    ChannelFileBase::finishWriting();
    // The first completion sets the model column. A later call with the column set and nothing
    // counted means the file was completed earlier, so the expected count is taken as written.
    if (!modelValue(ColCDFileInit).toBool())
        setModelValue(ColCDFileInit, true);
    else if (m_written.load() == 0)
        m_written.store(m_expected.load());
    ChannelConfigModel::instance()->reportProgress(channel(), ColName, 100);
}

bool CdFile::appendSamples(const qint16 *samples, qint64 count)
{
    if (count <= 0)
        return true;
    m_currentRecord = -1;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const bool ok = writeExactly(reinterpret_cast<const char *>(samples), count * 2);
#else
    QVector<qint16> le(int(count));
    qToLittleEndian<qint16>(samples, count, le.data());
    const bool ok = writeExactly(reinterpret_cast<const char *>(le.constData()), count * 2);
#endif
    if (ok)
        m_written.fetch_add(quint64(count));
    return ok;
}

bool CdFile::seekSample(quint64 index)
{
    return seekTo(qint64(index * 2));
}

qint64 CdFile::readInto(qint16 *out, qint64 count)
{
    const qint64 got = read(reinterpret_cast<char *>(out), count * 2);
    if (got < 0) {
        fail(QStringLiteral("Cannot read %1: %2").arg(fileName(), errorString()));
        return 0;
    }
    // got / 2 drops a trailing odd byte; the conversion is done in place and does nothing on a
    // little-endian host.
    qFromLittleEndian<qint16>(out, got / 2, out);
    return got / 2;
}

qint64 CdFile::readSamples(QVector<qint16> &samples, qint64 count)
{
    // Example: byte position 160 with 100 samples written and count 50 gives position 80 and n =
    // 20.
    const quint64 position = quint64(pos()) / 2;
    const quint64 written = m_written.load();
    if (count <= 0 || position >= written)
        return 0;
    if (count > MaxBlock)
        return fail(QStringLiteral("Cannot read %1 samples at once.").arg(count)), 0;
    const qint64 n = qint64(std::min<quint64>(quint64(count), written - position));
    samples.fill(0, int(n));
    return readInto(samples.data(), n);
}

qint64 CdFile::readSamplesAt(QVector<qint16> &samples, quint64 start, qint64 count)
{
    const quint64 written = m_written.load();
    if (count <= 0 || start == written)
        return 0;
    if (count > MaxBlock)
        return fail(QStringLiteral("Cannot read %1 samples at once.").arg(count)), 0;
    samples.fill(0, int(count));
    // When start lies past the written samples, the vector stays zero-filled at size count and 0
    // is returned.
    if (start > written || !seekSample(start))
        return 0;
    return readInto(samples.data(), qint64(std::min<quint64>(quint64(count), written - start)));
}

int CdFile::rangeState(quint64 start, quint64 count) const
{
    const quint64 written = m_written.load();
    // Example with 1000 written and 10000 expected: start 500, count 400 is ready; start 1500,
    // count 1000 needs extending; start 5000 comes from the recording. With 9000 written, any
    // count of 500 or more asks to finish first.
    if (isComplete() || start + count <= written)
        return RangeReady;
    if (written + 2 * count >= m_expected.load())
        return RangeFinishFirst;
    if (start < written + count)
        return RangeExtend;
    return RangeFromRecording;
}

void CdFile::reportProgress()
{
    const quint64 expected = m_expected.load();
    if (expected == 0)
        return;
    const int percent = int(m_written.load() * 100 / expected);
    // From a last report of 10, a percent of 11 is skipped and 12 is reported.
    if (percent <= m_lastPercent + 1)
        return;
    m_lastPercent = percent;
    ChannelConfigModel::instance()->reportProgress(channel(), ColName, percent);
}

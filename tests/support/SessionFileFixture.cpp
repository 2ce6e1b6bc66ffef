/*
 * Prepares the shared channel model and writes spike files through SdFile for the session-file
 * tests. appendSpike expects a file on which startSpikeFile has succeeded. spikeHeader builds an
 * expected header byte by byte, apart from SdFile, so tests can compare the two.
 */
#include "support/SessionFileFixture.h"

#include "files/SdFile.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "support/LeBytes.h"

#include <QFile>

namespace SessionFileFixture {

void prepareModel(int channels)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Clearing first drops the rows and state left by earlier tests, so each test starts from the
    // same rows.
    model->clear();
    model->createChannels(channels, 30000);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

UnitAccum channelUnits(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The Units column gives its UnitAccum under Qt::UserRole; an invalid value yields a
    // default-constructed one.
    return model->data(model->index(channel, ColUnits), Qt::UserRole).value<UnitAccum>();
}

QByteArray spikeHeader(qint32 channel, qint32 recordSize, qint32 rate, quint32 count, qint32 excluded)
{
    // The fields add up to 1+1+4+2+4+4+4+4+4+4+32+1+255 = 320 bytes in this order. Tests compare
    // bytes, so the order matters.
    return LeBytes()
        .u8(1)
        .u8(0)
        .i32(channel)
        .u16(4)
        .i32(320)
        .i32(recordSize)
        .i32(0)
        .i32(rate)
        .u32(count)
        .i32(excluded)
        .text("KIVO", 32)
        .u8(0)
        .zeros(255)
        .bytes();
}

bool startSpikeFile(SdFile &file, int samples)
{
    // The byte count is two per 16-bit sample, so 32 samples give 64. The chain stops at the first
    // step that fails.
    if (!file.openForWriting() || !file.reset(30000, 2 * samples))
        return false;
    file.reportWaveformLength(true);
    return file.openIndex(false);
}

bool appendSpike(SdFile &file, quint32 timestamp, const QVector<qint16> &samples, int unit, bool valid, int shift)
{
    SpikeRecord record;
    record.timestamp = timestamp;
    record.unit = unit;
    record.valid = valid;
    record.alignmentShift = shift;
    // The byte count passed is again twice the number of samples.
    return file.appendSpike(record, samples.constData(), 2 * samples.size());
}

} // namespace SessionFileFixture

/*
 * Copies, aligns and packs a SpikeRecord. The header codec writes each field at a fixed
 * little-endian offset, and alignment shifts the samples and fills the gap with zeros.
 */
#include "files/SpikeRecord.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

void SpikeRecord::copyFields(SpikeRecord &out) const
{
    out.timestamp = timestamp;
    std::memcpy(out.pca, pca, sizeof(pca));
    out.peakValue = peakValue;
    out.valleyValue = valleyValue;
    out.timeToMax = timeToMax;
    out.timeToMin = timeToMin;
    out.area = area;
    out.peakFwhm = peakFwhm;
    out.valleyFwhm = valleyFwhm;
    out.alignmentShift = alignmentShift;
    out.unit = unit;
    out.previousUnit = previousUnit;
    out.changeStamp = changeStamp;
    out.valid = valid;
    out.spikeIndex = spikeIndex;
}

void SpikeRecord::alignedCopy(SpikeRecord &out) const
{
    copyFields(out);
    if (alignmentShift == 0) {
        // With no shift, the sample vector is assigned as it stands.
        out.samples = samples;
        return;
    }
    out.samples = QVector<qint16>(samples.size());
    alignSamples(samples.constData(), samples.size(), alignmentShift, out.samples.data());
}

void SpikeRecord::alignSamples(const qint16 *src, qint64 n, qint64 s, qint16 *dst)
{
    if (n <= 0)
        return;
    if (s == 0) {
        std::memcpy(dst, src, size_t(n) * sizeof(qint16));
        return;
    }
    std::fill(dst, dst + n, qint16(0));
    // A shift as long as the waveform or longer leaves every sample 0.
    if (s >= n || -s >= n)
        return;
    // For example, with n = 5, shift 2 gives src[2], src[3], src[4], 0, 0, and shift -2 gives 0,
    // 0, src[0], src[1], src[2].
    if (s > 0)
        std::memcpy(dst, src + s, size_t(n - s) * sizeof(qint16));
    else
        std::memcpy(dst - s, src, size_t(n + s) * sizeof(qint16));
}

void SpikeRecord::writeHeader(uchar *out) const
{
    qToLittleEndian<quint32>(timestamp, out + TimestampOffset);
    for (int i = 0; i < PcaCount; ++i) {
        // Each double is stored as its raw 64-bit pattern, so its value reads back exactly.
        quint64 bits;
        std::memcpy(&bits, &pca[i], sizeof(bits));
        qToLittleEndian<quint64>(bits, out + PcaOffset + 8 * i);
    }
    const qint32 ints[] = {peakValue, valleyValue, timeToMax, timeToMin, area, peakFwhm,
                           valleyFwhm, alignmentShift, unit, previousUnit, changeStamp};
    // The eleven fields fill bytes 84 to 127, in the same order readHeader uses. Valid takes byte
    // 128 and spikeIndex bytes 129 to 132, for 133 bytes in all.
    for (int i = 0; i < 11; ++i)
        qToLittleEndian<qint32>(ints[i], out + ShapeOffset + 4 * i);
    out[ValidOffset] = valid ? 1 : 0;
    qToLittleEndian<qint32>(spikeIndex, out + SpikeIndexOffset);
}

void SpikeRecord::readHeader(const uchar *in)
{
    timestamp = qFromLittleEndian<quint32>(in + TimestampOffset);
    for (int i = 0; i < PcaCount; ++i) {
        const quint64 bits = qFromLittleEndian<quint64>(in + PcaOffset + 8 * i);
        std::memcpy(&pca[i], &bits, sizeof(bits));
    }
    qint32 *ints[] = {&peakValue, &valleyValue, &timeToMax, &timeToMin, &area, &peakFwhm,
                      &valleyFwhm, &alignmentShift, &unit, &previousUnit, &changeStamp};
    for (int i = 0; i < 11; ++i)
        *ints[i] = qFromLittleEndian<qint32>(in + ShapeOffset + 4 * i);
    // Any nonzero byte reads as valid.
    valid = in[ValidOffset] != 0;
    spikeIndex = qFromLittleEndian<qint32>(in + SpikeIndexOffset);
}

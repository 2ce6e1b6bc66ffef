#pragma once

#include <QVector>
#include <QtGlobal>

// One detected spike: its timestamp, features, unit bookkeeping and waveform.
// A plain copyable value. The first 133 bytes of a spike file record are the
// fields before the samples, packed little-endian (writeHeader / readHeader);
// the samples are kept in memory and follow the header on disk.
class SpikeRecord
{
public:
    static constexpr int HeaderSize = 133;
    static constexpr int PcaCount = 10;
    // Byte offsets of the fields in the record header.
    static constexpr int TimestampOffset = 0;
    static constexpr int PcaOffset = 4;               // PcaCount doubles
    static constexpr int ShapeOffset = 84;            // the eleven 32-bit fields from peakValue on
    static constexpr int AlignmentShiftOffset = ShapeOffset + 4 * 7;
    static constexpr int ValidOffset = 128;
    static constexpr int SpikeIndexOffset = 129;

    quint32 timestamp = 0;          // ticks of the recording's timestamp resolution
    double pca[PcaCount] = {};      // principal-component values; 0 on disk
    // The seven shape features, in feature order.
    qint32 peakValue = 0;
    qint32 valleyValue = 0;
    qint32 timeToMax = 0;
    qint32 timeToMin = 0;
    qint32 area = 0;
    qint32 peakFwhm = 0;
    qint32 valleyFwhm = 0;
    qint32 alignmentShift = 0;      // samples; positive moves the waveform to the left
    qint32 unit = 0;                // 0 for unclassified
    qint32 previousUnit = 0;        // -1 after invalidation, -2 after revalidation
    qint32 changeStamp = 0;
    bool valid = true;
    qint32 spikeIndex = 0;          // position of the record in its spike file
    QVector<qint16> samples;

    // Copies every field except the samples into out.
    void copyFields(SpikeRecord &out) const;
    // Writes into out a copy whose samples are moved by the alignment shift,
    // the vacated samples set to 0.
    void alignedCopy(SpikeRecord &out) const;
    // Writes the n samples at src, moved by shift as alignedCopy does, to dst.
    static void alignSamples(const qint16 *src, qint64 n, qint64 shift, qint16 *dst);

    // Encodes the fields before the samples into HeaderSize bytes at out.
    void writeHeader(uchar *out) const;
    // Decodes HeaderSize bytes at in into the fields; the samples stay.
    void readHeader(const uchar *in);
};

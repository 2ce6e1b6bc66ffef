/*
 * Lays out the image in three parts: a 56-byte header, one fixed-size record per analog and spike
 * channel, then the data those records point to. Records and data are built in separate buffers in
 * one pass. Each record can then hold the absolute offset of its data, which is the size of the
 * header and all records plus the data written so far.
 */
#include "support/Pl2StandInWriter.h"

#include "support/LeBytes.h"

QByteArray Pl2StandInWriter::image() const
{
    const int headerSize = 56;
    // Records take 64 bytes per analog channel and 72 per spike channel, so one of each puts the
    // data at 56 + 64 + 72 = 192.
    qint64 dataOffset = headerSize + 64 * analog.size() + 72 * spikes.size();
    LeBytes records;
    LeBytes data;
    for (const Analog &a : analog) {
        quint64 values = 0;
        for (const QVector<qint16> &f : a.fragments)
            values += quint64(f.size());
        records.text(a.name, 32).u32(a.source).u32(a.channel).u32(quint32(a.fragments.size())).zeros(4);
        records.u64(values).u64(quint64(dataOffset + data.size()));
        for (int i = 0; i < a.fragments.size(); ++i)
            data.u64(a.fragmentTimestamps.value(i)).u64(quint64(a.fragments[i].size()));
        for (const QVector<qint16> &f : a.fragments)
            for (qint16 v : f)
                data.i16(v);
    }
    for (const Spike &s : spikes) {
        records.text(s.name, 32).u32(s.source).u32(s.channel).u32(s.samplesPerSpike);
        records.u32(s.sortEnabled ? 1 : 0).u32(s.units).zeros(4);
        records.u64(quint64(s.timestamps.size())).u64(quint64(dataOffset + data.size()));
        for (quint64 t : s.timestamps)
            data.u64(t);
        for (int i = 0; i < s.timestamps.size(); ++i)
            data.u16(s.unitOfSpike.value(i));
        for (int i = 0; i < s.timestamps.size() * int(s.samplesPerSpike); ++i)
            data.i16(s.waveforms.value(i));
    }
    LeBytes b;
    b.text("KVPL2SIM", 8).f64(timestampFrequency);
    for (qint32 v : creation)
        b.i32(v);
    b.u32(quint32(analog.size())).u32(quint32(spikes.size()));
    b.raw(records.bytes()).raw(data.bytes());
    return b.bytes();
}

/*
 * Generates a repeatable multichannel recording. On each channel, every unit's shape is added at
 * random sample positions, then Gaussian noise is added and each value is rounded to 16 bits. The
 * spike list is kept as the ground truth, sorted by sample then channel. The writer methods turn
 * samples and spikes into NSx and NEV writers, so a test can compare what a reader finds with the
 * spikes that were placed. The same options, seed included, give the same samples and spikes.
 */
#include "support/SyntheticRecording.h"

#include <algorithm>
#include <cmath>
#include <random>

SyntheticRecording::SyntheticRecording(const Options &options)
    : m_options(options)
{
    // One generator drives both placement and noise, so every value depends on the order of the
    // draws below. An extra draw shifts all later values.
    std::mt19937 random(options.seed);
    std::normal_distribution<double> noise(0.0, options.noiseSd);
    const int length = options.waveformLength;
    // Starts are chosen so a whole waveform fits: 1000 samples and length 48 allow starts up to
    // 952. A recording shorter than the waveform puts every spike at 0.
    std::uniform_int_distribution<qint64> place(0, std::max<qint64>(0, options.samples - length));
    for (int c = 0; c < options.channels; ++c) {
        QVector<double> signal(int(options.samples), 0.0);
        QVector<qint64> taken;
        for (int unit = 1; unit <= options.unitsPerChannel; ++unit) {
            const QVector<qint16> form = shape(unit);
            for (int k = 0; k < options.spikesPerUnit; ++k) {
                // Spikes never overlap, so that each waveform is its unit's shape plus noise.
                qint64 at = 0;
                for (int attempt = 0; attempt < 1000; ++attempt) {
                    at = place(random);
                    // A position is clear when it is at least one waveform length from every start
                    // already taken on this channel.
                    const bool clear = std::none_of(taken.begin(), taken.end(),
                                                    [&](qint64 t) { return std::abs(t - at) < length; });
                    if (clear)
                        break;
                }
                taken << at;
                // The bound on at + i cuts off a waveform that would run past the end.
                for (int i = 0; i < length && at + i < options.samples; ++i)
                    signal[int(at + i)] += form[i];
                m_spikes << Spike{c, at, unit};
            }
        }
        QVector<qint16> samples(int(options.samples));
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = qint16(std::lround(std::clamp(signal[i] + noise(random), -32768.0, 32767.0)));
        m_samples << samples;
    }
    // Sorting by sample, then channel, gives the time order in which nev writes its packets.
    std::sort(m_spikes.begin(), m_spikes.end(), [](const Spike &a, const Spike &b) {
        return a.sample != b.sample ? a.sample < b.sample : a.channel < b.channel;
    });
}

QVector<qint16> SyntheticRecording::shape(int unit) const
{
    QVector<qint16> form(m_options.waveformLength);
    // Unit 1 has a trough of 200 and a bump of 80, and each further unit adds 150 and 40, so units
    // differ in size but not in timing.
    const double trough = 200.0 + 150.0 * (unit - 1);
    const double bump = 80.0 + 40.0 * (unit - 1);
    for (int i = 0; i < form.size(); ++i) {
        // The trough is centred on sample 12 with width 2 and the bump on sample 20 with width 4.
        // For unit 1 at i = 12 this gives -200 + 80 e^-2, about -189.
        const double a = (i - 12) / 2.0;
        const double b = (i - 20) / 4.0;
        form[i] = qint16(std::lround(-trough * std::exp(-a * a / 2) + bump * std::exp(-b * b / 2)));
    }
    return form;
}

QVector<qint16> SyntheticRecording::interleaved(qint64 first, qint64 count) const
{
    QVector<qint16> frames;
    // Frames are ordered like NSx packets: all channels at sample first, then all at first + 1.
    // first + count must stay within the samples.
    frames.reserve(int(count * m_options.channels));
    for (qint64 f = first; f < first + count; ++f)
        for (int c = 0; c < m_options.channels; ++c)
            frames << m_samples[c][int(f)];
    return frames;
}

QVector<qint16> SyntheticRecording::waveform(const Spike &spike) const
{
    // mid returns a shorter waveform when the spike starts less than waveformLength before the
    // end.
    return m_samples[spike.channel].mid(int(spike.sample), m_options.waveformLength);
}

NsxFileWriter SyntheticRecording::nsx(quint32 firstTimestamp, const QVector<qint64> &packetLengths,
                                      const QVector<quint32> &pauses) const
{
    NsxFileWriter w;
    w.channels = NsxFileWriter::numberedChannels(m_options.channels);
    qint64 first = 0;
    quint32 timestamp = firstTimestamp;
    // Packets are consecutive slices of the samples. Each timestamp advances by its packet's
    // length plus the matching pause, or 0 if none is given: lengths 100 and 50 with a pause of 10
    // give timestamps 0 and 110.
    for (int k = 0; k < packetLengths.size(); ++k) {
        NsxFileWriter::Packet p;
        p.timestamp = timestamp;
        p.samples = interleaved(first, packetLengths[k]);
        w.packets << p;
        first += packetLengths[k];
        timestamp += quint32(packetLengths[k]) + pauses.value(k);
    }
    return w;
}

QVector<NsxFileWriter> SyntheticRecording::splitNsx(int files) const
{
    QVector<NsxFileWriter> out;
    for (int i = 0; i < files; ++i) {
        // The split uses integer division: 10 samples over 3 files give slices 0-3, 3-6 and 6-10.
        // Lengths differ by at most one, and every sample is covered once.
        const qint64 first = m_options.samples * i / files;
        const qint64 end = m_options.samples * (i + 1) / files;
        NsxFileWriter w;
        w.channels = NsxFileWriter::numberedChannels(m_options.channels);
        NsxFileWriter::Packet p;
        p.samples = interleaved(first, end - first);
        w.packets << p;
        // The sixth time-origin field is raised by the file index, so the files' origins differ.
        w.timeOrigin[5] = quint16(w.timeOrigin[5] + i);
        out << w;
    }
    return out;
}

NevFileWriter SyntheticRecording::nev(int eventEvery) const
{
    NevFileWriter w;
    // The packet holds the 8-byte head plus 2 bytes per waveform sample, so addSpike stores each
    // waveform whole.
    w.packetSize = quint32(8 + 2 * m_options.waveformLength);
    for (int c = 0; c < m_options.channels; ++c)
        w.extendedHeaders << NevFileWriter::waveformHeader(quint16(c + 1), 1, quint8(c + 1),
                                                           quint8(m_options.unitsPerChannel));
    for (int c = 0; c < m_options.channels; ++c)
        w.extendedHeaders << NevFileWriter::labelHeader(quint16(c + 1), "elec" + QByteArray::number(c + 1));
    for (int i = 0; i < m_spikes.size(); ++i) {
        const Spike &s = m_spikes[i];
        w.addSpike(quint32(s.sample), quint16(s.channel + 1), quint8(s.unit), waveform(s));
        // eventEvery 3 adds an event after spikes 3, 6 and 9 (counted from 1), at the same
        // timestamp; 0 adds none.
        if (eventEvery > 0 && (i + 1) % eventEvery == 0)
            w.addEvent(quint32(s.sample), 0);
    }
    return w;
}

#pragma once

#include <QtGlobal>

#include <cmath>

// The synthetic channel of the filter and detection benchmarks: noise, a slow drift
// and a 60 Hz hum, with a 10-sample spike of -1500 every 1000 samples. The same
// sequence every run; generated block by block so that memory stays small.
class BenchChannel
{
public:
    explicit BenchChannel(qint64 sampleRate) : m_rate(double(sampleRate)) {}

    void next(qint16 *out, int count)
    {
        for (int i = 0; i < count; ++i, ++m_position) {
            m_seed = m_seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const double noise = double(int((m_seed >> 33) & 0xffff) - 32768) / 128.0;
            const double hum = 400.0 * std::sin(2.0 * M_PI * 60.0 * m_position / m_rate);
            const double drift = 2000.0 * std::sin(2.0 * M_PI * 0.1 * m_position / m_rate);
            const double spike = (m_position % 1000 < 10) ? -1500.0 : 0.0;
            out[i] = qint16(noise + hum + drift + spike);
        }
    }

private:
    double m_rate;
    quint64 m_seed = 12345;
    qint64 m_position = 0;
};

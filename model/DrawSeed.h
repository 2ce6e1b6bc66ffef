// Seeds of the program's random draws, taken from what each draw works on.
//
// A draw seeded from its own input (its purpose, the channel and the number of
// items it draws from) gives the same result however the pool's threads were
// used before, so sorting a recording twice with the same settings gives the
// same units. Any thread may call these; nothing is shared.
#pragma once

#include <QtGlobal>

#include <random>

enum class DrawPurpose : quint64 { KMeansStart = 1, ClusteringTendency = 2, PcaWaveforms = 3 };

// A 64-bit seed mixing the three inputs (splitmix64 finalizer on each step), so
// that neighbouring channels and counts give unrelated sequences.
inline quint64 drawSeed(DrawPurpose purpose, qint64 channel, quint64 count)
{
    auto mix = [](quint64 z) {
        z += 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    return mix(mix(mix(quint64(purpose)) ^ quint64(channel)) ^ count);
}

// A generator of its own for one draw.
inline std::mt19937_64 drawGenerator(DrawPurpose purpose, qint64 channel, quint64 count)
{
    return std::mt19937_64(drawSeed(purpose, channel, count));
}

// A number in 0 .. bound - 1 from the generator, the same on every standard
// library (std::uniform_int_distribution is not). The modulo bias is below
// bound / 2^64, far under anything a draw of spikes could show.
inline quint64 drawBelow(std::mt19937_64 &generator, quint64 bound) { return generator() % bound; }

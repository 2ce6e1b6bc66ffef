#include "engine/SignalEnergyTransform.h"

#include <algorithm>
#include <cstring>

namespace {

// Sample k of the stream relative to the block: k < 0 reaches back into the history,
// whose last entry is the sample just before the block.
struct Stream
{
    const qint16* history;
    qint64 historyLength;
    const qint16* block;

    qint64 operator()(qint64 k) const
    {
        return k < 0 ? history[historyLength + k] : block[k];
    }
};

void divideAll(double* values, qint64 count, double divisor)
{
    for (qint64 i = 0; i < count; ++i)
        values[i] /= divisor;
}

} // namespace

void SignalEnergyTransform::setup(const EnergyParameters& parameters)
{
    release();
    m_type = parameters.type;
    const int width = std::clamp(parameters.width, 0, maxWidth);
    m_windowLength = width + (m_type == 2 ? 1 : 0);
    m_history.assign(m_windowLength, 0);
}

void SignalEnergyTransform::process(qint64 count, const qint16* samples, double* output)
{
    if (count <= 0)
        return;
    const qint64 W = m_windowLength;
    const Stream x{m_history.data(), W, samples};

    // Each loop leaves the window sum in output[i] and one pass divides them all
    // afterwards (a division per sample inside the loops would bound their speed;
    // on their own the divisions run in vector registers). Negating the sum before
    // the division gives the same value as negating the energy after it.
    if (m_type == 1 || m_type == 3) {
        if (W == 0)
            return;
        // The window ends at sample i and holds 2h + 1 samples; the divisor stays W.
        const qint64 h = W / 2;
        const qint64 L = 2 * h + 1;
        qint64 squares = 0;
        qint64 sum = 0;
        for (qint64 k = -2 * h; k < 0; ++k) {
            squares += x(k) * x(k);
            sum += x(k);
        }
        const bool signedEnergy = m_type == 3;
        // The first L windows reach back into the history.
        const qint64 head = std::min(count, L);
        for (qint64 i = 0; i < head; ++i) {
            const qint64 in = samples[i];
            squares += in * in;
            sum += in;
            if (i > 0) {
                const qint64 out = x(i - L);
                squares -= out * out;
                sum -= out;
            }
            output[i] = (signedEnergy && sum < 0) ? -double(squares) : double(squares);
        }
        if (signedEnergy) {
            for (qint64 i = head; i < count; ++i) {
                const qint64 in = samples[i];
                const qint64 out = samples[i - L];
                squares += in * in - out * out;
                sum += in - out;
                output[i] = sum < 0 ? -double(squares) : double(squares);
            }
        } else {
            for (qint64 i = head; i < count; ++i) {
                const qint64 in = samples[i];
                const qint64 out = samples[i - L];
                squares += in * in - out * out;
                output[i] = double(squares);
            }
        }
        divideAll(output, count, double(W));
    } else if (m_type == 2) {
        if (W < 2)
            return;
        // psi(k) = x(k)^2 - x(k-1) x(k+1); the block's last sample has no successor yet
        // and counts as x^2. Sample -1 gets its full psi now that x(0) is known.
        const qint64 b = W - 1;
        const qint64 c = b / 2;
        const qint64 L = 2 * c + 1;
        auto psi = [&](qint64 k) -> qint64 {
            if (k == count - 1)
                return x(k) * x(k);
            if (k > 0)
                return qint64(samples[k]) * samples[k] - qint64(samples[k - 1]) * samples[k + 1];
            return x(k) * x(k) - x(k - 1) * x(k + 1);
        };
        auto inner = [&](qint64 k) -> qint64 {
            return qint64(samples[k]) * samples[k] - qint64(samples[k - 1]) * samples[k + 1];
        };
        qint64 sum = 0;
        for (qint64 k = -2 * c; k < 0; ++k)
            sum += psi(k);
        // Between the windows that reach the history or sample 0 and the block's last
        // sample, both ends of the window are inner samples.
        const qint64 head = std::min(count, L + 1);
        const qint64 tail = std::max(head, count - 1);
        for (qint64 i = 0; i < head; ++i) {
            sum += psi(i);
            if (i > 0)
                sum -= psi(i - L);
            output[i] = double(sum);
        }
        for (qint64 i = head; i < tail; ++i) {
            sum += inner(i) - inner(i - L);
            output[i] = double(sum);
        }
        for (qint64 i = tail; i < count; ++i) {
            sum += psi(i) - psi(i - L);
            output[i] = double(sum);
        }
        divideAll(output, count, double(b));
    } else {
        return;
    }
    updateHistory(count, samples);
}

void SignalEnergyTransform::updateHistory(qint64 count, const qint16* samples)
{
    const qint64 W = m_windowLength;
    if (W == 0)
        return;
    qint16* history = m_history.data();
    if (count >= W) {
        std::memcpy(history, samples + (count - W), size_t(W) * sizeof(qint16));
    } else {
        std::memmove(history, history + count, size_t(W - count) * sizeof(qint16));
        std::memcpy(history + (W - count), samples, size_t(count) * sizeof(qint16));
    }
}

void SignalEnergyTransform::clearHistory()
{
    std::fill(m_history.begin(), m_history.end(), qint16(0));
}

void SignalEnergyTransform::release()
{
    m_type = 0;
    m_windowLength = 0;
    m_history.clear();
    m_history.shrink_to_fit();
}

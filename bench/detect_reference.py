#!/usr/bin/python3
"""A scipy/numpy spike detection over the samples bench_detect saved, for
comparison with it: Butterworth order 4 high-pass at 250 Hz (sosfilt with its
state carried from block to block, results truncated to 16 bits), a single
threshold of -700 with downward crossings, 30 samples refractory, and 48-sample
waveforms cut 10 samples before each crossing. Only the processing is timed.

Needs python3-scipy (Debian package).
Usage: bench_detect --save /tmp/channel.i16 && bench/detect_reference.py /tmp/channel.i16
"""
import sys
import time

import numpy as np
from scipy import signal

SAMPLE_RATE = 30000
BLOCK = 32767
THRESHOLD = -700
PRE, LENGTH, REFRACTORY = 10, 48, 30


def main():
    samples = np.fromfile(sys.argv[1], dtype='<i2')
    sos = signal.butter(4, 250, 'highpass', fs=SAMPLE_RATE, output='sos')
    zi = np.zeros((sos.shape[0], 2))
    tail = np.zeros(LENGTH, dtype=np.int16)
    carried = []     # crossings of earlier blocks still waiting for samples
    next_free = 0    # first stream index the search may trigger at
    was_below = False
    spikes = 0
    checksum = 0
    begin = time.perf_counter()
    for start in range(0, len(samples), BLOCK):
        x = samples[start:start + BLOCK].astype(np.float64)
        y, zi = signal.sosfilt(sos, x, zi=zi)
        block = np.trunc(y).astype(np.int16)
        below = block < THRESHOLD
        previous = np.concatenate(([was_below], below[:-1]))
        candidates = np.flatnonzero(below & ~previous) + start
        was_below = bool(below[-1])
        kept = []
        for c in candidates:
            if c >= next_free:
                kept.append(c)
                next_free = c + REFRACTORY
        stream = np.concatenate((tail, block))
        offset = start - LENGTH
        if kept or carried:
            idx = np.array(carried + kept, dtype=np.int64)
            ready = idx + (LENGTH - PRE) <= start + len(block)
            cuts = idx[ready][:, None] - PRE + np.arange(LENGTH) - offset
            waves = stream[cuts]
            spikes += len(waves)
            if len(waves):
                checksum += int(waves[:, LENGTH // 2].astype(np.int64).sum())
            waiting = idx[~ready]
            carried = [int(w) for w in waiting]
        tail = stream[-LENGTH:]
    seconds = time.perf_counter() - begin
    print("reference_detect samples=%d seconds=%.3f samples_per_s=%.1fM spikes=%d checksum=%d"
          % (len(samples), seconds, len(samples) / seconds / 1e6, spikes, checksum))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Throughput of scipy's sosfilt over a synthetic one-hour 30 kHz channel
(108 M samples), Butterworth order 4 high-pass at 250 Hz, for comparison with
bench_filter. The samples are generated block by block; only sosfilt is timed,
with its state carried from block to block.

Needs python3-scipy (Debian package). Usage: bench/filter_reference.py
"""
import time

import numpy as np
from scipy import signal

SAMPLE_RATE = 30000
TOTAL = 3600 * SAMPLE_RATE
BLOCK = 1 << 20


def main():
    sos = signal.butter(4, 250, 'highpass', fs=SAMPLE_RATE, output='sos')
    zi = np.zeros((sos.shape[0], 2))
    rng = np.random.default_rng(12345)
    seconds = 0.0
    checksum = 0
    for start in range(0, TOTAL, BLOCK):
        n = min(BLOCK, TOTAL - start)
        t = np.arange(start, start + n) / SAMPLE_RATE
        block = (rng.normal(0.0, 100.0, n) + 400.0 * np.sin(2 * np.pi * 60.0 * t)
                 + 2000.0 * np.sin(2 * np.pi * 0.1 * t)).astype(np.int16)
        x = block.astype(np.float64)
        begin = time.perf_counter()
        y, zi = signal.sosfilt(sos, x, zi=zi)
        seconds += time.perf_counter() - begin
        checksum += int(y[-1])
    print("sosfilt samples=%d seconds=%.3f samples_per_s=%.1fM checksum=%d"
          % (TOTAL, seconds, TOTAL / seconds / 1e6, checksum))


if __name__ == '__main__':
    main()

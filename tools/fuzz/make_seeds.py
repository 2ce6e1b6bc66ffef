#!/usr/bin/env python3
"""Writes small valid recordings as seed inputs of the fuzz drivers:
<folder>/nsx, <folder>/nev, <folder>/pl2 and <folder>/merge (an NSx and a NEV
file behind the NSx part's length in two little-endian bytes), one file per
seed."""
import os
import struct
import sys


def nsx_packet_form(channels, packets):
    head = 314 + 66 * channels
    out = b"NEURALCD" + bytes([2, 3]) + struct.pack("<I", head) + b"seed".ljust(16, b"\0")
    out += b"".ljust(256, b"\0") + struct.pack("<II", 1, 30000)
    out += struct.pack("<8H", 2016, 1, 5, 1, 9, 30, 15, 250) + struct.pack("<I", channels)
    for c in range(channels):
        out += b"CC" + struct.pack("<H", c + 1) + (b"e%d" % (c + 1)).ljust(16, b"\0") + bytes([1, c + 1])
        out += struct.pack("<hhhh", -32768, 32767, -8192, 8192) + b"uV".ljust(16, b"\0")
        out += struct.pack("<IIHIIh", 250, 1, 1, 7500, 3, 1)
    for timestamp, frames in packets:
        out += b"\x01" + struct.pack("<II", timestamp, frames)
        out += b"".join(struct.pack("<h", c * 100 + f) for f in range(frames) for c in range(channels))
    return out


def nsx_single_block(channels, frames):
    out = b"NEURALSG" + b"seed".ljust(16, b"\0") + struct.pack("<II", 1, channels)
    out += b"".join(struct.pack("<I", c + 1) for c in range(channels))
    return out + b"".join(struct.pack("<h", f) for f in range(frames * channels))


def nev(electrodes, packets, samples=4):
    headers = [b"NEUEVWAV" + struct.pack("<HBBHHhhBB", e, 1, e, 250, 0, -100, -200, 2, 2) + bytes(10)
               for e in electrodes]
    headers += [b"NEUEVLBL" + struct.pack("<H", e) + (b"s%d" % e).ljust(16, b"\0") + bytes(6) for e in electrodes]
    size = 8 + 2 * samples
    out = b"NEURALEV" + bytes([2, 3]) + struct.pack("<HIIII", 1, 336 + 32 * len(headers), size, 30000, 30000)
    out += struct.pack("<8H", 2016, 1, 5, 1, 9, 30, 15, 250) + bytes(32) + bytes(256)
    out += struct.pack("<i", len(headers)) + b"".join(headers)
    for timestamp, packet_id, unit in packets:
        out += struct.pack("<IHBB", timestamp, packet_id, unit, 0) + b"".join(
            struct.pack("<h", timestamp + s) for s in range(samples))
    return out


def pl2(analog, spikes):
    """analog: [(fragments as lists of values)], spikes: [(samples, timestamps)]"""
    records = 56 + 64 * len(analog) + 72 * len(spikes)
    data = b""
    table = b""
    for i, fragments in enumerate(analog):
        values = sum(len(f) for f in fragments)
        table += (b"A%d" % i).ljust(32, b"\0") + struct.pack("<IIII", 1, i + 1, len(fragments), 0)
        table += struct.pack("<QQ", values, records + len(data))
        data += b"".join(struct.pack("<QQ", 1000 * k, len(f)) for k, f in enumerate(fragments))
        data += b"".join(struct.pack("<h", v) for f in fragments for v in f)
    for i, (samples, timestamps) in enumerate(spikes):
        table += (b"S%d" % i).ljust(32, b"\0") + struct.pack("<IIIIII", 2, i + 1, samples, 1, 3, 0)
        table += struct.pack("<QQ", len(timestamps), records + len(data))
        data += b"".join(struct.pack("<Q", t) for t in timestamps)
        data += b"".join(struct.pack("<H", k % 3) for k in range(len(timestamps)))
        data += b"".join(struct.pack("<h", k) for k in range(samples * len(timestamps)))
    head = b"KVPL2SIM" + struct.pack("<d", 40000.0) + struct.pack("<8i", 116, 0, 1, 5, 9, 30, 15, 250)
    return head + struct.pack("<II", len(analog), len(spikes)) + table + data


def pair(nsx_image, nev_image):
    return struct.pack("<H", len(nsx_image)) + nsx_image + nev_image


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    seeds = {
        "nsx": [nsx_packet_form(2, [(0, 10)]), nsx_packet_form(3, [(1000, 5), (0, 0), (1300, 4)]),
                nsx_packet_form(1, [(0, 0)]) + bytes(20), nsx_single_block(4, 6)],
        "nev": [nev([1, 2], [(5, 1, 0), (6, 0, 0), (7, 2, 255), (9, 65535, 0), (12, 3, 1)]),
                nev([5], [(3, 5, 1)]), nev([1, 1, 2], [])],
        "pl2": [pl2([[[1, 2, 3], [4, 5]], [list(range(10))]], [(4, [100, 200])]), pl2([], [(2, [7])]),
                pl2([[[1]]], [])],
        "merge": [pair(nsx_packet_form(2, [(0, 10), (20, 10)]), nev([1, 2], [(5, 1, 0), (6, 0, 0), (25, 2, 1)])),
                  pair(nsx_packet_form(1, [(100, 8)]), nev([1], [(101, 1, 0), (104, 1, 1)]))],
    }
    for kind, images in seeds.items():
        os.makedirs(os.path.join(root, kind), exist_ok=True)
        for i, image in enumerate(images):
            with open(os.path.join(root, kind, "seed%d" % i), "wb") as f:
                f.write(image)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/: small files that
reach each branch of the parser, valid ones and broken ones. Run it again after adding a
target; the seeds are kept in the tree."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(cid, body, declared=None):
    size = len(body) if declared is None else declared
    return cid + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")


def fmt(channels=1, rate=22050, bits=8, tag=1, extra=b""):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra)


def riff(chunks, form=b"WAVE", declared=None):
    body = form + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if declared is None else declared) + body


def wave_seeds():
    ramp = bytes(i % 256 for i in range(2205))
    return {
        "mono8": riff([fmt(), chunk(b"data", ramp)]),
        "stereo16": riff([fmt(2, 44100, 16), chunk(b"data", ramp[:400])]),
        "odd_with_pad": riff([fmt(), chunk(b"data", ramp[:301])]),
        "fmt18": riff([fmt(extra=b"\0\0"), chunk(b"data", ramp[:100])]),
        "chunks_around": riff([chunk(b"LIST", b"INFOabcd"), fmt(), chunk(b"fact", b"\1\0\0\0"),
                               chunk(b"data", ramp[:64])]),
        "data_before_fmt": riff([chunk(b"data", ramp[:32]), fmt()]),
        "empty_data": riff([fmt(), chunk(b"data", b"")]),
        "data_claims_more": riff([fmt(), chunk(b"data", ramp[:16], declared=0x7FFFFFF0)]),
        "riff_size_short": riff([fmt(), chunk(b"data", ramp[:64])], declared=20),
        "riff_size_huge": riff([fmt(), chunk(b"data", ramp[:64])], declared=0xFFFFFFFF),
        "short_fmt": riff([chunk(b"fmt ", b"\1\0\1\0\x22\x56")]),
        "fmt_claims_more": riff([chunk(b"fmt ", b"\1\0\1\0", declared=0xFFFFFFF0)]),
        "float_tag": riff([fmt(tag=3, bits=32), chunk(b"data", ramp[:64])]),
        "three_channels": riff([fmt(channels=3), chunk(b"data", ramp[:66])]),
        "twelve_bits": riff([fmt(bits=12), chunk(b"data", ramp[:64])]),
        "zero_rate": riff([fmt(rate=0), chunk(b"data", ramp[:64])]),
        "not_wave": riff([fmt()], form=b"AVI "),
        "not_riff": b"RIFX" + ramp[:40],
        "header_only": b"RIFF\x04\0\0\0WAVE",
        "empty": b"",
    }


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write("riff_chunk_walk", wave_seeds())
write("wave_reader", wave_seeds())

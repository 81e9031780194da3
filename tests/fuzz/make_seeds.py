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


def fmt(channels=1, rate=22050, bits=8, tag=1, extra=b"", align=None):
    align = channels * bits // 8 if align is None else align
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra)


PCM_GUID = bytes.fromhex("0100000000001000800000aa00389b71")


def extensible(channels, bits, valid, sub_format=PCM_GUID, rate=22050):
    align = channels * ((bits + 7) // 8)
    return chunk(b"fmt ", struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * align, align, bits,
                                      22, valid, 3 if channels == 2 else 4) + sub_format)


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
        "twelve_bits_in_16": riff([fmt(bits=12, align=2), chunk(b"data", ramp[:64])]),
        "twenty_four_bits": riff([fmt(2, 22050, 24), chunk(b"data", ramp[:60])]),
        "extensible_pcm16": riff([extensible(2, 16, 16), chunk(b"data", ramp[:64])]),
        "extensible_24": riff([extensible(1, 24, 24), chunk(b"data", ramp[:63])]),
        "extensible_float": riff([extensible(2, 32, 32, sub_format=b"\3" + PCM_GUID[1:]),
                                  chunk(b"data", ramp[:64])]),
        "extensible_cut": riff([fmt(2, 22050, 16, tag=0xFFFE, extra=b"\x16\0"), chunk(b"data", ramp[:64])]),
        "zero_rate": riff([fmt(rate=0), chunk(b"data", ramp[:64])]),
        "not_wave": riff([fmt()], form=b"AVI "),
        "not_riff": b"RIFX" + ramp[:40],
        "header_only": b"RIFF\x04\0\0\0WAVE",
        "empty": b"",
    }


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def track(*events):
    return b"".join(vlq(delta) + ev for delta, ev in events)


def mchunk(cid, body):
    # MIDI lengths are big-endian, unlike RIFF's.
    return cid + struct.pack(">I", len(body)) + body


END = (0, b"\xff\x2f\x00")


def midi(fmt_type, tracks, division=96, count=None):
    header = struct.pack(">HHH", fmt_type, len(tracks) if count is None else count, division)
    return mchunk(b"MThd", header) + b"".join(mchunk(b"MTrk", t) for t in tracks)


def midi_seeds():
    notes = track((0, b"\x90\x3c\x40"), (96, b"\x80\x3c\x00"), (0, b"\x3e\x40"),
                  (96, b"\x3e\x00"), END)
    tempo = track((0, b"\xff\x51\x03\x07\xa1\x20"), (0, b"\xff\x58\x04\x04\x02\x18\x08"),
                  (0, b"\xff\x59\x02\x00\x00"), (0, b"\xff\x03\x04name"), END)
    sysex = track((0, b"\xf0\x05\x7e\x7f\x09\x01\xf7"), (0, b"\xc0\x05"), (10, b"\xe0\x00\x40"), END)
    smf0 = midi(0, [notes])
    smf1 = midi(1, [tempo, notes, sysex])
    return {
        "format0": smf0,
        "format1": smf1,
        "format2": midi(2, [notes, notes]),
        "rmi": riff([chunk(b"data", smf0)], form=b"RMID"),
        "rmi_with_list": riff([chunk(b"LIST", b"INFOabcd"), chunk(b"data", smf1)], form=b"RMID"),
        "smpte_division": midi(0, [notes], division=0xE728),
        "zero_division": midi(0, [notes], division=0),
        "no_tracks": midi(1, [], count=0),
        "fewer_tracks_than_counted": midi(1, [notes], count=3),
        "truncated": smf1[:-7],
        "running_status_first": midi(0, [track((0, b"\x3c\x40"), END)]),
        "huge_meta": midi(0, [track((0, b"\xff\x01\x8f\xff\xff\x7f"), END)]),
        "no_end_of_track": midi(0, [track((0, b"\x90\x3c\x40"))]),
        "unknown_chunks": mchunk(b"MThd", struct.pack(">HHH", 1, 2, 96)) + mchunk(b"XFIH", b"abc")
        + mchunk(b"MTrk", notes) + mchunk(b"XFKM", b"") + mchunk(b"MTrk", notes),
        "header_only": b"MThd\0\0\0\6\0\0\0\1\0\x60",
        "empty": b"",
    }


def clip_file(names, count=None):
    body = b"".join(n + b"\0" for n in names)
    return body + struct.pack("<h", len(names) if count is None else count)


def clip_seeds():
    return {
        "drum_and_bass": clip_file([b"DRUM", b"BASS"]),
        "one": clip_file([b"CLIPONE"]),
        "eight_chars": clip_file([b"ABCDEFGH", b"a_b-c!#$", b"(x)@^{}~"]),
        "too_long_name": clip_file([b"TOOLONGNAME"]),
        "path_in_name": clip_file([b"../../etc", b"a/b", b".hidden"]),
        "space_and_dot": clip_file([b"A B", b"A.CPA"]),
        "utf8": clip_file(["KLÄNG".encode()]),
        "count_zero": clip_file([b"DRUM"], count=0),
        "count_negative": clip_file([b"DRUM"], count=-1),
        "count_more": clip_file([b"DRUM"], count=5),
        "count_fewer": clip_file([b"DRUM", b"BASS", b"SNARE"], count=1),
        "no_nul": b"DRUM" + struct.pack("<h", 1),
        "empty_name": clip_file([b""]),
        "one_byte": b"\1",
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
write("midi_file_check", midi_seeds())
write("clip_file_reader", clip_seeds())

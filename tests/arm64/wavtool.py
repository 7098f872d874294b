#!/usr/bin/env python3
"""Small WAV helpers for the aarch64 comparisons.
  wavtool.py float IN OUT   IN (16-bit PCM mono WAV) as a 32-bit float stereo WAV: the left channel
                            IN, the right IN at half level 100 frames later (the two lines differ)
  wavtool.py same A B       exit 0 when A and B hold the same format and the same sample bytes
                            (other chunks, such as libsndfile's PEAK with its time stamp, are ignored)
"""
import struct
import sys
import wave


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a RIFF WAVE file")
    found, pos = {}, 12
    while pos + 8 <= len(data):
        name, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        found.setdefault(name, data[pos + 8:pos + 8 + size])
        pos += 8 + size + (size & 1)
    return found


def to_float(src, dst):
    with wave.open(src, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit(f"{src}: 16-bit PCM mono expected")
        rate, frames = w.getframerate(), w.readframes(w.getnframes())
    channels = 2
    left = [v / 32768.0 for v in struct.unpack(f"<{len(frames) // 2}h", frames)]
    right = [0.0] * 100 + [v * 0.5 for v in left[:-100]]
    body = struct.pack(f"<{2 * len(left)}f", *(x for pair in zip(left, right) for x in pair))
    fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * channels * 4, channels * 4, 32)
    with open(dst, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(body)) + body)


def same(a, b):
    ca, cb = chunks(a), chunks(b)
    for name in (b"fmt ", b"data"):
        if name not in ca or name not in cb:
            sys.exit(f"no {name.decode()} chunk in {a if name not in ca else b}")
    if ca[b"fmt "] != cb[b"fmt "]:
        print(f"{a} and {b}: different sample formats")
        return 1
    da, db = ca[b"data"], cb[b"data"]
    if da != db:
        first = next((i for i in range(min(len(da), len(db))) if da[i] != db[i]), min(len(da), len(db)))
        print(f"{a} and {b}: {len(da)} and {len(db)} sample bytes, the first difference at byte {first}")
        return 1
    if not any(da):
        print(f"{a}: only silence, nothing compared")
        return 1
    print(f"identical: {len(da)} sample bytes")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "float":
        to_float(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "same":
        sys.exit(same(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)

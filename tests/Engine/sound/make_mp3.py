#!/usr/bin/env python3
"""Writes the MP3 fixtures of the sound tests with lame: a sine tone of a
known rate, channel count and length per file, without a Xing/Info frame so
that every frame is audio. Usage: make_mp3.py <output folder>."""
import math
import os
import struct
import subprocess
import sys
import tempfile

# name, rate, channels, samples per channel, kbit/s, amplitude
FIXTURES = [
    ("s44", 44100, 2, 44100, 128, 8000),
    ("s22", 22050, 2, 22050, 64, 8000),
    ("m22", 22050, 1, 11025, 32, 8000),
    ("loud", 44100, 1, 22050, 128, 32000),
    ("long", 44100, 2, 44100 * 18, 128, 8000),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, rate, ch, n, kbps, amp in FIXTURES:
        pcm = bytearray()
        for i in range(n):
            v = int(amp * math.sin(2 * math.pi * 440 * i / rate))
            frame = [v] * ch
            pcm += struct.pack("<" + "h" * ch, *frame)
        with tempfile.NamedTemporaryFile(suffix=".raw", delete=False) as f:
            f.write(pcm)
            raw = f.name
        try:
            subprocess.run(
                ["lame", "--quiet", "-r", "-s", str(rate / 1000), "--bitwidth", "16", "--signed",
                 "--little-endian", "-m", "s" if ch == 2 else "m", "-b", str(kbps), "-t",
                 "--resample", str(rate / 1000), raw, os.path.join(out, name + ".mp3")],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
        finally:
            os.unlink(raw)


if __name__ == "__main__":
    main()

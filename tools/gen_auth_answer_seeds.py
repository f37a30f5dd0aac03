#!/usr/bin/env python3
"""Writes the seeds of the auth answer fuzz target (fuzz/seeds/GcAuthAnswerFuzz).

A seed is one byte of chunk size (0 means 1) and then the plaintext the
auth server sends after the key reply: messages in the wire form, a u16 code
and then each field little-endian (u32: 4 bytes; int of n bytes; block of n
bytes; count: u16, followed by that many elements; string: u16 length in
characters, then UTF-16LE characters; group: u8 repeat count). Written from
the message layouts by hand here, apart from the client's tables. Rerun by
hand; the output is committed.
"""
import os
import struct
import sys


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def text(s):
    return u16(len(s)) + s.encode("utf-16-le")


def msg(code, *fields):
    return u16(code) + b"".join(fields)


GREETING = msg(1, u32(0), u32(0x1234), u32(5), u32(2), u32(0))

MESSAGES = {
    "greeting": GREETING,
    "keepalive": GREETING + msg(0, u32(77)),
    "result": GREETING + msg(3, u32(1), u32(0)),
    "cache_end": GREETING + msg(23, u16(0)),
    "cache_chunks": GREETING + msg(23, u16(8), u32(0), u32(0)) + msg(23, u16(0)),
    "contacts": GREETING
    + msg(16, u32(1), u32(0x12345678), bytes(range(16)), text("Arin"), text("Bel"), text("hello"))
    + msg(18, u32(2), u32(0), bytes(16), text("Cor"), text(""), text("key"))
    + msg(19, u32(0)),
    "texts": GREETING
    + msg(11, u32(4), text("Dana"), text("Eli"))
    + msg(12, u32(5), text("Fen"), text("a named text"))
    + msg(13, u32(6), u32(1), text("first"), text("second"))
    + msg(32, u32(7), u16(1), b"\x02", b"\x03", text("Gil"))
    + msg(33, u32(8), u16(1), b"\x02", b"\x03", text("Hal")),
    "access": GREETING + msg(24, u32(0), bytes(8), bytes(8), u16(8), u32(0x00020001), u32(0x00040003)),
    "districts": GREETING + msg(26, u32(9), b"\x02", b"\x01", b"\x05", b"\x03", b"\x07", b"\x00", b"\x00"),
    "login_unasked": GREETING
    + msg(17, u32(10), u32(1), u32(2), bytes(8), bytes(8), bytes(16), bytes(16), u32(3), u16(4), u32(0x00010001), b"\x01", u32(9)),
    "unknown_code": GREETING + msg(999, u32(0)),
    "before_greeting": msg(3, u32(1), u32(0)) + GREETING,
}
CHUNKS = {"greeting": 1, "contacts": 7, "texts": 13, "cache_chunks": 3}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "fuzz", "seeds", "GcAuthAnswerFuzz")
    os.makedirs(out, exist_ok=True)
    for name, body in MESSAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes([CHUNKS.get(name, 255)]) + body)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seeds of the auth answer fuzz target (fuzz/seeds/GcAuthAnswerFuzz).

A seed is one byte that chooses the run (low four bits: the request put
waiting first, 0 for none, 1 login, 2 account creation, 3 play, 4 address,
6 district counts; high four bits: the chunk size, an index into 1, 2, 3, 4,
5, 7, 8, 11, 13, 16, 24, 32, 64, 100, 255, 8192) and then the plaintext the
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


def LOGIN_ANSWER(request):
    return msg(17, u32(request), u32(1), u32(2), bytes(8), bytes(8), bytes(16), bytes(16), u32(3),
               u16(4), u32(0x00010001), b"\x01", u32(9))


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
    "login_unasked": GREETING + LOGIN_ANSWER(10),
    "unknown_code": GREETING + msg(999, u32(0)),
    # Answers to the request put first, which has id 1.
    "login_waiting": GREETING + LOGIN_ANSWER(1),
    "create_account_waiting": GREETING + LOGIN_ANSWER(1) + msg(3, u32(1), u32(0)),
    "play_waiting": GREETING + LOGIN_ANSWER(1),
    "districts_waiting": GREETING + msg(26, u32(1), b"\x02", b"\x01", b"\x05", b"\x03", b"\x07", b"\x00", b"\x00"),
    "result_waiting": GREETING + msg(3, u32(1), u32(0)),
    "before_greeting": msg(3, u32(1), u32(0)) + GREETING,
}
SIZES = [1, 2, 3, 4, 5, 7, 8, 11, 13, 16, 24, 32, 64, 100, 255, 8192]
CHUNKS = {"greeting": 1, "contacts": 7, "texts": 13, "cache_chunks": 3}
# A request goes out at the first chunk end after the greeting (22 bytes):
# these runs cut there.
WAITING = {"login_waiting": (1, 11), "create_account_waiting": (2, 2), "play_waiting": (3, 11),
           "districts_waiting": (6, 11), "result_waiting": (4, 1)}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "fuzz", "seeds", "GcAuthAnswerFuzz")
    os.makedirs(out, exist_ok=True)
    for name, body in MESSAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            request, chunk = WAITING.get(name, (0, CHUNKS.get(name, 255)))
            f.write(bytes([SIZES.index(chunk) << 4 | request]) + body)


if __name__ == "__main__":
    main()

#pragma once
// The terrain's bit reader and writer: most significant bit first over
// big-endian 32-bit words, shared by the height and shadow mask codecs.
//
// The reader keeps a 32-bit window of the next bits (left-aligned, `valid`
// of them real) and a lookahead word it refills four bytes at a time. Bits
// past the end of the data read as 0 and never count as valid, so a decoder
// tests `valid` to learn that its input ran out.
//
//   TrnBitStore r;
//   TrnBitStoreStart(&r, data, size);
//   uint32_t v = TrnBitStoreRead(&r, 10);
//   if (r.valid == 0) ...                  // the stream ended
//
// The writer fills a fixed span and never stores past its end.

#include <cstdint>

#include "Base/rtl/ByteIo.h"

struct TrnBitStore {
    ByteReader bytes;             // the data; its position is the next byte to load
    uint32_t valid = 0;           // real bits at the top of the window (at most 32)
    uint32_t lookaheadCount = 0;  // bits left in the lookahead word
    uint32_t window = 0;          // next bits, left-aligned
    uint32_t lookahead = 0;       // further bits, left-aligned
};

void TrnBitStoreStart(TrnBitStore* r, const uint8_t* data, uint32_t size);
// Top n bits of the window, 1 <= n <= 32.
uint32_t TrnBitStorePeek(const TrnBitStore* r, uint32_t n);
// Steps over n bits, n < 32.
void TrnBitStoreSkip(TrnBitStore* r, uint32_t n);
// Peek(n) then Skip(n).
uint32_t TrnBitStoreRead(TrnBitStore* r, uint32_t n);
// Moves to the next byte boundary of the data.
void TrnBitStoreAlign(TrnBitStore* r);
// Bytes of the data that the bits read so far reach into.
uint32_t TrnBitStoreConsumed(const TrnBitStore* r);

struct TrnBitStoreWriter {
    uint8_t* position = nullptr;
    uint8_t* end = nullptr;
    uint32_t freeBits = 32;  // free bits in the current word
    uint32_t word = 0;
};

void TrnBitStoreWriterStart(TrnBitStoreWriter* w, uint8_t* out, uint8_t* end);
// Appends the low n bits of value, n < 32, value < 2^n.
void TrnBitStoreWrite(TrnBitStoreWriter* w, uint32_t value, uint32_t n);
// Stores the partly filled last bytes.
void TrnBitStoreFlush(TrnBitStoreWriter* w);

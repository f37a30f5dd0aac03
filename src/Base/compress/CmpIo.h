#pragma once
// Bit I/O of the compressed stream: fields packed most significant bit first
// into 32-bit words that are stored little-endian. The reader takes outside
// bytes: past the end of its data it yields zero bits for ever and never
// reads beyond it.

#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"

struct CmpIoWriter {
    uint8_t* start;
    uint8_t* cursor;  // next word to store
    uint8_t* end;     // one past the last word that may be stored
    uint32_t free;    // bits still free in the accumulator, 0 to 32
    uint32_t acc;
    uint32_t dropped;  // 1 once a word did not fit
};

struct CmpIoReader {
    const uint8_t* cursor;
    const uint8_t* end;
    uint64_t bits;   // the next bits of the stream, first bit in bit 63
    uint32_t count;  // bits held in bits (at least 32 between calls)
};

// Writer over room for words 32-bit words at dest.
void CmpIoWriterInit(CmpIoWriter* w, uint8_t* dest, uint32_t words);
// Stores a partly filled accumulator, zero-padded, when there is room.
void CmpIoFlush(CmpIoWriter* w);
// Bytes stored so far (always a multiple of 4).
inline uint32_t CmpIoWriterBytes(const CmpIoWriter* w) {
    return static_cast<uint32_t>(w->cursor - w->start);
}

// Reader over length bytes at src; the one to three bytes after the last
// whole word are never read.
void CmpIoReaderInit(CmpIoReader* r, const uint8_t* src, uint32_t length);

inline void pCmpIoStoreWord(CmpIoWriter* w, uint32_t word) {
    if (w->cursor == w->end) {
        w->dropped = 1;
        return;
    }
    ByteStore32(w->cursor, word);
    w->cursor += 4;
}

// Writes the bits low bits of value (bits 0 to 31, value below 2^bits).
inline void CmpIoWrite(CmpIoWriter* w, uint32_t value, uint32_t bits) {
    ASSERT(bits <= 31);
    ASSERT((value >> bits) == 0);
    if (w->free >= bits) {
        if (bits == 0) return;
        w->free -= bits;
        w->acc |= value << w->free;
        return;
    }
    uint32_t high = bits - w->free;
    uint32_t word = w->acc | (value >> high);
    pCmpIoStoreWord(w, word);
    w->free = 32 - high;
    w->acc = value << w->free;
}

// Keeps at least 32 bits in the reader; past the end zero bits come in.
inline void pCmpIoRefill(CmpIoReader* r) {
    if (r->count < 32) {
        uint32_t word = 0;
        if (r->cursor != r->end) {
            word = ByteLoad32(r->cursor);
            r->cursor += 4;
        }
        r->bits |= static_cast<uint64_t>(word) << (32 - r->count);
        r->count += 32;
    }
}

// The next 32 bits of the stream, first bit in bit 31, without consuming them.
inline uint32_t CmpIoPeek32(const CmpIoReader* r) { return static_cast<uint32_t>(r->bits >> 32); }

// Consumes bits bits (0 to 32).
inline void CmpIoSkip(CmpIoReader* r, uint32_t bits) {
    r->bits <<= bits;
    r->count -= bits;
    pCmpIoRefill(r);
}

// Reads a field of bits bits (0 to 31).
inline uint32_t CmpIoRead(CmpIoReader* r, uint32_t bits) {
    ASSERT(bits <= 31);
    if (bits == 0) return 0;
    uint32_t value = static_cast<uint32_t>(r->bits >> (64 - bits));
    CmpIoSkip(r, bits);
    return value;
}

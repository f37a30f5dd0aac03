#pragma once
// Canonical prefix codes built per block from symbol counts, their tables
// as stored in the compressed stream, and table-driven decoding.
//
// Code values are handed out downwards from all ones: shorter lengths first,
// within a length the lower symbol first. A table stores its size n (16 bits)
// and runs of equal code lengths from symbol n - 1 down to 0, each run one
// byte (length in the low 5 bits, run length - 1 in the high 3 bits) written
// with a fixed code.

#include <cstdint>

#include "Base/compress/CmpIo.h"

constexpr uint32_t CMP_HUFF_MAX_LENGTH = 31;
// Codes up to this many bits decode with one lookup; longer ones walk ranges.
// A table whose codes are all shorter uses a smaller root (at least 8 bits).
constexpr uint32_t CMP_HUFF_ROOT_BITS = 11;
// Result of CmpHuffGet for bits that match no code of a damaged table.
constexpr uint32_t CMP_HUFF_CORRUPT = 0xFFFFFFFFu;

// Encoder table entry, one per symbol of the alphabet.
struct CmpHuffCode {
    uint32_t length;
    uint32_t code;
};

// Range of the codes of one length above the root bits.
struct CmpHuffRange {
    uint32_t threshold;   // lowest code of the length, shifted to the top of a word
    uint32_t lastIndex;   // index in the sorted symbols of the length's last symbol
    uint32_t firstIndex;  // index of its first symbol
    uint32_t length;
};

// Decoding table. Root entries are symbol << 8 | length; length 0xFF sends the
// lookup to the ranges. Symbols are kept sorted by (length, symbol).
struct CmpHuffDecTable {
    uint32_t root[1u << CMP_HUFF_ROOT_BITS];
    uint32_t rootBits;  // 8 to CMP_HUFF_ROOT_BITS
    uint32_t rangeCount;
    CmpHuffRange ranges[CMP_HUFF_MAX_LENGTH];
    uint16_t* sorted;  // owned unless the table is the built-in fixed one
    uint8_t* lengths;
    uint32_t symbols;   // symbols in sorted; 0 for a cleared table
    uint32_t capacity;  // symbols that sorted and lengths can hold
};

// Builds the code of alphabetSize symbols from counts[] into codes[] (one
// entry per symbol) and, when writer is not null, writes the table.
void CmpHuffBuild(CmpHuffCode* codes, uint32_t alphabetSize, const uint32_t* counts,
                  CmpIoWriter* writer);

// Writes the code of symbol (no bits for a length-0 code).
inline void CmpHuffPut(const CmpHuffCode* codes, CmpIoWriter* writer, uint32_t symbol) {
    CmpIoWrite(writer, codes[symbol].code, codes[symbol].length);
}

void CmpHuffDecInit(CmpHuffDecTable* table);
void CmpHuffDecFree(CmpHuffDecTable* table);

// Reads a stored table and builds the decoding table. Returns 1, or 0 when
// the table was refused (runs below symbol 0, an over-full code); a refused
// table is cleared and decodes every lookup as symbol 0 without reading bits.
uint32_t CmpHuffRead(CmpHuffDecTable* table, CmpIoReader* reader);

// Fills the 2^bits entries (bits 1 to CMP_HUFF_ROOT_BITS) of a one-lookup
// table indexed by the next bits of the stream: a code of length 1 to bits
// gives values[symbol] + its length; every other entry (longer codes, a lone
// code of no bits, symbols from valueCount on, bits no code reaches, a
// refused table) gives slow.
void CmpHuffFillLookup(const CmpHuffDecTable* table, uint32_t* entries, uint32_t bits,
                       const uint32_t* values, uint32_t valueCount, uint32_t slow);

// Symbol of a code longer than the root bits at the top of window (the next
// 32 bits); its length goes to *length. CMP_HUFF_CORRUPT (length 0) when the
// bits match no code.
uint32_t CmpHuffLookupLong(const CmpHuffDecTable* table, uint32_t window, uint32_t* length);

// Symbol at the top of window and its code length (0 to 31).
inline uint32_t CmpHuffLookup(const CmpHuffDecTable* table, uint32_t window, uint32_t* length) {
    uint32_t entry = table->root[window >> (32 - table->rootBits)];
    uint32_t len = entry & 0xFF;
    if (len != 0xFF) {
        *length = len;
        return entry >> 8;
    }
    return CmpHuffLookupLong(table, window, length);
}

// Decodes the symbol at the reader and consumes its code; CMP_HUFF_CORRUPT
// when the bits match no code.
inline uint32_t CmpHuffGet(const CmpHuffDecTable* table, CmpIoReader* reader) {
    uint32_t length;
    uint32_t symbol = CmpHuffLookup(table, CmpIoPeek32(reader), &length);
    CmpIoSkip(reader, length);
    return symbol;
}

// The fixed code of the run bytes: lengths and code values by byte value.
const uint8_t* CmpHuffFixedLengths();
const uint8_t* CmpHuffFixedCodes();

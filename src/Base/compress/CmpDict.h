#pragma once
// LZ77 coder of the compressed stream: a 32 KB window over the bytes already
// produced and, for method 1, copies from a preset dictionary at a signed
// offset from a predicted position. Symbols are Huffman-coded in blocks of
// up to 65536 symbols, with tables built per block.

#include <cstdint>

#include "Base/compress/CmpIo.h"

// Literal/length alphabets: 256 literals, 29 window lengths, 29 dictionary lengths.
constexpr uint32_t CMP_DICT_LITLEN_SYMBOLS = 285;
constexpr uint32_t CMP_DICT_LITLEN_SYMBOLS_DICT = 314;
constexpr uint32_t CMP_DICT_DIST_SYMBOLS = 32;
constexpr uint32_t CMP_DICT_OFFSET_SYMBOLS = 124;

// Writes the minimum match lengths and all blocks after the method field.
void CmpDictEncode(CmpIoWriter* writer, const uint8_t* src, uint32_t srcLength);
void CmpDictEncodeDict(CmpIoWriter* writer, const uint8_t* src, uint32_t srcLength,
                       const uint8_t* dict, uint32_t dictLength);

// Decode after the method field; 1 when dest is complete, 0 on corrupt data.
uint32_t CmpDictDecode(uint8_t* dest, uint32_t destLength, CmpIoReader* reader);
uint32_t CmpDictDecodeDict(uint8_t* dest, uint32_t destLength, CmpIoReader* reader,
                           const uint8_t* dict, uint32_t dictLength);

// Code functions shared by coder and decoder.
// Length code (0 to 28) of V = match length - minimum, 0 to 255.
uint32_t CmpDictLengthCode(uint32_t v);
uint32_t CmpDictLengthBase(uint32_t code);
uint32_t CmpDictLengthExtra(uint32_t code);
// Magnitude class of m (distance code of D = m): 0 to 61.
uint32_t CmpDictClass(uint32_t m);
uint32_t CmpDictClassBase(uint32_t cls);
uint32_t CmpDictClassExtra(uint32_t cls);
// Offset symbol of x: 2 * class(x) for x >= 1, 2 * class(-x) + 1 for x <= 0.
uint32_t CmpDictOffsetSymbol(int32_t x);

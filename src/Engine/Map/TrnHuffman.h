#pragma once
// The terrain's canonical Huffman decoder (the height stream's per-tile
// table). A table is read as per-length counts then the symbols in
// canonical order; codes of up to 8 bits decode with one lookup, longer ones
// bit by bit. A code that matches nothing yields its first 8 bits.
//
// Tables from the file are checked as they are read: a count width of 32 bits
// or more, more symbols than the alphabet, an over-subscribed code and a
// repeated symbol all fail the read, so the decoder is only built over a
// table whose codes are consistent.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/Map/TrnBitStore.h"

constexpr uint32_t kTrnHuffmanMaxLength = 31;

struct TrnHuffmanTable {
    uint32_t symbolCount = 0;
    uint32_t maxLength = 0;
    uint32_t counts[kTrnHuffmanMaxLength + 1] = {};
    uint32_t total = 0;
    Array<uint32_t> symbols;  // canonical order
};

struct TrnHuffmanFast {
    uint16_t symbol;
    uint8_t length;  // 0: no code of 8 bits or fewer starts with these bits
};

struct TrnHuffman {
    uint32_t maxLength = 0;
    uint32_t total = 0;
    Array<uint32_t> codes;    // by symbol
    Array<uint8_t> lengths;   // by symbol, 0 = no code
    Array<uint32_t> symbols;  // canonical order
    TrnHuffmanFast fast[256] = {};
    uint32_t firstIndex[kTrnHuffmanMaxLength + 1] = {};
    uint32_t firstCode[kTrnHuffmanMaxLength + 1] = {};
    uint32_t lastCode[kTrnHuffmanMaxLength + 1] = {};
};

void TrnHuffmanInit(TrnHuffmanTable* table, uint32_t symbolCount, uint32_t maxLength);
// Reads the counts (countWidthBits bits each) and the symbols; 0 when the
// reader has no valid bits after the counts or the table is not usable.
uint32_t TrnHuffmanRead(TrnHuffmanTable* table, TrnBitStore* reader, uint32_t countWidthBits);
void TrnHuffmanBuild(TrnHuffman* decoder, const TrnHuffmanTable* table);
uint32_t TrnHuffmanDecode(const TrnHuffman* decoder, TrnBitStore* reader);
void TrnHuffmanFree(TrnHuffman* decoder);
void TrnHuffmanTableFree(TrnHuffmanTable* table);

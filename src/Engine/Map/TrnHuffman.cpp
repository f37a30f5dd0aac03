/*
 * Reads canonical Huffman codes from a bit stream and decodes symbols with them. The stream stores
 * only the number of codes of each length and the symbols in code order; the code values follow
 * from those. A table is initialised, read and then built into a decoder, which keeps its own copy
 * of the symbols, so the table may be freed afterwards. Decoding resolves codes of up to 8 bits by
 * one lookup and extends longer ones bit by bit.
 */
#include "Engine/Map/TrnHuffman.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"

void TrnHuffmanInit(TrnHuffmanTable* table, uint32_t symbolCount, uint32_t maxLength) {
    ASSERTMSG(symbolCount >= 2 && symbolCount <= 0x10000, "TrnHuffman");
    ASSERTMSG(maxLength >= 1 && maxLength <= kTrnHuffmanMaxLength, "TrnHuffman");
    table->symbolCount = symbolCount;
    table->maxLength = maxLength;
    for (uint32_t& c : table->counts) c = 0;
    table->total = 0;
    table->symbols.Free();
}

// Returns 1 only for a usable table. On failure the symbols are empty but counts may already be
// filled, so a failed table must not go to TrnHuffmanBuild.
uint32_t TrnHuffmanRead(TrnHuffmanTable* table, TrnBitStore* reader, uint32_t countWidthBits) {
    table->symbols.Free();
    table->total = 0;
    table->counts[0] = 0;
    if (countWidthBits == 0 || countWidthBits >= 32) {
        LogPrintfA(2, "Terrain: Huffman count width %u out of range", countWidthBits);
        return 0;
    }
    // The codes of each length must fit in what the shorter lengths left free.
    uint64_t total = 0;
    // Tracks the first free code of each length. Counts of 1 and 2 for lengths 1 and 2 give 1,
    // doubled to 2, plus 2 = 4, which just fits; a count of 3 would give 5 and oversubscribe.
    uint64_t code = 0;
    bool oversubscribed = false;
    for (uint32_t len = 1; len <= table->maxLength; ++len) {
        uint32_t count = TrnBitStoreRead(reader, countWidthBits);
        table->counts[len] = count;
        total += count;
        code = (code + count);
        if (code > (uint64_t(1) << len)) oversubscribed = true;
        code *= 2;
        if (code > (uint64_t(1) << 40)) code = uint64_t(1) << 40;
    }
    if (reader->valid == 0) return 0;
    if (total > table->symbolCount || oversubscribed) {
        LogPrintfA(2, "Terrain: Huffman table of %llu symbols is not a valid code",
                   static_cast<unsigned long long>(total));
        return 0;
    }
    table->total = static_cast<uint32_t>(total);
    // 256 symbols need 8 bits each, 300 need 9.
    uint32_t width = 0;
    while ((1u << width) < table->symbolCount) ++width;  // bits of symbolCount - 1
    Array<uint8_t> seen;
    seen.GrowCount(table->symbolCount, true);
    table->symbols.Reserve(table->total);
    for (uint32_t i = 0; i < table->total; ++i) {
        uint32_t s = TrnBitStoreRead(reader, width);
        // A repeated symbol would overwrite its own code in the decoder, so it is refused like one
        // out of range.
        if (s >= table->symbolCount || seen[s]) {
            LogPrintfA(2, "Terrain: Huffman symbol %u out of range or repeated", s);
            table->symbols.Free();
            table->total = 0;
            return 0;
        }
        seen[s] = 1;
        table->symbols.Append(s);
    }
    return 1;
}

// Codes are handed out in rising order and doubled at each new length. Counts 1, 1, 2 with symbols
// 5, 2, 7, 9 give 0, 10, 110 and 111.
void TrnHuffmanBuild(TrnHuffman* decoder, const TrnHuffmanTable* table) {
    TrnHuffmanFree(decoder);
    decoder->maxLength = table->maxLength;
    decoder->total = table->total;
    decoder->symbols.Assign(table->symbols);
    decoder->codes.GrowCount(table->symbolCount, true);
    decoder->lengths.GrowCount(table->symbolCount, true);
    for (TrnHuffmanFast& f : decoder->fast) f = {0, 0};
    uint32_t code = 0;
    uint32_t index = 0;
    for (uint32_t len = 1; len <= table->maxLength; ++len) {
        uint32_t count = table->counts[len];
        if (count == 0) {
            // Marks a length without codes; its firstCode and firstIndex are not set, so decoding
            // must test this first.
            decoder->lastCode[len] = 0xFFFFFFFFu;
        } else {
            decoder->firstIndex[len] = index;
            decoder->firstCode[len] = code;
            decoder->lastCode[len] = code + count - 1;
        }
        for (uint32_t i = 0; i < count; ++i, ++index, ++code) {
            uint32_t s = table->symbols[index];
            decoder->codes[s] = code;
            decoder->lengths[s] = static_cast<uint8_t>(len);
            if (len <= 8) {
                // A short code owns every byte that begins with it: code 10 fills entries 128 to
                // 191.
                uint32_t span = 1u << (8 - len);
                for (uint32_t j = 0; j < span; ++j)
                    decoder->fast[code * span + j] = {static_cast<uint16_t>(s),
                                                      static_cast<uint8_t>(len)};
            }
        }
        code *= 2;
    }
}

uint32_t TrnHuffmanDecode(const TrnHuffman* decoder, TrnBitStore* reader) {
    uint32_t p = TrnBitStorePeek(reader, 8);
    const TrnHuffmanFast& f = decoder->fast[p];
    if (f.length != 0) {
        TrnBitStoreSkip(reader, f.length);
        return f.symbol;
    }
    // Length 0 means that no code of 8 bits or fewer matches, so the whole byte is the start of a
    // longer one.
    TrnBitStoreSkip(reader, 8);
    uint32_t code = p;
    for (uint32_t len = 9; len <= decoder->maxLength; ++len) {
        code = 2 * code + TrnBitStoreRead(reader, 1);
        // If length 9 starts at code 508, byte 254 followed by a 1 gives 509, the second symbol of
        // that length.
        if (decoder->lastCode[len] != 0xFFFFFFFFu && code <= decoder->lastCode[len] &&
            code >= decoder->firstCode[len])
            return decoder->symbols[decoder->firstIndex[len] + (code - decoder->firstCode[len])];
    }
    return p;
}

// The lookup entries and code ranges stay behind, so the decoder must be built again before
// further decoding.
void TrnHuffmanFree(TrnHuffman* decoder) {
    decoder->codes.Free();
    decoder->lengths.Free();
    decoder->symbols.Free();
    decoder->total = 0;
}

// The counts remain while the symbols go, so the table has to be read again before another build.
void TrnHuffmanTableFree(TrnHuffmanTable* table) {
    table->symbols.Free();
    table->total = 0;
}

/*
 * Rebuilds terrain heights from a bit stream, one 32 x 32 tile at a time. TrnCodecHeightDecode
 * uses one bit reader for all tiles; pDecodeTile reads a tile's bases and Huffman table, and
 * pDecodeBlock turns 16 coefficients into a 4 x 4 patch of floats. A failure at any level stops
 * the loops and drops the heights appended so far.
 */
#include "Engine/Map/TrnCodecHeight.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Map/TrnBitStore.h"
#include "Engine/Map/TrnHuffman.h"

namespace {

constexpr uint32_t kSymbols = 1024;
constexpr uint32_t kMaxLength = 18;
constexpr uint32_t kEscape = 1023;

int32_t pSignExtend16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Raw coefficients are unsigned offsets from a signed base. The bit counts are stored less one, so
// 0..15 means 1..16 bits.
struct TileHeader {
    int32_t dcBase, acBase;
    uint32_t dcBits, acBits;
};

// Inverse butterfly of one 4-value line.
void pButterfly(const int32_t in[4], int32_t out[4]) {
    // {10, 2, 1, 3} gives 7, 9, 9, 15: in[0] is the mean, in[1] separates the two pairs, in[2] and
    // in[3] the values within a pair.
    out[0] = (in[0] - in[1]) - in[2];
    out[1] = (in[0] - in[1]) + in[2];
    out[2] = (in[0] + in[1]) - in[3];
    out[3] = (in[0] + in[1]) + in[3];
}

bool pDecodeBlock(TrnBitStore* r, const TrnHuffman* dec, const TileHeader& h, uint8_t* tile,
                  uint32_t bx, uint32_t by) {
    int32_t c[16];
    if (r->valid == 0) return false;
    c[0] = h.dcBase + static_cast<int32_t>(TrnBitStoreRead(r, h.dcBits + 1));
    for (uint32_t i = 1; i < 16; ++i) {
        if (r->valid == 0) return false;
        uint32_t s = TrnHuffmanDecode(dec, r);
        // Plain symbols cover -512..510; after the escape symbol the coefficient follows as raw
        // bits.
        if (s == kEscape)
            c[i] = h.acBase + static_cast<int32_t>(TrnBitStoreRead(r, h.acBits + 1));
        else
            c[i] = static_cast<int32_t>(s) - 512;
    }
    // Columns first, then rows.
    int32_t t[4][4];
    for (uint32_t j = 0; j < 4; ++j) {
        int32_t col[4] = {c[j], c[4 + j], c[8 + j], c[12 + j]};
        int32_t res[4];
        pButterfly(col, res);
        for (uint32_t r2 = 0; r2 < 4; ++r2) t[r2][j] = res[r2];
    }
    for (uint32_t row = 0; row < 4; ++row) {
        int32_t res[4];
        pButterfly(t[row], res);
        for (uint32_t j = 0; j < 4; ++j) {
            // Each result sums nine coefficients of magnitude 98302 at most, which stays below
            // 2^24, so the float is exact.
            float f = static_cast<float>(res[j]);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            // A tile row is 32 floats, so block (1, 1) starts at byte 4 * (4 * 32 + 4) = 528.
            ByteStore32(tile + 4 * ((4 * by + row) * 32 + 4 * bx + j), bits);
        }
    }
    return true;
}

bool pDecodeTile(TrnBitStore* r, uint8_t* tile) {
    TileHeader h;
    h.dcBase = pSignExtend16(TrnBitStoreRead(r, 16));
    h.dcBits = TrnBitStoreRead(r, 4);
    h.acBase = pSignExtend16(TrnBitStoreRead(r, 16));
    h.acBits = TrnBitStoreRead(r, 4);
    TrnBitStoreAlign(r);
    TrnHuffmanTable table;
    TrnHuffmanInit(&table, kSymbols, kMaxLength);
    uint32_t k = TrnBitStoreRead(r, 8);
    if (!TrnHuffmanRead(&table, r, k + 1)) {
        TrnHuffmanTableFree(&table);
        return false;
    }
    TrnHuffman dec;
    TrnHuffmanBuild(&dec, &table);
    // A flag ends the loops instead of a return, so the decoder and table are freed on failure
    // too.
    bool ok = true;
    for (uint32_t by = 0; by < 8 && ok; ++by)
        for (uint32_t bx = 0; bx < 8 && ok; ++bx) ok = pDecodeBlock(r, &dec, h, tile, bx, by);
    TrnBitStoreAlign(r);
    TrnHuffmanFree(&dec);
    TrnHuffmanTableFree(&table);
    return ok;
}

}  // namespace

uint32_t TrnCodecHeightDecode(uint32_t width, uint32_t height, const uint8_t** position,
                              const uint8_t* end, Array<uint8_t>& out) {
    ASSERTMSG(width % 32 == 0 && height % 32 == 0, "TrnCodecHeight");
    ASSERTMSG(position != nullptr && *position <= end, "TrnCodecHeight");
    uint32_t tiles = (width / 32) * (height / 32);
    uint32_t first = out.Count();
    TrnBitStore r;
    TrnBitStoreStart(&r, *position, static_cast<uint32_t>(end - *position));
    // Grown tile by tile, so a stream cut short never sizes the whole grid.
    for (uint32_t i = 0; i < tiles; ++i) {
        out.GrowCount(out.Count() + 4096);
        // The data pointer is fetched again for each tile because growing can move the array.
        if (!pDecodeTile(&r, out.Data() + first + 4096 * i)) {
            out.SetCount(first);
            return 0;
        }
    }
    TrnBitStoreAlign(&r);
    *position += TrnBitStoreConsumed(&r);
    return 1;
}

/*
 * Compresses and combines 4 x 4 texel blocks for the terrain's textures. Light values become the
 * alpha half of a DXT5-style block, and DXT3 layers are merged into one DXT1 colour block. Merging
 * and downsampling both decode to 5:6:5 components, work on those and encode again, while fully
 * opaque or fully transparent layers take shortcuts. Apart from lookup tables built on first use,
 * no state is kept between calls.
 */
#include "Engine/Map/TrnBlock.h"

#include "Base/rtl/ByteIo.h"

namespace {

// Fixed-point reciprocals that replace divisions per texel. The size 440 covers the largest key
// difference in pEncodeColors, 3 * 31 + 5 * 63 + 31 = 439.
struct BlockTables {
    uint32_t alphaRecip[256];
    uint16_t a[440], b[440];
    BlockTables() {
        alphaRecip[0] = 0;
        // Seven steps over the range d in 16.16 fixed point. Entry 0 is 0, so a flat block gets
        // level 0 everywhere.
        for (uint32_t d = 1; d < 256; ++d) alphaRecip[d] = 0x70000u / d;
        a[0] = 1;
        b[0] = 0x8000;
        for (uint32_t k = 1; k < 440; ++k) {
            uint32_t v = 0x30000u / k;
            a[k] = static_cast<uint16_t>(v > 65535 ? 65535 : v);
            // About half a step, added before multiplying so that the result rounds to the nearest
            // position.
            b[k] = static_cast<uint16_t>(32768u / a[k]);
        }
    }
};

const BlockTables& pTables() {
    static const BlockTables tables;
    return tables;
}

// DXT5 numbers the two end values 0 and 1 and the six between them 2 to 7; this maps an evenly
// spaced level to that code.
constexpr uint8_t kAlphaIndexOrder[8] = {0, 2, 3, 4, 5, 6, 7, 1};

struct Rgb {
    uint32_t r, g, b;
};

Rgb pSplit565(uint32_t c) { return {c >> 11, (c >> 5) & 63, c & 31}; }
uint32_t pJoin565(const Rgb& c) { return c.r << 11 | c.g << 5 | c.b; }

// The 16 colours of a DXT1 colour half, always in four-colour mode.
void pDecodeColors(const uint8_t* block, Rgb out[16]) {
    Rgb c0 = pSplit565(ByteLoad16(block)), c1 = pSplit565(ByteLoad16(block + 2));
    Rgb palette[4] = {
        c0,
        c1,
        {(2 * c0.r + c1.r + 1) / 3, (2 * c0.g + c1.g + 1) / 3, (2 * c0.b + c1.b + 1) / 3},
        {(c0.r + 2 * c1.r + 1) / 3, (c0.g + 2 * c1.g + 1) / 3, (c0.b + 2 * c1.b + 1) / 3}};
    uint32_t indices = ByteLoad32(block + 4);
    for (uint32_t i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// Takes the texels with the lowest and highest weighted brightness as end colours and places the
// others by brightness between them.
void pEncodeColors(const Rgb in[16], uint8_t out[8]) {
    const BlockTables& t = pTables();
    uint32_t key[16];
    uint32_t lo = 0, hi = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        key[i] = 3 * in[i].r + 5 * in[i].g + in[i].b;
        if (key[i] < key[lo]) lo = i;
        if (key[i] >= key[hi]) hi = i;
    }
    uint32_t d = key[hi] - key[lo];
    uint32_t lo565 = pJoin565(in[lo]), hi565 = pJoin565(in[hi]);
    // Maps positions from dark (0) to bright (3) to DXT1 codes, where 0 and 1 are the stored
    // colours and 2 lies nearer the first.
    static const uint8_t kHighFirst[4] = {1, 3, 2, 0};
    static const uint8_t kLowFirst[4] = {0, 2, 3, 1};
    // DXT1 uses four-colour mode when the first stored value is larger, so the larger goes first.
    // Brightness order can differ from numeric 565 order, hence the two maps.
    const uint8_t* map = lo565 >= hi565 ? kLowFirst : kHighFirst;
    uint32_t indices = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        // For d = 30 the tables hold 6553 and 5, so a texel 10 above the darkest gives 15 * 6553
        // >> 16 = 1.
        uint32_t pos = ((key[i] - key[lo] + t.b[d]) * t.a[d]) >> 16;
        if (pos > 3) pos = 3;
        indices |= uint32_t(map[pos]) << (2 * i);
    }
    ByteStore16(out, lo565 >= hi565 ? lo565 : hi565);
    ByteStore16(out + 2, lo565 >= hi565 ? hi565 : lo565);
    ByteStore32(out + 4, indices);
}

bool pAlphaAll(const uint8_t* dxt3, uint8_t value) {
    for (uint32_t i = 0; i < 8; ++i)
        if (dxt3[i] != value) return false;
    return true;
}

void pCopyColorHalf(const uint8_t* dxt3, uint8_t out[8]) {
    for (uint32_t i = 0; i < 8; ++i) out[i] = dxt3[8 + i];
}

// Blends layers first..last over the opaque first layer.
void pBlend(const uint8_t* const layers[3], uint32_t first, uint32_t last, uint8_t out[8]) {
    Rgb acc[16];
    pDecodeColors(layers[first] + 8, acc);
    for (uint32_t l = first + 1; l <= last; ++l) {
        if (pAlphaAll(layers[l], 0)) continue;
        Rgb c[16];
        pDecodeColors(layers[l] + 8, c);
        for (uint32_t i = 0; i < 16; ++i) {
            // Two texels share a byte, low half first: texel 5 is the high half of byte 2.
            // Multiplying by 17 stretches 0..15 to 0..255.
            uint32_t alpha = (layers[l][i / 2] >> (4 * (i % 2))) & 15;
            uint32_t w = 17 * alpha;
            // 258 / 65536 is slightly more than 1 / 255, so truncation does not darken a full
            // value: 63 * 255 * 258 >> 16 is 63.
            acc[i].r = ((c[i].r * w + acc[i].r * (255 - w)) * 258) >> 16;
            acc[i].g = ((c[i].g * w + acc[i].g * (255 - w)) * 258) >> 16;
            acc[i].b = ((c[i].b * w + acc[i].b * (255 - w)) * 258) >> 16;
        }
    }
    pEncodeColors(acc, out);
}

}  // namespace

void TrnBlockEncodeLight(const uint8_t* source, uint32_t rowStride, uint32_t colorPair,
                         uint8_t out[16], uint8_t* halfOut) {
    uint32_t v[16];
    // All 16 values are copied before halfOut is written, so the half-size image may overlap the
    // source.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) v[4 * y + x] = source[y * rowStride + x];
    for (uint32_t hy = 0; hy < 2; ++hy)
        for (uint32_t hx = 0; hx < 2; ++hx) {
            uint32_t i = 8 * hy + 2 * hx;
            halfOut[hy * rowStride + hx] =
                static_cast<uint8_t>((v[i] + v[i + 1] + v[i + 4] + v[i + 5]) / 4);
        }
    uint32_t lo = 255, hi = 0;
    for (uint32_t x : v) {
        if (x < lo) lo = x;
        if (x > hi) hi = x;
    }
    uint32_t r = pTables().alphaRecip[hi - lo];
    uint64_t field = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        // With lo = 100 and hi = 170, r is 6553 and a value of 130 gives level 3, stored as code
        // 4.
        uint32_t t = ((v[i] - lo) * r + 32768) >> 16;
        field |= uint64_t(kAlphaIndexOrder[t & 7]) << (3 * i);
    }
    // Alpha is inverted light, so the darkest value gives the larger alpha. Being first, it
    // selects DXT5's eight-value mode unless the block is flat.
    out[0] = static_cast<uint8_t>(255 - lo);
    out[1] = static_cast<uint8_t>(255 - hi);
    for (uint32_t i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(field >> (8 * i));
    ByteStore32(out + 8, colorPair);
    // All colour indices are 0, so each texel takes the first colour of the pair.
    ByteStore32(out + 12, 0);
}

// Layer 2 lies on top and layer 0 counts as opaque whatever its alpha. Where one layer alone is
// visible, its colours are copied without the loss of encoding again.
void TrnBlockBlendLayers(const uint8_t* const layers[3], uint8_t out[8]) {
    if (pAlphaAll(layers[2], 0xFF)) {
        pCopyColorHalf(layers[2], out);
    } else if (pAlphaAll(layers[2], 0)) {
        if (pAlphaAll(layers[1], 0xFF))
            pCopyColorHalf(layers[1], out);
        else if (pAlphaAll(layers[1], 0))
            pCopyColorHalf(layers[0], out);
        else
            pBlend(layers, 0, 1, out);
    } else if (pAlphaAll(layers[1], 0xFF)) {
        // An opaque layer 1 hides layer 0, so blending starts from it.
        pBlend(layers, 1, 2, out);
    } else {
        pBlend(layers, 0, 2, out);
    }
}

void TrnBlockDownsample(const uint8_t* const blocks[4], uint8_t out[8]) {
    Rgb result[16];
    for (uint32_t q = 0; q < 4; ++q) {
        Rgb c[16];
        pDecodeColors(blocks[q], c);
        uint32_t bx = q & 1, by = q >> 1;
        for (uint32_t oy = 0; oy < 2; ++oy)
            for (uint32_t ox = 0; ox < 2; ++ox) {
                uint32_t i = 8 * oy + 2 * ox;
                // Bit 0 of q picks the right half and bit 1 the lower half, so the blocks come in
                // row order. For q = 3, the average of texels 8, 9, 12 and 13 lands in result 14.
                Rgb& o = result[(2 * by + oy) * 4 + 2 * bx + ox];
                o.r = (c[i].r + c[i + 1].r + c[i + 4].r + c[i + 5].r) / 4;
                o.g = (c[i].g + c[i + 1].g + c[i + 4].g + c[i + 5].g) / 4;
                o.b = (c[i].b + c[i + 1].b + c[i + 4].b + c[i + 5].b) / 4;
            }
    }
    pEncodeColors(result, out);
}

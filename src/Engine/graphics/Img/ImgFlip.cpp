/*
 * Mirrors images in place, horizontally, vertically or both, for plain pixels and for compressed
 * blocks. ImgFlipImage looks up a flipper by unit and direction and applies it to each level that
 * fits the block grid. Small levels inside a single block go to pPartial, and what remains is
 * converted to ARGB 8888, flipped there and converted back. Block flips move only the per-pixel
 * fields and whole blocks, so they lose no quality, unlike the detour through ARGB. The registry
 * is built on first use and shared by all lookups.
 */
#include "Engine/graphics/Img/ImgFlip.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/Img/ImgBlt.h"

namespace {

// ---- Block fields -------------------------------------------------------------

// The per-pixel fields of a block group: an optional alpha field and an
// optional colour index field.
struct BlockShape {
    uint32_t bytes;
    uint32_t alphaBits;  // 0, 3 or 4
    uint32_t alphaAt;    // first byte of the alpha fields
    bool colour;         // 2-bit colour indices in the block's last four bytes
};

// Indexed by the group number from pBlockGroup, which is also the template argument of
// CBlockFlipper and the group passed to pPartial. All four uses must keep the same order.
constexpr BlockShape kShapes[4] = {
    {8, 0, 0, true}, {16, 4, 0, true}, {16, 3, 2, true}, {8, 3, 2, false}};

// Lowest byte first, so field i starts at bit i times the field width whatever the machine's byte
// order. At most 8 bytes fit.
uint64_t pLoadBits(const uint8_t* p, uint32_t bytes) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}
void pStoreBits(uint8_t* p, uint32_t bytes, uint64_t v) {
    for (uint32_t i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Sixteen fields of up to 4 bits fill at most 64 bits. With 3-bit fields and from[0] = 3, bits 9
// to 11 of v land in bits 0 to 2. Building a separate result keeps every source field intact until
// it has been read.
uint64_t pPermute(uint64_t v, uint32_t bits, const uint8_t from[16]) {
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    uint64_t out = 0;
    for (uint32_t i = 0; i < 16; ++i) out |= ((v >> (bits * from[i])) & mask) << (bits * i);
    return out;
}

// Field i of the block takes the value field from[i] had; endpoints stay.
void pRearrange(uint8_t* block, const BlockShape& shape, const uint8_t from[16]) {
    // The fields are only reordered, never recomputed. Since the endpoints stay put, each index
    // still means the same value at its new pixel.
    if (shape.alphaBits) {
        const uint32_t n = shape.alphaBits * 2;  // 8 bytes for 4 bits, 6 bytes for 3 bits
        uint8_t* a = block + shape.alphaAt;
        pStoreBits(a, n, pPermute(pLoadBits(a, n), shape.alphaBits, from));
    }
    if (shape.colour) {
        uint8_t* c = block + shape.bytes - 4;
        ByteStore32(c, uint32_t(pPermute(ByteLoad32(c), 2, from)));
    }
}

// Mapping of a mirror inside a w x h corner of a block.
void pMirrorMap(uint8_t from[16], uint32_t w, uint32_t h, bool hz, bool vt) {
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint32_t sx = x, sy = y;
            // Pixels outside the corner map to themselves. With w = 2 and a horizontal mirror the
            // first row becomes 1, 0, 2, 3.
            if (x < w && y < h) {
                if (hz) sx = w - 1 - x;
                if (vt) sy = h - 1 - y;
            }
            from[4 * y + x] = uint8_t(4 * sy + sx);
        }
}

void pPartial(uint8_t* block, const ImgSize* size, uint32_t horizontal, uint32_t vertical,
              uint32_t group) {
    ASSERTMSG(size->width != 0, "ImgFlip: empty level");
    ASSERTMSG(size->height != 0, "ImgFlip: empty level");
    ASSERTMSG(size->width <= 4, "ImgFlip: level wider than a block");
    ASSERTMSG(size->height <= 4, "ImgFlip: level taller than a block");
    // A side of one pixel looks the same mirrored, so that direction is dropped; a 1x1 level is
    // left untouched.
    const bool hz = horizontal && size->width > 1, vt = vertical && size->height > 1;
    if (!hz && !vt) return;
    uint8_t from[16];
    pMirrorMap(from, size->width, size->height, hz, vt);
    pRearrange(block, kShapes[group], from);
}

// ---- Flippers -----------------------------------------------------------------

void pSwap(uint8_t* a, uint8_t* b, uint32_t n) {
    // The buffer limits n to 16, the largest block size. The two ranges must not overlap.
    uint8_t t[16];
    std::memcpy(t, a, n);
    std::memcpy(a, b, n);
    std::memcpy(b, t, n);
}

// Reverses the order of n units of size bytes.
void pReverse(uint8_t* p, uint32_t n, uint32_t size) {
    // An odd count leaves the middle unit in place: five units swap 0 with 4 and 1 with 3.
    for (uint32_t i = 0; i < n / 2; ++i)
        pSwap(p + uint64_t(i) * size, p + uint64_t(n - 1 - i) * size, size);
}

void pSwapRows(uint8_t* a, uint8_t* b, uint64_t n) {
    uint64_t i = 0;
    // Nine bytes take two swaps of four and one single byte. The callers pass the bytes in use, so
    // padding up to the pitch is not touched.
    for (; i + 4 <= n; i += 4) pSwap(a + i, b + i, 4);
    for (; i < n; ++i) pSwap(a + i, b + i, 1);
}

// Registered under its bit count, 8 to 32, which cannot clash with the block groups 0 to 3. With
// both directions set, swapping the rows and then reversing each one turns the image by 180
// degrees.
template <uint32_t Bytes, uint32_t H, uint32_t V>
class CPixelFlipper final : public FlipperRegistration {
public:
    CPixelFlipper() : FlipperRegistration(Bytes * 8, H, V) {}
    void Flip(uint8_t* p, const ImgSize* s, uint32_t pitch) const override {
        const uint32_t w = s->width, h = s->height;
        if (V) {
            for (uint32_t y = 0; y < h / 2; ++y)
                pSwapRows(p + uint64_t(y) * pitch, p + uint64_t(h - 1 - y) * pitch,
                          uint64_t(w) * Bytes);
        }
        if (H) {
            for (uint32_t y = 0; y < h; ++y) pReverse(p + uint64_t(y) * pitch, w, Bytes);
        }
    }
};

// Works on two scales: pRearrange mirrors the pixels inside each block, then whole blocks change
// places. Leaving out either step would give correct blocks in the wrong place or unmirrored
// blocks in the right one.
template <uint32_t Group, uint32_t H, uint32_t V>
class CBlockFlipper final : public FlipperRegistration {
public:
    CBlockFlipper() : FlipperRegistration(Group, H, V) {}
    void Flip(uint8_t* p, const ImgSize* s, uint32_t pitch) const override {
        // A vertical mirror would move the unused rows of a partial last block to the top, so the
        // height must fill its blocks.
        if (V) {
            ASSERTMSG(s->width % 4 == 0, "ImgFlip: width off the block grid");
            ASSERTMSG(s->height % 4 == 0, "ImgFlip: height off the block grid");
        }
        const BlockShape& shape = kShapes[Group];
        // The height is rounded up because a purely horizontal flip also accepts a partial last
        // block row: 8x6 gives n = 2 and m = 2. The width is not rounded, so it has to be a
        // multiple of 4.
        const uint32_t n = s->width / 4, m = (s->height + 3) / 4;
        uint8_t from[16];
        pMirrorMap(from, 4, 4, H != 0, V != 0);
        for (uint32_t k = 0; k < m; ++k) {
            uint8_t* row = p + uint64_t(k) * pitch;
            for (uint32_t j = 0; j < n; ++j)
                pRearrange(row + uint64_t(j) * shape.bytes, shape, from);
            if (H) pReverse(row, n, shape.bytes);
        }
        if (V) {
            for (uint32_t k = 0; k < m / 2; ++k)
                pSwapRows(p + uint64_t(k) * pitch, p + uint64_t(m - 1 - k) * pitch,
                          uint64_t(n) * shape.bytes);
        }
    }
};

// Formats with the same field layout share a group, since flipping depends on where the fields lie
// and not on what the colours mean.
uint32_t pBlockGroup(ImgFormat format) {
    switch (format) {
        case IMG_FORMAT_DXT1:
            return 0;
        case IMG_FORMAT_DXT2:
        case IMG_FORMAT_DXT3:
            return 1;
        case IMG_FORMAT_DXT4:
        case IMG_FORMAT_DXT5:
        case IMG_FORMAT_DXTL:
            return 2;
        case IMG_FORMAT_DXTA:
            return 3;
        default:
            ASSERTMSG(false, "ImgFlip: DXTN cannot be flipped");
            return 0;
    }
}

}  // namespace

// The directions are summed, so a horizontal and a vertical key of one unit collide: for group 2
// both give 1 ^ 8 = 9. Telling them apart is left to the comparison of the full key.
uint32_t ImgFlipKeyHash(const ImgFlipKey& key) {
    const uint32_t h = key.unit >= 8 ? MathHighBit(key.unit) : 0;
    return (key.vertical + key.horizontal) ^ (key.unit << 2) ^ h;
}

FlipperRegistry& ImgFlipRegisterAll() {
    // The lambda runs once, on the first call, and the language makes that initialisation
    // thread-safe. The flippers are static as well, so the pointers in the registry stay valid.
    // There are eight units in three direction pairs; no flipper exists for neither direction.
    static FlipperRegistry* s_registry = [] {
        static FlipperRegistry registry;
        static CPixelFlipper<1, 1, 0> p8h;
        static CPixelFlipper<2, 1, 0> p16h;
        static CPixelFlipper<3, 1, 0> p24h;
        static CPixelFlipper<4, 1, 0> p32h;
        static CBlockFlipper<0, 1, 0> b0h;
        static CBlockFlipper<1, 1, 0> b1h;
        static CBlockFlipper<2, 1, 0> b2h;
        static CBlockFlipper<3, 1, 0> b3h;
        static CPixelFlipper<1, 0, 1> p8v;
        static CPixelFlipper<2, 0, 1> p16v;
        static CPixelFlipper<3, 0, 1> p24v;
        static CPixelFlipper<4, 0, 1> p32v;
        static CBlockFlipper<0, 0, 1> b0v;
        static CBlockFlipper<1, 0, 1> b1v;
        static CBlockFlipper<2, 0, 1> b2v;
        static CBlockFlipper<3, 0, 1> b3v;
        static CPixelFlipper<1, 1, 1> p8r;
        static CPixelFlipper<2, 1, 1> p16r;
        static CPixelFlipper<3, 1, 1> p24r;
        static CPixelFlipper<4, 1, 1> p32r;
        static CBlockFlipper<0, 1, 1> b0r;
        static CBlockFlipper<1, 1, 1> b1r;
        static CBlockFlipper<2, 1, 1> b2r;
        static CBlockFlipper<3, 1, 1> b3r;
        FlipperRegistration* all[] = {&p8h, &p16h, &p24h, &p32h, &b0h, &b1h, &b2h, &b3h,
                                      &p8v, &p16v, &p24v, &p32v, &b0v, &b1v, &b2v, &b3v,
                                      &p8r, &p16r, &p24r, &p32r, &b0r, &b1r, &b2r, &b3r};
        for (FlipperRegistration* r : all) registry.Add(r);
        return &registry;
    }();
    return *s_registry;
}

const FlipperRegistration* ImgFlipFind(const ImgFlipKey& key) {
    return ImgFlipRegisterAll().Find(key);
}

// This and the next three fix the group for pPartial. They flip one block in place and need a
// level of 1 to 4 pixels on each side.
void pImgFlipPartialDxt1(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical) {
    pPartial(block, size, horizontal, vertical, 0);
}
void pImgFlipPartialDxt3(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical) {
    pPartial(block, size, horizontal, vertical, 1);
}
void pImgFlipPartialDxt5(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical) {
    pPartial(block, size, horizontal, vertical, 2);
}
void pImgFlipPartialDxta(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical) {
    pPartial(block, size, horizontal, vertical, 3);
}

void ImgFlipImage(uint8_t* const* levels, ImgFormat format, uint32_t width, uint32_t height,
                  uint32_t levelCount, uint32_t horizontal, uint32_t vertical) {
    if (!horizontal && !vertical) return;
    ImgSize block;
    ImgFormatGetBlockSize(&block, format);
    const uint32_t bits = ImgFormatGetBits(format);
    const bool blocks = block.width > 1;
    const uint32_t group = blocks ? pBlockGroup(format) : 0;
    const uint32_t unit = blocks ? group : bits;
    // The directions enter the key as passed, and flippers are registered with 0 or 1, so a caller
    // should pass exactly 1 and not just any non-zero value.
    const FlipperRegistration* flipper = ImgFlipFind({unit, horizontal, vertical});
    ASSERTMSG(flipper, "ImgFlip: no flipper for this request");

    uint32_t i = 0, w = width, h = height;
    // The next level's size; each loop steps the level index beside it.
    auto halve = [&]() {
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    };
    // Whole levels.
    for (; i < levelCount; ++i, halve()) {
        // The height matters only for a vertical flip. A 4x2 block level is still handled here
        // when flipped horizontally, but leaves the loop when flipped vertically. Levels after the
        // first misfit are not retried here.
        if (w % block.width != 0 || (vertical && h % block.height != 0)) break;
        // Bytes in one row of blocks: 8 pixels at 4 bits in blocks 4 high give 8 * 4 * 4 / 8 = 16.
        const uint64_t pitch =
            uint64_t((w + block.width - 1) / block.width * block.width) * bits * block.height / 8;
        ImgSize s{w, h};
        flipper->Flip(levels[i], &s, uint32_t(pitch));
    }
    if (i == levelCount) return;
    // Levels inside one block.
    for (; i < levelCount && w <= 4 && h <= 4; ++i, halve()) {
        ImgSize s{w, h};
        pPartial(levels[i], &s, horizontal, vertical, group);
    }
    if (i == levelCount) return;
    // The rest through ARGB 8888.
    const uint64_t bytes = uint64_t(w) * h * 4;
    ASSERTMSG(bytes < MEM_SIZE_LIMIT, "ImgFlip: level too large");
    uint8_t* scratch = static_cast<uint8_t*>(MemAlloc(uint32_t(bytes), 0, "ImgFlip", __LINE__));
    const FlipperRegistration* argb = ImgFlipFind({32, horizontal, vertical});
    ASSERTMSG(argb, "ImgFlip: no flipper for this request");
    for (; i < levelCount; ++i, halve()) {
        ImgSize s{w, h};
        uint8_t* dst[1] = {scratch};
        uint8_t* src[1] = {levels[i]};
        ImgBltLevels(dst, nullptr, IMG_FORMAT_ARGB8888, nullptr, src, nullptr, format, nullptr, &s,
                     1, 0, nullptr);
        argb->Flip(scratch, &s, w * 4);
        // The same two pointer arrays are used with their roles exchanged, so the result
        // overwrites the level it came from. The conversion back must follow the flip, and scratch
        // is packed at 4 bytes per pixel to match the pitch given above.
        ImgBltLevels(src, nullptr, format, nullptr, dst, nullptr, IMG_FORMAT_ARGB8888, nullptr, &s,
                     1, 0, nullptr);
    }
    MemFree(scratch);
}

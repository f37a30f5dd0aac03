/*
 * Checks the pixel-format converters of ImgBlt against hand-worked values, the registration table
 * they are looked up in, and the front ends ImgBltLevels and ImgBltRect that choose among them.
 * Most value tests go through Blt1, which wraps one pixel as a 1x1 image, while the table and
 * pitch tests call a looked-up converter directly. Whole-picture tests use Image and build their
 * expected result independently before comparing. Random data comes from generators with fixed
 * seeds, so a failure repeats. The fatal-error cases run last in the file and expect the process
 * to exit instead of returning a status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/graphics/Img/ImgMip.h"
#include "Engine/graphics/Img/ImgPixel.h"

namespace {

using Triple = std::tuple<uint32_t, uint32_t, uint32_t>;

// The triples registered for the formats stored pixel by pixel.
std::vector<Triple> ExpectedTriples() {
    // A triple is (destination format, source format, flags), in the argument order of ImgBltFind.
    // Format 0 is ARGB 8888, and flags of 1 mean a blend. The groups below add 15, 14, 13, 3, 14
    // and 12 entries, which gives the 71 checked by the lookup test; a converter added to the
    // table needs its triple here and a new total there.
    std::vector<Triple> t;
    for (uint32_t f = 0; f <= 14; ++f) t.emplace_back(f, f, 0);
    for (uint32_t f = 1; f <= 14; ++f) t.emplace_back(0, f, 0);
    // Format 7 can be unpacked to ARGB 8888 and copied onto itself but is not packed from ARGB
    // 8888, so it is left out here and in both blend groups.
    for (uint32_t f : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}) t.emplace_back(f, 0, 0);
    t.emplace_back(4, 13, 0);
    t.emplace_back(2, 12, 0);
    t.emplace_back(5, 11, 0);
    for (uint32_t f = 0; f <= 14; ++f)
        if (f != 7) t.emplace_back(f, f, 1);
    // Compared with the copy list above, 14 is missing too: it blends over itself, but there is no
    // blend of ARGB 8888 into it.
    for (uint32_t f : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}) t.emplace_back(f, 0, 1);
    return t;
}

TEST(ImgBlt, LookupFindsEveryRegisteredTriple) {
    std::vector<Triple> expected = ExpectedTriples();
    EXPECT_EQ(expected.size(), 71u);
    for (const Triple& t : expected) {
        const BlitterRegistration* r = ImgBltFind(std::get<0>(t), std::get<1>(t), std::get<2>(t));
        ASSERT_NE(r, nullptr) << std::get<0>(t) << "," << std::get<1>(t) << "," << std::get<2>(t);
        EXPECT_EQ(r->key.dstFormat, std::get<0>(t));
        EXPECT_EQ(r->key.srcFormat, std::get<1>(t));
        EXPECT_EQ(r->key.flags, std::get<2>(t));
    }
    // No triple is registered twice, and unregistered triples are not found.
    std::set<Triple> seen;
    // emplace reports false in second when the triple is already in the set. Only uniqueness is
    // asserted here, so the table may hold further entries, such as those for block formats.
    for (const BlitterRegistration* r : ImgBltRegisterAll().GetTable())
        EXPECT_TRUE(seen.emplace(r->key.dstFormat, r->key.srcFormat, r->key.flags).second);
    EXPECT_EQ(ImgBltFind(IMG_FORMAT_ARGB4444, IMG_FORMAT_RGB565, 0), nullptr);
    EXPECT_EQ(ImgBltFind(IMG_FORMAT_R32F, IMG_FORMAT_ARGB8888, 0), nullptr);
    EXPECT_EQ(ImgBltFind(IMG_FORMAT_VU88, IMG_FORMAT_ARGB8888, 1), nullptr);
    // Keys that share a hash value are still told apart: (8, 0, 0) and (0, 1, 0) both hash to 64.
    EXPECT_EQ(ImgBltKeyHash({8, 0, 0}), ImgBltKeyHash({0, 1, 0}));
    // A lookup that compared hash values alone would return the same entry for both calls, and one
    // of these two checks would then fail.
    EXPECT_EQ(ImgBltFind(8, 0, 0)->key.dstFormat, 8u);
    EXPECT_EQ(ImgBltFind(0, 1, 0)->key.srcFormat, 1u);
}

// Converts one pixel through the front end (1x1 images).
uint32_t Blt1(ImgFormat dst, ImgFormat src, uint32_t srcPixel, uint32_t dstPixel = 0,
              uint32_t flags = 0, const uint32_t* dstPal = nullptr,
              const uint32_t* srcPal = nullptr, uint32_t* path = nullptr) {
    // Four bytes hold the widest pixel used here. Narrow pixels are taken from the low end of the
    // 32-bit value, which relies on little-endian byte order.
    uint8_t s[4], d[4];
    std::memcpy(s, &srcPixel, 4);
    // The destination is filled before the call because a blend reads it.
    std::memcpy(d, &dstPixel, 4);
    uint8_t* sl[1] = {s};
    uint8_t* dl[1] = {d};
    ImgSize size{1, 1};
    ImgBltLevels(dl, reinterpret_cast<const uint8_t*>(dstPal), dst, nullptr, sl,
                 reinterpret_cast<const uint8_t*>(srcPal), src, nullptr, &size, 1, flags, path);
    // Starting from zero leaves the bytes above a narrow pixel clear, so an 8-bit or 16-bit result
    // compares directly with a small number.
    uint32_t out = 0;
    std::memcpy(&out, d, ImgFormatGetBits(dst) / 8);
    return out;
}

TEST(ImgConv, UnpackExamples) {
    EXPECT_EQ(Blt1(0, IMG_FORMAT_RGB565, 31u << 11), 0xFFFF0000u);
    // Four-bit channels widen by repeating the digit: 8, F, 3, C become 88, FF, 33, CC.
    EXPECT_EQ(Blt1(0, IMG_FORMAT_ARGB4444, 0x8F3C), 0x88FF33CCu);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_AL44, 0xF3), 0xFF333333u);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_XRGB8888, 0x12345678), 0xFF345678u);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_A8, 0x40), 0x40FFFFFFu);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_AL88, 0x4080), 0x40808080u);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_ARGB1555, 0x7FFF), 0x00FFFFFFu);
    // memcpy moves the float's bit pattern into the integer that Blt1 takes; a cast would convert
    // the value instead.
    float f = 0.5f, one = 1.0f, two = 2.0f, neg = -3.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // 0.5 x 255 is 127.5, and the fraction is dropped, giving 0x7F.
    EXPECT_EQ(Blt1(0, IMG_FORMAT_R32F, bits), 0xFF7F7F7Fu);
    std::memcpy(&bits, &one, 4);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_R32F, bits), 0xFFFFFFFFu);
    std::memcpy(&bits, &two, 4);
    // There is no clamp at the top: 2.0 x 255 is 510, or 0x1FE, and its low byte 0xFE is what
    // remains.
    EXPECT_EQ(Blt1(0, IMG_FORMAT_R32F, bits), 0xFFFEFEFEu);
    std::memcpy(&bits, &neg, 4);
    EXPECT_EQ(Blt1(0, IMG_FORMAT_R32F, bits), 0xFF000000u);  // below the range: clamped to 0
    // Both bytes are signed with an offset of 128: the low byte 0x00 becomes red 0x80, the high
    // byte 0x7F becomes green 0xFF, and blue is filled with 0xFF.
    EXPECT_EQ(Blt1(0, IMG_FORMAT_VU88, 0x7F00), 0xFF80FFFFu);
}

TEST(ImgConv, PackExamples) {
    EXPECT_EQ(Blt1(IMG_FORMAT_RGB565, 0, 0xFF808080), (16u << 11) | (32u << 5) | 16u);
    EXPECT_EQ(Blt1(IMG_FORMAT_ARGB4444, 0, 0xFF808080), 0xF888u);
    // Alpha 0x7F is below half, so the single alpha bit is 0; red 0xFF, green 0x80 and blue 0x40
    // lose their low three bits and become 31, 16 and 8.
    EXPECT_EQ(Blt1(IMG_FORMAT_ARGB1555, 0, 0x7FFF8040), (31u << 10) | (16u << 5) | 8u);
    // The luminance weights are uneven. Pure red, green and blue give 56, 181 and 18 below, so 16,
    // 32 and 48 add about 3.5 + 22.7 + 3.4, cut to 29.
    for (ImgFormat f : {IMG_FORMAT_AL8, IMG_FORMAT_L8}) EXPECT_EQ(Blt1(f, 0, 0xFF102030), 29u);
    EXPECT_EQ(Blt1(IMG_FORMAT_AL88, 0, 0xFF102030), 0xFF1Du);
    EXPECT_EQ(Blt1(IMG_FORMAT_AL44, 0, 0xFF102030), 0xF2u);  // luminance 29 narrows to 2
    EXPECT_EQ(Blt1(IMG_FORMAT_L8, 0, 0xFFFF0000), 56u);
    EXPECT_EQ(Blt1(IMG_FORMAT_L8, 0, 0xFF00FF00), 181u);
    EXPECT_EQ(Blt1(IMG_FORMAT_L8, 0, 0xFF0000FF), 18u);
    EXPECT_EQ(Blt1(IMG_FORMAT_L8, 0, 0xFFFFFFFF), 255u);
    EXPECT_EQ(Blt1(IMG_FORMAT_XRGB8888, 0, 0x12345678), 0x12345678u);
    // The reverse of the VU 88 unpacking: red 0x80 returns to 0x00 and green 0xFF to 0x7F, while
    // blue is not stored.
    EXPECT_EQ(Blt1(IMG_FORMAT_VU88, 0, 0xFF80FF00), 0x7F00u);
    EXPECT_EQ(Blt1(IMG_FORMAT_RGB555, 0, 0xFFFFFFFF), 0x7FFFu);
}

TEST(ImgConv, PackToPaletteUsesTheInverse) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = 0xFF000000u | (i * 0x010101u);
    pal[7] = 0x00000000;  // the transparent entry
    pal[200] = 0xFFFF0000;
    // Alpha decides before colour does: at 0x7F the pixel goes to the transparent entry 7 although
    // entry 200 matches its red, and at 0x80 the colour is searched.
    EXPECT_EQ(Blt1(IMG_FORMAT_P8, 0, 0x7FFF0000, 0, 0, pal), 7u);
    EXPECT_EQ(Blt1(IMG_FORMAT_P8, 0, 0x80FF0000, 0, 0, pal), 200u);
    // RGB 888 from P 8 directly: the palette entry's colour.
    EXPECT_EQ(Blt1(IMG_FORMAT_RGB888, IMG_FORMAT_P8, 200, 0, 0, nullptr, pal), 0xFF0000u);
}

TEST(ImgConv, BlendExamples) {
    // The source alpha is reduced to a weight from 0 to 15. 0x80 gives 8, so red is 255 x 8 / 15 =
    // 136 (0x88) and blue is 255 x 7 / 15 = 119 (0x77); the alpha written is the larger one, 0xFF.
    EXPECT_EQ(Blt1(0, 0, 0x80FF0000, 0xFF0000FF, IMG_BLT_BLEND), 0xFF880077u);
    // Weight 0 keeps the destination colour; the larger alpha is written.
    EXPECT_EQ(Blt1(0, 0, 0x08FFFFFF, 0x40123456, IMG_BLT_BLEND), 0x40123456u);
    // 0x09 is the smallest alpha with a weight above 0: 9 x 15 / 255 is 0.53 and rounds to 1,
    // while 8 gives 0.47 and rounds to 0. White at weight 1 adds 255 / 15 = 17, or 0x11.
    EXPECT_EQ(Blt1(0, 0, 0x09FFFFFF, 0x00000000, IMG_BLT_BLEND), 0x09111111u);
    EXPECT_EQ(Blt1(0, 0, 0xFF123456, 0x00ABCDEF, IMG_BLT_BLEND), 0xFF123456u);
    // ARGB 1555 over itself never mixes.
    EXPECT_EQ(Blt1(IMG_FORMAT_ARGB1555, IMG_FORMAT_ARGB1555, 0x801F, 0x7C00, IMG_BLT_BLEND),
              0x801Fu);
    // With the source's alpha bit clear the destination pixel stays; with it set, as in the check
    // before, the source replaces it whole.
    EXPECT_EQ(Blt1(IMG_FORMAT_ARGB1555, IMG_FORMAT_ARGB1555, 0x001F, 0x7C00, IMG_BLT_BLEND),
              0x7C00u);
    // XRGB 8888 over itself reads the top byte as alpha.
    EXPECT_EQ(Blt1(IMG_FORMAT_XRGB8888, IMG_FORMAT_XRGB8888, 0x00FFFFFF, 0x10203040, IMG_BLT_BLEND),
              0x10203040u);
    // A 8: the larger alpha.
    EXPECT_EQ(Blt1(IMG_FORMAT_A8, IMG_FORMAT_A8, 0x30, 0x50, IMG_BLT_BLEND), 0x50u);
    EXPECT_EQ(Blt1(IMG_FORMAT_A8, 0, 0x90000000, 0x50, IMG_BLT_BLEND), 0x90u);
    // RGB 565 over RGB 565 copies.
    EXPECT_EQ(Blt1(IMG_FORMAT_RGB565, IMG_FORMAT_RGB565, 0x1234, 0xFFFF, IMG_BLT_BLEND), 0x1234u);
}

TEST(ImgConv, BlendOfPaletteImages) {
    // The two palettes share no colour but black, so a blend that copied the index instead of
    // looking up the colour would give 4 rather than 255 in the last check.
    uint32_t spal[256], dpal[256];
    for (uint32_t i = 0; i < 256; ++i) {
        spal[i] = 0xFF000000u | i;        // opaque blues
        dpal[i] = 0xFF000000u | i << 16;  // opaque reds
    }
    spal[3] = 0x7F0000FF;  // translucent: the destination stays
    EXPECT_EQ(Blt1(IMG_FORMAT_P8, IMG_FORMAT_P8, 3, 66, IMG_BLT_BLEND, dpal, spal), 66u);
    spal[4] = 0xFFFF0000;  // opaque full red: the red entry of the destination palette
    EXPECT_EQ(Blt1(IMG_FORMAT_P8, IMG_FORMAT_P8, 4, 66, IMG_BLT_BLEND, dpal, spal), 255u);
}

TEST(ImgBlt, PathsAndPalettes) {
    // The front end reports its route through path: 1 for a single registered converter, 2 for two
    // steps through ARGB 8888.
    uint32_t path = 0;
    Blt1(0, 0, 0x12345678, 0, 0, nullptr, nullptr, &path);
    EXPECT_EQ(path, 1u);
    Blt1(IMG_FORMAT_ARGB4444, IMG_FORMAT_RGB565, 0xF800, 0, 0, nullptr, nullptr, &path);
    EXPECT_EQ(path, 2u);
    EXPECT_EQ(Blt1(IMG_FORMAT_ARGB4444, IMG_FORMAT_RGB565, 0xF800), 0xFF00u);

    uint32_t pal[256], other[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = other[i] = 0xFF000000u | i * 0x010101u;
    other[9] = 0xFF000000u | 24 * 0x010101u;  // a grey that RGB 565 holds exactly
    // With the same palette on both sides the index is copied as it is.
    EXPECT_EQ(Blt1(IMG_FORMAT_P8, IMG_FORMAT_P8, 9, 0, 0, pal, pal, &path), 9u);
    EXPECT_EQ(path, 1u);
    // Different palettes: through ARGB 8888, so the colour is kept, not the index.
    EXPECT_EQ(Blt1(IMG_FORMAT_P8, IMG_FORMAT_P8, 9, 0, 0, pal, other, &path), 24u);
    EXPECT_EQ(path, 2u);
    // A blend of RGB 565 over ARGB 8888 runs in two steps.
    EXPECT_EQ(
        Blt1(0, IMG_FORMAT_RGB565, 0x001F, 0x00FF0000, IMG_BLT_BLEND, nullptr, nullptr, &path),
        0xFF0000FFu);
    EXPECT_EQ(path, 2u);
}

// A blend of the alpha alone into DXT5 from ARGB 8888 (a picture file over a
// composite texture) runs through DXT5: the destination keeps its colour and
// takes the source's alpha where the source is opaque, and stays as it was
// where the source is clear.
TEST(ImgBlt, AnAlphaBlendIntoDxt5FromArgbGoesThroughDxt5) {
    EXPECT_TRUE(ImgBltCanConvert(IMG_FORMAT_DXT5, IMG_FORMAT_ARGB8888,
                                 IMG_BLT_BLEND | IMG_BLT_ALPHA_ONLY, false));
    const ImgSize size{4, 4};
    const struct {
        uint32_t source, expected;
    } cases[] = {{0xFFFF0000u, 0xFF0000FFu}, {0x00FF0000u, 0x400000FFu}};
    for (const auto& c : cases) {
        // Sixteen pixels make one 4x4 block, which DXT5 stores in 16 bytes. The background is blue
        // with alpha 0x40 and both sources are red, so red in the result would show that colour
        // was written too.
        std::vector<uint32_t> argb(16, 0x400000FFu), src(16, c.source), back(16, 0);
        std::vector<uint8_t> dxt(16);
        uint8_t* d[1] = {dxt.data()};
        uint8_t* a[1] = {reinterpret_cast<uint8_t*>(argb.data())};
        uint8_t* s[1] = {reinterpret_cast<uint8_t*>(src.data())};
        uint8_t* b[1] = {reinterpret_cast<uint8_t*>(back.data())};
        // Three calls in order: encode the background into the block, blend the source's alpha
        // over it, then decode the block to compare pixels.
        ImgBltLevels(d, nullptr, IMG_FORMAT_DXT5, nullptr, a, nullptr, IMG_FORMAT_ARGB8888, nullptr,
                     &size, 1, 0, nullptr);
        ImgBltLevels(d, nullptr, IMG_FORMAT_DXT5, nullptr, s, nullptr, IMG_FORMAT_ARGB8888, nullptr,
                     &size, 1, IMG_BLT_BLEND | IMG_BLT_ALPHA_ONLY, nullptr);
        ImgBltLevels(b, nullptr, IMG_FORMAT_ARGB8888, nullptr, d, nullptr, IMG_FORMAT_DXT5, nullptr,
                     &size, 1, 0, nullptr);
        for (uint32_t p : back) EXPECT_EQ(p, c.expected) << std::hex << c.source;
    }
    // Flags 5 into a format without an alpha blend of its own still has no way.
    EXPECT_FALSE(ImgBltCanConvert(IMG_FORMAT_ARGB8888, IMG_FORMAT_ARGB8888,
                                  IMG_BLT_BLEND | IMG_BLT_ALPHA_ONLY, false));
}

// Every registered converter gives what its two steps through ARGB 8888 give.
TEST(ImgBlt, DirectEqualsTwoSteps) {
    std::mt19937 rng(12345);
    uint32_t spal[256], dpal[256];
    for (uint32_t i = 0; i < 256; ++i) {
        spal[i] = rng();
        dpal[i] = rng();
    }
    const uint32_t W = 37, H = 5;
    int checked = 0;
    for (const BlitterRegistration* r : ImgBltRegisterAll().GetTable()) {
        ImgFormat d = r->key.dstFormat, s = r->key.srcFormat;
        uint32_t flags = r->key.flags;
        // The buffers below are sized in whole bytes per pixel, which does not work for the block
        // formats numbered from DXT1 up.
        if (d >= IMG_FORMAT_DXT1 || s >= IMG_FORMAT_DXT1) continue;
        if (d == IMG_FORMAT_ARGB8888 || s == IMG_FORMAT_ARGB8888)
            continue;  // one of the steps itself
        // XRGB 8888 blends and copies keep the top byte that unpacking sets to 255; P 8 copies keep
        // the index that a palette search may not find again; R 32F is never written.
        if (d == IMG_FORMAT_XRGB8888 || s == IMG_FORMAT_XRGB8888 || d == IMG_FORMAT_P8 ||
            d == IMG_FORMAT_R32F)
            continue;
        // The first step is a plain unpack with flags 0 even for a blend; the blend flag belongs
        // to the second step, which is the one that meets the real destination.
        const BlitterRegistration* first = ImgBltFind(0, s, 0);
        const BlitterRegistration* second = ImgBltFind(d, 0, flags);
        if (!second) continue;  // VU 88 blends: no path through ARGB 8888 exists
        SCOPED_TRACE(testing::Message() << d << "," << s << "," << flags);
        uint32_t sb = ImgFormatGetBits(s) / 8, db = ImgFormatGetBits(d) / 8;
        std::vector<uint8_t> src(W * H * sb), dst1(W * H * db), dst2, scratch(W * H * 4);
        for (auto& b : src) b = uint8_t(rng());
        for (auto& b : dst1) b = uint8_t(rng());
        // The unused top bit sits in the odd bytes. A direct copy keeps it while packing from ARGB
        // 8888 writes 0, so random data must have it cleared beforehand.
        if (s == IMG_FORMAT_RGB555)
            for (size_t i = 1; i < src.size(); i += 2) src[i] &= 0x7F;
        if (d == IMG_FORMAT_RGB555)
            for (size_t i = 1; i < dst1.size(); i += 2) dst1[i] &= 0x7F;
        // Copied before either route runs, since blends read the destination and both must start
        // from the same pixels.
        dst2 = dst1;
        ImgSize size{W, H};
        const uint8_t* sp = reinterpret_cast<const uint8_t*>(spal);
        const uint8_t* dp = reinterpret_cast<const uint8_t*>(dpal);
        r->Convert(dst1.data(), dp, nullptr, W * db, src.data(), sp, W * sb, &size);
        first->Convert(scratch.data(), nullptr, nullptr, W * 4, src.data(), sp, W * sb, &size);
        second->Convert(dst2.data(), dp, nullptr, W * db, scratch.data(), nullptr, W * 4, &size);
        EXPECT_EQ(dst1, dst2);
        ++checked;
    }
    // Guards against the skips above growing until the loop compares next to nothing and still
    // passes.
    EXPECT_GE(checked, 20);
}

TEST(ImgBlt, PitchedRectanglesLeaveGapsAlone) {
    // 3x2 pixels of RGB 565 into ARGB 8888 with pitches wider than the rows.
    uint16_t src[2][5] = {{0xF800, 0x07E0, 0x001F, 0xAAAA, 0xAAAA},
                          {0xFFFF, 0x0000, 0xF800, 0xAAAA, 0xAAAA}};
    uint32_t dst[2][4];
    // Pitches are in bytes: 16 for four 32-bit destination pixels, 10 for five 16-bit source
    // pixels. The fourth destination column must keep this fill, and the 0xAAAA source columns
    // must not show up.
    std::memset(dst, 0x5A, sizeof dst);
    ImgSize size{3, 2};
    ImgBltFind(0, IMG_FORMAT_RGB565, 0)
        ->Convert(reinterpret_cast<uint8_t*>(dst), nullptr, nullptr, 16,
                  reinterpret_cast<uint8_t*>(src), nullptr, 10, &size);
    EXPECT_EQ(dst[0][0], 0xFFFF0000u);
    EXPECT_EQ(dst[0][1], 0xFF00FF00u);
    EXPECT_EQ(dst[0][2], 0xFF0000FFu);
    EXPECT_EQ(dst[0][3], 0x5A5A5A5Au);
    EXPECT_EQ(dst[1][0], 0xFFFFFFFFu);
    EXPECT_EQ(dst[1][2], 0xFFFF0000u);
    EXPECT_EQ(dst[1][3], 0x5A5A5A5Au);
}

// Helpers for whole ARGB 8888 images.
struct Image {
    // Table of level pointers, owned by this object and released by one MemFree in the destructor;
    // pass an Image by reference, as FillImage does.
    ImgImage* levels;
    ImgSize size;
    explicit Image(uint32_t side) : size{side, side} {
        // Assigned in the body because the allocation reads size, which is declared after levels
        // and is set up by then. FillImage writes Count() levels, so the level argument 0 has to
        // yield the full chain.
        levels = ImgImageAlloc(IMG_FORMAT_ARGB8888, &size, 0, nullptr);
    }
    ~Image() { MemFree(levels); }
    uint32_t Count() const { return ImgCalcMipCount(&size); }
    uint32_t* Level(uint32_t i) const { return reinterpret_cast<uint32_t*>(levels[i]); }
    uint32_t Side(uint32_t i) const { return ImgCalcLevelSide(size.width, i); }
};

// Every level gets its own random pixels instead of a filtered copy of the one above, so a level
// copied from the source can be told from one that was rebuilt.
void FillImage(const Image& img, std::mt19937& rng) {
    for (uint32_t i = 0; i < img.Count(); ++i)
        for (uint32_t p = 0; p < img.Side(i) * img.Side(i); ++p)
            img.Level(i)[p] = 0xFF000000u | (rng() & 0xFFFFFF);
}

// Blits a 64x64 rectangle from the source's corner to (dx, 0) of a 256x256 image and compares all
// 9 levels. copiedLevels is how many levels should be copied from the source before filtering
// takes over.
void ExpectRectBlit(uint32_t dx, uint32_t copiedLevels) {
    std::mt19937 rng(7);
    Image src(256), dst(256), expect(256);
    FillImage(src, rng);
    for (uint32_t i = 0; i < dst.Count(); ++i)
        for (uint32_t p = 0; p < dst.Side(i) * dst.Side(i); ++p)
            dst.Level(i)[p] = expect.Level(i)[p] = 0xFF204060;

    // The expected result: the copied levels hold the rectangle, the rest is filtered from the
    // level above.
    for (uint32_t k = 0; k < copiedLevels; ++k) {
        // Position and side halve per level: with dx 2, level 1 starts at x = 1 and is 32 wide.
        uint32_t x0 = dx >> k, w = 64 >> k, side = expect.Side(k);
        for (uint32_t y = 0; y < w; ++y)
            for (uint32_t x = 0; x < w; ++x)
                expect.Level(k)[y * side + x0 + x] = src.Level(k)[y * side + x];
    }
    // Must follow the copying loop, because the first rebuilt level is filtered from the last
    // copied one.
    ImgMipGenerate(expect.levels, IMG_FORMAT_ARGB8888, &expect.size, nullptr, copiedLevels, 9);

    const uint32_t point[2] = {dx, 0};
    const uint32_t rect[4] = {0, 0, 64, 64};
    uint32_t path = 0;
    ImgBltRect(dst.levels, nullptr, IMG_FORMAT_ARGB8888, point, &dst.size, nullptr, src.levels,
               nullptr, IMG_FORMAT_ARGB8888, rect, &src.size, nullptr, 9, 0, &path);
    EXPECT_EQ(path, 1u);
    for (uint32_t k = 0; k < 9; ++k)
        for (uint32_t p = 0; p < dst.Side(k) * dst.Side(k); ++p)
            ASSERT_EQ(dst.Level(k)[p], expect.Level(k)[p]) << "level " << k << " pixel " << p;
}

TEST(ImgBlt, RectCopiesAlignedLevelsAndRebuildsTheRest) {
    // The 64-pixel side reaches 64 >> 6 = 1 at level 6, so levels 0 to 6 are copied and levels 7
    // and 8 rebuilt.
    ExpectRectBlit(0, 7);  // aligned down to the one-pixel level 6
    // 2 >> 1 is still a whole pixel, but level 2 would need x = 0.5, so levels 0 and 1 are copied.
    ExpectRectBlit(2, 2);  // at level 2 the destination edge falls between pixels
}

TEST(ImgBlt, RectIsClippedToTheDestination) {
    std::mt19937 rng(3);
    Image src(16), dst(16);
    FillImage(src, rng);
    // Clearing level 0 is enough, as the blit below is given one level.
    for (uint32_t p = 0; p < 256; ++p) dst.Level(0)[p] = 0;
    // Placed at (12, 8), the 16x16 rectangle keeps 4 columns and 8 rows inside the destination;
    // the rest must be dropped and not wrap into the next row.
    const uint32_t point[2] = {12, 8};
    const uint32_t rect[4] = {0, 0, 16, 16};
    ImgBltRect(dst.levels, nullptr, 0, point, &dst.size, nullptr, src.levels, nullptr, 0, rect,
               &src.size, nullptr, 1, 0, nullptr);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint32_t want = (x >= 12 && y >= 8) ? src.Level(0)[(y - 8) * 16 + (x - 12)] : 0u;
            ASSERT_EQ(dst.Level(0)[y * 16 + x], want) << x << "," << y;
        }
}

TEST(ImgBlt, TwelveLevelsRun) {
    // Level widths 2048, 1024, ... 1 add up to 4095, so 4096 pixels hold the whole chain.
    std::vector<uint32_t> a(4096), b(4096);
    uint8_t* al[12];
    uint8_t* bl[12];
    uint32_t off = 0;
    for (uint32_t i = 0; i < 12; ++i) {
        al[i] = reinterpret_cast<uint8_t*>(&a[off]);
        bl[i] = reinterpret_cast<uint8_t*>(&b[off]);
        off += 2048 >> i;
        // off already points past this level, so the mark lands on its last pixel; a level that is
        // skipped or copied short leaves a 0 in b.
        a[off - 1] = i + 1;
    }
    ImgSize size{2048, 1};
    ImgBltLevels(bl, nullptr, 0, nullptr, al, nullptr, 0, nullptr, &size, 12, 0, nullptr);
    EXPECT_EQ(a, b);
}

TEST(ImgBltDeathTest, ProgrammingErrorsAreFatal) {
    // EXPECT_EXIT runs the statement in a child process and wants exit code 1 with "ImgBlt" in its
    // error output; a crash by signal does not count as a pass.
    EXPECT_EXIT(Blt1(IMG_FORMAT_R32F, 0, 0), testing::ExitedWithCode(1), "ImgBlt");
    // No direct converter exists, and the route through ARGB 8888 fails at its second step, since
    // R 32F cannot be packed.
    EXPECT_EXIT(Blt1(IMG_FORMAT_R32F, IMG_FORMAT_L8, 0), testing::ExitedWithCode(1), "ImgBlt");
    EXPECT_EXIT(Blt1(IMG_FORMAT_VU88, IMG_FORMAT_L8, 0, 0, IMG_BLT_BLEND),
                testing::ExitedWithCode(1), "ImgBlt");
    EXPECT_EXIT(Blt1(IMG_FORMAT_ARGB4444, 0, 0, 0, IMG_BLT_COLOR_ONLY), testing::ExitedWithCode(1),
                "ImgBlt");
    EXPECT_EXIT(Blt1(IMG_FORMAT_P8, 0, 0), testing::ExitedWithCode(1),
                "ImgBlt");  // palette missing
    // One level more than the 12 that run above. The pointers are all null, so the count has to be
    // refused before a level is touched.
    uint8_t* none[13] = {};
    ImgSize size{1, 1};
    EXPECT_EXIT(
        ImgBltLevels(none, nullptr, 0, nullptr, none, nullptr, 0, nullptr, &size, 13, 0, nullptr),
        testing::ExitedWithCode(1), "ImgBlt");
    Image img(16);
    const uint32_t point[2] = {0, 0};
    const uint32_t rect[4] = {0, 0, 4, 4};
    // The two flags exclude each other, one asking for colour alone and the other for alpha alone.
    EXPECT_EXIT(
        ImgBltRect(img.levels, nullptr, 0, point, &img.size, nullptr, img.levels, nullptr, 0, rect,
                   &img.size, nullptr, 1, IMG_BLT_COLOR_ONLY | IMG_BLT_ALPHA_ONLY, nullptr),
        testing::ExitedWithCode(1), "ImgBlt");
    // A width of 12 is not a power of two. The size is refused although the rectangle itself would
    // fit inside it.
    ImgSize odd{12, 16};
    EXPECT_EXIT(ImgBltRect(img.levels, nullptr, 0, point, &odd, nullptr, img.levels, nullptr, 0,
                           rect, &img.size, nullptr, 1, 0, nullptr),
                testing::ExitedWithCode(1), "ImgBlt");
}

}  // namespace

// Textures: upload candidates, implied flags, the fallback image, creation
// from memory, file loading with its cache, pacing and failures, and the
// blit callbacks.

#include <map>
#include <string>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "GrTexFixture.h"

namespace {

using namespace grtex_test;

// The upload candidate lists as the texture format table gives them.
TEST(GrTexCandidates, FollowTheTable) {
    // Values follow from position, A8888 = 0 up to DXTN = 22, and serve both as row numbers and as
    // entries of the table below. A name put in the middle would shift the later ones away from
    // the numbers GrTextureUploadCandidate uses.
    enum : uint32_t {
        A8888 = 0,
        X8888,
        A4444,
        A1555,
        R888,
        R565,
        R555,
        R32F,
        AL88,
        AL44,
        AL8,
        L8,
        A8,
        P8,
        VU88,
        DXT1,
        DXT2,
        DXT3,
        DXT4,
        DXT5,
        DXTA,
        DXTL,
        DXTN
    };
    // Row f holds the alternatives for format f in order of preference, without the format itself,
    // which is candidate 0. The order counts, as whole vectors are compared. Row 14, VU88, is
    // empty: that format has no alternative.
    const std::vector<uint32_t> table[23] = {
        {A4444},
        {R565, R555, A1555, A4444, R888, A8888},
        {A8888},
        {A4444, A8888},
        {A8888, R565, R555, A1555, A4444},
        {R555, A1555, A4444, R888, X8888, A8888},
        {A1555, R565, A4444, R888, X8888, A8888},
        {R565, R555, A1555, A4444, R888, X8888, A8888},
        {A4444, A8888},
        {AL88, A4444, A8888},
        {AL88, A4444, A8888},
        {AL88, R565, R555, A1555, A4444, R888, X8888, A8888},
        {A4444, A8888},
        {A1555, A4444, A8888},
        {},
        {DXT3, A1555, A4444, A8888},
        {A4444, A8888},
        {A4444, A8888},
        {A4444, A8888},
        {A4444, A8888},
        {DXT5, A4444, A8888},
        {R565, R555, A1555, A4444, R888, X8888, A8888},
        {R565, R555, A1555, A4444, R888, X8888, A8888},
    };
    for (uint32_t f = 0; f < 23; ++f) {
        std::vector<uint32_t> got;
        EXPECT_EQ(GrTextureUploadCandidate(f, 0), f);
        // The value 23, one past the last format, ends a list. For VU88 it comes back at i = 1, so
        // got stays empty and matches its row.
        for (uint32_t i = 1; GrTextureUploadCandidate(f, i) != 23; ++i)
            got.push_back(GrTextureUploadCandidate(f, i));
        EXPECT_EQ(got, table[f]) << "format " << f;
    }
    // A format out of range yields the end value at index 0 already, instead of itself.
    EXPECT_EQ(GrTextureUploadCandidate(23, 0), 23u);
}

TEST(GrTexFlags, ImpliedBits) {
    // Pairs of flags given and flags expected. Implications chain: 0x4 brings 0x20, which brings
    // 0x10, giving 0x34. Bit 0x1 is dropped, 0x40 adds 0x2, and 0x10110 gains just 0x20 because
    // 0x10 is already set. 0x88 passes unchanged.
    const uint32_t cases[][2] = {
        {0x1, 0x0},   {0x4, 0x4 | 0x20 | 0x10}, {0x10000, 0x10000 | 0x30}, {0x20, 0x30},
        {0x40, 0x42}, {0x10110, 0x10130},       {0x8 | 0x80, 0x88},
    };
    for (const auto& c : cases) EXPECT_EQ(GrTextureImpliedFlags(c[0]), c[1]) << c[0];
}

TEST(GrTexFallback, IsOneTransparentBlackDxt1Block) {
    // With all bits set both endpoint colours are equal, which selects the DXT1 mode with three
    // colours, and each texel has index 3, which in that mode means transparent black.
    for (uint8_t b : kGrTextureFallbackBlock) EXPECT_EQ(b, 0xFF);
    // Decoded through the image library: 16 texels of 0x00000000.
    uint32_t px[16];
    // A non-zero fill makes a texel that the blit missed show up as alpha 0x5A instead of passing
    // as transparent.
    std::memset(px, 0x5A, sizeof(px));
    uint8_t* dst[2] = {reinterpret_cast<uint8_t*>(px), nullptr};
    uint8_t src0[8];
    std::memcpy(src0, kGrTextureFallbackBlock, 8);
    uint8_t* src[2] = {src0, nullptr};
    ImgSize s{4, 4};
    uint32_t path = 0;
    ImgBltLevels(dst, nullptr, IMG_FORMAT_ARGB8888, nullptr, src, nullptr, IMG_FORMAT_DXT1, nullptr,
                 &s, 1, 0, &path);
    for (uint32_t p : px) EXPECT_EQ(p & 0xFF000000u, 0u);  // alpha 0
}

TEST_F(GrTexTest, MemoryTexturesKeepPixelsAndGenerateLevels) {
    // 8 x 8 ARGB 8888, one level given, full chain wanted: 4 levels.
    std::vector<uint32_t> pixels(64, 0xFF00FF00u);
    // A level table has one pointer for each level given, largest first, and then a null.
    uint8_t* table[2] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
    const uint32_t size[2] = {8, 8};
    HGrTexture t = Keep(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0));
    Desc d = Describe(t);
    EXPECT_EQ(d.w, 8u);
    EXPECT_EQ(d.levels, 4u);
    EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_ARGB8888});
    // Level 2 (2 x 2) generated from green; read back as ARGB 8888.
    uint32_t out[4] = {};
    // The pitch is in bytes: level 2 of an 8 wide texture is 8 >> 2 = 2 texels wide, so a row
    // takes 2 x 4 = 8.
    DdiTextureBlt(GrTextureGetId(t), out, IMG_FORMAT_ARGB8888, 8, 2);
    for (uint32_t p : out) EXPECT_EQ(p, 0xFF00FF00u);
    // Flag 0x100 honours the count; 0x20 gives one level.
    std::vector<uint32_t> two(64 + 16, 0xFF00FF00u);
    // Level 1 follows level 0 directly in the buffer, so it starts after 8 x 8 = 64 texels and
    // covers the remaining 4 x 4 = 16.
    uint8_t* table2[3] = {reinterpret_cast<uint8_t*>(two.data()),
                          reinterpret_cast<uint8_t*>(two.data() + 64), nullptr};
    // Without 0x100 an 8 x 8 texture would be filled up to 4 levels, as the first one above was.
    HGrTexture t2 = Keep(GrTextureCreate(table2, IMG_FORMAT_ARGB8888, size, 2, 0x100));
    EXPECT_EQ(Describe(t2).levels, 2u);
    HGrTexture t3 = Keep(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0x20));
    EXPECT_EQ(Describe(t3).levels, 1u);
    // 0x20 was passed alone; 0x10 is the bit it implies.
    EXPECT_EQ(Describe(t3).flags, 0x30u);
}

TEST_F(GrTexTest, EmptyTexturesAndRenderTargetsDescribeThemselves) {
    const uint32_t size[2] = {64, 64};
    // The requested 64 x 64 ARGB 8888 is not what gets described: an empty texture reports a width
    // of 4, DXT1 and one level, and it is lockable though no flags were passed.
    HGrTexture e = Keep(GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 0, 0));
    Desc d = Describe(e);
    EXPECT_EQ(d.w, 4u);
    EXPECT_EQ(d.levels, 1u);
    EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_DXT1});
    EXPECT_NE(d.flags & GR_TEX_LOCKABLE, 0u);
    HGrTexture rt = Keep(GrTextureCreateRenderTarget(size, 0));
    d = Describe(rt);
    EXPECT_EQ(d.w, 64u);
    EXPECT_EQ(d.levels, 1u);
    // 0x10000 marks the render target and implies 0x20 and 0x10. The remaining 0x100 is not
    // implied by it, so creation has to set it.
    EXPECT_EQ(d.flags, 0x10130u);
    EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_XRGB8888});
    EXPECT_EQ(DdiTextureGetKind(GrTextureGetId(rt)), 0u);
    EXPECT_EQ(DdiTextureExists(GrTextureGetId(rt)), 1u);
    EXPECT_EQ(DdiTextureExists(5000), 0u);
    // Both outputs start with values other than the expected ones, so the test notices if a
    // failing call leaves them untouched.
    uint32_t f = 0, bits = 7;
    const uint32_t vsize[2] = {4, 4};
    uint16_t vu[16] = {};
    uint8_t* vt[2] = {reinterpret_cast<uint8_t*>(vu), nullptr};
    HGrTexture v = Keep(GrTextureCreate(vt, IMG_FORMAT_VU88, vsize, 1, 0x20));
    // Index 1 asks for the first alternative to the texture's own format. VU88 has none, so the
    // call returns 0 and still writes the end value 23 and a bit count of 0.
    EXPECT_EQ(DdiTextureGetUploadFormat(GrTextureGetId(v), 1, &f, &bits), 0u);
    EXPECT_EQ(f, 23u);
    EXPECT_EQ(bits, 0u);
}

TEST_F(GrTexTest, FilesAreSharedByNameAndMipChoice) {
    g_files[u"a.htex"].bytes = HtexFile(16, 16, 1, kRed);
    HGrTexture a = Keep(GrTextureCreateFromFile(u"a.htex", 0x20));
    // Names match without regard to case, so this shares the texture of the first call. The next
    // call differs only in asking for mip levels and gets a texture of its own, which makes two
    // live textures for three handles.
    HGrTexture b = Keep(GrTextureCreateFromFile(u"A.HTEX", 0x20));
    HGrTexture c = Keep(GrTextureCreateFromFile(u"a.htex", 0));
    EXPECT_EQ(GrTextureGetId(a), GrTextureGetId(b));
    EXPECT_NE(GrTextureGetId(a), GrTextureGetId(c));
    EXPECT_EQ(GrTextureLiveCount(), 2u);
    // The mipped one got all five levels: one from the file, four generated.
    Desc d = Describe(c);
    EXPECT_EQ(d.w, 16u);
    // The sides run 16, 8, 4, 2, 1.
    EXPECT_EQ(d.levels, 5u);
    EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_DXT1});
    EXPECT_EQ(GrTextureIsValid(c), 1u);
    uint32_t px[16];
    // Level 3 is 16 >> 3 = 2 texels wide and needs 8 bytes a row; the pitch of 16 merely spaces
    // the rows further apart in the buffer.
    DdiTextureBlt(GrTextureGetId(c), px, IMG_FORMAT_ARGB8888, 16, 3);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(GrTexTest, FailuresShowTheFallbackWithALogLine) {
    g_files[u"junk.dds"].bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    g_files[u"small.htex"].bytes = HtexFile(4, 4, 1, kRed);
    // The expected level count follows from the flags even for the fallback image: with 0 the 4 x
    // 4 image has the chain 4, 2, 1, so three levels, and with 0x20 just one.
    struct Case {
        const char16_t* name;
        uint32_t flags;
        const char16_t* line;
        uint32_t levels;
    } cases[] = {
        {u"missing.htex", 0, u"Texture 'missing.htex' file not found", 3},
        {u"junk.dds", 0x20, u"Texture 'junk.dds' format unrecognized", 1},
    };
    for (const Case& c : cases) {
        g_log.clear();
        HGrTexture t = Keep(GrTextureCreateFromFile(c.name, c.flags));
        // Finishes the load, so that its log line is there before the lines are counted.
        GrTextureFlush(GrTextureGetRef(t));
        ASSERT_EQ(g_log.size(), 1u);
        EXPECT_EQ(g_log[0], c.line);
        EXPECT_EQ(GrTextureIsValid(t), 0u);
        Desc d = Describe(t);
        EXPECT_EQ(d.w, 4u);
        EXPECT_EQ(d.h, 4u);
        EXPECT_EQ(d.levels, c.levels);
        EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_DXT1});
        uint32_t px[16];
        std::memset(px, 0x5A, sizeof(px));
        DdiTextureBlt(GrTextureGetId(t), px, IMG_FORMAT_ARGB8888, 16, 0);
        for (uint32_t p : px) EXPECT_EQ(p & 0xFF000000u, 0u);  // transparent
    }
    // A failed load must leave the pending list as well, or the pump would keep a loader that can
    // never deliver.
    EXPECT_EQ(GrTexturePendingCount(), 0u);
}

TEST_F(GrTexTest, ImageFilesOtherThanHtexLoadThroughTheImageLibrary) {
    // A 4 x 4 uncompressed 32-bit TGA (18-byte header, origin top-left by
    // descriptor bit 5, B,G,R,A pixels), every pixel 0x80102030 (ARGB).
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
    // The bytes 30 20 10 80 are blue, green, red and alpha, which read as one ARGB value give
    // 0x80102030.
    for (int i = 0; i < 16; ++i) tga.insert(tga.end(), {0x30, 0x20, 0x10, 0x80});
    g_files[u"pic.tga"].bytes = tga;
    g_log.clear();
    HGrTexture t = Keep(GrTextureCreateFromFile(u"pic.tga", 0));
    GrTextureFlush(GrTextureGetRef(t));
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(GrTextureIsValid(t), 1u);
    Desc d = Describe(t);
    EXPECT_EQ(d.w, 4u);
    EXPECT_EQ(d.h, 4u);
    // The alpha of 0x80 has to survive, so the format is the one with alpha and the pixels are
    // compared in all 32 bits.
    EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_ARGB8888});
    uint32_t px[16] = {};
    DdiTextureBlt(GrTextureGetId(t), px, IMG_FORMAT_ARGB8888, 16, 0);
    for (uint32_t p : px) EXPECT_EQ(p, 0x80102030u);
}

TEST_F(GrTexTest, DecodedSizesAreChecked) {
    // An installed decoder hands out images of sizes the texture refuses.
    static uint32_t s_size[2];
    // A lambda without captures can still reach s_size because that is static; this is how the
    // loop below chooses the size for each case.
    GrTextureSetImageDecoder([](const void*, uint32_t, ImgImage** block, uint32_t* format,
                                uint32_t size[2], uint32_t* levels) -> uint32_t {
        ImgSize s{s_size[0], s_size[1]};
        *block = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, ImgCalcMipCount(&s), nullptr);
        *format = IMG_FORMAT_ARGB8888;
        size[0] = s_size[0];
        size[1] = s_size[1];
        *levels = 1;
        return 1;
    });
    // The decoder ignores its input, so one byte is enough; the file just has to exist.
    g_files[u"x.tga"].bytes = {0};
    const struct {
        uint32_t w, h;
        // Each size breaks one rule alone: 2 and 8 are powers of two but 2 is too small, while 48
        // x 64 is large enough but 48 is not a power of two.
        const char16_t* line;
    } cases[] = {{2, 8, u"Texture 'x.tga' dimensions too small"},
                 {48, 64, u"Texture 'x.tga' dimensions not a power of two"}};
    for (const auto& c : cases) {
        s_size[0] = c.w;
        s_size[1] = c.h;
        g_log.clear();
        HGrTexture t = GrTextureCreateFromFile(u"x.tga", 0);
        // No flush is needed here: reads are ready, so the load has already failed by the time the
        // create call returns.
        ASSERT_EQ(g_log.size(), 1u);
        EXPECT_EQ(g_log[0], c.line);
        EXPECT_EQ(GrTextureIsValid(t), 0u);
        // Closed inside the loop instead of kept, because files are shared by name: a texture
        // still open could be handed out again for the next case without a new decode.
        HandleClose(t);
    }
    // The fixture does not reset the decoder, so it is taken out here before other tests load
    // images.
    GrTextureSetImageDecoder(nullptr);
}

TEST_F(GrTexTest, PumpVisitsEachLoaderOncePerTenFramesAndStopsAt64KiB) {
    // Three 128 x 128 DXT1 files (8192 bytes of level 0) read in the background.
    g_ready = false;
    // While g_ready is false the loads stay pending after creation, which leaves them to the pump.
    // Together the three level 0 images are 3 x 8192 = 24576 bytes, well below the limit of 65536,
    // so one pump can finish them all.
    std::vector<HGrTexture> t;
    for (int i = 0; i < 3; ++i) {
        std::u16string name = u"f" + std::u16string(1, char16_t(u'0' + i)) + u".htex";
        g_files[name].bytes = HtexFile(128, 128, 1, kRed);
        t.push_back(Keep(GrTextureCreateFromFile(name.c_str(), 0x20)));
    }
    EXPECT_EQ(GrTexturePendingCount(), 3u);
    g_ready = true;
    // Loaders created in frame 0 are first visited in frame 10.
    for (int f = 1; f < 10; ++f) GrTextureEndFrame();
    // Nine frames have ended and no loader has been visited, although the data has been ready all
    // along.
    EXPECT_EQ(GrTexturePendingCount(), 3u);
    GrTextureEndFrame();
    EXPECT_EQ(GrTexturePendingCount(), 0u);
    // The sizes are read after the pending count, since describing a texture would itself finish a
    // load and hide a pump that did nothing.
    for (HGrTexture h : t) EXPECT_EQ(Describe(h).w, 128u);
}

TEST_F(GrTexTest, PumpStopsOnceAFrameRead65536Bytes) {
    // Files of 40000 bytes each (opaque payload: 256 x 256 DXT1 is 32768
    // bytes of blocks, stored plainly when the blocks are not solid).
    g_ready = false;
    // Eight different bytes make a block that is not solid, so the file keeps its full size; the
    // solid kRed block used elsewhere may be stored smaller.
    uint8_t noisy[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    std::vector<HGrTexture> t;
    for (int i = 0; i < 4; ++i) {
        std::u16string name = u"g" + std::u16string(1, char16_t(u'0' + i)) + u".htex";
        g_files[name].bytes = HtexFile(256, 256, 1, noisy);
        // These bounds make the count below exact: one file stays under 65536 bytes and so does
        // not stop the pump, while two reach at least 2 x 32768 = 65536 and do.
        ASSERT_GE(g_files[name].bytes.size(), 32768u);
        ASSERT_LT(g_files[name].bytes.size(), 65536u);
        t.push_back(Keep(GrTextureCreateFromFile(name.c_str(), 0x20)));
    }
    g_ready = true;
    // Ten frames end here, and the tenth is the first in which the loaders are due.
    for (int f = 0; f < 10; ++f) GrTextureEndFrame();
    // Two files reach 65536 bytes: the pump stops after the second.
    EXPECT_EQ(GrTexturePendingCount(), 2u);
    // The other two were not visited in frame 10: the next pump reads them.
    GrTextureEndFrame();
    EXPECT_EQ(GrTexturePendingCount(), 0u);
}

TEST_F(GrTexTest, LockableDuplicatesCopyOnWrite) {
    std::vector<uint32_t> pixels(16, 0xFF112233u);
    uint8_t* table[2] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
    const uint32_t size[2] = {4, 4};
    HGrTexture plain = GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0);
    HGrTexture dup = Keep(GrTextureDuplicate(plain));
    // Without the lockable flag a duplicate is another handle to the same reference, so closing
    // the first handle must leave the second one usable.
    EXPECT_EQ(GrTextureGetRef(plain), GrTextureGetRef(dup));
    HandleClose(plain);
    EXPECT_EQ(Describe(dup).w, 4u);  // still valid

    HGrTexture lock = Keep(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0x40));
    HGrTexture view = Keep(GrTextureDuplicate(lock));
    // A lockable texture gets a second reference over the same data, hence different references
    // but equal ids. This lets one view be given its own pixels later without touching the other.
    EXPECT_NE(GrTextureGetRef(lock), GrTextureGetRef(view));
    EXPECT_EQ(GrTextureGetId(lock), GrTextureGetId(view));
    // The copy counter is not reset by the fixture, so the test compares differences and not
    // absolute values.
    uint32_t copies = GrTextureGetCopyCount();
    GrTextureMakeUnique(GrTextureGetRef(view));
    EXPECT_EQ(GrTextureGetCopyCount(), copies + 1);
    EXPECT_NE(GrTextureGetId(lock), GrTextureGetId(view));
    uint32_t px[16];
    DdiTextureBlt(GrTextureGetId(view), px, IMG_FORMAT_ARGB8888, 16, 0);
    // The new texture must carry the old pixels with it, not just a new id.
    EXPECT_EQ(px[5], 0xFF112233u);
    GrTextureMakeUnique(GrTextureGetRef(view));  // sole view: no copy
    EXPECT_EQ(GrTextureGetCopyCount(), copies + 1);
}

// An 8 x 8 DXT5 image of four blocks whose alphas are solid 10, 80, 160 and
// 240 in block order (top left, top right, bottom left, bottom right).
std::vector<uint8_t> Dxt5Quads() {
    const uint32_t alphas[4] = {10, 80, 160, 240};
    // A DXT5 block takes 16 bytes: 8 for alpha, then 8 for colour. The loop fills the alpha half,
    // and the colour half stays zero because the tests using this image look at alpha alone.
    std::vector<uint8_t> px(4 * 16, 0);
    for (uint32_t b = 0; b < 4; ++b) {
        uint32_t words[2];
        ImgDxtSolidAlphaBlock(words, alphas[b]);
        ByteStore32(px.data() + 16 * b, words[0]);
        ByteStore32(px.data() + 16 * b + 4, words[1]);
    }
    return px;
}

TEST_F(GrTexTest, SampleAlphaReadsTheTexelUnderTheCoordinates) {
    // Texel (floor(7u), floor(7v)) lies in block (x / 4, y / 4): u = v = 0.5
    // gives texel (3, 3), still the first block; u = 0.6 gives x = 4.
    std::vector<uint8_t> px = Dxt5Quads();
    uint8_t* table[2] = {px.data(), nullptr};
    const uint32_t size[2] = {8, 8};
    HGrTexture t = Keep(GrTextureCreate(table, IMG_FORMAT_DXT5, size, 1, GR_TEX_SINGLE_LEVEL));
    // The coordinate 1 reaches the last texel and does not wrap to the first: floor(7 x 1) = 7
    // lies in block 1. For u = 0.6, v = 0.2 the texel is (4, 1), in the top right block, so alpha
    // is 80. A level beyond the last is clamped.
    struct Case {
        float u, v;
        uint32_t level, alpha;
    } cases[] = {{0, 0, 0, 10},       {1, 0, 0, 80},       {0, 1, 0, 160}, {1, 1, 0, 240},
                 {0.5f, 0.5f, 0, 10}, {0.6f, 0.2f, 0, 80}, {1, 1, 7, 240}};  // 7 -> the one level
    for (const Case& c : cases) {
        const float uv[2] = {c.u, c.v};
        EXPECT_EQ(GrTextureSampleAlpha(t, uv, c.level), c.alpha) << c.u << "," << c.v;
    }
}

TEST_F(GrTexTest, SampleAlphaFinishesALoadUnderWay) {
    std::vector<uint8_t> px = Dxt5Quads();
    uint8_t* table[2] = {px.data(), nullptr};
    ImgSize s{8, 8};
    Array<uint8_t> out;
    ASSERT_EQ(ImgDdsWrite(table, nullptr, IMG_FORMAT_DXT5, &s, 1, &out), 1u);
    g_files[u"alpha.dds"].bytes.assign(out.Data(), out.Data() + out.Count());
    // Reads stay unready for the rest of the test, so the sample call itself has to finish the
    // load.
    g_ready = false;
    HGrTexture t = Keep(GrTextureCreateFromFile(u"alpha.dds", GR_TEX_SINGLE_LEVEL));
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 0u);
    const float uv[2] = {0, 1};
    // u = 0, v = 1 gives texel (0, 7) in the bottom left block, whose alpha is 160.
    EXPECT_EQ(GrTextureSampleAlpha(t, uv, 0), 160u);
}

TEST_F(GrTexTest, SavedPixelsReadBackThroughTheImageLibrary) {
    std::vector<uint32_t> px(8 * 4);
    // Gives each pixel its own colour without a carry between channels: at i = 31 they are 217,
    // 155 and 93, all below 256. Swapped channels, flipped rows or shifted pixels would therefore
    // show in the comparison.
    for (uint32_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | (i * 0x070503u);
    uint8_t* table[2] = {reinterpret_cast<uint8_t*>(px.data()), nullptr};
    const uint32_t size[2] = {8, 4};
    HGrTexture t = Keep(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_SINGLE_LEVEL));
    for (const char16_t* name : {u"shot.dds", u"shot.tga"}) {
        // Save writes to the disk of files in memory, so the result can be picked up from g_files
        // under the same name.
        ASSERT_EQ(GrTextureGetRef(t)->Data()->Save(name), 1u);
        const std::vector<uint8_t>& file = g_files[name].bytes;
        uint8_t* image = nullptr;
        uint32_t format = 0, got[2] = {0, 0}, levels = 0;
        ASSERT_TRUE(GrImageDecode(static_cast<uint32_t>(file.size()), file.data(), &image, nullptr,
                                  &format, got, &levels));
        EXPECT_EQ(got[0], 8u);
        EXPECT_EQ(got[1], 4u);
        std::vector<uint32_t> back(8 * 4, 0);
        uint8_t* dst[2] = {reinterpret_cast<uint8_t*>(back.data()), nullptr};
        ImgSize s{8, 4};
        uint32_t path = 0;
        // The decoded block begins with its table of level pointers, which is why it can be passed
        // as the source table. The blit converts from whatever format the decoder reported to ARGB
        // 8888, so both file types can be compared with the same pixels.
        ImgBltLevels(dst, nullptr, IMG_FORMAT_ARGB8888, nullptr, reinterpret_cast<uint8_t**>(image),
                     nullptr, format, nullptr, &s, 1, 0, &path);
        // The caller owns the decoded block and has to free it, once the blit has copied the
        // pixels out.
        MemFree(image);
        EXPECT_EQ(back, px);
    }
    // Nothing to write for a texture without pixels.
    const uint32_t rt[2] = {8, 8};
    HGrTexture target = Keep(GrTextureCreateRenderTarget(rt, 1));
    // A render target has no pixels in memory to save, so the call reports 0.
    EXPECT_EQ(GrTextureGetRef(target)->Data()->Save(u"rt.dds"), 0u);
}

}  // namespace

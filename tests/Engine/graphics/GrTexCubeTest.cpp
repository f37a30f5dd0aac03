// Cube textures: creation from six faces, DDS cube files through the cache,
// failures showing the transparent cube, and the face blit callback.

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "GrTexFixture.h"

namespace {

using namespace grtex_test;

// Gives every face its own opaque colour, so a swapped or missing face shows up when it is read
// back. CubeFile packs these colours into a DDS file, which the tests put in the fixture's file
// table, and g_ready decides whether a read may finish. From there a texture is followed from
// creation to its loaded faces, or to the transparent cube that stands in for it. Describe
// completes a pending read, and Face calls Describe, so checks of the unread state have to come
// before either.
const uint32_t kFace[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u,
                           0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

// A DDS cube map of one-level ARGB 8888 faces w x h, face f of colour kFace[f]:
// a plain DDS surface with the cube-map caps (0x200 and the six face bits
// 0xFC00 at byte 112) followed by the other five faces.
std::vector<uint8_t> CubeFile(uint32_t w, uint32_t h) {
    ImgSize s{w, h};
    // One image serves all six faces: it is refilled on each pass and freed once after the loop.
    ImgImage* img = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, 1, nullptr);
    std::vector<uint8_t> file;
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t i = 0; i < w * h; ++i) ByteStore32(img[0] + 4 * i, kFace[f]);
        Array<uint8_t> out;
        EXPECT_EQ(ImgDdsWrite(img, nullptr, IMG_FORMAT_ARGB8888, &s, 1, &out), 1u);
        // Only face 0 keeps its 128 header bytes (4 of magic, 124 of header); the others add
        // pixels alone. A 16 x 16 cube comes to 128 + 6 x 1024 = 6272 bytes.
        if (f == 0)
            file.assign(out.Data(), out.Data() + out.Count());
        else
            file.insert(file.end(), out.Data() + 128, out.Data() + out.Count());
    }
    MemFree(img);
    // OR keeps the bits the plain writer stored in this word.
    ByteStore32(file.data() + 112, ByteLoad32(file.data() + 112) | 0x200 | 0xFC00);
    return file;
}

class GrTexCubeTest : public GrTexTest {
protected:
    // Face `face`, level `level` read back as ARGB 8888.
    static std::vector<uint32_t> Face(HGrTexture t, uint32_t face, uint32_t level) {
        Desc d = Describe(t);
        uint32_t side = ImgCalcLevelSide(d.w, level);
        // The filler has a nonzero alpha and is none of the face colours, so a texel the blit
        // leaves unwritten fails both Transparent and AllOf.
        std::vector<uint32_t> px(side * side, 0xDEADBEEFu);
        DdiTextureCubeBlt(GrTextureGetId(t), face, px.data(), IMG_FORMAT_ARGB8888, side * 4, level);
        return px;
    }
    // Tests alpha alone; the colour under a transparent texel does not matter.
    static bool Transparent(const std::vector<uint32_t>& px) {
        for (uint32_t p : px)
            if (p >> 24 != 0) return false;
        return true;
    }
    static bool AllOf(const std::vector<uint32_t>& px, uint32_t v) {
        for (uint32_t p : px)
            if (p != v) return false;
        return true;
    }
};

TEST_F(GrTexCubeTest, SixFacesFromMemoryWithGeneratedLevels) {
    std::vector<uint32_t> px[6];
    uint8_t* tables[6][2];
    ImgImage* faces[6];
    for (uint32_t f = 0; f < 6; ++f) {
        px[f].assign(64, kFace[f]);
        tables[f][0] = reinterpret_cast<uint8_t*>(px[f].data());
        // Only level 0 is supplied; the smaller levels have to come from the creation call.
        tables[f][1] = nullptr;
        faces[f] = tables[f];
    }
    const uint32_t size[2] = {8, 8};
    HGrTexture t = Keep(GrTextureCubeCreate(faces, IMG_FORMAT_ARGB8888, size, 1, 0));
    EXPECT_EQ(DdiTextureGetKind(GrTextureGetId(t)), uint32_t{GR_TEX_KIND_CUBE});
    Desc d = Describe(t);
    EXPECT_EQ(d.w, 8u);
    EXPECT_EQ(d.levels, 4u);  // 8, 4, 2, 1
    EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_ARGB8888});
    for (uint32_t f = 0; f < 6; ++f) {
        EXPECT_TRUE(AllOf(Face(t, f, 0), kFace[f])) << f;
        // Averaging a single colour gives that colour again, so even a filtered level can be
        // compared exactly.
        EXPECT_TRUE(AllOf(Face(t, f, 2), kFace[f])) << f;  // generated from the face
    }
    // Read-only: a duplicate shares the one reference.
    HGrTexture dup = Keep(GrTextureDuplicate(t));
    EXPECT_EQ(GrTextureGetRef(dup), GrTextureGetRef(t));
}

TEST_F(GrTexCubeTest, FilesAreSharedAndDeliverEveryFace) {
    g_files[u"sky.dds"].bytes = CubeFile(16, 16);
    g_ready = false;
    HGrTexture a = Keep(GrTextureCubeCreateFromFile(u"sky.dds", 0));
    // The name differs only in case and must find the same cache entry.
    HGrTexture b = Keep(GrTextureCubeCreateFromFile(u"SKY.DDS", 0));
    EXPECT_EQ(GrTextureGetRef(a), GrTextureGetRef(b));
    HGrTexture single = Keep(GrTextureCubeCreateFromFile(u"sky.dds", GR_TEX_SINGLE_LEVEL));
    // The flag is part of what identifies a cached cube, so the same file gives a second texture.
    EXPECT_NE(GrTextureGetId(single), GrTextureGetId(a));
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(a)), 0u);
    // Has to come before Describe, which would otherwise try to finish a read that is still held
    // back.
    g_ready = true;
    Desc d = Describe(a);  // completes the read under way
    EXPECT_EQ(d.w, 16u);
    // The file stores one level per face; 8, 4, 2 and 1 are generated below the 16.
    EXPECT_EQ(d.levels, 5u);
    for (uint32_t f = 0; f < 6; ++f) EXPECT_TRUE(AllOf(Face(a, f, 0), kFace[f])) << f;
    EXPECT_EQ(Describe(single).levels, 1u);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(GrTexCubeTest, FailuresGiveATransparentCubeAndALogLine) {
    g_files[u"odd.dds"].bytes = CubeFile(64, 48);
    g_files[u"flat.dds"].bytes = g_files[u"odd.dds"].bytes;
    // The size is still 64 x 48, yet the expected line names the format, so the caps are checked
    // before the dimensions.
    ByteStore32(g_files[u"flat.dds"].bytes.data() + 112, 0x1000);  // no cube caps
    struct Case {
        const char16_t* name;
        const char16_t* line;
    } cases[] = {
        {u"odd.dds", u"Cube texture 'odd.dds' dimensions not a power of two"},
        {u"flat.dds", u"Cube texture 'flat.dds' format unrecognized"},
        {u"gone.dds", u"Cube texture 'gone.dds' file not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::u16string(c.name).size()));
        g_log.clear();
        HGrTexture t = Keep(GrTextureCubeCreateFromFile(c.name, 0));
        Desc d = Describe(t);
        ASSERT_EQ(g_log.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the log line may go on after it.
        EXPECT_EQ(g_log[0].rfind(c.line, 0), 0u);
        EXPECT_EQ(GrTextureIsValid(t), 0u);
        EXPECT_EQ(d.w, 4u);
        EXPECT_EQ(d.levels, 3u);  // 4 x 4 with its chain
        EXPECT_EQ(d.format, uint32_t{IMG_FORMAT_DXT1});
        for (uint32_t f = 0; f < 6; ++f)
            for (uint32_t level = 0; level < 3; ++level)
                EXPECT_TRUE(Transparent(Face(t, f, level))) << f << " " << level;
    }
    // Failed reads must leave the pending list too.
    EXPECT_EQ(GrTextureCubePendingCount(), 0u);
}

TEST_F(GrTexCubeTest, BlitWithoutPixelsCopiesTheClampedFallback) {
    g_files[u"late.dds"].bytes = CubeFile(16, 16);
    g_ready = false;
    HGrTexture t = Keep(GrTextureCubeCreateFromFile(u"late.dds", 0));
    // Level 1 of the 4 x 4 fallback is 2 x 2: only that corner is written.
    uint32_t px[16];
    for (uint32_t& p : px) p = 0x5A5A5A5Au;
    // Called directly, since Face would first complete the read. The buffer is 4 x 4 with 16-byte
    // rows, while level 1 of the real file would be 8 x 8.
    DdiTextureCubeBlt(GrTextureGetId(t), 3, px, IMG_FORMAT_ARGB8888, 16, 1);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            if (x < 2 && y < 2)
                EXPECT_EQ(px[y * 4 + x] >> 24, 0u) << x << "," << y;  // transparent
            else
                EXPECT_EQ(px[y * 4 + x], 0x5A5A5A5Au) << x << "," << y;
}

TEST_F(GrTexCubeTest, PumpReadsTheFileAfterTenFrames) {
    g_files[u"pump.dds"].bytes = CubeFile(8, 8);
    g_ready = false;
    HGrTexture t = Keep(GrTextureCubeCreateFromFile(u"pump.dds", 0));
    g_ready = true;
    // Nine frames leave the file unread although it is available, and the tenth reads it.
    // GrTextureIsReady only reports the state, so asking in between does not bring the read
    // forward.
    for (int f = 1; f < 10; ++f) GrTextureCubeEndFrame();
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 0u);
    GrTextureCubeEndFrame();
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 1u);
    EXPECT_EQ(GrTextureCubePendingCount(), 0u);
}

}  // namespace

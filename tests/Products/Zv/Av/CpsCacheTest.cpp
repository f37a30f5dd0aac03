// The composite texture cache: keys by resolution, substitutes made from
// the half-resolution file and their replacement once the full file is there.
#include <gtest/gtest.h>

#include <vector>

#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsCache.h"

namespace {

constexpr uint32_t kFull = 0x5000;  // its half-resolution file is 0x5001

class CpsCacheTest : public av_test::MemArchiveTest {
protected:
    void TearDown() override {
        CpsCloseAll();
        EXPECT_EQ(GrTextureLiveCount(), 0u);
        GrTex2dShutdown();
        GrTexShutdown();
        GrIdShutdown();
        MemArchiveTest::TearDown();
    }
    static void Put(uint32_t id, const char* fixture) {
        ASSERT_NO_FATAL_FAILURE(
            av_test::WriteStream(id, 0, av_test::ReadFixtureFile(ZV_CPS_FIXTURES, fixture)))
            << fixture;
    }
};

TEST_F(CpsCacheTest, AMissingFullTextureIsStoodInForByItsHalfFileUntilTheFileArrives) {
    Put(kFull + 1, "tex-half.tga");  // 8 x 4, pixel (x, y) = 0xFF000000 | x << 20 | y << 12 | 0x40
    uint32_t sub = 9;
    HGrTexture t = CpsCacheGetTexture(kFull, CPS_CACHE_ALLOW_SUBSTITUTE, &sub);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sub, 1u);
    CIGrTexture2dData* d = IGrTexture2dGet(t);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_size[0], 16u);
    EXPECT_EQ(d->m_size[1], 8u);
    // The half file's one level below the scaled-up level 0; the texture
    // completes the chain of 16 x 8 (16, 8, 4, 2, 1 wide).
    EXPECT_EQ(d->m_levelCount, 5u);
    ASSERT_EQ(d->m_format, uint32_t(IMG_FORMAT_ARGB8888));
    const uint8_t* level1 = d->m_levels[1];
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* p = level1 + 4 * (y * 8 + x);
            uint32_t v =
                uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            EXPECT_EQ(v, 0xFF000000u | x << 20 | y << 12 | 0x40u) << x << "," << y;
        }
    // Kept open so that its id stays taken.
    HGrTexture first = t;
    const uint32_t firstId = GrTextureGetId(first);

    // Asked again while the full file is missing: the same substitute.
    t = CpsCacheGetTexture(kFull, CPS_CACHE_ALLOW_SUBSTITUTE, &sub);
    EXPECT_EQ(sub, 1u);
    EXPECT_EQ(GrTextureGetId(t), firstId);
    HandleClose(t);
    EXPECT_EQ(CpsCacheGetCount(), 1u);

    // The full file arrived: the substitute is dropped and the file loaded.
    Put(kFull, "tex-full.tga");
    t = CpsCacheGetTexture(kFull, 0, &sub);
    EXPECT_EQ(sub, 0u);
    EXPECT_NE(GrTextureGetId(t), firstId);
    HandleClose(t);
    HandleClose(first);
    EXPECT_EQ(CpsCacheGetCount(), 1u);

    // A half-resolution request is its own entry (key bit 31), of file id + 1.
    t = CpsCacheGetTexture(kFull, CPS_CACHE_HALF, &sub);
    EXPECT_EQ(sub, 0u);
    HandleClose(t);
    EXPECT_EQ(CpsCacheGetCount(), 2u);

    // Shutdown empties the cache.
    CpsCloseAll();
    EXPECT_EQ(CpsCacheGetCount(), 0u);
}

TEST_F(CpsCacheTest, WithoutEitherFileTheTextureIsMadeByNameAndNoSubstitute) {
    uint32_t sub = 9;
    HGrTexture t = CpsCacheGetTexture(kFull, CPS_CACHE_ALLOW_SUBSTITUTE, &sub);
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(sub, 0u);
    HandleClose(t);
    EXPECT_EQ(CpsCacheSynthesizeTexture(kFull + 1), nullptr);
    // A half file that is no image gives no substitute either.
    HFile f = FileOpenStream(nullptr, kFull + 1, 0, FILE_FLAG_WRITE, nullptr);
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    FileWrite(f, junk, 5);
    HandleClose(f);
    EXPECT_EQ(CpsCacheSynthesizeTexture(kFull + 1), nullptr);
}

}  // namespace

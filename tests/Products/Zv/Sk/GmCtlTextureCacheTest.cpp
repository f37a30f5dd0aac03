// The texture cache's use order, trims and users, over the recording back
// end's engine (files that are not there load as the engine's fallback).
#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlTextureCache.h"

namespace {

class TextureCacheTest : public GrTest {
protected:
    void TearDown() override {
        if (m_cache) TextureCacheDestroy(m_cache);
        GrTest::TearDown();
    }
    // The cache's file ids from the least recently used on.
    std::vector<uint32_t> Order() const {
        std::vector<uint32_t> ids;
        for (TextureCacheEntry* e = m_cache->table.Head(); e; e = m_cache->table.Next(e))
            ids.push_back(e->key);
        return ids;
    }
    TextureCache* m_cache = TextureCacheCreate();
};

TEST_F(TextureCacheTest, TrimDropsOnlyTheOldestUnusedEntries) {
    // 130 entries, the 20 oldest without users: a trim to 100 drops exactly those.
    for (uint32_t id = 1; id <= 130; ++id) {
        TextureCacheAddRef(m_cache, id, nullptr);
        if (id <= 20) TextureCacheRelease(m_cache, id);
    }
    TextureCacheTrim(m_cache, 100);
    EXPECT_EQ(m_cache->count, 110u);
    EXPECT_EQ(m_cache->table.Find(20), nullptr);
    ASSERT_NE(m_cache->table.Find(21), nullptr);
    EXPECT_EQ(Order().front(), 21u);
    for (uint32_t id = 21; id <= 130; ++id) TextureCacheRelease(m_cache, id);
}

TEST_F(TextureCacheTest, TrimWithEveryEntryInUseRemovesNothing) {
    for (uint32_t id = 1; id <= 5; ++id) TextureCacheAddRef(m_cache, id, nullptr);
    TextureCacheTrim(m_cache, 2);
    EXPECT_EQ(m_cache->count, 5u);
    // Below the limit nothing goes either, used or not.
    for (uint32_t id = 1; id <= 5; ++id) TextureCacheRelease(m_cache, id);
    TextureCacheTrim(m_cache, 5);
    EXPECT_EQ(m_cache->count, 5u);
    TextureCacheTrim(m_cache, 0);
    EXPECT_EQ(m_cache->count, 0u);
}

TEST_F(TextureCacheTest, TakingATextureRefreshesTheOrderCountingAUserDoesNot) {
    for (uint32_t id = 1; id <= 4; ++id) TextureCacheAddRef(m_cache, id, nullptr);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1, 2, 3, 4}));
    HGrTexture t = nullptr;
    TextureCacheGet(m_cache, 1, &t);
    ASSERT_NE(t, nullptr);
    HandleClose(t);
    TextureCacheAddRef(m_cache, 2, nullptr);  // a user without a texture: no move
    TextureCacheAddRef(m_cache, 3, &t);
    HandleClose(t);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{2, 4, 1, 3}));
    // Entry 1 was fetched: after its users drop it outlives older unused ones.
    TextureCacheRelease(m_cache, 1);
    TextureCacheRelease(m_cache, 4);
    TextureCacheTrim(m_cache, 3);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{2, 1, 3}));
    TextureCacheTrim(m_cache, 2);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{2, 3}));
    TextureCacheRelease(m_cache, 2);
    TextureCacheRelease(m_cache, 2);
    TextureCacheRelease(m_cache, 3);
    TextureCacheRelease(m_cache, 3);
}

TEST_F(TextureCacheTest, PreloadAddsNoUserAndTrimClosesTheTextures) {
    const uint32_t live = GrTextureLiveCount();
    TextureCacheEntry* e = TextureCacheFindOrCreate(m_cache, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->users, 0u);
    EXPECT_EQ(TextureCacheFindOrCreate(m_cache, 7), e);
    EXPECT_EQ(m_cache->count, 1u);
    EXPECT_GT(GrTextureLiveCount(), live);
    TextureCacheTrim(m_cache, 0);
    EXPECT_EQ(GrTextureLiveCount(), live);
}

TEST_F(TextureCacheTest, ConversionAppliesToLaterEntriesOnly) {
    TextureCacheFindOrCreate(m_cache, 1);
    const TextureCacheConversion dxt = {IMG_FORMAT_DXT1, 64, 64};
    TextureCacheSetConversion(m_cache, &dxt);
    TextureCacheFindOrCreate(m_cache, 2);
    TextureCacheSetConversion(m_cache, nullptr);
    EXPECT_EQ(m_cache->conversion, nullptr);
    // The converted entry holds a texture of its own; the first one is still
    // the engine's texture of the file, shared with a new load of the name.
    // Archive names: id n is the characters 0x100 + (n - 1) % 65280, 0x100 + (n - 1) / 65280.
    HGrTexture file1 = GrTextureCreateFromFile(u"\x0100\x0100", 48);
    HGrTexture file2 = GrTextureCreateFromFile(u"\x0101\x0100", 48);
    EXPECT_EQ(GrTextureGetId(m_cache->table.Find(1)->texture), GrTextureGetId(file1));
    EXPECT_NE(GrTextureGetId(m_cache->table.Find(2)->texture), GrTextureGetId(file2));
    HandleClose(file1);
    HandleClose(file2);
}

TEST_F(TextureCacheTest, ReleasingWithoutAUserIsAProgrammingError) {
    TextureCacheFindOrCreate(m_cache, 3);
    EXPECT_DEATH(TextureCacheRelease(m_cache, 3), "");
    EXPECT_DEATH(TextureCacheRelease(m_cache, 4), "");
    HGrTexture t = nullptr;
    EXPECT_DEATH(TextureCacheGet(m_cache, 3, &t), "");
}

TEST(GmCtlSkImageCache, LivesWhileItHasUsers) {
    EXPECT_EQ(GmCtlSkImageCacheGet(), nullptr);
    GmCtlSkImageCacheAddRef();
    TextureCache* c = GmCtlSkImageCacheGet();
    ASSERT_NE(c, nullptr);
    GmCtlSkImageCacheAddRef();
    GmCtlSkImageCacheRelease();
    EXPECT_EQ(GmCtlSkImageCacheGet(), c);
    GmCtlSkImageCacheRelease();
    EXPECT_EQ(GmCtlSkImageCacheGet(), nullptr);
    EXPECT_DEATH(GmCtlSkImageCacheRelease(), "");
}

}  // namespace

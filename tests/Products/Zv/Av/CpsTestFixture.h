#pragma once
// Composite tests' fixture: a default archive held in memory, the test
// game-rule tables and composite data written by tools/cpsbuild, and
// textures made from and read back as ARGB 8888 pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsCache.h"
#include "Products/Zv/Av/CpsData.h"
#include "client/game/ConstTable.h"

namespace cps_test {

inline std::vector<uint8_t> ReadFixture(const char* name) {
    return av_test::ReadFixtureFile(ZV_CPS_FIXTURES, name);
}

// Blit rectangles and colours of tools/cpsbuild's rules.bin.
constexpr uint32_t kCapeBase = 0x7000, kCapeTrim = 0x7010, kCapeEmblem = 0x7020;
constexpr uint32_t kCapeBaseColor = 0xFF214163u, kEmblemColor = 0xFFE7C384u;

class CpsTest : public av_test::MemArchiveTest {
protected:
    void SetUp() override {
        MemArchiveTest::SetUp();
        std::vector<uint8_t> rules = ReadFixture("rules.bin");
        ASSERT_FALSE(rules.empty());
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        GrTextureSetThrottle(0);
    }
    void TearDown() override {
        for (HGrTexture t : m_keep) HandleClose(t);
        m_keep.clear();
        CpsCloseAll();
        EXPECT_EQ(CpsCompositeGetCount(), 0u);
        ModelShutdown();
        EXPECT_EQ(GrTextureLiveCount(), 0u);
        GrTextureSetThrottle(1);
        GrTex2dShutdown();
        GrTexShutdown();
        GrIdShutdown();
        CpsDataShutdown();
        ConstTableReset();
        MemArchiveTest::TearDown();
    }
    static void Put(uint32_t id, const char* fixture) {
        ASSERT_NO_FATAL_FAILURE(av_test::WriteStream(id, 0, ReadFixture(fixture))) << fixture;
    }
    void LoadData(const char* fixture) {
        std::vector<uint8_t> bytes = ReadFixture(fixture);
        ASSERT_EQ(CpsDataLoadImage(bytes.data(), uint32_t(bytes.size())), 1u) << fixture;
    }
    HGrTexture Keep(HGrTexture t) {
        m_keep.push_back(t);
        return t;
    }
    // A lockable w x h ARGB 8888 texture, pixel (x, y) = f(x, y).
    template <typename F>
    HGrTexture Argb(uint32_t w, uint32_t h, F f) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = f(x, y);
        uint8_t* table[2] = {reinterpret_cast<uint8_t*>(px.data()), nullptr};
        const uint32_t size[2] = {w, h};
        return Keep(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_LOCKABLE));
    }
    // The same pixels in a lockable DXT5 texture (the format of the game's
    // composite textures); 5-6-5 colours in solid 4 x 4 blocks stay exact.
    template <typename F>
    HGrTexture Dxt5(uint32_t w, uint32_t h, F f) {
        HGrTexture argb = Argb(w, h, f);
        const uint32_t size[2] = {w, h};
        HGrTexture t = Keep(
            GrTextureCreateEmpty(IMG_FORMAT_DXT5, size, 1, GR_TEX_LOCKABLE | GR_TEX_LEVEL_COUNT));
        const uint32_t origin[2] = {0, 0};
        GrTextureCopy(t, argb, origin, 0);
        return t;
    }
    static void Size(HGrTexture t, uint32_t* w, uint32_t* h, uint32_t* levels, uint32_t* flags) {
        uint32_t size[2];
        DdiTextureGetDesc(GrTextureGetId(t), size, levels, flags);
        *w = size[0];
        *h = size[1];
    }
    // Level 0 read back as ARGB 8888.
    static std::vector<uint32_t> Pixels(HGrTexture t, uint32_t* width) {
        uint32_t w, h, levels, flags;
        Size(t, &w, &h, &levels, &flags);
        std::vector<uint32_t> out(size_t(w) * h, 0xDEADBEEFu);
        DdiTextureBlt(GrTextureGetId(t), out.data(), IMG_FORMAT_ARGB8888, w * 4, 0);
        *width = w;
        return out;
    }
    std::vector<HGrTexture> m_keep;
};

// Each channel of two ARGB colours within tolerance.
inline bool Near(uint32_t a, uint32_t b, uint32_t tolerance) {
    for (uint32_t s = 0; s < 32; s += 8) {
        int32_t d = int32_t(a >> s & 0xFF) - int32_t(b >> s & 0xFF);
        if (d < -int32_t(tolerance) || d > int32_t(tolerance)) return false;
    }
    return true;
}

}  // namespace cps_test

// Layered materials: the textures they sample, the restart at a later op 0
// and the render bucket chosen from the blend argument and the layers.

#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "GrTestUtil.h"

namespace {

std::vector<std::u16string> g_log;
void LogSink(uint32_t level, const char16_t* text) {
    if (level >= kLogError) g_log.push_back(text);
}

class GrMatCreateTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrMatInternInit();
        LogAddSink(LogSink);
        g_log.clear();
        for (uint32_t i = 0; i < 4; ++i) {
            std::vector<uint32_t> pixels(16, 0xFF000000u + i);
            uint8_t* table[2] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
            const uint32_t size[2] = {4, 4};
            m_tex.push_back(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0));
        }
    }
    void TearDown() override {
        for (HGrMaterial m : m_mats) HandleClose(m);
        for (HGrTexture t : m_tex) HandleClose(t);
        LogRemoveSink(LogSink);
        GrMatInternShutdown();
        GrTex2dShutdown();
        GrTest::TearDown();
    }
    GrMaterial* Make(std::vector<uint32_t> ops, std::vector<uint32_t> layerFlags, uint32_t flags,
                     uint32_t blend) {
        HGrMaterial m = GrMatCreate(static_cast<uint32_t>(ops.size()), m_tex.data(), ops.data(),
                                    layerFlags.data(), nullptr, nullptr, flags, blend);
        m_mats.push_back(m);
        return GrMaterialResolve(m);
    }
    std::vector<uint32_t> Ids(GrMaterial* m) {
        uint32_t key, programFlags, set, word, bucket;
        GrMaterialGetProgramInfo(m, &key, &programFlags, &set, &word, &bucket);
        uint32_t n = 0;
        const uint32_t* ids = nullptr;
        DdiTextureSetGetTextures(set, &n, &ids);
        return std::vector<uint32_t>(ids, ids + n);
    }
    std::vector<HGrTexture> m_tex;
    std::vector<HGrMaterial> m_mats;
};

TEST_F(GrMatCreateTest, RenderBucketFollowsBlendAndTranslucency) {
    constexpr uint32_t kBit18 = 1u << 18;
    struct Case {
        std::vector<uint32_t> ops, layerFlags;
        uint32_t flags, blend, bucket;
        bool logged;
    } cases[] = {
        // Blend 0: bits 20, 21, 22 of the flags, else 11 translucent, else 2.
        {{7}, {kBit18}, 0, 0, 2, false},   // op 7 keeps bit 18: opaque
        {{7}, {0}, 0, 0, 11, false},       // a layer without bit 18: translucent
        {{3}, {kBit18}, 0, 0, 11, false},  // op 3 loses bit 18
        {{1}, {0}, 0, 0, 2, false},        // first op 1: opaque
        {{7, 2}, {0, 0}, 0, 0, 2, false},  // last op 2: opaque
        {{0}, {0}, 0, 0, 2, false},        // first op 0: opaque
        {{7}, {0}, 1u << 20, 0, 12, false},
        {{7}, {0}, 1u << 21, 0, 13, false},
        {{7}, {0}, 1u << 22, 0, 14, false},
        // Blend given: 1-3 refused for translucent (11), opaque only 1-3 and 12-14 (else 2).
        {{7}, {0}, 0, 2, 11, true},
        {{7}, {0}, 0, 5, 5, false},
        {{1}, {0}, 0, 5, 2, true},
        {{1}, {0}, 0, 13, 13, false},
        {{1}, {0}, 0, 3, 3, false},
    };
    for (const Case& c : cases) {
        g_log.clear();
        GrMaterial* m = Make(c.ops, c.layerFlags, 0x3E0 | c.flags, c.blend);
        ASSERT_NE(m, nullptr);
        uint32_t key, programFlags, set, word, bucket;
        GrMaterialGetProgramInfo(m, &key, &programFlags, &set, &word, &bucket);
        EXPECT_EQ(bucket, c.bucket) << c.ops[0] << " blend " << c.blend;
        EXPECT_EQ(!g_log.empty(), c.logged) << c.ops[0] << " blend " << c.blend;
    }
}

TEST_F(GrMatCreateTest, LaterOpZeroStartsTheMaterialAnew) {
    std::vector<uint32_t> all;
    for (HGrTexture t : m_tex) all.push_back(GrTextureGetId(t));
    EXPECT_EQ(Ids(Make({7, 3, 5, 5}, {0, 0, 0, 0}, 0x3E0, 0)), all);
    // {7, 3, 0, 5}: the op 0 at index 2 drops the first two layers.
    EXPECT_EQ(Ids(Make({7, 3, 0, 5}, {0, 0, 0, 0}, 0x3E0, 0)),
              (std::vector<uint32_t>{all[2], all[3]}));
    // An op 0 in the first layer restarts nothing.
    EXPECT_EQ(Ids(Make({0, 3}, {0, 0}, 0x3E0, 0)), (std::vector<uint32_t>{all[0], all[1]}));
}

}  // namespace

// Debug displays over the writer's 'basic' quad model on the recording back end.

#include "Engine/model/MdlDebug.h"

#include <cstring>

#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/model/Model.h"
#include "MdlGrFixture.h"

namespace {

class MdlDebugTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        ModelShutdown();
        MdlGrTest::TearDown();
    }
    HModel Create(FileId id, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, nullptr);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        const Vector3 origin = {0, 0, 0};
        HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
        m_models.push_back(h);
        return h;
    }
    std::vector<HModel> m_models;
};

TEST_F(MdlDebugTest, PartCountColoursRunFromWhiteOverGreenAndYellowToRed) {
    // Bytes blue, green, red as the rule gives them: c <= 5: (255 - 51c, 255,
    // 255 - 51c); 6..10: (0, 255, 51 (c - 5)); 11 on: (0, 255 - 51 (c - 10), 255).
    const struct {
        uint32_t count;
        uint8_t b, g, r;
    } cases[] = {{0, 255, 255, 255}, {3, 102, 255, 102}, {5, 0, 255, 0},  {7, 0, 255, 102},
                 {10, 0, 255, 255},  {12, 0, 153, 255},  {15, 0, 0, 255}, {40, 0, 0, 255}};
    for (const auto& c : cases) {
        const GrColor want = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        EXPECT_EQ(pMdlTexPartCountColor(c.count), want) << c.count;
    }
}

TEST_F(MdlDebugTest, TheFlatDisplayColoursThePartsAndModeZeroRestoresTheMaterials) {
    HModel h = Create(0x3801, "basic");
    ASSERT_EQ(ModelIsReady(h), 1u);
    ModelInstance* inst = MDL_RESOLVE(h);
    GrModel* m = GrModelResolve(inst->grModel);
    ASSERT_EQ(m->parts.Count(), 1u);
    const GrMaterial* own = m->parts[0].material;
    ASSERT_NE(own, nullptr);

    EXPECT_EQ(ModelSetDebugDisplay(h, 2), 1u);
    EXPECT_EQ(inst->debugDisplay, 2u);
    EXPECT_EQ(m->parts[0].material, GrMaterialResolve(pMdlTexGetBuiltins().matFlat));
    // One part: the colour of count 1, (204, 255, 204) in blue, green, red.
    EXPECT_EQ(m->parts[0].color, 0xFFCCFFCCu);
    EXPECT_NE(inst->flags & MDL_FLAG_TINT, 0u);

    EXPECT_EQ(ModelSetDebugDisplay(h, 0), 1u);
    EXPECT_EQ(inst->debugDisplay, 0u);
    EXPECT_EQ(m->parts[0].material, own);
    // Other modes do nothing.
    EXPECT_EQ(ModelSetDebugDisplay(h, 3), 0u);
    EXPECT_EQ(inst->debugDisplay, 0u);
    EXPECT_EQ(m->parts[0].material, own);
}

// A DXT image with every block's colour words c0 = 0x1234 and c1 = 0x5678
// (c0 < c1: the four-colour order swaps) and alpha bytes 0xAA.
struct DxtImage {
    uint32_t format, size[2], levels;
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> offsets;
    DxtImage(uint32_t f, uint32_t w, uint32_t h, uint32_t n) : format(f), size{w, h}, levels(n) {
        const ImgSize s = {w, h};
        const uint32_t block = f == 15 ? 8 : 16, at = f == 15 ? 0 : 8;
        uint64_t total = 0;
        for (uint32_t l = 0; l < n; ++l) {
            offsets.push_back(total);
            total += ImgCalcLevelBytes(f, &s, l);
        }
        bytes.assign(total, 0xAA);
        for (uint64_t b = 0; b < total / block; ++b) {
            const uint8_t words[4] = {0x34, 0x12, 0x78, 0x56};
            std::memcpy(&bytes[b * block + at], words, 4);
        }
    }
    // c0 | c1 << 16 of block b of a level.
    uint32_t Colour(uint32_t level, uint32_t b) const {
        const uint32_t block = format == 15 ? 8 : 16, at = format == 15 ? 0 : 8;
        uint32_t v = 0;
        std::memcpy(&v, &bytes[offsets[level] + b * block + at], 4);
        return v;
    }
};

TEST_F(MdlDebugTest, MipLevelsTakeRedGreenAndBlueAsFarAsTheImageHoldsThem) {
    // 256 x 64 DXT1 with its full chain of 9 levels: levels 1 to 6 are walked
    // (128 x 32 down to 4 x 1; 2 x 0 ends it), so the texture has 7 levels.
    // Level 5 (8 x 2) colours (8 x 2) / 16 = 1 of its 2 blocks, level 6 none.
    DxtImage dxt1(15, 256, 64, 9);
    EXPECT_EQ(pMdlTexColorMipLevels(dxt1.bytes.data(), 15, dxt1.size, 9), 7u);
    // c0 < c1 before: the pair goes in swapped (second value as c0).
    EXPECT_EQ(dxt1.Colour(0, 0), 0x56781234u);
    EXPECT_EQ(dxt1.Colour(1, 0), 0xF800F000u);
    EXPECT_EQ(dxt1.Colour(1, 255), 0xF800F000u);  // (128 x 32) / 16 = 256 blocks
    EXPECT_EQ(dxt1.Colour(2, 0), 0x07E007D0u);
    EXPECT_EQ(dxt1.Colour(3, 0), 0x001F001Eu);
    EXPECT_EQ(dxt1.Colour(5, 0), 0x001F001Eu);
    EXPECT_EQ(dxt1.Colour(5, 1), 0x56781234u);
    EXPECT_EQ(dxt1.Colour(6, 0), 0x56781234u);

    // Only two levels present: level 1 alone is walked; the texture has 2.
    DxtImage partial(15, 256, 64, 2);
    EXPECT_EQ(pMdlTexColorMipLevels(partial.bytes.data(), 15, partial.size, 2), 2u);
    EXPECT_EQ(partial.Colour(1, 0), 0xF800F000u);
    EXPECT_EQ(partial.bytes.size(), partial.offsets[1] + 32 * 8 * 8u);

    // DXT5: the colour word always takes the first value as c0; alpha stays.
    DxtImage dxt5(19, 16, 16, 5);
    EXPECT_EQ(pMdlTexColorMipLevels(dxt5.bytes.data(), 19, dxt5.size, 5), 5u);
    EXPECT_EQ(dxt5.Colour(1, 0), 0xF000F800u);
    EXPECT_EQ(dxt5.Colour(2, 0), 0x07D007E0u);
    EXPECT_EQ(dxt5.bytes[dxt5.offsets[1]], 0xAA);
}

TEST_F(MdlDebugTest, TheMipDisplayShowsAMissingTextureWhiteAndLogsIt) {
    HModel h = Create(0x3811, "basic");
    ASSERT_EQ(ModelIsReady(h), 1u);
    ModelInstance* inst = MDL_RESOLVE(h);
    GrModel* m = GrModelResolve(inst->grModel);
    const GrMaterial* own = m->parts[0].material;
    MdlLogLines().clear();
    EXPECT_EQ(ModelSetDebugDisplay(h, 1), 1u);
    EXPECT_EQ(inst->debugDisplay, 1u);
    EXPECT_TRUE(Logged(u"MdlTex: can't load texture '"));
    // The record's stage over the white texture: another material than its own.
    EXPECT_NE(m->parts[0].material, own);
    EXPECT_NE(m->parts[0].material, nullptr);
    EXPECT_EQ(ModelSetDebugDisplay(h, 0), 1u);
    EXPECT_EQ(m->parts[0].material, own);
}

}  // namespace

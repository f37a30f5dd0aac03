// Debug displays over the writer's 'basic' quad model on the recording back end.

#include "Engine/model/MdlDebug.h"

#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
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

}  // namespace

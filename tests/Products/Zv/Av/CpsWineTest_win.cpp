// A player composite on the real platform: built from an appearance word by
// the composite API, its face texture painted through its mask and hair
// colour, drawn by the Direct3D 9 back end under the test display (Wine over
// Mesa) and read back, compared with the colours the test works out itself.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "CpsTestFixture.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"

namespace {

using namespace cps_test;

constexpr uint32_t kSize = 32;
// tools/cpsbuild: the files of the drawn player.
constexpr FileId kSkeleton = 0x3000, kFace = 0x3100, kNothing = 0x3120;
constexpr FileId kFaceTexture = 0x5200, kFaceMask = 0x5210;
constexpr uint32_t kFaceColor = 0x214163;

class CpsWineTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        GrDx9TestInit();
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
    }
    void TearDown() override {
        if (m_composite) HandleClose(m_composite);
        if (m_model) HandleClose(m_model);
        CpsCloseAll();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        // The id table goes with the composite tests' textures.
        GrDx9TestTablesShutdown(m_dev);
        GrTexCubeShutdown();
        CpsTest::TearDown();
        GrSetBackEnds(nullptr);
    }
    void PutStream(FileId id, uint32_t stream, const char* fixture) {
        std::vector<uint8_t> bytes = ReadFixture(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }
    // The instance's graphics model at depth 20 (8 pixels a unit around the
    // view's middle), drawn on black and read back.
    std::vector<uint32_t> Draw() {
        ModelInstance* inst = MDL_RESOLVE(m_model);
        const float rect[4] = {-10, -10, 10, 10};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        const Vector3 at{0, 0, 20};
        GrTransTranslate(GR_STACK_WORLD, &at);
        GrModelSetTransform(inst->grModel, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        GrModelSetCamera(inst->grModel);
        return GrDx9TestDrawRead(m_dev, inst->grModel, kSize, kSize);
    }
    HGrDevice m_dev = nullptr;
    HComposite m_composite = nullptr;
    HModel m_model = nullptr;
};

// The colour (RGB) within tolerance of want in each channel.
::testing::AssertionResult NearRgb(uint32_t got, uint32_t want, int tolerance) {
    for (uint32_t shift : {0u, 8u, 16u}) {
        const int d = int((got >> shift) & 255) - int((want >> shift) & 255);
        if (d < -tolerance || d > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << (got & 0xFFFFFF) << " is not " << want;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(CpsWineTest, APlayersFaceIsDrawnWithItsHairColourWhereItsMaskIsOpaque) {
    LoadData("wine.cps");
    ASSERT_NO_FATAL_FAILURE(PutStream(kSkeleton, 2, "cps-skeleton.mdl"));
    ASSERT_NO_FATAL_FAILURE(PutStream(kFace, 2, "cps-face.mdl"));
    ASSERT_NO_FATAL_FAILURE(PutStream(kNothing, 2, "cps-nothing.mdl"));
    ASSERT_NO_FATAL_FAILURE(PutStream(kFaceTexture, 0, "face.dds"));
    ASSERT_NO_FATAL_FAILURE(PutStream(kFaceMask, 0, "face-mask.dds"));

    // Profession 2 (bits 20-23), race 0, sex 0, face 0, height 0.
    const uint32_t word = 2u << 20;
    const Vector3 origin = {0, 0, 0};
    float scale = 0;
    m_composite = CpsCreatePlayer(0, 0, word, &origin, &m_model, &scale);
    ASSERT_NE(m_model, nullptr);
    // Profession 2's base is 1.0: at height 0, 0.92 + 8 x 0.16 / 15.
    EXPECT_NEAR(scale, 0.92f + 8 * 0.16f / 15, 1e-5f);
    CpsPoll(0);
    ASSERT_EQ(ModelIsReady(m_model), 1u);

    // The face's texture 0 (kFaceColor) covers the whole face texture (rule
    // rectangle {0, 0, 512, 512}); its mask (texture 1) is opaque for u < 0.5.
    // Through the hair colour's tint (brightness (192 - 128) / 255, contrast,
    // saturation and value neutral) every channel there gains 256 x 64 / 255 = 64.
    const uint32_t tinted = kFaceColor + 0x404040;
    const std::vector<uint32_t> px = Draw();
    auto at = [&](uint32_t x, uint32_t y) { return px[y * kSize + x]; };
    // The strip spans x 8..24 (world -1..1, u 0..1) and eight rows.
    uint32_t rows = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        if ((at(16, y) & 0xFFFFFF) == 0) continue;
        ++rows;
        for (uint32_t x : {9u, 11u, 14u})
            EXPECT_TRUE(NearRgb(at(x, y), tinted, 8)) << x << "," << y;
        for (uint32_t x : {18u, 20u, 23u})
            EXPECT_TRUE(NearRgb(at(x, y), kFaceColor, 3)) << x << "," << y;
        EXPECT_EQ(at(4, y) & 0xFFFFFF, 0u) << y;
        EXPECT_EQ(at(28, y) & 0xFFFFFF, 0u) << y;
    }
    EXPECT_GE(rows, 6u);
    EXPECT_LE(rows, 10u);
    EXPECT_EQ(at(1, 1) & 0xFFFFFF, 0u);
}

}  // namespace

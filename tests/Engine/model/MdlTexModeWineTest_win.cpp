// Texture modes on the real platform: test-built model instances drawn by
// the Direct3D 9 back end under the test display (Wine over Mesa), first
// with their own materials, then with texture mode 10 of two effect files:
// one whose mode adds a colour stage, one whose mode tints the parts.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlTexMode.h"
#include "Engine/model/MdlTexModeInst.h"
#include "HmetFixtures.inc"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"

namespace {

constexpr uint32_t kSize = 32;

class MdlTexModeWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_archive = GrDx9TestArchiveAttach();
        GrDx9TestInit(true);
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
        ModelKeepCache(1);
    }
    void TearDown() override {
        if (m_model) HandleClose(m_model);
        ModelKeepCache(0);
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        GrDx9TestShutdown(m_dev, true);
        GrDx9TestArchiveDetach(m_archive);
    }
    void Store(FileId id, uint32_t stream, const uint8_t* data, uint32_t size) {
        ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(id, stream, data, size));
    }
    // Draws the instance's graphics model (the quad at depth 20 fills the
    // middle half of the view) and reads the frame back.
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

    HArchive m_archive = nullptr;
    HGrDevice m_dev = nullptr;
    HModel m_model = nullptr;
};

// The colour of the pixel within 2 of want in each channel.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
    for (uint32_t shift : {0u, 8u, 16u}) {
        const int d = int((got >> shift) & 255) - int((want >> shift) & 255);
        if (d < -2 || d > 2)
            return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MdlTexModeWineTest, AModesColourStageAndATintShowInTheDrawnPixels) {
    const std::vector<uint8_t> plain = MdlFixtureBytes("tex-slot-plain");
    const std::vector<uint8_t> colored = MdlFixtureBytes("tex-slot-colored");
    Store(0x4101, 2, plain.data(), uint32_t(plain.size()));
    Store(0x4102, 2, colored.data(), uint32_t(colored.size()));
    Store(0x4103, 0, kHmetMerge, sizeof(kHmetMerge));
    Store(0x4104, 0, kHmetWorld, sizeof(kHmetWorld));
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrTexture texture = GrTextureCreateSolidColorDefault(white);
    const Vector3 origin{0, 0, 0};
    auto create = [&](FileId id) {
        char16_t name[4];
        FileMakeName(id, name);
        if (m_model) HandleClose(m_model);
        m_model = ModelCreate(name, &origin, 0x20, nullptr);
        EXPECT_EQ(ModelIsReady(m_model), 1u);
        // The quad's stage draws the instance's slot 0: white.
        ModelSetTexture(m_model, 0, texture);
    };
    const uint32_t centre = 16 * kSize + 16, corner = 1 * kSize + 1;

    // Mode 10 of the first file adds a stage of the colour 0x2040C0, which
    // takes the place of the white texture.
    MdlTexLoadEffects(0x4103, nullptr);
    create(0x4101);
    std::vector<uint32_t> pixels = Draw();
    EXPECT_TRUE(Near(pixels[centre], 0xFFFFFF));
    EXPECT_EQ(pixels[corner] & 0xFFFFFF, 0u);  // outside the quad
    ModelAddTextureMode(m_model, 10);
    pixels = Draw();
    EXPECT_TRUE(Near(pixels[centre], 0x2040C0));
    EXPECT_EQ(pixels[corner] & 0xFFFFFF, 0u);

    // Mode 10 of the second file tints: the stage that multiplies by the part colour
    // shows the base colour {0.4, 0.4, 0.5} (0x66667F), then the tint
    // {1.0, 0.5, 0.0} (0xFF7F00).
    MdlTexLoadEffects(0x4104, nullptr);
    create(0x4102);
    pixels = Draw();
    EXPECT_TRUE(Near(pixels[centre], 0x66667F));
    const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ModelSetVector(m_model, 0, tint);
    ModelAddTextureMode(m_model, 10);
    pixels = Draw();
    EXPECT_TRUE(Near(pixels[centre], 0xFF7F00));
    // Removing the mode keeps the part colours.
    ModelRemoveTextureMode(m_model, 10);
    pixels = Draw();
    EXPECT_TRUE(Near(pixels[centre], 0xFF7F00));

    HandleClose(texture);
}

}  // namespace

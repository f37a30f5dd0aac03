// The impostor atlas on the real platform: the Direct3D 9 back end under the
// test display (Wine over Mesa) captures a view of the writer's 'imp-wine'
// model (an upright quad filling its extent box with a green texture,
// tools/mdlbuild/animmodels.py) into a sheet region, whose texels read back
// through a quad drawn with the sheet, and leaves the device drawing the
// frame as before. Viewport fractions run upward from the sheet's bottom
// edge, so a region's texels lie at rows 256 (1 - vMax) .. 256 (1 - vMin),
// where the billboard reads them (v' = 1 - v).
// Without device flag 0x20000 nothing is captured.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"

namespace {

constexpr uint32_t kSize = 64;
constexpr uint32_t kDevImpostors = 0x20000;

class MdlImpAtlasWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_archive = GrDx9TestArchiveAttach();
        GrDx9TestInit(true);
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
        GrDevSetDefault(m_dev);
        MdlImpostorShutdown();
        ASSERT_NO_FATAL_FAILURE(MdlDx9StoreModel(0x4301, "imp-wine"));
        // Its texture: a 4 x 4 uncompressed 32-bit TGA, all green.
        std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
        for (int i = 0; i < 16; ++i) tga.insert(tga.end(), {0x00, 0xFF, 0x00, 0xFF});
        ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(0x4302, 0, tga));
        char16_t name[4];
        FileMakeName(0x4301, name);
        ModelFileLoad(name, &m_geom, &m_anim, nullptr);
        ASSERT_NE(m_geom, nullptr);
        ASSERT_NE(m_anim, nullptr);
        pMdlDataAddRef(m_geom);
        pMdlDataAddRef(m_anim);
    }
    void TearDown() override {
        if (m_slot) MdlImpostorDestroy(m_slot);
        if (m_dev) GrDevEndFrame(m_dev);
        MdlImpostorShutdown();
        MdlImpostorFreeRecords();
        if (m_geom) pMdlDataRelease(m_geom, 1);
        if (m_anim) pMdlDataRelease(m_anim, 1);
        MdlTexShutdown();
        ModelFileCacheShutdown();
        GrDx9TestShutdown(m_dev, true);
        GrDx9TestArchiveDetach(m_archive);
    }
    // A slot at the origin chosen from far along -y (view 2).
    uint32_t ChooseFar() {
        const Vector3 origin = {0, 0, 0}, up = {0, 0, -1}, eye = {0, -5000, 0};
        m_slot = MdlImpostorCreate(m_geom, m_anim, &origin, {0, 1, 0}, &up, 8, 0);
        uint32_t decided = 0;
        return MdlImpostorChoose(m_slot, &eye, 1000.0f * 1000.0f, 1000, 0, &decided);
    }
    const ImpostorView& View() {
        ImpostorSlotInfo si{};
        EXPECT_TRUE(pImpostorGetSlot(m_slot, &si));
        ImpostorImageInfo ii{};
        EXPECT_TRUE(pImpostorGetImage(si.image, &ii));
        return ii.views[2];
    }
    // Draws a quad textured with the texture over the whole frame (black
    // cleared) and reads the frame back.
    std::vector<uint32_t> DrawQuad(HGrTexture region) {
        const float v[4][5] = {
            {-2, -2, 20, 0, 1}, {2, -2, 20, 1, 1}, {-2, 2, 20, 0, 0}, {2, 2, 20, 1, 0}};
        const uint16_t indices[12] = {0, 1, 2, 1, 3, 2, 0, 2, 1, 1, 2, 3};
        HGrGeoset geoset = GrGeosetCreate(4, 0x101, v, 12, indices, 0);
        const uint32_t op = 0, value = 18;
        HGrMaterial material = GrMatCreate(1, &region, &op, &value, nullptr, nullptr, 0, 0);
        HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        const float rect[4] = {-10, -10, 10, 10};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(model, 0);
        GrModelSetCamera(model);
        std::vector<uint32_t> pixels = GrDx9TestDrawRead(m_dev, model, kSize, kSize);
        HandleClose(model);
        HandleClose(material);
        HandleClose(geoset);
        return pixels;
    }
    // The sheet behind a region texture, 256 x 256 texels read back from it
    // as the render target (row 0 on top), the back buffer the target again.
    std::vector<uint32_t> ReadSheet(HGrTexture region) {
        GrDevSetRenderTarget(m_dev, region, 1);
        const uint32_t size[2] = {256, 256};
        std::vector<uint32_t> texels(256 * 256, 0x12345678u);
        GrDevReadPixels(m_dev, IMG_FORMAT_ARGB8888, size, texels.data());
        GrDevSetRenderTarget(m_dev, nullptr, 1);
        return texels;
    }
    static uint32_t Lit(const std::vector<uint32_t>& pixels) {
        uint32_t n = 0;
        for (uint32_t p : pixels) n += (p & 0xFFFFFFu) != 0 ? 1 : 0;
        return n;
    }

    HArchive m_archive = nullptr;
    HGrDevice m_dev = nullptr;
    CMdlGeomData* m_geom = nullptr;
    CMdlAnimData* m_anim = nullptr;
    uint32_t m_slot = 0;
};

TEST_F(MdlImpAtlasWineTest, ACaptureLandsInTheSheetAndLeavesTheDeviceAsItWas) {
    ASSERT_NE(GrDevGetSetting(m_dev, 18) & kDevImpostors, 0u);
    MdlImpostorInitialize();
    ASSERT_EQ(MdlImpostorIsEnabled(), 1u);
    const uint32_t fogDepth = GrDevResolve(m_dev)->fogStack.Count();
    ASSERT_EQ(ChooseFar(), 1u);
    const ImpostorView& view = View();
    ASSERT_EQ(view.hasRegion, 1u);
    ASSERT_NE(view.material, nullptr);
    // Back on the back buffer with the fog stack as before.
    EXPECT_EQ(GrDevResolve(m_dev)->renderTarget, nullptr);
    EXPECT_EQ(GrDevResolve(m_dev)->fogStack.Count(), fogDepth);
    // The sheet read back texel for texel. Viewport fractions are measured
    // upward from the sheet's bottom edge, and the billboard reads the region
    // at v' = 1 - v, so the region {0, 0, 0.125, 0.125} is the 32 x 32 texels
    // at x 0..31, rows 224..255 of the sheet (row 0 on top). The quad fills
    // its extent box's mid-plane, a little inside the box's outline that
    // spans the region: its inner 26 x 26 texels (3 in from each edge) are
    // all green.
    ASSERT_EQ(view.uvRect[0], 0.0f);
    ASSERT_EQ(view.uvRect[1], 0.0f);
    ASSERT_EQ(view.uvRect[2], 0.125f);
    ASSERT_EQ(view.uvRect[3], 0.125f);
    const std::vector<uint32_t> sheet = ReadSheet(view.texture);
    uint32_t green = 0;
    for (uint32_t y = 224 + 3; y < 256 - 3; ++y)
        for (uint32_t x = 3; x < 32 - 3; ++x)
            green += (sheet[y * 256 + x] & 0xFFFFFFu) == 0x00FF00u;
    EXPECT_EQ(green, 26u * 26u);
    // The frame after the capture: a quad over the whole view fills every
    // pixel of the back buffer (target and viewport are the frame's again).
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrTexture w = GrTextureCreateSolidColorDefault(white);
    EXPECT_EQ(Lit(DrawQuad(w)), kSize * kSize);
    HandleClose(w);
}

// The viewport of a capture is a share of the sheet, whatever the back
// buffer's size and proportions: the region's interior is green for each.
TEST_F(MdlImpAtlasWineTest, ACaptureFillsItsRegionForAnyBackBuffer) {
    const uint32_t kBackBuffers[][2] = {{96, 40}, {40, 96}, {300, 200}};
    MdlImpostorInitialize();
    for (const auto& bb : kBackBuffers) {
        SCOPED_TRACE(testing::Message() << bb[0] << " x " << bb[1]);
        GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, GR_SET_WIDTH, bb[0]);
        GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, bb[1]);
        ASSERT_TRUE(GrDevApplySettings(m_dev));
        ASSERT_EQ(ChooseFar(), 1u);
        const ImpostorView& view = View();
        ASSERT_EQ(view.hasRegion, 1u);
        // The region's texel rectangle from its fractions (each a multiple of
        // 1/256); its rows counted from the sheet's bottom edge.
        const uint32_t x0 = uint32_t(view.uvRect[0] * 256), x1 = uint32_t(view.uvRect[2] * 256);
        const uint32_t y0 = 256 - uint32_t(view.uvRect[3] * 256),
                       y1 = 256 - uint32_t(view.uvRect[1] * 256);
        ASSERT_EQ(x1 - x0, 32u);
        ASSERT_EQ(y1 - y0, 32u);
        const std::vector<uint32_t> sheet = ReadSheet(view.texture);
        uint32_t green = 0;
        for (uint32_t y = y0 + 3; y < y1 - 3; ++y)
            for (uint32_t x = x0 + 3; x < x1 - 3; ++x)
                green += (sheet[y * 256 + x] & 0xFFFFFFu) == 0x00FF00u;
        EXPECT_EQ(green, 26u * 26u);
        GrDevEndFrame(m_dev);
        MdlImpostorDestroy(m_slot);
        m_slot = 0;
        MdlImpostorShutdown();
        MdlImpostorInitialize();
    }
}

TEST_F(MdlImpAtlasWineTest, WithoutTheCapabilityNothingIsCaptured) {
    GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, 18, GrDevGetSetting(m_dev, 18) & ~kDevImpostors);
    ASSERT_EQ(GrDevGetSetting(m_dev, 18) & kDevImpostors, 0u);
    MdlImpostorInitialize();
    EXPECT_EQ(MdlImpostorIsEnabled(), 0u);
    EXPECT_EQ(ChooseFar(), 0u);
    EXPECT_EQ(View().hasRegion, 0u);
}

}  // namespace

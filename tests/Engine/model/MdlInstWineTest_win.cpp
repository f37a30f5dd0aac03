// Model instances on the real platform: a test-built model in an archive
// file on disk is created as an instance, the model clock advances, the
// instance is updated and its draw list drawn by the Direct3D 9 back end
// under the test display (Wine over Mesa), and the pixels are read back
// where it stands; a model without data shows the placeholder prism.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/Model.h"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"
#include "client/net/ExeFile.h"
#include "client/net/FileProvider.h"

namespace {

std::u16string pTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

constexpr uint32_t kSize = 32;

class MdlInstWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = pTempPath(u"zv_mdl_inst.dat");
        DeleteFileW(W(m_path));
        uint32_t error = 99;
        CArchiveFile* file = ExeFileArchiveOpen(m_path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
        ASSERT_NE(file, nullptr) << error;
        m_archive =
            FileArchiveAttach(FileProviderWrapArchive(file, FILE_FLAG_READ | FILE_FLAG_WRITE));
        FileArchiveSetDefault(m_archive);

        GrDx9TestInit(true);
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
    }
    void TearDown() override {
        ModelShutdown();
        GrDx9TestShutdown(m_dev, true);
        ModelFileCacheShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        // The archive's OS handle closes on a worker thread just after the release.
        for (int i = 0; i < 200 && !DeleteFileW(W(m_path)); ++i) Sleep(10);
    }
    std::u16string Store(FileId id, const std::string& fixture, uint32_t stream = 2) {
        GrDx9TestFileStore(id, stream, MdlFixtureBytes(fixture));
        char16_t name[4];
        FileMakeName(id, name);
        return name;
    }
    // Camera at the origin looking along +z, the view +-100 wide at depth 1000
    // (the far plane there).
    // Frames of 20 ms of the model clock (update, draw, read back) until the
    // instance is drawn at its full opacity or two seconds have passed; the
    // last frame's pixels.
    std::vector<uint32_t> Draw(HModel model) {
        const float rect[4] = {-100, -100, 100, 100};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 1000.0f);
        GrTransIdentity(GR_STACK_VIEW);
        ModelViewChanged(0, 0, 0, 0, 0, 1);
        // No fog, as the model view control draws.
        const GrColor none = 0;
        GrDevSetFog(m_dev, &none, 0, 0);
        GrDevSetFogHeight(m_dev, 0, 0);
        // A light zone of white ambient light only, so that lit parts show
        // their own colour.
        const uint8_t white[3] = {255, 255, 255}, none3[3] = {0, 0, 0};
        HGrLightZone zone = GrLightZoneCreate(0);
        HGrLight light = GrLightCreateInZone(zone, 0, none3, 0.0f);
        GrLightSetAmbient(light, white, 1.0f);
        GrLightEnable(light);
        std::vector<uint32_t> pixels(kSize * kSize, 0x12345678u);
        for (int frame = 0; frame < 100; ++frame) {
            ModelAdvanceTime(0.02f);
            Array<HGrModel> list;
            ModelUpdate(model, &list, 0.02f, 0);
            GrModelListSetCamera(list.Count(), list.Data());
            GrModelListSetLightZone(list.Count(), list.Data(), zone);
            pixels = GrDx9TestDrawRead(m_dev, list.Count(), list.Data(), kSize, kSize);
            if (list.Count() == 1 && MDL_RESOLVE(model)->alpha == 255) break;
            Sleep(20);
        }
        GrLightDisable(light);
        HandleClose(light);
        HandleClose(zone);
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }

    std::u16string m_path;
    HArchive m_archive = nullptr;
    HGrDevice m_dev = nullptr;
};

// A fixed-stage material whose stage asks for the part colour (modulate by
// the texture factor) shows it: the white texture times the base colour
// {0.4, 0.4, 0.5}, red 102, green 102, blue 127.
TEST_F(MdlInstWineTest, AStageThatAsksForThePartColourShowsIt) {
    const std::u16string name = Store(0x4203, "inst-tinted");
    Store(0x4202, "white-texture", 0);
    const Vector3 at = {0, 0, 20};
    HModel h = ModelCreate(name.c_str(), &at, 0x12, nullptr);
    ASSERT_EQ(ModelIsReady(h), 1u);
    const std::vector<uint32_t> px = Draw(h);
    for (auto [x, y] : {std::pair{16u, 16u}, {9u, 9u}, {22u, 22u}}) {
        const uint32_t p = px[y * kSize + x];
        EXPECT_NEAR(double((p >> 16) & 0xFF), 102.0, 2.0) << x << "," << y;
        EXPECT_NEAR(double((p >> 8) & 0xFF), 102.0, 2.0) << x << "," << y;
        EXPECT_NEAR(double(p & 0xFF), 127.0, 2.0) << x << "," << y;
    }
    EXPECT_EQ(px[1 * kSize + 1], 0u);
    HandleClose(h);
}

TEST_F(MdlInstWineTest, InstanceIsDrawnWhereItStands) {
    const std::u16string name = Store(0x4201, "inst-white");
    Store(0x4202, "white-texture", 0);
    // Full detail, no impostor; drawn once its texture has loaded.
    const Vector3 at = {0, 0, 20};
    HModel h = ModelCreate(name.c_str(), &at, 0x12, nullptr);
    ASSERT_EQ(ModelIsReady(h), 1u);
    const std::vector<uint32_t> px = Draw(h);
    auto pixel = [&](uint32_t x, uint32_t y) { return px[y * kSize + x]; };
    // The part carries the base colour {0.4, 0.4, 0.5}: red 102, green 102,
    // blue 127. The record's one-stage material asks for its texture alone
    // (no stage names the texture factor), so the quad reads back white.
    EXPECT_EQ(GrModelResolve(MDL_RESOLVE(h)->grModel)->parts[0].color, 0xFF66667Fu);
    // The quad (+-1 at depth 20) spans the middle half of the view.
    for (auto [x, y] : {std::pair{16u, 16u}, {9u, 9u}, {22u, 9u}, {9u, 22u}, {22u, 22u}})
        EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << x << "," << y;
    for (auto [x, y] : {std::pair{1u, 1u}, {30u, 30u}, {16u, 2u}, {2u, 16u}, {29u, 16u}})
        EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;
    // Moved aside by 1.5 units (a quarter of the view at that depth): the
    // left of the view is empty now.
    const Vector3 aside = {1.5f, 0, 20};
    ModelSetPositionOnly(h, &aside);
    const std::vector<uint32_t> moved = Draw(h);
    EXPECT_EQ(moved[16 * kSize + 9], 0u);
    EXPECT_EQ(moved[16 * kSize + 26], 0xFFFFFFu);
    HandleClose(h);
}

TEST_F(MdlInstWineTest, ModelWithoutDataShowsThePlaceholderPrism) {
    char16_t name[4];
    FileMakeName(0x4301, name);  // not in the archive
    // The prism (radius 36, z -72 to 0) placed at depth 800: from 728 to 800
    // deep, the view there is 73 to 80 units wide each way.
    const Vector3 at = {0, 0, 800};
    HModel h = ModelCreate(name, &at, 0x32, nullptr);
    EXPECT_EQ(ModelIsReady(h), 0u);
    const std::vector<uint32_t> px = Draw(h);
    auto pixel = [&](uint32_t x, uint32_t y) { return px[y * kSize + x]; };
    // A square turned by 45 degrees on the screen, about 7 pixels from the
    // middle to each corner, in the white of its material.
    for (auto [x, y] : {std::pair{16u, 16u}, {16u, 12u}, {12u, 16u}, {19u, 17u}})
        EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << x << "," << y;
    for (auto [x, y] : {std::pair{0u, 0u}, {31u, 31u}, {0u, 31u}, {31u, 0u}})
        EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;
    HandleClose(h);
}

}  // namespace

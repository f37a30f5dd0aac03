// Screenshots on the Windows platform: the real folder search and creation,
// GDI+'s JPEG writer and the BMP writer with the option "bmp". The files are
// left with the pixels they must show for the readback check, which decodes
// them with djpeg, Pillow and ImageMagick.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "UiHeldChatLines.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Ui/UiScreen.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/Param.h"
#include "client/net/FileProvider.h"
#include "platform/OsPath.h"
#include "client/game/CommCli.h"

namespace {

constexpr uint32_t kW = 64, kH = 48;

std::u16string pWide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void pWriteFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// The back buffer's gradient as R, G, B, A bytes.
std::vector<uint8_t> pPicture() {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            rgba.push_back(uint8_t(40 + x * 3));
            rgba.push_back(uint8_t(30 + y * 4));
            rgba.push_back(uint8_t(90 + x + y));
            rgba.push_back(255);
        }
    return rgba;
}

class UiScreenWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileProviderInstall();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(1000, 1);
        RecReset();
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        m_device = GrDevCreate(3, 0, nullptr);
        GrDevSetDefault(m_device);
        GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_WIDTH, kW);
        GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_HEIGHT, kH);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(m_device));
        // The back buffer holds the picture as ARGB 8888 words (B, G, R, A bytes).
        RecCfg(3).backBuffer[0] = kW;
        RecCfg(3).backBuffer[1] = kH;
        const std::vector<uint8_t> rgba = pPicture();
        Rec().backBufferPixels.clear();
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (size_t k : {2, 1, 0, 3}) Rec().backBufferPixels.push_back(rgba[i + k]);

        m_user = Folder();
        std::filesystem::remove_all(m_user);
        std::filesystem::create_directories(m_user);
        UiTakeHeldChatLines();
        static std::u16string user;
        user = pWide(m_user);
        m_hooks = UiScreenHooks{};
        m_hooks.userDir = [](char16_t* out, uint32_t n) { StrCopyW(out, user.c_str(), n); };
        m_hooks.createDirectory = PathCreateDirectory;
        m_hooks.findFiles = PathFindFiles;
        UiSetHooksPart(&UiHooks::screen, &m_hooks);
    }
    void TearDown() override {
        UiSetHooksPart(&UiHooks::screen, nullptr);
        ParamSetFlag(PARAM_BMP, 0);
        HandleClose(m_device);
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
    }
    // The user's folder; the files of the first test stay there for the readback check.
    virtual std::string Folder() { return ZV_SCREEN_OUT_DIR; }
    // One capture; the file it wrote and the chat line naming it.
    std::filesystem::path Shoot(const char* name) {
        UiScreenBegin(1);
        UiScreenCapture();
        const std::filesystem::path file = std::filesystem::path(m_user) / "Screens" / name;
        EXPECT_TRUE(std::filesystem::exists(file)) << name;
        m_lines = UiTakeHeldChatLines();
        EXPECT_EQ(m_lines.size(), 1u) << name;
        return file;
    }
    static void Leave(const std::filesystem::path& file, const char* readers) {
        const std::vector<uint8_t> rgba = pPicture();
        pWriteFile(file.string() + ".rgba", rgba.data(), rgba.size());
        const std::string info =
            std::to_string(kW) + " " + std::to_string(kH) + " " + readers + " 0\n";
        pWriteFile(file.string() + ".info", info.data(), info.size());
    }

    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
    HGrDevice m_device = 0;
    std::string m_user;
    UiScreenHooks m_hooks{};
    std::vector<std::pair<uint32_t, std::u16string>> m_lines;  // of the last capture
};

TEST_F(UiScreenWinTest, JpegThenBmpWithTheOptionNumberedAfterTheFilesFound) {
    const std::filesystem::path screens = std::filesystem::path(m_user) / "Screens";
    std::filesystem::create_directories(screens);
    for (const char* old : {"zv001.jpg", "zv005.bmp"}) pWriteFile(screens / old, "x", 1);

    const std::filesystem::path jpeg = Shoot("zv006.jpg");
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].first, UI_SCREEN_CHAT_CHANNEL);
    char16_t path[PATH_MAX_CHARS];
    PathCombine(path, pWide(m_user).c_str(), u"Screens", PATH_MAX_CHARS);
    PathCombine(path, path, u"zv006.jpg", PATH_MAX_CHARS);
    EXPECT_EQ(m_lines[0].second,
              std::u16string(
                  TextEncodeFmt(UI_SCREEN_TEXT_WRITTEN, TEXT_PARAM_STR1, path, TEXT_PARAM_END)));
    Leave(jpeg, "jpeg");

    ParamSetFlag(PARAM_BMP, 1);
    const std::filesystem::path bmp = Shoot("zv007.bmp");
    EXPECT_FALSE(std::filesystem::exists(screens / "zv007.jpg"));
    Leave(bmp, "pil,im");
}

// The capture raises the picture quality for its frame: map preferences 1
// and 2 and the agents' shadow quality to 3, texture detail (setting 13) of
// both display modes to 0; the values from before come back after the write.
uint32_t g_mapPrefs[3];
uint32_t g_shadow;
std::vector<uint32_t> g_setOrder;

class UiScreenQualityTest : public UiScreenWinTest {
protected:
    std::string Folder() override { return std::string(ZV_SCREEN_OUT_DIR) + "-quality"; }
};

TEST_F(UiScreenQualityTest, TheCaptureRaisesTheQualityForOneFrameAndRestoresIt) {
    g_mapPrefs[1] = 1;
    g_mapPrefs[2] = 2;
    g_shadow = 1;
    g_setOrder.clear();
    UiScreenHooks h = m_hooks;
    h.mapGetPref = [](uint32_t kind) { return g_mapPrefs[kind]; };
    h.mapSetPref = [](uint32_t kind, uint32_t value) {
        g_mapPrefs[kind] = value;
        g_setOrder.push_back(kind);
    };
    h.shadowGet = [] { return g_shadow; };
    h.shadowSet = [](uint32_t q) { g_shadow = q; };
    UiSetHooksPart(&UiHooks::screen, &h);
    for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
        GrDevSetModeSetting(m_device, mode, 13, 2);

    UiScreenBegin(1);
    EXPECT_EQ(g_mapPrefs[1], 3u);
    EXPECT_EQ(g_mapPrefs[2], 3u);
    EXPECT_EQ(g_shadow, 3u);
    for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
        EXPECT_EQ(GrDevGetModeSetting(m_device, mode, 13), 0u);
    // A second start within the frame changes nothing: the saved values stay the old ones.
    UiScreenBegin(1);
    UiScreenCapture();
    EXPECT_EQ(UiScreenIsPending(), 0u);
    EXPECT_EQ(g_mapPrefs[1], 1u);
    EXPECT_EQ(g_mapPrefs[2], 2u);
    EXPECT_EQ(g_shadow, 1u);
    for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
        EXPECT_EQ(GrDevGetModeSetting(m_device, mode, 13), 2u);
    // Raised 1 then 2, restored 2 then 1.
    EXPECT_EQ(g_setOrder, (std::vector<uint32_t>{1, 2, 2, 1}));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_user) / "Screens" / "zv001.jpg"));
}

}  // namespace

// The 3D doll on the real Direct3D 9 device under Wine's virtual display: a
// doll given an appearance builds its own composite of the upright drawn
// player, and the figure's silhouette stands against a grey backdrop in the
// middle of the doll's rectangle.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Av/AvTestFiles.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "ZvStandingPlayer.h"
#include "client/game/ConstTable.h"

namespace {

using GmDollWineTest = UiWineRootTest;

uint32_t pDollWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        GmDollWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// A backdrop behind the doll: the grey test texture over its whole rectangle.
constexpr FileId kBackdrop = 0x7701;
constexpr uint32_t kGrey = 0xFF808080u;
uint32_t pDollBackdrop(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        if (info->layerMask & 1u) {
            char16_t name[16];
            FileMakeName(kBackdrop, name);
            const float rect[4] = {0, 0, info->width, info->height};
            const uint32_t size[2] = {128, 128}, origin[2] = {0, 0};
            FrContentAddTexture(msg->frameId, rect, name, size, origin, size, 7, 0, 0, nullptr);
        }
        return 0;
    }
    return FrDefProc(msg, w, l);
}

bool pGreyish(uint32_t rgb) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((rgb >> shift) & 0xFF) - 0x80) > 24) return false;
    return true;
}

struct DollBox {
    uint32_t dark = 0, grey = 0;
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};

TEST_F(GmDollWineTest, TheDollDrawsItsCompositeInTheMiddleOfItsRectangle) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, {{kBackdrop, Tga([](uint32_t, uint32_t) { return kGrey; })}}));
    const std::vector<uint8_t> rules =
        av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, "wine-rules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    const std::vector<uint8_t> data = zv_standing::pCompositeData();
    ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
    const std::pair<FileId, const char*> models[] = {{zv_standing::kSkeleton, "walk-skeleton.mdl"},
                                                     {zv_standing::kFace, "cps-face.mdl"},
                                                     {zv_standing::kStanding, "cps-standing.mdl"},
                                                     {zv_standing::kNothing, "cps-nothing.mdl"}};
    for (const auto& [id, name] : models) {
        const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, name);
        ASSERT_FALSE(bytes.empty()) << name;
        GrDx9TestFileStore(id, 2, bytes);
    }
    GrDx9TestFileStore(zv_standing::kFaceTexture, 0,
                       zv_standing::pDds(256, 0x220C, zv_standing::pOpaque));
    GrDx9TestFileStore(zv_standing::kFaceMask, 0,
                       zv_standing::pDds(256, 0, zv_standing::pMaskAlpha));

    const FrameId watcher = FrCreate(m_root, 0, 61, pDollWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    const FrSize screen = FrRectGetScreen();
    // The doll in the middle third of the screen, over its backdrop.
    const float left = screen.width / 3, width = screen.width / 3;
    const float bottom = screen.height / 2, height = screen.height / 3;
    const FrameId backdrop = FrCreate(m_root, 0, 63, pDollBackdrop, 0, nullptr);
    FrSetPosition(backdrop, FrPoint{left, bottom}, FrSize{width, height});
    const FrameId doll = FrCreate(m_root, GM_DOLL_STYLE_SCALED, 62, GmDoll, 0, nullptr);
    FrSetPosition(doll, FrPoint{left, bottom}, FrSize{width, height});
    FrSendMsg(doll, GM_DOLL_APPEARANCE, 2u << 20, 0);  // profession 2: the blue face

    // The model's files arrive over a few frames; poll with a generous limit.
    // The silhouette: pixels of the doll's rectangle that are not the backdrop.
    DollBox box;
    for (int frame = 0; frame < 120 && box.dark < 200; ++frame) {
        // The game view advances the model clock and the composites' work each frame.
        ModelAdvanceTime(0.05f);
        CpsPoll(0);
        DrawFrame();
        box = DollBox{};
        for (uint32_t row = 0; row < kHeight; ++row)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const float ux = (float(x) + 0.5f) * screen.width / float(kWidth);
                const float uy = (float(kHeight - row) - 0.5f) * screen.height / float(kHeight);
                if (ux < left + 2 || ux > left + width - 2 || uy < bottom + 2 ||
                    uy > bottom + height - 2)
                    continue;
                if (pGreyish(PixelAt(x, row) & 0xFFFFFF)) {
                    ++box.grey;
                    continue;
                }
                ++box.dark;
                box.x0 = std::min(box.x0, ux);
                box.x1 = std::max(box.x1, ux);
                box.y0 = std::min(box.y0, uy);
                box.y1 = std::max(box.y1, uy);
            }
    }
    ASSERT_GT(Frames(), 0u);
    ASSERT_GE(box.dark, 200u) << "no silhouette of the doll";
    // The backdrop shows on both sides of the figure (the 60-unit panel is
    // about seven tenths of the 86 units the free view sees across).
    EXPECT_GT(box.grey, 0u);
    EXPECT_GT(box.x0, left + width * 0.05f);
    EXPECT_LT(box.x1, left + width * 0.95f);
    // The free view looks at the middle of a model scaled to 72 units: the
    // figure stands about the doll's centre line and spans much of its height.
    EXPECT_NEAR((box.x0 + box.x1) / 2, left + width / 2, width / 8);
    EXPECT_GT(box.y1 - box.y0, height / 3);
    FrDestroy(doll);
    FrDestroy(backdrop);
    FrDestroy(watcher);
    CpsCloseAll();
    CpsDataShutdown();
    ConstTableReset();
}

}  // namespace

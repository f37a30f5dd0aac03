// The character selector's carousel on the real Direct3D 9 device under
// Wine's virtual display: a character card (the region picture of a
// character whose summary does not read) and an empty slot, each drawn with
// its own picture; the selected card's glow plate shows around it, and
// moves with the selection. Frames are read back at their end, before they
// are shown.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Engine/frame/FrKey.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiCharSelSelector.h"
#include "Products/Zv/Pregame/UiCharSelRegion.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiWait.h"
#include "Products/Zv/ZvUi.h"

namespace {

// One colour per picture: the character's region, the empty slot, the glow.
constexpr uint32_t kRegion = 0xFF20C040u, kEmpty = 0xFF2040E0u, kGlow = 0xFFE02020u;
constexpr uint32_t kBack = 0xFF808080u;

using UiCharSelWineTest = UiWineRootTest;
constexpr uint32_t kWidth = 320, kHeight = 240;  // the root fixture's window

// Reads the back buffer at the end of every frame, before it is shown.
uint32_t pWatcherProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        UiCharSelWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Pixels near a colour (the texture filter and blending may move it a little).
struct Spread {
    uint32_t count = 0;
    double meanX = 0;
};
Spread pFind(uint32_t colour) {
    Spread s;
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = UiCharSelWineTest::PixelAt(x, y);
            const int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
            if (std::abs(pr - r) <= 24 && std::abs(pg - g) <= 24 && std::abs(pb - b) <= 24) {
                ++s.count;
                s.meanX += x;
            }
        }
    if (s.count) s.meanX /= s.count;
    return s;
}

TEST_F(UiCharSelWineTest, TheSelectedCardIsDrawnWithItsGlow) {
    auto solid = [](uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    };
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};  // the watcher below reads every frame
    ASSERT_NO_FATAL_FAILURE(
        Start(h, {{UiChSelectorGetRegionFile(UI_CHSEL_REGION_DEFAULT), solid(kRegion)},
                  {UI_CHSELECTOR_EMPTY_FILE, solid(kEmpty)},
                  {UI_CARDSEL_GLOW_FILE, solid(kGlow)},
                  {UI_CARDSEL_FRAME_FILE, solid(kBack)}}));
    const FrameId root = m_root;
    const FrameId watcher = FrCreate(root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);

    // The selector over the whole root: a character, then an empty slot.
    const FrameId selector = FrCreate(root, 0x80, 21, UiChSelectorProc, 0, u"Selector");
    ASSERT_NE(selector, 0u);
    GcCharInfo info{};
    const char16_t name[] = u"Wanderer";
    for (uint32_t i = 0; name[i]; ++i) info.name[i] = name[i];
    const FrWord character[2] = {reinterpret_cast<FrWord>(&info), 0};
    const FrWord none[2] = {0, 0};
    FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(character), 0);
    FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(none), 0);
    FrSendMsg(selector, UI_CHSELECTOR_MSG_SELECT, reinterpret_cast<FrWord>(u"Wanderer"), 0);
    uint32_t index = 99;
    FrSendMsg(selector, UI_CHSELECTOR_MSG_INDEX, 0, reinterpret_cast<FrWord>(&index));
    EXPECT_EQ(index, 0u);

    EvtContext* ctx = EvtGetContext();
    auto send = [&](uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    };
    const uint32_t screen[2] = {kWidth, kHeight};
    send(32, screen, 8);
    // Two seconds of frames: both cards have flipped up (the last starts 0.5 s
    // after the first and is up within about a second more).
    auto run = [&](uint32_t frames) {
        const uint32_t ms = 33, param = 1;
        for (uint32_t i = 0; i < frames; ++i) {
            send(1, &ms, 4);
            send(2, &param, 4);
        }
    };
    run(60);
    ASSERT_GT(Frames(), 0u);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    const Spread region = pFind(kRegion), empty = pFind(kEmpty), glow = pFind(kGlow);
    EXPECT_GT(region.count, 200u) << "the character's card";
    EXPECT_GT(empty.count, 200u) << "the empty slot's card";
    EXPECT_GT(glow.count, 20u) << "the selected card's glow";
    // Card 0 stands left of card 1; the glow is around card 0.
    EXPECT_LT(region.meanX, empty.meanX);
    EXPECT_LT(std::abs(glow.meanX - region.meanX), std::abs(glow.meanX - empty.meanX));

    // Selecting the empty slot moves the glow there.
    FrSendMsg(FrGetChild(selector, 0), UI_CARDSEL_MSG_SELECT, 1, 0);
    run(30);
    const Spread region2 = pFind(kRegion), empty2 = pFind(kEmpty), glow2 = pFind(kGlow);
    // The glow now stands around card 1: its pixels move right, past card 0's.
    EXPECT_GT(glow2.count, 20u);
    EXPECT_GT(glow2.meanX, glow.meanX + 10);
    EXPECT_GT(glow2.meanX, region2.meanX);
    EXPECT_GT(empty2.count, 200u);

    FrDestroy(selector);
    FrDestroy(watcher);
}

}  // namespace

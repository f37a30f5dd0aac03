// The character selector's carousel on the real Direct3D 9 device under
// Wine's virtual display: a character card (the region picture of a
// character whose summary does not read) and an empty slot, each drawn with
// its own picture inside its bevelled frame; the selected card's glow rings
// add to the picture's edge, their texture runs along the ring, and the glow
// moves with the selection. Frames are read back at their end, before they
// are shown.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiCharSelSelector.h"
#include "Products/Zv/Pregame/UiCharSelRegion.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Pregame/UiCreatePages.h"
#include "Av/AvTestFiles.h"
#include "client/game/ConstTable.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiWait.h"
#include "Products/Zv/ZvUi.h"

namespace {

// One colour per picture: the character's region, the empty slot, the frame.
constexpr uint32_t kRegion = 0xFF20C040u, kEmpty = 0xFF2040E0u, kBack = 0xFF808080u;
// The glow texture: red in the moving ring's half of the rows (v below 0.5)
// for u below 0.5, black elsewhere; the rings add it to what is behind them,
// so the glow is where red is added.
constexpr uint32_t kGlow = 0xFFE02020u;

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
// Pixels the glow added to (red far above any picture's), with their centre.
struct Glow {
    uint32_t count = 0;
    double meanX = 0, meanY = 0;
};
Glow pFindGlow() {
    Glow g;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (((UiCharSelWineTest::PixelAt(x, y) >> 16) & 0xFF) >= 0xC0) {
                ++g.count;
                g.meanX += x;
                g.meanY += y;
            }
    if (g.count) g.meanX /= g.count, g.meanY /= g.count;
    return g;
}
// Grey pixels (the frame's texture is grey), not black.
uint32_t pFrameCount() {
    uint32_t n = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = UiCharSelWineTest::PixelAt(x, y);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r == g && g == b && r >= 8) ++n;
        }
    return n;
}

// Error lines about a material's sort order, heard while a test runs.
uint32_t& pSortOrderErrors() {
    static uint32_t n = 0;
    return n;
}
void pSortOrderSink(uint32_t level, const char16_t* text) {
    static const char16_t kWord[] = u"Sort order";
    if (level != kLogError || !text) return;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t i = 0;
        while (kWord[i] && p[i] == kWord[i]) ++i;
        if (!kWord[i]) {
            ++pSortOrderErrors();
            return;
        }
    }
}

// The window's size, then frames of 33 ms through the event loop.
void pRunFrames(uint32_t frames) {
    EvtContext* ctx = EvtGetContext();
    auto send = [&](uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    };
    const uint32_t screen[2] = {kWidth, kHeight};
    send(32, screen, 8);
    const uint32_t ms = 33, param = 1;
    for (uint32_t i = 0; i < frames; ++i) {
        send(1, &ms, 4);
        send(2, &param, 4);
    }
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
                  {UI_CARDSEL_GLOW_FILE, Tga([](uint32_t x, uint32_t y) {
                       return x < kTex / 2 && y < kTex / 2 ? kGlow : 0xFF000000u;
                   })},
                  {UI_CARDSEL_FRAME_FILE, solid(kBack)}}));
    const FrameId root = m_root;
    const FrameId watcher = FrCreate(root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    pSortOrderErrors() = 0;
    LogAddSink(pSortOrderSink);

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
    const Spread region = pFind(kRegion), empty = pFind(kEmpty);
    const Glow glow = pFindGlow();
    EXPECT_GT(region.count, 200u) << "the character's card";
    EXPECT_GT(empty.count, 200u) << "the empty slot's card";
    EXPECT_GT(glow.count, 20u) << "the selected card's glow";
    EXPECT_GT(pFrameCount(), 100u) << "the cards' frames";
    // Card 0 stands left of card 1; the glow is around card 0.
    EXPECT_LT(region.meanX, empty.meanX);
    EXPECT_LT(std::abs(glow.meanX - region.meanX), std::abs(glow.meanX - empty.meanX));

    // Half a second later the ring's texture has moved a quarter of the way
    // round (0.5 per second): the red half covers the next two edges, so its
    // centre moves by about half a card side.
    run(15);
    const Glow later = pFindGlow();
    EXPECT_GT(later.count, 20u);
    EXPECT_GT(std::hypot(later.meanX - glow.meanX, later.meanY - glow.meanY), 4.0)
        << "the glow's texture stands still";

    // Selecting the empty slot moves the glow there.
    FrSendMsg(FrGetChild(selector, 0), UI_CARDSEL_MSG_SELECT, 1, 0);
    run(30);
    const Spread region2 = pFind(kRegion), empty2 = pFind(kEmpty);
    const Glow glow2 = pFindGlow();
    // The glow now stands around card 1: its pixels move right, past card 0's.
    EXPECT_GT(glow2.count, 20u);
    EXPECT_GT(glow2.meanX, glow.meanX + 10);
    EXPECT_GT(glow2.meanX, region2.meanX);
    EXPECT_GT(empty2.count, 200u);

    FrDestroy(selector);
    FrDestroy(watcher);
    LogRemoveSink(pSortOrderSink);
    // The pictures, the portrait ring's and the frame's materials all take a
    // sort order their material accepts.
    EXPECT_EQ(pSortOrderErrors(), 0u);
}

// A character card with a preview model shows its live portrait: the
// model's picture seen from the portrait camera over the region picture.
// The test's "character" is a flat square of 10 units facing the camera at
// the point it looks at without a head ((0, 0, -120); the camera stands
// 77.08 units above it along y and 27.73 along z, 82 units away, where the
// portrait's half-width is tan(0.21055 / 2) x 82 = 8.7 units: the square
// fills a little over half of it, the region picture the rest).
TEST_F(UiCharSelWineTest, ACharacterCardShowsItsLivePortrait) {
    constexpr FileId kSquareFile = 0x7100;
    constexpr uint32_t kSquare = 0xFF40E0E0u;
    auto solid = [](uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    };
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(
        Start(h, {{UiChSelectorGetRegionFile(UI_CHSEL_REGION_DEFAULT), solid(kRegion)},
                  {UI_CHSELECTOR_EMPTY_FILE, solid(kEmpty)},
                  {UI_CARDSEL_GLOW_FILE, solid(0xFF000000u)},
                  {UI_CARDSEL_FRAME_FILE, solid(kBack)},
                  {kSquareFile, solid(kSquare)}}));
    ASSERT_NE(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & 0x10000u, 0u)
        << "the device renders into no textures";
    const FrameId watcher = FrCreate(m_root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);

    // The square in the x-z plane (turned a quarter about x) at (0, 0, -120).
    HGrMaterial material = UiCardSelectMaterialFromFile(kSquareFile, 0, 0);
    ASSERT_NE(material, nullptr);
    const float rect[4] = {-5, 5, 5, -5};
    HGrModel square = GrBuildRectModel(rect, 1, 0, material);
    HandleClose(material);
    ASSERT_NE(square, nullptr);
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 at{0, 0, -120}, xAxis{1, 0, 0};
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrTransRotate(GR_STACK_WORLD, &xAxis, 1.5707963f);
    GrModelSetTransform(square, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    CUiChModel* model = UiChModelCreate();
    model->AddRef();
    model->collected.Append(square);  // the model closes it

    const FrameId selector = FrCreate(m_root, 0x80, 21, UiChSelectorProc, 0, u"Selector");
    GcCharInfo info{};
    const char16_t name[] = u"Wanderer";
    for (uint32_t i = 0; name[i]; ++i) info.name[i] = name[i];
    const FrWord character[2] = {reinterpret_cast<FrWord>(&info), reinterpret_cast<FrWord>(model)};
    FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(character), 0);
    model->Release();  // the selector holds its own reference

    pRunFrames(60);
    const Spread portrait = pFind(kSquare), region = pFind(kRegion);
    EXPECT_GT(portrait.count, 100u) << "no portrait on the card";
    EXPECT_GT(region.count, 20u) << "the region picture around the portrait";
    EXPECT_LT(std::abs(portrait.meanX - region.meanX), 10.0) << "the portrait is not on the card";
    FrDestroy(selector);
    FrDestroy(watcher);
}

// The creation sex page on a device that renders into textures: each card
// shows its sex's portrait drawn into the card's render target every frame
// (a target never drawn into would show black on the card). The test's
// preview models have no composite, so only the portraits are drawn.
TEST_F(UiCharSelWineTest, SexCardsShowPortraitsRenderedIntoTheirTargets) {
    constexpr uint32_t kSex0 = 0xFFE0A020u, kSex1 = 0xFF20A0E0u;
    auto solid = [](uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    };
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, {{164467, solid(kSex0)},
                                      {164465, solid(kSex1)},
                                      {UI_CARDSEL_GLOW_FILE, solid(0xFF000000u)},
                                      {UI_CARDSEL_FRAME_FILE, solid(kBack)}}));
    ASSERT_NE(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & 0x10000u, 0u)
        << "the device renders into no textures";
    const std::vector<uint8_t> rules =
        av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, "wine-rules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    const FrameId watcher = FrCreate(m_root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    CrContext* cx = CrContextCreate(0);
    const FrameId page =
        FrCreate(m_root, 0x80, 22, CrSexPage, reinterpret_cast<FrWord>(cx), u"Sex");
    FrSetPosition(page, FrPoint{0, 0}, FrSize{float(kWidth), float(kHeight)});
    EXPECT_EQ(CrSexPageLive(page), 1u);

    pRunFrames(60);
    const Spread sex0 = pFind(kSex0), sex1 = pFind(kSex1);
    EXPECT_GT(sex0.count, 100u) << "no portrait on the first card";
    EXPECT_GT(sex1.count, 100u) << "no portrait on the second card";
    EXPECT_LT(sex0.meanX, sex1.meanX) << "the cards stand in sex order";
    FrDestroy(page);
    CrContextDestroy(cx);
    ConstTableReset();
    FrDestroy(watcher);
}

// Card captions on the device at 800 x 600, in the local world's font and
// English texts (its game rules name the fonts and text files): an enabled
// card's and a disabled card's caption, each over the lower part of its own
// card's picture, the enabled one white; before the captions are set the
// pictures show nothing but themselves.
using UiCardCaptionWine = UiWineRootTestOf<800, 600>;
TEST_F(UiCardCaptionWine, CaptionsAreDrawnOnTheirCards) {
    // Dark pictures and frame, so that only the captions are bright.
    constexpr uint32_t kPicture = 0xFF102060u, kFrame = 0xFF402010u;
    constexpr uint32_t kPictureFile = 0x7101;
    auto solid = [](uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    };
    auto built = [](const char* name) {
        const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, name);
        EXPECT_FALSE(bytes.empty()) << name;
        return bytes;
    };
    const std::vector<uint8_t> rules = built("gamerules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    // The fonts and the texts of ids 0 to 1023 as the local world's manifest numbers them.
    ASSERT_NO_FATAL_FAILURE(Start(h, {{0x3100, built("sans-11.bin")},
                                      {0x3101, built("sans-13.bin")},
                                      {0x3102, built("sans-17.bin")},
                                      {0x3200, built("text-00.bin")},
                                      {kPictureFile, solid(kPicture)},
                                      {UI_CARDSEL_GLOW_FILE, solid(0xFF000000u)},
                                      {UI_CARDSEL_FRAME_FILE, solid(kFrame)}}));
    const FrameId watcher = FrCreate(m_root, 0, 61, ReadEveryFrameProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    // Two large cards in a row of four places.
    const UiCardSelectParams params{0.6f, 0.6f, 0, 0, 1, 4};
    const FrameId row = FrCreate(m_root, 0x80, 21, UiCardSelectProc,
                                 reinterpret_cast<FrWord>(&params), u"Carousel");
    FrSetPosition(row, FrPoint{0, 0}, FrRectGetScreen());
    HGrMaterial picture = UiCardSelectMaterialFromFile(kPictureFile, 0, 0);
    ASSERT_NE(picture, nullptr);
    const UiCardSelectAdd card{1, picture, 0, 0, 1, 1};
    for (int i = 0; i < 2; ++i)
        FrSendMsg(row, UI_CARDSEL_MSG_ADD, reinterpret_cast<FrWord>(&card), 0);
    HandleClose(picture);
    FrSendMsg(row, UI_CARDSEL_MSG_DISABLE, 1, 0);

    // Each card's picture: the box of its dark blue pixels (left and right
    // of the middle); inside it, the pixels a caption lit (red far above the
    // picture's 0x10), their brightest red and their mean row.
    struct Card {
        uint32_t x0 = kWidth, x1 = 0, y0 = kHeight, y1 = 0;
        uint32_t lit = 0, brightest = 0;
        double litY = 0;
    };
    auto look = [] {
        auto blue = [](uint32_t x, uint32_t y) {
            const uint32_t p = PixelAt(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            return std::abs(r - 0x10) <= 24 && std::abs(g - 0x20) <= 24 && std::abs(b - 0x60) <= 24;
        };
        // The columns and rows full of the picture (more than half of the
        // fullest one): the cards' flip-in leaves thinner slivers beside
        // them, as nothing behind the row clears the colour.
        auto span = [](const std::vector<uint32_t>& counts, uint32_t* from, uint32_t* to) {
            const uint32_t most = *std::max_element(counts.begin(), counts.end());
            *from = uint32_t(counts.size()), *to = 0;
            for (uint32_t i = 0; i < counts.size(); ++i)
                if (most && counts[i] > most / 2) *from = std::min(*from, i), *to = i;
        };
        std::vector<Card> cards(2);
        for (uint32_t k = 0; k < 2; ++k) {
            Card& c = cards[k];
            const uint32_t left = k * kWidth / 2, right = left + kWidth / 2;
            std::vector<uint32_t> columns(kWidth, 0), rows(kHeight, 0);
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = left; x < right; ++x) columns[x] += blue(x, y);
            span(columns, &c.x0, &c.x1);
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = c.x0; x <= c.x1 && x < kWidth; ++x) rows[y] += blue(x, y);
            span(rows, &c.y0, &c.y1);
        }
        for (Card& c : cards) {
            for (uint32_t y = c.y0 + 2; y + 2 <= c.y1; ++y)
                for (uint32_t x = c.x0 + 2; x + 2 <= c.x1; ++x) {
                    const uint32_t r = (PixelAt(x, y) >> 16) & 0xFF;
                    if (r < 0x60) continue;
                    ++c.lit, c.litY += y;
                    c.brightest = std::max(c.brightest, r);
                }
            if (c.lit) c.litY /= c.lit;
        }
        return cards;
    };
    for (int i = 0; i < 60; ++i) DrawFrame(33);
    const std::vector<Card> before = look();
    for (const Card& c : before) {
        ASSERT_LT(c.x0 + 40, c.x1) << "a card's picture";
        ASSERT_LT(c.y0 + 40, c.y1) << "a card's picture";
        EXPECT_EQ(c.lit, 0u) << "a picture lit without a caption";
    }

    // Texts 451 "Play" and 448 "Delete".
    const UiCardSelectCaption play{0, 0, 0, TextEncodeId(451)};
    const UiCardSelectCaption remove{1, 0, 0, TextEncodeId(448)};
    FrSendMsg(row, UI_CARDSEL_MSG_SET_CAPTION, reinterpret_cast<FrWord>(&play), 0);
    FrSendMsg(row, UI_CARDSEL_MSG_SET_CAPTION, reinterpret_cast<FrWord>(&remove), 0);
    for (int i = 0; i < 30; ++i) DrawFrame(33);
    const std::vector<Card> after = look();
    EXPECT_GT(after[0].lit, 20u) << "no caption on the enabled card";
    EXPECT_GT(after[1].lit, 20u) << "no caption on the disabled card";
    // The enabled card's caption is white: it reaches full red.
    EXPECT_GE(after[0].brightest, 0xE0u) << "the enabled card's caption is not white";
    // Both in the lower half of their pictures (rows grow downward).
    for (const Card& c : after)
        if (c.lit) {
            EXPECT_GT(c.litY, (c.y0 + c.y1) * 0.5) << "a caption above the card's middle";
        }
    FrDestroy(row);
    FrDestroy(watcher);
    ConstTableReset();
}

}  // namespace

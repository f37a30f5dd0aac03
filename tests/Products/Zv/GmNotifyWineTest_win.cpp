// The notification pane of the game view on the real Direct3D 9 device
// under Wine's virtual display, at 800 x 600: a notice broadcast through the
// program's join queues a line in the view's "NotifyText" pane. Over a black
// backdrop the glyph cores read back in the bright end of the glyph colour
// table of the panel's text colour (240, 240, 240): each channel
// min(255, (5 x 240 + 240) / 3) = 255. The line stays for its 4 s, then
// fades out over 1 s: during the fade the cores read 255 x the panel's
// opacity, and the line has left the screen after it.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <string>

#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"

namespace {

const uint8_t kNotifyBlack[4] = {0, 0, 0, 0xFF};  // B, G, R, A
constexpr uint32_t kNotifyLiteral = 5, kNotifyPane = 95;
constexpr uint32_t kNotifyEvent = 0x1000009f;

using GmNotifyWineBase = UiWineRootTestOf<800, 600>;

class GmNotifyWineTest : public GmNotifyWineBase {
protected:
    static uint32_t pReader(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == FR_MSG_FRAME_END) ReadBack();
        return FrDefProc(msg, w, l);
    }
    void SetUp() override {
        UiStartHooks h{};
        h.textSetClock = ZvUiTextClock;
        ASSERT_NO_FATAL_FAILURE(Start(h, {}));
        static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
        TextSetBuiltinTable(kNotifyLiteral, kTable);
        ZvUiInstall();
        GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, nullptr);
        GmViewSetChildProc(GM_VIEW_CHILD_WEAPON_BAR, nullptr);
        if (!AvIsStarted()) {
            AvInit();
            m_avStarted = true;
        }
        GameSetBroadcast(ZvGameBroadcast);
        m_reader = FrCreate(0, 0, 21, pReader, 0, nullptr);
        FrSubscribe(m_reader, FR_MSG_FRAME_END);
        m_behind = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 300, GmOverlay,
                            reinterpret_cast<FrWord>(kNotifyBlack), nullptr);
        FrSetZOrder(m_behind, -10);
        m_view = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, 0, nullptr);
        ASSERT_NE(m_view, 0u);
        m_pane = FrGetChild(m_view, kNotifyPane);
        ASSERT_NE(m_pane, 0u);
        // The view's layout form is not in the archive: the pane's place.
        FrSetPosition(m_pane, {100, 300}, {600, 100});
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        if (m_view) FrDestroy(m_view);
        if (m_behind) FrDestroy(m_behind);
        if (m_reader) FrDestroy(m_reader);
        GmCamClear();
        if (m_avStarted) AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        CharCliShutdown();
        GmNotifyWineBase::TearDown();
    }
    // The notice as the server's side hands it to the program: {text}.
    void Notify(const std::u16string& words) {
        m_text = TextEncodeFmt(kNotifyLiteral, TEXT_PARAM_STR1, words.c_str(), TEXT_PARAM_END);
        m_encoded = m_text.c_str();
        ZvGameBroadcast(kNotifyEvent, reinterpret_cast<uintptr_t>(&m_encoded), 0);
    }
    // The brightest pixel (0xRRGGBB, by the sum of its channels) read back
    // inside the frame's rectangle.
    static uint32_t Brightest(FrameId f) {
        FrRectUpdateAll();
        const struct FrameRect r = FrRectGetFrame(f);  // the type, not the Windows function
        const FrSize units = FrRectGetScreen();
        const float sx = kWidth / units.width, sy = kHeight / units.height;
        const uint32_t x0 = uint32_t(std::max(0.0f, r.left * sx)),
                       x1 = uint32_t(std::min(float(kWidth), r.right * sx)),
                       row0 = uint32_t(std::max(0.0f, kHeight - r.top * sy)),
                       row1 = uint32_t(std::min(float(kHeight), kHeight - r.bottom * sy));
        uint32_t best = 0, bestSum = 0;
        for (uint32_t row = row0; row < row1; ++row)
            for (uint32_t x = x0; x < x1; ++x) {
                const uint32_t p = PixelAt(x, row) & 0xFFFFFFu;
                const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                if (sum > bestSum) best = p, bestSum = sum;
            }
        return best;
    }
    static void Run(float seconds) {
        for (int i = 0; i < int(seconds * 1000 / 16 + 0.5f); ++i) DrawFrame(16);
    }

    FrameId m_view = 0, m_behind = 0, m_reader = 0, m_pane = 0;
    bool m_avStarted = false;
    std::u16string m_text;
    EncodedText m_encoded = nullptr;
};

TEST_F(GmNotifyWineTest, ANoticeShowsInTheTextColourInItsPane) {
    Run(0.2f);
    EXPECT_EQ(Brightest(m_pane), 0u) << "the pane is not black before the notice";
    Notify(u"WWWW MMMM");
    const FrameId panel = FrGetChild(m_pane, 0);
    ASSERT_NE(panel, 0u);
    Run(1.5f);  // decoded and past its 1 s fade-in
    const FrameId text = FrGetChild(panel, 0);
    ASSERT_NE(text, 0u);
    // The brightest pixel of the pane lies within the text's place and is
    // the bright end of the text colour's table: neutral, each channel 255.
    const uint32_t p = Brightest(text);
    for (int s = 0; s < 24; s += 8) EXPECT_NEAR(int((p >> s) & 0xFF), 255, 6) << std::hex << p;
    EXPECT_EQ(Brightest(m_pane), p);
}

TEST_F(GmNotifyWineTest, ANoticeFadesOutAfterItsTime) {
    Notify(u"WWWW");
    const FrameId panel = FrGetChild(m_pane, 0);
    ASSERT_NE(panel, 0u);
    // One word: shown for 4 s from its start, then a 1 s fade-out.
    Run(3.7f);
    ASSERT_TRUE(FrIsValid(panel));
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    EXPECT_NEAR(int(Brightest(m_pane) & 0xFF), 255, 6);
    // Through the fade the cores follow the opacity: 255 x alpha.
    bool halfWay = false;
    for (int frame = 0; frame < 60 && FrIsValid(panel); ++frame) {
        DrawFrame(16);
        if (!FrIsValid(panel)) break;
        const float alpha = FrGetAlpha(panel);
        if (alpha < 0.6f && alpha > 0.4f) halfWay = true;
        EXPECT_NEAR(int(Brightest(m_pane) & 0xFF), 255 * alpha, 8) << alpha;
    }
    EXPECT_TRUE(halfWay) << "the fade did not pass half-way";
    Run(0.5f);  // past 5 s: gone
    EXPECT_FALSE(FrIsValid(panel));
    EXPECT_EQ(FrGetChild(m_pane, 0), 0u);
    EXPECT_EQ(Brightest(m_pane), 0u);
}

}  // namespace

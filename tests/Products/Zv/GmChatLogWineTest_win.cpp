// The chat log and the chat tab strip on the real Direct3D 9 device under
// Wine's virtual display: lines on two channels show their senders in the
// channels' colours (channel 0 0xFFC060, channel 9 0x00FF60, the sender
// colours of the chat colour table), hiding channel 0 leaves only channel
// 9's colour, and after 18.5 s and the 2.5 s fade no line colour is left.
// The tab strip's selected page shows the chat's own page face. In the chat
// window a typed line shows in the message line and goes out on Return.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlView.h"
#include "client/game/CtChat.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Chat/GmChatWindow.h"
#include "Engine/Controls/CtlEdit.h"
#include "client/core/PrApi.h"
#include "Products/Zv/ZvUi.h"
#include "Products/Zv/ZvGame.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"

namespace {

constexpr uint32_t kOrange = 0xFFC060, kGreen = 0x00FF60, kFace = 0x2040C0;

constexpr FileId kBlackFile = 77001;
// A window as large as the screen's units, so that glyphs are drawn unscaled.
using GmChatLogWineTest = UiWineRootTestOf<800, 600>;

bool pNear(uint32_t a, uint32_t b, int tolerance = 40) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

// The test's one text: a built-in string of a literal, so a line's markup
// (the sender part, "<quote>" and the body) is the literal itself.
constexpr uint32_t kTextLiteral = 5;

std::u16string pText(const std::u16string& literal) {
    return TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, literal.c_str(), TEXT_PARAM_END);
}

TEST_F(GmChatLogWineTest, LinesShowInTheirChannelColoursAndFadeOut) {
    // The chat tab face: a 32 x 32 nine-part texture of one colour.
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(GM_CHAT_FILE_TAB_FACE,
                       Tga([](uint32_t, uint32_t) { return 0xFF000000u | kFace; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(kTextLiteral, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    // Unit rectangle to pixel rectangle (rows from the top).
    const float sx = kWidth / units.width, sy = kHeight / units.height;

    const FrameId background = Background(kBlackFile);
    const float lx = 10, ly = 20, lw = units.width - 20, lh = 100;
    const FrameId log = FrCreate(m_root, 0, 61, GmChatLogProc, 0, u"Log");
    FrSetPosition(log, FrPoint{lx, ly}, FrSize{lw, lh});
    const FrameId reader = ReadEveryFrame();

    // The comm client's lines reach the frames as the program wires them.
    GameSetBroadcast(ZvGameBroadcast);
    const std::u16string ann = pText(u"<a=1>AAAAAAAA</a>: <quote>hello");
    const std::u16string bo = pText(u"<a=1>BBBBBBBB</a>: <quote>guild");
    CommCliPostMessage(0, ann.c_str());
    CommCliPostMessage(9, bo.c_str());

    // The strip with two pages, the second selected.
    const float tx = 10, ty = 140, tw = 120, th = 80;
    const FrameId strip = FrCreate(m_root, 0, 62, GmChatPageProc, 0, u"Tabs");
    FrSetPosition(strip, FrPoint{tx, ty}, FrSize{tw, th});
    const std::u16string tab0 = pText(u"One"), tab1 = pText(u"Two");
    CtlQuery64Args5(strip, tab0.c_str(), 0, 0, CtlPageProc, 0);
    CtlQuery64Args5(strip, tab1.c_str(), 0, 1, CtlPageProc, 0);
    CtlSend71W(strip, 1);

    // Counts the lit pixels inside the log's rectangle whose colour, scaled
    // to full brightness (glyph edges blend with the black background), is
    // near the colour.
    auto count = [&](uint32_t colour) {
        uint32_t n = 0;
        const uint32_t x0 = uint32_t(lx * sx), x1 = uint32_t((lx + lw) * sx);
        const uint32_t r0 = kHeight - uint32_t((ly + lh) * sy), r1 = kHeight - uint32_t(ly * sy);
        for (uint32_t row = r0; row < r1 && row < kHeight; ++row)
            for (uint32_t x = x0; x < x1 && x < kWidth; ++x) {
                const uint32_t c = PixelAt(x, row);
                const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                const uint32_t top = std::max(r, std::max(g, b));
                if (top < 96) continue;
                const uint32_t scaled =
                    (r * 255 / top) << 16 | (g * 255 / top) << 8 | (b * 255 / top);
                if (pNear(scaled, colour, 24)) ++n;
            }
        return n;
    };
    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    EXPECT_GT(count(kOrange), 20u) << "channel 0's sender";
    EXPECT_GT(count(kGreen), 20u) << "channel 9's sender";
    // The selected page shows the face in its middle; nothing left of the strip.
    EXPECT_TRUE(pNear(Pixel(tx + tw / 2, ty + th / 3), kFace, 24))
        << std::hex << Pixel(tx + tw / 2, ty + th / 3);
    EXPECT_EQ(Pixel(tx - 6, ty + th / 3), 0u);

    // Channel 0 hidden (its flag preference 4): only channel 9's colour stays.
    PrSetFlag(4, 1);
    FrBroadcast(GM_CHAT_EVENT_PREF_FLAG, 4, 0);
    for (int frame = 0; frame < 3; ++frame) DrawFrame(16);

    EXPECT_EQ(count(kOrange), 0u);
    EXPECT_GT(count(kGreen), 20u);

    // Still fully shown just before 18.5 s, then faded out within 2.5 s.
    DrawFrame(18000);
    DrawFrame(16);
    EXPECT_GT(count(kGreen), 20u) << "faded before its time";
    uint32_t left = count(kGreen);
    for (int frame = 0; frame < 40 && left; ++frame) {
        DrawFrame(frame == 0 ? 600 : 250);
        left = count(kGreen);
    }
    EXPECT_EQ(left, 0u) << "the line did not fade";

    FrDestroy(strip);
    FrDestroy(log);
    FrDestroy(background);
    FrDestroy(reader);
    GameSetBroadcast(nullptr);
}

// The chat window on the device: a line typed into its message line shows
// as lit glyphs where the line is, the tab strip shows the chat's page face,
// and Return hands the line with the local channel's "#" to the comm client.
TEST_F(GmChatLogWineTest, TypedLineShowsInTheMessageLineAndGoesOut) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(GM_CHAT_FILE_TAB_FACE,
                       Tga([](uint32_t, uint32_t) { return 0xFF000000u | kFace; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(kTextLiteral, kTable);
    PrSetFlag(47, 0);  // no chat hint in the empty line
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float sx = kWidth / units.width, sy = kHeight / units.height;
    const FrameId background = Background(kBlackFile);
    const FrameId reader = ReadEveryFrame();

    const FrameId chat = FrCreate(m_root, 0, 63, GmChatProc, 0, u"Chat");
    FrSetPosition(chat, FrPoint{0, 0}, units);
    GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
    // The places of the line and the strip (the layout forms are not loaded here).
    const float mx = 40, my = 20, mw = 400, mh = 30;
    const float tx = 40, ty = 80, tw = 300, th = 60;
    const FrameId line = FrGetChild(chat, GM_CHAT_CHILD_MESSAGE);
    const FrameId tabs = FrGetChild(chat, GM_CHAT_CHILD_TABS);
    FrSetPosition(line, FrPoint{mx, my}, FrSize{mw, mh});
    FrSetPosition(tabs, FrPoint{tx, ty}, FrSize{tw, th});
    // Lit pixels inside the message line (tab 3 draws in its sender colour 0x80C0FF).
    auto lit = [&] {
        uint32_t n = 0;
        const uint32_t x0 = uint32_t(mx * sx) + 4, x1 = uint32_t((mx + mw) * sx) - 4;
        const uint32_t r0 = kHeight - uint32_t((my + mh) * sy) + 4,
                       r1 = kHeight - uint32_t(my * sy) - 4;
        for (uint32_t row = r0; row < r1 && row < kHeight; ++row)
            for (uint32_t x = x0; x < x1 && x < kWidth; ++x) {
                const uint32_t c = PixelAt(x, row);
                if (((c >> 16) & 0xFF) > 160 || ((c >> 8) & 0xFF) > 160 || (c & 0xFF) > 160) ++n;
            }
        return n;
    };
    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    const uint32_t empty = lit();
    FrSetFocus(line);
    CtlEditSetText(line, u"WWWWWWWW");
    for (int frame = 0; frame < 4; ++frame) DrawFrame(16);
    EXPECT_GT(lit(), empty + 40) << "the typed text does not show";
    // Its glyphs take tab 3's colour (channel 11's sender colour, 0x80C0FF).
    uint32_t tinted = 0;
    for (uint32_t row = kHeight - uint32_t((my + mh) * sy); row < kHeight - uint32_t(my * sy);
         ++row)
        for (uint32_t x = uint32_t(mx * sx); x < uint32_t((mx + mw) * sx) && x < kWidth; ++x) {
            const uint32_t c = PixelAt(x, row);
            const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            const uint32_t top = std::max(r, std::max(g, b));
            if (top < 96) continue;
            const uint32_t scaled = (r * 255 / top) << 16 | (g * 255 / top) << 8 | (b * 255 / top);
            if (pNear(scaled, 0x80C0FF, 24)) ++tinted;
        }
    EXPECT_GT(tinted, 20u) << "the line does not draw in its tab's colour";
    // The selected tab's page shows the chat face.
    bool face = false;
    for (float y = ty + 4; y < ty + th - 4 && !face; y += 4)
        face = pNear(Pixel(tx + tw / 2, y), kFace, 24);
    EXPECT_TRUE(face) << "no chat page face in the tab strip";

    FrameActionMsg enter{20, 0, 0};
    FrMsgSendTop(line, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&enter), 0);
    const char16_t* sent = CommCliGetSentText(0);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(std::u16string(sent), u"#WWWWWWWW");
    for (int frame = 0; frame < 4; ++frame) DrawFrame(16);
    EXPECT_LE(lit(), empty + 5) << "the line was not emptied";

    FrDestroy(chat);
    FrDestroy(background);
    FrDestroy(reader);
    CommCliClearCache();
}

}  // namespace

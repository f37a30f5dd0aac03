// Overhead texts in the game view on the real Direct3D 9 device under Wine's
// virtual display, at 800 x 600: two characters of the agent world stand on
// one spot under the program's camera; the label events give each a name
// plate and the float events a number. The plates' dark backing is read back
// over the green behind the view, the second plate stacked on the first
// (their centres were equal), and the numbers' white digits above them. The
// "perf" flag's figures line refreshes on the same view, and examine mode
// names a 7-digit agent whole.

#include "UiWineRootFixture_win.h"

#include <cmath>
#include <cstdlib>

#include "Engine/Agent/Agent.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmPerf.h"
#include "Products/Zv/Gm/GmTarget.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtTimer.h"
#include "client/core/Param.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CommCli.h"
#include "client/game/MsCli.h"

namespace {

const uint8_t kAtBehind[4] = {0x40, 0xC0, 0x20, 0xFF};  // B, G, R, A
constexpr uint32_t kAtBehindRgb = 0x20C040u;
constexpr uint32_t kAtLiteral = 5;
constexpr uint32_t kAtAgents[2] = {41, 42};

using AtTextWineBase = UiWineRootTestOf<800, 600>;

class AtTextWineTest : public AtTextWineBase {
protected:
    static uint32_t pAtReader(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == FR_MSG_FRAME_END) ReadBack();
        return FrDefProc(msg, w, l);
    }
    void OpenView() {
        // White digit atlases: every glyph cell draws white.
        std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
        for (FileId id : {265565u, 265566u, 265567u, 265568u, 265569u})
            files.emplace_back(id, Tga([](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
        UiStartHooks h{};
        h.textSetClock = ZvUiTextClock;
        ASSERT_NO_FATAL_FAILURE(Start(h, files));
        // One built-in text: the literal of the plates' names, or the caller's.
        static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
        if (m_literal) TextSetBuiltinTable(kAtLiteral, kTable);
        if (m_perf) ParamSetFlag(PARAM_PERF, 1);
        ZvUiInstall();
        GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, nullptr);
        GmViewSetChildProc(GM_VIEW_CHILD_WEAPON_BAR, nullptr);
        // The agent world and the presentation as the program starts them.
        if (!AvIsStarted()) {
            AvInit();
            m_avStarted = true;
        }
        m_calls = ZvGameViewCalls();
        m_reader = FrCreate(0, 0, 21, pAtReader, 0, nullptr);
        FrSubscribe(m_reader, FR_MSG_FRAME_END);
        m_behind = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 300, GmOverlay,
                            reinterpret_cast<FrWord>(kAtBehind), nullptr);
        FrSetZOrder(m_behind, -10);
        m_view = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, 0, nullptr);
        ASSERT_NE(m_view, 0u);
    }
    void AddCharacter(uint32_t id) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.position = {0.0f, 0.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        ASSERT_NE(m_calls.createCharView, nullptr);
        m_calls.createCharView(id, CHAR_KEY_TYPE + 1);
        ASSERT_NE(AvIsAgentValid(id), 0u);
    }
    void TearDown() override {
        if (m_view) FrDestroy(m_view);
        if (m_behind) FrDestroy(m_behind);
        if (m_reader) FrDestroy(m_reader);
        GmCamClear();
        if (m_avStarted) AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        CharCliShutdown();
        AtTextWineBase::TearDown();
    }
    // Pixel rectangle of a child of the view (rows from the top).
    struct PixelRect {
        uint32_t x0, x1, row0, row1;
    };
    static PixelRect Rect(FrameId f) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(f, &at, &size, nullptr, nullptr);
        const FrSize units = FrRectGetScreen();
        const float sx = kWidth / units.width, sy = kHeight / units.height;
        PixelRect r{};
        r.x0 = uint32_t(std::max(0.0f, at.x * sx));
        r.x1 = uint32_t(std::min(float(kWidth), (at.x + size.width) * sx));
        r.row0 = uint32_t(std::max(0.0f, kHeight - (at.y + size.height) * sy));
        r.row1 = uint32_t(std::min(float(kHeight), kHeight - at.y * sy));
        return r;
    }
    // Pixels of the rectangle near the colour (0xRRGGBB).
    static uint32_t Count(const PixelRect& r, uint32_t colour, int tolerance) {
        uint32_t n = 0;
        for (uint32_t row = r.row0; row < r.row1; ++row)
            for (uint32_t x = r.x0; x < r.x1; ++x) {
                const uint32_t p = Pixels()[row * kWidth + x];
                bool inside = true;
                for (int s = 0; s < 24; s += 8)
                    if (std::abs(int((p >> s) & 0xFF) - int((colour >> s) & 0xFF)) > tolerance)
                        inside = false;
                n += inside ? 1 : 0;
            }
        return n;
    }

    FrameId m_view = 0, m_behind = 0, m_reader = 0;
    CharCliViewCalls m_calls{};
    bool m_avStarted = false;
    bool m_literal = true;
    bool m_perf = false;
};

TEST_F(AtTextWineTest, TwoAgentsShowStackedPlatesAndTheirNumbers) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    for (uint32_t id : kAtAgents) ASSERT_NO_FATAL_FAILURE(AddCharacter(id));
    // The camera looks down on the spot from its overview.
    const CharCliMarker marker = {1, 0.0f, 0.0f, 0, 0};
    CharCliMarkerSet(&marker);
    GmCamFollowMarker(1);
    GmCamSetRequest(6, 1);
    for (int i = 0; i < 200; ++i) DrawFrame();

    // Name plates with the stronger backing (z -2: alpha 128).
    const std::u16string names[2] = {
        TextEncodeFmt(kAtLiteral, TEXT_PARAM_STR1, u"Ana", TEXT_PARAM_END),
        TextEncodeFmt(kAtLiteral, TEXT_PARAM_STR1, u"Bo", TEXT_PARAM_END)};
    for (uint32_t i = 0; i < 2; ++i) {
        const FrWord words[11] = {kAtAgents[i],
                                  1,
                                  1,
                                  reinterpret_cast<FrWord>(names[i].c_str()),
                                  uint32_t(-2),
                                  0xFFFFFFFFu,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
        FrBroadcast(GM_EVENT_NAME_SHOW, reinterpret_cast<FrWord>(words), 11);
    }
    for (int i = 0; i < 4; ++i) DrawFrame();
    const FrameId a = FrGetChild(m_view, 0x3000000 + kAtAgents[0]);
    const FrameId b = FrGetChild(m_view, 0x3000000 + kAtAgents[1]);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(FrIsShown(a));
    ASSERT_TRUE(FrIsShown(b));
    FrPoint pa{}, pb{};
    FrSize sa{}, sb{};
    FrGetGeometry(a, &pa, &sa, nullptr, nullptr);
    FrGetGeometry(b, &pb, &sb, nullptr, nullptr);
    ASSERT_GT(sa.width, 4.0f);
    // Equal centres: the second plate starts where the first one's box
    // (its text + 3) ends, so it sits above the first.
    EXPECT_NEAR(pa.x + sa.width / 2, pb.x + sb.width / 2, 2.0f);
    const float nameHeight = FrMeasure(FrGetChild(a, 0), {0, 0}).height;
    EXPECT_NEAR(pb.y - pa.y, nameHeight + 3, 0.01f);
    // Black at alpha 128 over the green: half of each channel.
    const uint32_t dark = ((kAtBehindRgb >> 1) & 0x7F7F7Fu);
    const PixelRect ra = Rect(a), rb = Rect(b);
    const uint32_t areaA = (ra.x1 - ra.x0) * (ra.row1 - ra.row0);
    EXPECT_GT(Count(ra, dark, 24), areaA / 3);
    EXPECT_GT(Count(rb, dark, 24), (rb.x1 - rb.x0) * (rb.row1 - rb.row0) / 3);
    // Beside the plates the background is untouched.
    EXPECT_EQ(Pixels()[10 * kWidth + 10] & 0xFFFFFFu, kAtBehindRgb);

    // A number over each agent: white digits rising in the view.
    for (uint32_t i = 0; i < 2; ++i) {
        const FrWord words[11] = {
            kAtAgents[i], 0, 0, 0, 0, 0, 0, 0, 0, i == 0 ? 7u : uint32_t(-12), 0};
        FrBroadcast(GM_EVENT_FLOAT_NUMBER, reinterpret_cast<FrWord>(words), 11);
    }
    for (int i = 0; i < 20; ++i) DrawFrame();
    for (uint32_t id : kAtAgents) {
        const FrameId n = FrGetChild(m_view, 0x1000000 + id);
        ASSERT_NE(n, 0u) << id;
        EXPECT_TRUE(FrIsShown(n)) << id;
    }
    const PixelRect whole{0, kWidth, 0, kHeight};
    EXPECT_GT(Count(whole, 0xFFFFFFu, 30), 20u);
    // They are gone after their 1.25 s.
    for (int i = 0; i < 90; ++i) DrawFrame();
    EXPECT_EQ(FrGetChild(m_view, 0x1000000 + kAtAgents[0]), 0u);
}

// Under the "perf" flag the view opens its performance line, refreshed once a
// second; a second window shares the graph, which goes with the last one.
TEST_F(AtTextWineTest, ThePerfFlagOpensTheFiguresLineWithItsGraph) {
    m_perf = true;
    m_literal = false;
    ASSERT_NO_FATAL_FAILURE(OpenView());
    static const char16_t* const kFigures[TEXT_LANGUAGES] = {u"%num1% fps %num2% %num3%"};
    TextSetBuiltinTable(1115, kFigures);
    const FrameId perf = FrGetChild(m_view, GM_VIEW_CHILD_PERF);
    ASSERT_NE(perf, 0u);
    EXPECT_EQ(GmPerfCount(), 1u);
    EXPECT_TRUE(GmPerfHasGraph());
    // The test's frames do not run the context's timers: fire the refresh
    // when it is due; it arms itself again one second later.
    EvtTimerQueue* timers = &EvtGetContext()->timers;
    uint32_t due = 0, next = 0;
    ASSERT_EQ(EvtTimerNext(timers, &due), 1u);
    EvtTimerFire(timers, due);
    ASSERT_EQ(EvtTimerNext(timers, &next), 1u);
    EXPECT_EQ(next, EvtGetContext()->sliceTime + 1000u);
    for (int i = 0; i < 3; ++i) DrawFrame();
    const std::u16string text = GmPerfGetText(perf);
    EXPECT_NE(text.find(u" fps "), std::u16string::npos);
    const FrameId second = FrCreate(m_view, 0, 250, GmPerfProc, 0, u"Perf");
    EXPECT_EQ(GmPerfCount(), 2u);
    FrDestroy(second);
    EXPECT_TRUE(GmPerfHasGraph());
    FrDestroy(m_view);
    m_view = 0;
    EXPECT_EQ(GmPerfCount(), 0u);
    EXPECT_FALSE(GmPerfHasGraph());
    ParamSetFlag(PARAM_PERF, 0);
}

// On a developer instance "/.examine" names the target whole: a 7-digit
// agent id fits the command.
TEST_F(AtTextWineTest, ExamineSendsASevenDigitAgentIdWhole) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    MsCliInstance dev{};
    dev.type = 1;
    dev.mapId = 120;
    dev.flags = 4;
    MsCliSetInstance(&dev);
    constexpr uint32_t kFar = 1234567;
    ASSERT_NO_FATAL_FAILURE(AddCharacter(kFar));
    AvSetSelection(kFar);
    ASSERT_EQ(AvGetTarget(), kFar);
    GmViewExamine();
    ASSERT_NE(CommCliGetSentText(0), nullptr);
    EXPECT_EQ(std::u16string(CommCliGetSentText(0)), u"/.examine 1234567");
    AvSetSelection(0);
    MsCliShutdown();
}

// In an outpost other players get a party marker over their agents when the
// party event names them; the own player gets none.
TEST_F(AtTextWineTest, OtherPlayersInAnOutpostGetPartyMarkers) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    MsCliInstance outpost{};
    outpost.type = 0;
    outpost.mapId = 120;
    MsCliSetInstance(&outpost);
    for (uint32_t id : kAtAgents) ASSERT_NO_FATAL_FAILURE(AddCharacter(id));
    CharCliPlayerSet(7, kAtAgents[0], u"Ana");
    CharCliPlayerSet(8, kAtAgents[1], u"Bo");
    CharCliSetControlled(kAtAgents[1], 8);
    FrBroadcast(GM_EVENT_PARTY_MARKER, 7, 0);
    FrBroadcast(GM_EVENT_PARTY_MARKER, 8, 0);
    EXPECT_NE(FrGetChild(m_view, 0x4000000 + kAtAgents[0]), 0u);
    EXPECT_EQ(FrGetChild(m_view, 0x4000000 + kAtAgents[1]), 0u);
    // Rebuilding replaces the marker.
    FrBroadcast(GM_EVENT_PARTY_MARKER, 7, 0);
    EXPECT_NE(FrGetChild(m_view, 0x4000000 + kAtAgents[0]), 0u);
    EXPECT_EQ(AtAvoidCount(), 1u);
    MsCliShutdown();
}

// The target panel shows only while a character is selected, on a backdrop
// of the character's display colour at half opacity over what lies behind.
TEST_F(AtTextWineTest, TheTargetPanelShowsTheSelectedCharacterOnItsColour) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    MsCliInstance area{};
    area.type = 1;  // an explorable area: the backdrop is coloured
    area.mapId = 120;
    MsCliSetInstance(&area);
    ASSERT_NO_FATAL_FAILURE(AddCharacter(kAtAgents[0]));
    const FrameId panel = FrGetChild(m_view, GM_VIEW_CHILD_TARGET);
    ASSERT_NE(panel, 0u);
    const FrameId backdrop = FrGetChild(panel, GM_TARGET_BACKDROP);
    ASSERT_NE(backdrop, 0u);
    for (int i = 0; i < 4; ++i) DrawFrame();
    EXPECT_FALSE(FrIsShown(backdrop));
    AvSetSelection(kAtAgents[0]);
    for (int i = 0; i < 4; ++i) DrawFrame();
    ASSERT_TRUE(FrIsShown(backdrop));
    // A point in the band between the backdrop's colour (inset 2) and the
    // status row (inset 7), half-way up the panel.
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(backdrop, &at, &size, nullptr, nullptr);
    ASSERT_GT(size.width, 20.0f);
    ASSERT_GT(size.height, 20.0f);
    const FrSize units = FrRectGetScreen();
    const uint32_t x = uint32_t((at.x + 4.5f) * kWidth / units.width);
    const uint32_t row = uint32_t(kHeight - (at.y + size.height / 2) * kHeight / units.height);
    ASSERT_LT(x, kWidth);
    ASSERT_LT(row, kHeight);
    // Alpha 128 of 255: each channel is (d * 128 + b * 127) / 255.
    uint32_t display = 0;
    AvGetAgentColor(&display, kAtAgents[0], 0);
    const uint32_t got = Pixels()[row * kWidth + x];
    for (int s = 0; s < 24; s += 8) {
        const int d = int((display >> s) & 0xFF), b = int((kAtBehindRgb >> s) & 0xFF);
        EXPECT_NEAR(int((got >> s) & 0xFF), (d * 128 + b * 127) / 255, 6) << "channel " << s;
    }
    // The selection cleared: the panel hides and the background shows again.
    AvSetSelection(0);
    for (int i = 0; i < 4; ++i) DrawFrame();
    EXPECT_FALSE(FrIsShown(backdrop));
    EXPECT_EQ(Pixels()[row * kWidth + x] & 0xFFFFFFu, kAtBehindRgb);
    MsCliShutdown();
}

}  // namespace

// The game view frame over the frame system: its hide reasons, the window
// table's open, close, toggle, reopen and placement, the interface hidden at a
// cinematic start, the overlay's hold on input, the frustum check's refusal of
// a field of view of 0 and the refusal of out-of-range agent ids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHooks.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliEffect.h"
#include "client/game/MsCli.h"

namespace {

std::vector<std::string>& pCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// A window of the table, and a pane: each records its creation parameter.
uint32_t pWindowProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE)
        pCalls().push_back("create " + std::to_string(*reinterpret_cast<const FrWord*>(w)));
    if (msg->msgId == FR_MSG_DESTROY) pCalls().push_back("destroy");
    return 0;
}
uint32_t pPaneProc(FrameMsg*, FrWord, FrWord) { return 0; }
uint32_t pOverlayProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == 64) pCalls().push_back("overlay " + std::to_string(w));
    return 0;
}

void pWheel(float steps) { pCalls().push_back("wheel " + std::to_string(int(steps))); }

constexpr uint32_t kRowAttributes = 8, kRowAnnouncement = 7, kRowTrade = 53, kRowQuest = 39;

class GmViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        pCalls().clear();
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(100000, 130000000000000000ull);
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        MsCliShutdown();
        MsCliInstance i{};
        i.type = 1;
        i.mapId = 120;
        i.baseMapId = 120;
        i.mapType = 3;
        MsCliSetInstance(&i);
        GmHooks h{};
        h.camWheel = pWheel;
        GmSetHooks(&h);
        for (uint32_t row : {kRowAttributes, kRowAnnouncement, kRowTrade, kRowQuest})
            GmWindowSetProc(row, pWindowProc);
        GmViewSetChildProc(12, pPaneProc);
        GmViewSetChildProc(GM_VIEW_MISSION_MAP, pOverlayProc);
        GmContextCreate();
    }
    void TearDown() override {
        if (m_view) FrDestroy(m_view);
        GmContextDestroy();
        for (uint32_t row : {kRowAttributes, kRowAnnouncement, kRowTrade, kRowQuest})
            GmWindowSetProc(row, nullptr);
        GmViewSetChildProc(12, nullptr);
        GmViewSetChildProc(GM_VIEW_MISSION_MAP, nullptr);
        GmSetHooks(nullptr);
        MsCliShutdown();
        PrUnload();
        PrSetHooks(nullptr);
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        ControlTest::TearDown();
    }
    FrameId View(FrWord createWord = 0) {
        m_view = FrCreate(m_parent, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, createWord, nullptr);
        return m_view;
    }
    FrameId Window(uint32_t row) { return FrGetChild(m_view, row + GM_VIEW_WINDOW_FIRST); }

    FrameId m_view = 0;
    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
};

// The skill bar and the weapon bar are panes 100 and 112: the bar takes style
// 12288 (14336 in an outpost) and then the controlled agent as message 65;
// an explorable map of kind 5 has no weapon bar.
uint32_t pBarProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE)
        pCalls().push_back("create " + std::to_string(FrGetChildId(msg->frameId)) + " " +
                           std::to_string(FrTestStyle(msg->frameId, 0xFFFFu)));
    if (msg->msgId == 65) pCalls().push_back("agent " + std::to_string(w));
    return 0;
}

TEST_F(GmViewTest, TheSkillAndWeaponBarsArePanesOfThePlayersView) {
    GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, pBarProc);
    GmViewSetChildProc(GM_VIEW_CHILD_WEAPON_BAR, pBarProc);
    CharCliSetControlled(50, 7);
    struct Case {
        uint32_t type, kind;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, 3, {"create 100 12288", "agent 50", "create 112 0"}},
        {0, 3, {"create 100 14336", "agent 50", "create 112 0"}},
        {1, 5, {"create 100 12288", "agent 50"}},
        {0, 5, {"create 100 14336", "agent 50", "create 112 0"}},
    };
    for (const Case& c : cases) {
        MsCliInstance i{};
        i.type = c.type;
        i.mapId = 120;
        i.baseMapId = 120;
        i.mapType = 3;
        i.mapKind = c.kind;
        MsCliSetInstance(&i);
        pCalls().clear();
        View();
        std::vector<std::string> bars;
        for (const std::string& call : pCalls())
            if (call.rfind("create 1", 0) == 0 || call.rfind("agent", 0) == 0) bars.push_back(call);
        EXPECT_EQ(bars, c.calls) << c.type << " " << c.kind;
        FrDestroy(m_view);
        m_view = 0;
    }
    GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, nullptr);
    GmViewSetChildProc(GM_VIEW_CHILD_WEAPON_BAR, nullptr);
}

// The customization page's broadcast is answered with the view's pane table:
// 25 panes for a player (the chat 12 at slot 4, the start-menu bar 109 always
// shown), 9 while observing, and the overlays' first child id 134.
TEST_F(GmViewTest, ThePaneQueryIsAnsweredWithThePaneTable) {
    const FrameId view = View();
    UiWindowQuery q{};
    FrBroadcast(UI_CUSTOMIZE_EVENT_QUERY, reinterpret_cast<FrWord>(&q), 0);
    EXPECT_EQ(q.holder, view);
    ASSERT_EQ(q.count, 25u);
    EXPECT_EQ(q.firstOverlayId, 134u);
    EXPECT_EQ(q.windowIds[1], 12u);
    EXPECT_EQ(q.prefIds[1], 4u);
    EXPECT_EQ(q.flags[1], 0u);
    EXPECT_EQ(q.windowIds[19], 109u);
    EXPECT_EQ(q.flags[19], 1u);
    EXPECT_EQ(q.windowIds[24], 112u);
    FrDestroy(m_view);
    m_view = 0;
    MsCliSetObserving(1);
    const FrameId observer = View();
    UiWindowQuery o{};
    FrBroadcast(UI_CUSTOMIZE_EVENT_QUERY, reinterpret_cast<FrWord>(&o), 0);
    EXPECT_EQ(o.holder, observer);
    ASSERT_EQ(o.count, 9u);
    EXPECT_EQ(o.windowIds[0], 12u);
    EXPECT_EQ(o.prefIds[0], 5u);
    EXPECT_EQ(o.windowIds[8], 110u);
    EXPECT_EQ(o.prefIds[8], 31u);
    MsCliSetObserving(0);
}

TEST_F(GmViewTest, HideReasonsAreIndependent) {
    const FrameId view = View();
    // The view is a viewport: its mouse positions run -1..1.
    EXPECT_EQ(FrTestStyle(view, FRAME_STYLE_VIEWPORT), uint32_t(FRAME_STYLE_VIEWPORT));
    const FrameId chat = FrGetChild(view, 12);
    ASSERT_NE(chat, 0u);
    EXPECT_TRUE(FrIsShown(chat));
    GmViewSetHidden(view, 12, false, GM_HIDE_INTERFACE);
    GmViewSetHidden(view, 12, false, GM_HIDE_PREFERENCE);
    EXPECT_FALSE(FrIsShown(chat));
    EXPECT_FALSE(GmViewIsShownFor(12, GM_HIDE_INTERFACE));
    EXPECT_TRUE(GmViewIsShownFor(12, GM_HIDE_OVERLAY));
    GmViewSetHidden(view, 12, true, GM_HIDE_INTERFACE);
    EXPECT_FALSE(FrIsShown(chat));
    EXPECT_FALSE(GmViewIsShown(12));
    GmViewSetHidden(view, 12, true, GM_HIDE_PREFERENCE);
    EXPECT_TRUE(FrIsShown(chat));
    EXPECT_TRUE(GmViewIsShown(12));
}

TEST_F(GmViewTest, ToggleCreatesThenDestroysAndThePreferenceFollows) {
    const FrameId view = View();
    const uint32_t slot = GmWindowTableRow(kRowAttributes).prefSlot;
    ASSERT_EQ(slot, 53u);
    const FrameId w = GmViewWindowToggle(view, kRowAttributes);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Window(kRowAttributes), w);
    EXPECT_EQ(FrGetChildId(w), 25u);
    EXPECT_EQ(PrIsWindowOpen(slot), 1u);
    EXPECT_EQ(GmViewWindowToggle(view, kRowAttributes), 0u);
    EXPECT_EQ(Window(kRowAttributes), 0u);
    EXPECT_EQ(PrIsWindowOpen(slot), 0u);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"create 0", "destroy"}));
    // A row that remembers nothing leaves its slot alone.
    EXPECT_EQ(GmViewWindowRemembers(kRowTrade), 0u);
    EXPECT_EQ(GmViewWindowRemembers(kRowAttributes), 1u);
    // A row whose window is not in this client opens nothing.
    EXPECT_EQ(GmViewWindowSet(view, 16, true, 0), 0u);
    EXPECT_EQ(Window(16), 0u);
}

TEST_F(GmViewTest, OpeningAnOpenWindowRecreatesItOnlyWithAParameter) {
    const FrameId view = View();
    const FrameId w = GmViewWindowSet(view, kRowAnnouncement, true, 0);
    EXPECT_EQ(GmViewWindowSet(view, kRowAnnouncement, true, 0), w);
    EXPECT_EQ(pCalls().size(), 1u);
    const FrameId again = GmViewWindowSet(view, kRowAnnouncement, true, 5);
    EXPECT_NE(again, w);
    EXPECT_FALSE(FrIsValid(w) && !FrIsDestroying(w));
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"create 0", "destroy", "create 5"}));
}

TEST_F(GmViewTest, RememberedWindowsReopenWithTheNextView) {
    View();
    GmViewWindowToggle(m_view, kRowAttributes);
    GmViewWindowToggle(m_view, kRowQuest);
    // The window closes itself (code 1): it is marked closed.
    FrameNotify n{Window(kRowQuest), kRowQuest + GM_VIEW_WINDOW_FIRST, FR_NOTIFY_CLOSING, 0, 0, 0};
    FrMsgSendTop(m_view, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_EQ(Window(kRowQuest), 0u);
    FrDestroy(m_view);
    pCalls().clear();
    View();
    EXPECT_NE(Window(kRowAttributes), 0u);
    EXPECT_EQ(Window(kRowQuest), 0u);
    EXPECT_EQ(pCalls(), std::vector<std::string>{"create 0"});
}

TEST_F(GmViewTest, CloseAllLeavesTheTradeWindow) {
    const FrameId view = View();
    GmViewWindowSet(view, kRowTrade, true, 0);
    GmViewWindowSet(view, kRowAnnouncement, true, 0);
    GmViewWindowSet(view, kRowAttributes, true, 0);
    Action(view, 133);
    EXPECT_NE(Window(kRowTrade), 0u);
    EXPECT_EQ(Window(kRowAnnouncement), 0u);
    EXPECT_EQ(Window(kRowAttributes), 0u);
    // Action 138 toggles the attributes window.
    Action(view, 138);
    EXPECT_NE(Window(kRowAttributes), 0u);
    Action(view, 138);
    EXPECT_EQ(Window(kRowAttributes), 0u);
}

TEST_F(GmViewTest, AHiddenStartKeepsTheInterfaceHiddenUntilTheCinematicEnds) {
    const FrameId view = View(1);
    EXPECT_TRUE(GmViewGetFlags() & GM_VIEW_NO_WORLD);
    const FrameId chat = FrGetChild(view, 12);
    ASSERT_NE(chat, 0u);
    EXPECT_FALSE(FrIsShown(chat));
    // A window opened now starts hidden and shows once the mask empties.
    const FrameId w = GmViewWindowSet(view, kRowAttributes, true, 0);
    EXPECT_FALSE(FrIsShown(w));
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 0, 0);
    EXPECT_FALSE(GmViewGetFlags() & GM_VIEW_NO_WORLD);
    EXPECT_FALSE(FrIsShown(chat));
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    EXPECT_TRUE(FrIsShown(chat));
    EXPECT_TRUE(FrIsShown(w));
    EXPECT_FALSE(GmViewGetFlags() & GM_VIEW_HIDDEN_START);
}

TEST_F(GmViewTest, TheOpenMissionMapHoldsInputBut140) {
    const FrameId view = View();
    Action(view, 140);
    const FrameId overlay = FrGetChild(view, GM_VIEW_MISSION_MAP);
    ASSERT_NE(overlay, 0u);
    // Opening completes on timer 1.
    FrTimerMsg t{1, 0.3f};
    FrMsgSendTop(view, FR_MSG_TIMER, reinterpret_cast<FrWord>(&t), 0);
    EXPECT_TRUE(GmViewGetFlags() & GM_VIEW_MISSION_MAP_OPEN);
    EXPECT_FALSE(GmViewIsShownFor(12, GM_HIDE_OVERLAY));
    FrameMouseMsg wheel{240, 0, 0, 0, 1, 0, 0};
    FrMsgSendTop(view, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    Action(view, 138);
    EXPECT_EQ(Window(kRowAttributes), 0u);
    Action(view, 140);
    EXPECT_FALSE(GmViewGetFlags() & GM_VIEW_MISSION_MAP_OPEN);
    EXPECT_TRUE(GmViewIsShownFor(12, GM_HIDE_OVERLAY));
    FrMsgSendTop(view, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"overlay 1", "overlay 0", "wheel 2"}));
}

TEST_F(GmViewTest, TheWalkingPlayerComesWithItsEventAndGoesWithTheView) {
    View();
    EXPECT_EQ(GmWalkGetPlayer(), 0u);
    FrBroadcast(GM_EVENT_WALK_PLAYER, 7, 0);
    EXPECT_EQ(GmWalkGetPlayer(), 7u);
    FrDestroy(m_view);
    m_view = 0;
    EXPECT_EQ(GmWalkGetPlayer(), 0u);
    // The map entered is in the help guide's history (map 120, instance type 1).
    ASSERT_EQ(HelpGuideMapCount(), 1u);
    EXPECT_EQ(HelpGuideMapAt(0).mapId, 120u);
    EXPECT_EQ(HelpGuideMapAt(0).instanceType, 1u);
}

TEST_F(GmViewTest, OutOfRangeAgentsAndAZeroFieldOfViewAreRefusedWithALogLine) {
    EXPECT_EQ(GmViewOverheadChildId(2, 0xFFFFFF), 0x2FFFFFFu);
    EXPECT_EQ(GmViewOverheadChildId(3, 0x1000000), 0u);
    EXPECT_NE(TakeLog().find("agent 16777216"), std::string::npos);
    GmHooks h{};
    h.camUpdate = [](float, Vector3* eye, Vector3* lookAt, float* fov) {
        *eye = Vector3{0, 0, -100};
        *lookAt = Vector3{10, 0, 0};
        *fov = 0;
    };
    GmSetHooks(&h);
    const FrameId view = View();
    const float times[3] = {0.016f, 0.016f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    EXPECT_FALSE(GmViewCheckFrustum(view));
    EXPECT_NE(TakeLog().find("field of view of 0"), std::string::npos);
}

// A camera set before the view has a size: no perspective is pushed, and the
// frustum check pops nothing it did not push.
TEST_F(GmViewTest, TheFrustumCheckOfAViewWithoutASizePopsNothing) {
    GmHooks h{};
    h.camUpdate = [](float, Vector3* eye, Vector3* lookAt, float* fov) {
        *eye = Vector3{0, 0, -100};
        *lookAt = Vector3{10, 0, 0};
        *fov = 1.3f;
    };
    GmSetHooks(&h);
    const FrameId view = FrCreate(m_parent, 0, 6, GmViewProc, 0, nullptr);
    m_view = view;
    const float times[3] = {0.016f, 0.016f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    EXPECT_TRUE(GmViewCheckFrustum(view));
}

// The view passes the camera its events: effects on the player's own
// character only, their end, a removed agent, a followed marker and the
// followed character's death.
TEST_F(GmViewTest, TheCameraHearsItsEvents) {
    GmHooks h{};
    h.camBuffAdded = [](uint32_t skill, uint32_t word, uint32_t buff) {
        pCalls().push_back("buff " + std::to_string(skill) + " " + std::to_string(word) + " " +
                           std::to_string(buff));
    };
    h.camBuffRemoved = [](uint32_t buff) { pCalls().push_back("unbuff " + std::to_string(buff)); };
    h.camForgetAgent = [](uint32_t a) { pCalls().push_back("forget " + std::to_string(a)); };
    h.camFollowMarker = [](uint32_t m) { pCalls().push_back("marker " + std::to_string(m)); };
    h.camSetRequest = [](uint32_t r, uint32_t on) {
        if (r == 1) pCalls().push_back("orbit " + std::to_string(on));
    };
    GmSetHooks(&h);
    View();
    pCalls().clear();
    CharCliSetControlled(40, 0);
    const CharCliEffect effect = {2504, 3, 77, 40, 0.0f, 0};
    FrBroadcast(CHAR_EVENT_EFFECT_ADDED, 41, reinterpret_cast<FrWord>(&effect));
    FrBroadcast(CHAR_EVENT_EFFECT_ADDED, 40, reinterpret_cast<FrWord>(&effect));
    FrBroadcast(CHAR_EVENT_EFFECT_ENDED, 77, 0);
    FrBroadcast(0x10000008, 41, 0);
    FrBroadcast(GM_EVENT_CAMERA_MARKER, 5, 0);
    FrBroadcast(GM_EVENT_ORBIT, 0, 0);
    CharCliSetControlled(0, 0);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"buff 2504 3 77", "unbuff 77", "forget 41",
                                                  "marker 5", "orbit 1"}));
}

// The reverse view (144) and free look (176) are held with their keys.
TEST_F(GmViewTest, TheCameraHoldsFollowTheirKeys) {
    GmHooks h{};
    h.camSetReverse = [](uint32_t on) { pCalls().push_back("reverse " + std::to_string(on)); };
    h.camSetFreeLook = [](uint32_t on) { pCalls().push_back("free " + std::to_string(on)); };
    GmSetHooks(&h);
    const FrameId view = View();
    pCalls().clear();
    GmViewActionDown(view, 144, 0);
    GmViewActionUp(view, 144);
    GmViewActionDown(view, 176, 0);
    GmViewActionUp(view, 176);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"reverse 1", "reverse 0", "free 1", "free 0"}));
}

// A screen flash is the view's child 9; a second one replaces the first.
TEST_F(GmViewTest, AFlashReplacesTheLastOne) {
    const FrameId view = View();
    const uint8_t red[4] = {0, 0, 255, 255};
    FrBroadcast(GM_EVENT_FLASH, reinterpret_cast<FrWord>(red), 0);
    const FrameId first = FrGetChild(view, GM_VIEW_CHILD_FLASH);
    ASSERT_NE(first, 0u);
    FrBroadcast(GM_EVENT_FLASH, reinterpret_cast<FrWord>(red), 0);
    const FrameId second = FrGetChild(view, GM_VIEW_CHILD_FLASH);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    uint32_t flashes = 0;
    for (FrameId c = FrGetRelative(view, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(view, FR_REL_NEXT_CREATED, c))
        flashes += FrGetChildId(c) == GM_VIEW_CHILD_FLASH ? 1u : 0u;
    EXPECT_EQ(flashes, 1u);
}

// The view runs the services' pump the root ran before it: the download front
// end, the text clock in milliseconds and the server client, once per frame.
TEST_F(GmViewTest, EachFrameStartPumpsTheServices) {
    UiStartHooks h{};
    h.downloadTick = [] { pCalls().push_back("download"); };
    h.serverTick = [] { pCalls().push_back("server"); };
    h.textSetClock = [](uint32_t ms) { pCalls().push_back("clock " + std::to_string(ms)); };
    UiSetStartHooks(&h);
    const FrameId view = View();
    const float times[3] = {0.25f, 0.25f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    UiSetStartHooks(nullptr);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"download", "clock 250", "server"}));
}

uint32_t pEventProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= 0x10000000)
        pCalls().push_back(std::to_string(msg->msgId - 0x10000000) + " " + std::to_string(w) + " " +
                           std::to_string(l));
    return 0;
}

// The commander keys name the hero of their slot; an empty slot sends
// nothing. The template keys ask whether the window is open before they ask
// for it.
TEST_F(GmViewTest, CommanderAndTemplateKeysAnnounceTheirWindows) {
    const FrameId view = View();
    const FrameId listener = FrCreate(m_parent, 0, 9, pEventProc, 0, nullptr);
    for (uint32_t e : {0x10000197u, 0x100001b3u, 0x100001b4u, 0x100001b5u})
        FrSubscribe(listener, e);
    GmContextGet()->commanderSlots[1] = 42;
    GmContextGet()->commanderSlots[5] = 77;
    pCalls().clear();
    Action(view, 221);
    Action(view, 220);
    Action(view, 260);
    Action(view, 211);
    ASSERT_EQ(pCalls().size(), 4u);  // 221, 260 and the two of 211
    EXPECT_EQ(pCalls()[0], std::to_string(0x197) + " 42 0");
    EXPECT_EQ(pCalls()[1], std::to_string(0x197) + " 77 0");
    // 211 is command 4: is it open? (no), then the manage window with word 2.
    EXPECT_EQ(pCalls()[2].rfind(std::to_string(0x1b3) + " 4 ", 0), 0u) << pCalls()[2];
    EXPECT_EQ(pCalls()[3], std::to_string(0x1b5) + " 2 0");
    FrDestroy(listener);
}

// What a drop on the world would do, by drag kind: gold only in an explorable
// area (instance type 1) and not during a cinematic; kind 8 only in an outpost.
TEST_F(GmViewTest, DropQueryAnswersByKind) {
    const FrameId view = View();
    auto query = [&](uint32_t kind, const void* data = nullptr) {
        uint32_t result = 77;
        FrameDragMsg d{0, 0, kind, data, reinterpret_cast<FrWord>(&result), 0, 0};
        FrMsgSendTop(view, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        return result;
    };
    const uint32_t skill[3] = {1, 2, 3};
    EXPECT_EQ(query(0), 1u);
    EXPECT_EQ(query(3), 5u);
    EXPECT_EQ(query(7), 5u);
    EXPECT_EQ(query(8, skill), 0u);  // instance type 1
    EXPECT_EQ(query(9), 9u);
    EXPECT_EQ(query(10), 10u);
    EXPECT_EQ(query(12), 77u);  // other kinds leave the result alone
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 0, 0);
    EXPECT_EQ(query(3), 0u);
}

// A pane follows its window preference: closed hides it for reason 3 only,
// open shows it again.
TEST_F(GmViewTest, PanesFollowTheirWindowPreference) {
    const FrameId view = View();
    const FrameId chat = FrGetChild(view, 12);
    ASSERT_NE(chat, 0u);
    PrWindow w{};
    PrGetWindow(4, &w);
    w.flags &= ~1u;
    PrSetWindow(4, &w);
    FrBroadcast(PR_EVENT_WINDOW, 4, reinterpret_cast<FrWord>(&w));
    EXPECT_FALSE(FrIsShown(chat));
    EXPECT_FALSE(GmViewIsShownFor(12, GM_HIDE_PREFERENCE));
    EXPECT_TRUE(GmViewIsShownFor(12, GM_HIDE_INTERFACE));
    // Another slot's change leaves the chat alone.
    FrBroadcast(PR_EVENT_WINDOW, 7, 0);
    EXPECT_FALSE(FrIsShown(chat));
    w.flags |= 1u;
    PrSetWindow(4, &w);
    FrBroadcast(PR_EVENT_WINDOW, 4, reinterpret_cast<FrWord>(&w));
    EXPECT_TRUE(FrIsShown(chat));
}

// The name masks of the held keys, as the Part's rules give them.
TEST(GmViewNames, MasksOfTheHeldKeys) {
    // 0x8000 alone: 0x2008 in an explorable area, 0x2000001 elsewhere.
    EXPECT_EQ(GmViewNameMask(0x8000, false, 1, false), 0x2008u);
    EXPECT_EQ(GmViewNameMask(0x8000, false, 0, false), 0x2000001u);
    // 0x4000 in type 1 playing: 0x8000693 | 0x2000000; observing drops the latter.
    EXPECT_EQ(GmViewNameMask(0x4000, false, 1, false), 0xA000693u);
    EXPECT_EQ(GmViewNameMask(0x4000, false, 1, true), 0x8000693u);
    // Elsewhere 0x6a0; the transient form leaves 0x0a0.
    EXPECT_EQ(GmViewNameMask(0x4000, false, 0, false), 0x6a0u);
    EXPECT_EQ(GmViewNameMask(0x4000, true, 0, false), 0x0a0u);
    // Both held and 0x2000: 0x2000001 | 0x6a0 | 0x1000600 = 0x30006a1.
    EXPECT_EQ(GmViewNameMask(0xE000, false, 0, false), 0x30006a1u);
    EXPECT_EQ(GmViewNameMask(0, false, 1, false), 0u);
}

}  // namespace

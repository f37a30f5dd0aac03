// The game view frame over the frame system: its hide reasons, the window
// table's open, close, toggle, reopen and placement, the interface hidden at a
// cinematic start, the overlay's hold on input, the frustum check's refusal of
// a field of view of 0 and the refusal of out-of-range agent ids.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "ConstTableFixture.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmAnim.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmLabel.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/EvtApi.h"
#include "client/game/ChCliApi.h"
#include "client/game/ConstTable.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvManager.h"
#include "client/game/CharMsg.h"
#include "client/game/CommCli.h"
#include "client/game/Friend.h"
#include "client/game/PyCli.h"
#include "client/game/GuCli.h"
#include "client/game/GdCli.h"
#include "client/game/TrdCli.h"
#include "client/game/TrdCliMsg.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Hash.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Gm/GmPerson.h"
#include "GmCamRecorder.h"
#include "GmGroundStandIn.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliEffect.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"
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
        GmCamRecReset();
        GmGround() = GmTestGround{};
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
        GmViewSetSkillCalls(nullptr);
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

// The view starts before the server names the controlled agent: the skill
// bar made without one is told the agent when it comes, and again when it changes.
TEST_F(GmViewTest, TheSkillBarFollowsTheControlledAgentNamedAfterTheViewStarted) {
    GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, pBarProc);
    GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
    CharCliSetControlled(0, 0);
    pCalls().clear();
    View();
    CharCliSetControlled(10, 1);
    CharCliSetControlled(10, 1);  // the same agent: nothing new
    CharCliSetControlled(12, 1);
    std::vector<std::string> agents;
    for (const std::string& call : pCalls())
        if (call.rfind("agent", 0) == 0) agents.push_back(call);
    EXPECT_EQ(agents, (std::vector<std::string>{"agent 0", "agent 10", "agent 12"}));
    GameSetBroadcast(nullptr);
    GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, nullptr);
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

// The party window's code 8 opens the mission selection window (row 42)
// with the create record the party window prepared; without one nothing.
TEST_F(GmViewTest, ThePartyWindowOpensTheMissionSelection) {
    constexpr uint32_t kRowSelectMission = 42, kChildParty = 88;
    GmWindowSetProc(kRowSelectMission, pWindowProc);
    const FrameId view = View();
    FrameNotify none{0, kChildParty, 8, 0, 0, 0};
    GmViewChildNotify(view, &none);
    EXPECT_EQ(Window(kRowSelectMission), 0u);
    FrameNotify asked{0, kChildParty, 8, 77, 0, 0};
    GmViewChildNotify(view, &asked);
    EXPECT_NE(Window(kRowSelectMission), 0u);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"create 77"}));
    FrDestroy(Window(kRowSelectMission));
    GmWindowSetProc(kRowSelectMission, nullptr);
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

// The windows of the table keep the first two words of their record: the trade
// window's and the skill offers' records are 32-bit words, the NPC window's
// record holds its text's address and so has words of pointer size.
std::vector<std::vector<uint32_t>>& pViewRecords() {
    static std::vector<std::vector<uint32_t>> records;
    return records;
}
template <class Word>
uint32_t pRecordWindowProcOf(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE) {
        const auto* r = reinterpret_cast<const Word*>(*reinterpret_cast<const FrWord*>(w));
        pViewRecords().push_back({uint32_t(r[0]), uint32_t(r[1])});
    }
    return 0;
}
constexpr FrameProc pRecordWindowProc = pRecordWindowProcOf<uint32_t>;
constexpr FrameProc pNpcRecordWindowProc = pRecordWindowProcOf<FrWord>;

TEST_F(GmViewTest, ATradeStartOpensTheTradeWindowOnce) {
    constexpr uint32_t kPartner = 44;
    pViewRecords().clear();
    GmWindowSetProc(kRowTrade, pRecordWindowProc);
    View();
    FrBroadcast(TRD_EVENT_STARTED, 1, kPartner);
    ASSERT_NE(Window(kRowTrade), 0u);
    // A second start while the window is open is dropped.
    FrBroadcast(TRD_EVENT_STARTED, 0, kPartner + 1);
    EXPECT_EQ(pViewRecords(), (std::vector<std::vector<uint32_t>>{{1, kPartner}}));
}

// The storage keeper's record {agent, material storage, extra pane} as words.
uint32_t pStorageWindowProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE) {
        const auto* r = reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w));
        pViewRecords().push_back({r[0], r[1], r[2]});
    }
    return 0;
}

TEST_F(GmViewTest, AStorageKeeperOpensTheStorageWindowAnewUnlessTheAccountHasNoPanes) {
    constexpr uint32_t kRowStorage = 18;
    pViewRecords().clear();
    GmWindowSetProc(kRowStorage, pStorageWindowProc);
    View();
    const uint32_t keeper[3] = {71, 1, 0};
    // No storage panes reported: logged, nothing opens.
    FrBroadcast(GM_EVENT_STORAGE_OPEN, reinterpret_cast<FrWord>(keeper), 0);
    EXPECT_EQ(Window(kRowStorage), 0u);
    ItCliSetStoragePaneCount(2);
    FrBroadcast(GM_EVENT_STORAGE_OPEN, reinterpret_cast<FrWord>(keeper), 0);
    const FrameId first = Window(kRowStorage);
    ASSERT_NE(first, 0u);
    // A second keeper closes the open window first.
    const uint32_t second[3] = {72, 0, 1};
    FrBroadcast(GM_EVENT_STORAGE_OPEN, reinterpret_cast<FrWord>(second), 0);
    EXPECT_NE(Window(kRowStorage), 0u);
    EXPECT_EQ(pViewRecords(), (std::vector<std::vector<uint32_t>>{{71, 1, 0}, {72, 0, 1}}));
    GmWindowSetProc(kRowStorage, nullptr);
    ItemTextShutdown();
}

// The formation panel's party search button broadcasts 0x100001a6: the
// view opens the party search window (row 29), and closes it on the next.
TEST_F(GmViewTest, ThePartySearchEventTogglesItsWindow) {
    constexpr uint32_t kRowPartySearch = 29;
    GmWindowSetProc(kRowPartySearch, pWindowProc);
    View();
    EXPECT_EQ(Window(kRowPartySearch), 0u);
    FrBroadcast(0x100001a6, 0, 0);
    EXPECT_NE(Window(kRowPartySearch), 0u);
    FrBroadcast(0x100001a6, 0, 0);
    EXPECT_EQ(Window(kRowPartySearch), 0u);
    GmWindowSetProc(kRowPartySearch, nullptr);
}

TEST_F(GmViewTest, ItemsWaitingInTheAuxiliaryBagShowInTown) {
    constexpr uint32_t kRowAux = 20;
    GmWindowSetProc(kRowAux, pWindowProc);
    ItCliInventorySet(0x950, 1);
    ItCliBagSet(0x950, 6, 0x956, 0, 4);
    ItCliItemInfo item{};
    item.id = 0x61;
    item.quantity = 1;
    item.complete = 1;
    ItCliItemSet(&item);
    ItCliItemPlace(0x950, 0x61, 6, 0);
    // Explorable (type 1): not at the view's start; in town (type 0): opened.
    View();
    EXPECT_EQ(Window(kRowAux), 0u);
    FrDestroy(m_view);
    MsCliInstance town{};
    town.type = 0;
    town.mapId = 120;
    town.baseMapId = 120;
    town.mapType = 3;
    MsCliSetInstance(&town);
    View();
    EXPECT_NE(Window(kRowAux), 0u);
    GmWindowSetProc(kRowAux, nullptr);
    ItCliShutdown();
}

TEST_F(GmViewTest, ADialogueOpensTheNpcWindowAndAnEmptyOneClosesIt) {
    constexpr uint32_t kRowNpc = 25, kAgent = 7;
    pViewRecords().clear();
    GmWindowSetProc(kRowNpc, pNpcRecordWindowProc);
    View();
    const char16_t damaged[] = u"no text item";
    const uintptr_t bad[] = {0, kAgent, reinterpret_cast<uintptr_t>(damaged)};
    FrBroadcast(GD_EVENT_DIALOGUE, reinterpret_cast<FrWord>(bad), 0);
    EXPECT_EQ(Window(kRowNpc), 0u);
    const EncodedText text = TextEncodeId(5);
    const uintptr_t record[] = {1, kAgent, reinterpret_cast<uintptr_t>(text)};
    FrBroadcast(GD_EVENT_DIALOGUE, reinterpret_cast<FrWord>(record), 0);
    EXPECT_NE(Window(kRowNpc), 0u);
    EXPECT_EQ(pViewRecords(), (std::vector<std::vector<uint32_t>>{{1, kAgent}}));
    const uintptr_t empty[] = {1, kAgent, reinterpret_cast<uintptr_t>(u"")};
    FrBroadcast(GD_EVENT_DIALOGUE, reinterpret_cast<FrWord>(empty), 0);
    EXPECT_EQ(Window(kRowNpc), 0u);
    GmWindowSetProc(kRowNpc, nullptr);
}

// Offers that reach the vendor windows, as {window row, kind}.
std::vector<std::vector<uint32_t>>& pVendorOffers() {
    static std::vector<std::vector<uint32_t>> offers;
    return offers;
}
uint32_t pVendorWindowProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == 64 && w)
        pVendorOffers().push_back({FrGetChildId(msg->frameId) - GM_VIEW_WINDOW_FIRST,
                                   reinterpret_cast<const VnOpenRecord*>(w)->kind});
    return 0;
}

TEST_F(GmViewTest, VendorOffersOpenAndExtendTheirWindow) {
    constexpr uint32_t kRowVendor = 54, kRowVendorNpc = 55, kAgent = 12;
    pVendorOffers().clear();
    GmWindowSetProc(kRowVendor, pVendorWindowProc);
    GmWindowSetProc(kRowVendorNpc, pVendorWindowProc);
    GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
    View();
    // A first offer opens the window; a further one of the same talk extends it.
    const VnOpenRecord open{1, kAgent, 0, 1};
    ChCliVendorOpen(&open);
    const FrameId first = Window(kRowVendor);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(FrGetUserData(first), 0u);  // small form
    const VnOpenRecord more{8, kAgent, 0, 0};
    ChCliVendorOpen(&more);
    EXPECT_EQ(Window(kRowVendor), first);
    EXPECT_EQ(FrGetUserData(first), 1u);  // grew to the big form
    const VnOpenRecord small{11, kAgent, 0, 0};
    ChCliVendorOpen(&small);
    EXPECT_EQ(FrGetUserData(first), 1u);  // and stays big
    // Kind 6 goes to the other window; kinds without a pane open nothing.
    const VnOpenRecord faction{6, kAgent, 0, 0};
    ChCliVendorOpen(&faction);
    EXPECT_NE(Window(kRowVendorNpc), 0u);
    for (uint32_t kind : {7u, 17u, 0xFFFFFFFFu}) {
        const VnOpenRecord none{kind, kAgent, 0, 0};
        ChCliVendorOpen(&none);
    }
    EXPECT_EQ(pVendorOffers(),
              (std::vector<std::vector<uint32_t>>{
                  {kRowVendor, 1}, {kRowVendor, 8}, {kRowVendor, 11}, {kRowVendorNpc, 6}}));
    // A new talk replaces the open window and closes the NPC windows.
    const VnOpenRecord fresh{1, kAgent + 1, 0, 1};
    ChCliVendorOpen(&fresh);
    EXPECT_EQ(Window(kRowVendorNpc), 0u);
    ASSERT_NE(Window(kRowVendor), 0u);
    EXPECT_EQ(FrGetUserData(Window(kRowVendor)), 0u);
    GmWindowSetProc(kRowVendor, nullptr);
    GmWindowSetProc(kRowVendorNpc, nullptr);
    GameSetBroadcast(nullptr);
}

TEST_F(GmViewTest, ThePlayersHeroesJoinAndLeaveTheCommander) {
    constexpr uint32_t kParty = 31, kOther = 77;
    const uint32_t player = MsCliGetPlayerId();
    GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
    View();
    PyCliSetOwnParty(kParty);
    const PartyClient::Hero mine{201, player, 9, {}}, theirs{202, kOther, 10, {}};
    PyCliPartyAddHero(kParty, &theirs);
    PyCliPartyAddHero(kParty, &mine);
    const GmCommanderRecord* r = GmHeroCommanderFindBySlot(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->heroId, 9u);
    EXPECT_EQ(GmHeroCommanderFind(10), nullptr);
    uint32_t pool[CHAR_HERO_WORDS] = {9, 201};
    CharCliHeroSetData(9, pool);
    PyCliPartyRemoveHero(kParty, 201);
    EXPECT_EQ(GmHeroCommanderFindBySlot(0), nullptr);
    CharCliHeroRemoveData(9);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
}

// The party comes with the map, before the view listens: the view made
// afterwards gives the player's heroes their commanders.
TEST_F(GmViewTest, HeroesOfThePartySentBeforeTheViewGetTheirCommanders) {
    constexpr uint32_t kParty = 31, kOther = 77;
    const uint32_t player = MsCliGetPlayerId();
    GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
    PyCliSetOwnParty(kParty);
    const PartyClient::Hero theirs{202, kOther, 10, {}}, first{201, player, 9, {}},
        second{203, player, 11, {}};
    PyCliPartyAddHero(kParty, &theirs);
    PyCliPartyAddHero(kParty, &first);
    PyCliPartyAddHero(kParty, &second);
    EXPECT_EQ(GmHeroCommanderFind(9), nullptr);
    View();
    const GmCommanderRecord* a = GmHeroCommanderFind(9);
    const GmCommanderRecord* b = GmHeroCommanderFind(11);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->partyPosition, 0);
    EXPECT_EQ(b->partyPosition, 1);
    EXPECT_EQ(GmHeroCommanderFind(10), nullptr);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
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

TEST_F(GmViewTest, TheMatchIntroductionShowsOnceAtTheStartOrAfterTheCinematic) {
    for (uint32_t t = 1; t <= 2; ++t) {
        MsCliTeam team{};
        team.id = t;
        team.colour = t;
        team.rank = t;
        MsCliTeamSet(&team);
        MsCliAgentSetTeam(200 + t, t);
    }
    // A hidden start waits for the end of the cinematic, and shows it only once.
    const FrameId hidden = View(1);
    EXPECT_EQ(FrGetChild(hidden, 0), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    const FrameId intro = FrGetChild(hidden, 0);
    ASSERT_NE(intro, 0u);
    EXPECT_NE(FrGetChild(intro, 201), 0u);
    EXPECT_TRUE(GmViewGetFlags() & GM_VIEW_MATCH_SHOWN);
    FrDestroy(intro);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    EXPECT_EQ(FrGetChild(hidden, 0), 0u);
    FrDestroy(hidden);
    // A plain start shows it at once.
    const FrameId plain = View(0);
    EXPECT_NE(FrGetChild(plain, 0), 0u);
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
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"overlay 1", "overlay 0"}));
    EXPECT_EQ(GmCamRecCalls({"wheel"}), std::vector<std::string>{"wheel 2"});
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
    GmCamRecSetView(Vector3{0, 0, -100}, Vector3{10, 0, 0}, 0);
    const FrameId view = View();
    const float times[3] = {0.016f, 0.016f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    EXPECT_FALSE(GmViewCheckFrustum(view));
    EXPECT_NE(TakeLog().find("field of view of 0"), std::string::npos);
}

// A camera set before the view has a size: no perspective is pushed, and the
// frustum check pops nothing it did not push.
TEST_F(GmViewTest, TheFrustumCheckOfAViewWithoutASizePopsNothing) {
    GmCamRecSetView(Vector3{0, 0, -100}, Vector3{10, 0, 0}, 1.3f);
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
    View();
    GmCamRec().calls.clear();
    CharCliSetControlled(40, 0);
    const CharCliEffect effect = {2504, 3, 77, 40, 0.0f, 0};
    FrBroadcast(CHAR_EVENT_EFFECT_ADDED, 41, reinterpret_cast<FrWord>(&effect));
    FrBroadcast(CHAR_EVENT_EFFECT_ADDED, 40, reinterpret_cast<FrWord>(&effect));
    FrBroadcast(CHAR_EVENT_EFFECT_ENDED, 77, 0);
    FrBroadcast(0x10000008, 41, 0);
    FrBroadcast(GM_EVENT_CAMERA_MARKER, 5, 0);
    FrBroadcast(GM_EVENT_ORBIT, 0, 0);
    CharCliSetControlled(0, 0);
    // The orbit around the fallen character is the camera's request 1.
    EXPECT_EQ(GmCamRec().calls, (std::vector<std::string>{"buff 2504 3 77", "unbuff 77",
                                                          "forget 41", "marker 5", "request 1 1"}));
}

// The skill lists' group memory hears of the team at view creation, of an
// attribute (by id or by the client's attribute record) and of an added hero.
TEST_F(GmViewTest, TheSkillListMemoryHearsAttributesAndHeroes) {
    GmViewSkillCalls c{};
    c.refreshGroups = [] { pCalls().push_back("refresh"); };
    c.attributeChanged = [](uint32_t agent, uint32_t attribute) {
        pCalls().push_back("attribute " + std::to_string(agent) + " " + std::to_string(attribute));
    };
    c.playerUpdated = [](uintptr_t, uintptr_t entry) {
        pCalls().push_back("hero " + std::to_string(reinterpret_cast<const uint32_t*>(entry)[0]));
    };
    GmViewSetSkillCalls(&c);
    View();
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"refresh"}));
    pCalls().clear();
    FrBroadcast(0x1000002d, 40, 7);
    const CharCliAttribute attribute{12, 3, 3, 0, 0};
    FrBroadcast(CHAR_EVENT_ATTRIBUTE, 41, reinterpret_cast<FrWord>(&attribute));
    const uint32_t hero[2] = {42, 9};
    FrBroadcast(PY_EVENT_HERO_ADDED, 1, reinterpret_cast<FrWord>(hero));
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"attribute 40 7", "attribute 41 12", "hero 42"}));
}

// The reverse view (144) and free look (176) are held with their keys.
TEST_F(GmViewTest, TheCameraHoldsFollowTheirKeys) {
    const FrameId view = View();
    GmViewActionDown(view, 144, 0);
    GmViewActionUp(view, 144);
    GmViewActionDown(view, 176, 0);
    GmViewActionUp(view, 176);
    EXPECT_EQ(GmCamRecCalls({"reverse", "free"}),
              (std::vector<std::string>{"reverse 1", "reverse 0", "free look 1", "free look 0"}));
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
    UiSetHooksPart(&UiHooks::start, &h);
    const FrameId view = View();
    const float times[3] = {0.25f, 0.25f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    UiSetHooksPart(&UiHooks::start, nullptr);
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

// A pet commander window: records its pet and answers message 64 with it.
uint32_t pPetWindowProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CREATE) {
        *msg->instance = *reinterpret_cast<const FrWord*>(w);
        pCalls().push_back("pet " + std::to_string(*msg->instance));
        FrSubscribe(msg->frameId, GM_EVENT_PET_IS_OPEN);
    }
    if (msg->msgId == 64 && w) *reinterpret_cast<uint32_t*>(w) = uint32_t(*msg->instance);
    if (msg->msgId == GM_EVENT_PET_IS_OPEN && l && uint32_t(w) == *msg->instance)
        *reinterpret_cast<uint32_t*>(l) = 1;
    return 0;
}

// The pet keys toggle the panel of the player's pet (row 30) and of a hero's
// pet (row 31 + the hero's commander slot); a pet's close event closes every
// panel that shows it.
TEST_F(GmViewTest, PetKeysAndEventsOpenAndCloseThePetPanels) {
    constexpr uint32_t kPlayer = 50, kPet = 61, kHeroAgent = 40, kHeroId = 9, kHeroPet = 62;
    CharCliInit();
    CharCliSetControlled(kPlayer, 7);
    for (uint32_t row = 30; row < 38; ++row) GmWindowSetProc(row, pPetWindowProc);
    uint32_t rec[CHAR_PET_WORDS] = {};
    rec[CHAR_PET_WORD_OWNER] = kPlayer;
    CharCliPetSet(kPet, rec);
    rec[CHAR_PET_WORD_OWNER] = kHeroAgent;
    CharCliPetSet(kHeroPet, rec);
    CharCliActiveHero h{};
    h.heroId = kHeroId;
    h.agentId = kHeroAgent;
    CharCliHeroSetActive(&h);
    // The hero is the player's in the party, so the view gives it a commander.
    constexpr uint32_t kParty = 31;
    PyCliSetOwnParty(kParty);
    const PartyClient::Hero hero{kHeroAgent, MsCliGetPlayerId(), kHeroId, {}};
    PyCliPartyAddHero(kParty, &hero);
    const FrameId view = View();
    const GmCommanderRecord* r = GmHeroCommanderFind(kHeroId);
    ASSERT_NE(r, nullptr);
    const uint32_t heroRow = 31 + r->slot;
    GmContextGet()->commanderSlots[r->slot] = kHeroId;
    pCalls().clear();
    Action(view, 223);  // the player's pet: opens row 30
    ASSERT_NE(Window(30), 0u);
    Action(view, 224 + r->slot);  // the hero's pet
    ASSERT_NE(Window(heroRow), 0u);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"pet 61", "pet 62"}));
    Action(view, 223);  // toggled shut
    EXPECT_EQ(Window(30), 0u);
    FrBroadcast(GM_EVENT_PET_CLOSE_ALL, kHeroPet, 0);
    EXPECT_EQ(Window(heroRow), 0u);
    FrBroadcast(GM_EVENT_PET_OPEN, kPet, 0);
    EXPECT_NE(Window(30), 0u);
    // An agent that is nobody's pet opens nothing.
    FrBroadcast(GM_EVENT_PET_OPEN, 77, 0);
    for (uint32_t row = 31; row < 38; ++row) EXPECT_EQ(Window(row), 0u) << row;
    for (uint32_t row = 30; row < 38; ++row) GmWindowSetProc(row, nullptr);
    FrDestroy(view);
    m_view = 0;
    PyCliShutdown();
    CharCliShutdown();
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

// The map label over a map table of this test's own: map 120 a district
// map (type 2), 121 a guild hall (type 4), 122 a plain area (type 3), 646.
class GmViewLabelTest : public GmViewTest {
protected:
    void SetUp() override {
        GmViewTest::SetUp();
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        for (auto [map, type] : {std::pair{120u, 2u}, {121u, 4u}, {122u, 3u}, {646u, 2u}}) {
            maps.words[map * 31 + 3] = type;
            maps.words[map * 31 + 29] = 5000 + map;
        }
        const std::vector<uint8_t> file = MakeTableFile({maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    void TearDown() override {
        GmViewTest::TearDown();
        ConstTableReset();
    }
    static void Enter(uint32_t map, uint32_t instanceType) {
        MsCliInstance i{};
        i.type = instanceType;
        i.mapId = map;
        i.baseMapId = map;
        MsCliSetInstance(&i);
    }
    // The label frame: the view's child 0.
    FrameId Label() { return FrGetChild(m_view, 0); }
};

TEST_F(GmViewLabelTest, TheMapLabelShowsForDistrictMapsAndOutpostsButNeverOnMap646) {
    struct Case {
        uint32_t map, instanceType;
        bool shown;
    };
    for (const Case& c : {Case{120, 1, true}, Case{122, 1, false}, Case{122, 0, true},
                          Case{646, 1, false}, Case{646, 0, false}}) {
        Enter(c.map, c.instanceType);
        View();
        EXPECT_EQ(Label() != 0, c.shown) << "map " << c.map << " type " << c.instanceType;
        if (Label()) {
            // Delay 3 s, hold 6 s, fade 2 s.
            uint32_t hold = 0, fade = 0;
            GmLabelGetTimes(Label(), &hold, &fade);
            EXPECT_EQ(hold, 6u);
            EXPECT_EQ(fade, 2u);
        }
        FrDestroy(m_view);
        m_view = 0;
    }
}

TEST_F(GmViewLabelTest, AGuildHallsLabelWaitsForTheGuildClientAndAHiddenStartForTheCinematic) {
    Enter(121, 0);
    View(1);
    EXPECT_EQ(Label(), 0u);
    // The guild client first: the hidden start still holds the label.
    FrBroadcast(GU_EVENT_JOINED, 0, 0);
    EXPECT_EQ(Label(), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 0, 0);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    ASSERT_NE(Label(), 0u);
    EXPECT_EQ(GmLabelCount(), 1u);
    // A cinematic's start fades every label out and forgets it.
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 0, 0);
    EXPECT_EQ(GmLabelCount(), 0u);
}

// Agents of the shake tests, agent views where the agent world puts them:
// the focus agent 1 at (0, 0), agent 2 500 units away (300, 400), agent 3
// 5000 units away (3000, 4000).
class CShakeAgentView : public CAvAgent {
public:
    explicit CShakeAgentView(uint32_t agent) : CAvAgent(agent, AV_TYPE_ITEM) {}
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override { return 0; }
};

class GmViewShakeTest : public GmViewTest {
protected:
    void SetUp() override {
        GmViewTest::SetUp();
        GmCamRecSetView(Vector3{1, 2, 3}, Vector3{4, 5, 6}, 1.25f);
        AgWorldShutdown();
        AvInit();
        const float places[3][2] = {{0, 0}, {300, 400}, {3000, 4000}};
        for (uint32_t id = 1; id <= 3; ++id) {
            AgAgentInfo info{};
            info.id = id;
            info.kind = AG_KIND_ITEM;
            info.position = {places[id - 1][0], places[id - 1][1], 0, 0};
            info.direction = {1, 0};
            ASSERT_EQ(AgWorldAddAgent(&info), 1u);
            AvManagerRegister(new CShakeAgentView(id));
        }
        AvSetFocusAgent(1);
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
        GmViewTest::TearDown();
    }
    static uint32_t Bits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
};

TEST_F(GmViewShakeTest, ShakesReachTheCameraAndFadeWithTheDistanceFromTheirSource) {
    View();
    const uint32_t plain[2] = {Bits(2.0f), Bits(0.5f)};
    FrBroadcast(GM_EVENT_SHAKE, reinterpret_cast<FrWord>(plain), 2);
    const uint32_t smooth[3] = {Bits(3.0f), Bits(0.1f), Bits(1.5f)};
    FrBroadcast(GM_EVENT_SHAKE_SMOOTH, reinterpret_cast<FrWord>(smooth), 3);
    // 16 - 0.0032 * 500 = 14.4.
    const uint32_t near[3] = {Bits(16.0f), Bits(0.25f), 2};
    FrBroadcast(GM_EVENT_SHAKE_FROM_AGENT, reinterpret_cast<FrWord>(near), 3);
    // 16 - 0.0032 * 5000 = 0: no shake.
    const uint32_t far[3] = {Bits(16.0f), Bits(0.25f), 3};
    FrBroadcast(GM_EVENT_SHAKE_FROM_AGENT, reinterpret_cast<FrWord>(far), 3);
    // An unknown agent: none.
    const uint32_t unknown[3] = {Bits(16.0f), Bits(0.25f), 9};
    FrBroadcast(GM_EVENT_SHAKE_FROM_AGENT, reinterpret_cast<FrWord>(unknown), 3);
    // A point 50 units away on the ground plane (z plays no part): 16 - 0.16 = 15.84.
    const uint32_t point[4] = {Bits(16.0f), Bits(0.75f), Bits(30.0f), Bits(40.0f)};
    FrBroadcast(GM_EVENT_SHAKE_FROM_POINT, reinterpret_cast<FrWord>(point), 4);
    // Short records and non-finite values are ignored.
    FrBroadcast(GM_EVENT_SHAKE, reinterpret_cast<FrWord>(plain), 1);
    FrBroadcast(GM_EVENT_SHAKE_FROM_POINT, reinterpret_cast<FrWord>(point), 3);
    const uint32_t nan[2] = {0x7fc00000u, Bits(0.5f)};
    FrBroadcast(GM_EVENT_SHAKE, reinterpret_cast<FrWord>(nan), 2);
    FrBroadcast(GM_EVENT_SHAKE, 0, 2);

    ASSERT_EQ(GmCamRec().shakes.size(), 4u);
    EXPECT_FALSE(GmCamRec().shakes[0].smooth);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[0].amplitude, 2.0f);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[0].duration, 0.5f);
    EXPECT_TRUE(GmCamRec().shakes[1].smooth);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[1].amplitude, 3.0f);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[1].period, 0.1f);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[1].duration, 1.5f);
    EXPECT_NEAR(GmCamRec().shakes[2].amplitude, 14.4f, 1e-4f);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[2].duration, 0.25f);
    EXPECT_NEAR(GmCamRec().shakes[3].amplitude, 15.84f, 1e-4f);
    EXPECT_FLOAT_EQ(GmCamRec().shakes[3].duration, 0.75f);
}

TEST_F(GmViewShakeTest, TheCameraQueryWritesThroughItsThreePointers) {
    View();
    Vector3 eye{}, look{};
    float fov = 0;
    const FrWord record[3] = {reinterpret_cast<FrWord>(&eye), reinterpret_cast<FrWord>(&look),
                              reinterpret_cast<FrWord>(&fov)};
    FrBroadcast(GM_EVENT_CAMERA_QUERY, reinterpret_cast<FrWord>(record), 0);
    EXPECT_EQ(eye.x, 1.0f);
    EXPECT_EQ(look.z, 6.0f);
    EXPECT_EQ(fov, 1.25f);
    // A record with a null pointer is left alone.
    const FrWord partial[3] = {reinterpret_cast<FrWord>(&eye), 0, reinterpret_cast<FrWord>(&fov)};
    fov = 0;
    FrBroadcast(GM_EVENT_CAMERA_QUERY, reinterpret_cast<FrWord>(partial), 0);
    EXPECT_EQ(fov, 0.0f);
}

// A developer instance (instance flag bit 2) binds the developer keys, which
// answer only with the modifiers 6 exactly.
class GmViewDevTest : public GmViewTest {
protected:
    void SetUp() override {
        GmViewTest::SetUp();
        Developer(true);
        CommCliShutdown();
    }
    void TearDown() override {
        GmViewTest::TearDown();
        CommCliShutdown();
    }
    static void Developer(bool on) {
        MsCliInstance i{};
        i.type = 1;
        i.mapId = 120;
        i.flags = on ? 4u : 0u;
        MsCliSetInstance(&i);
    }
    static std::u16string Sent() {
        const char16_t* t = CommCliGetSentText(0);
        return t ? t : u"";
    }
};

TEST_F(GmViewDevTest, TheDeveloperWindowsAndCommandsAnswerTheirKeys) {
    const FrameId view = View();
    GmViewActionDown(view, 36, 5);
    EXPECT_EQ(FrGetChild(view, 15), 0u);
    GmViewActionDown(view, 36, 6);
    EXPECT_NE(FrGetChild(view, 15), 0u);
    GmViewActionDown(view, 36, 6);
    EXPECT_EQ(FrGetChild(view, 15), 0u);
    GmViewActionDown(view, 37, 6);
    EXPECT_NE(FrGetChild(view, 16), 0u);
    GmViewActionDown(view, 41, 6);
    EXPECT_EQ(Sent(), u"/.write");
    GmViewActionDown(view, 90, 6);
    EXPECT_EQ(Sent(), u"/.hotkey 1 4");
    GmViewActionDown(view, 37, 6);
    EXPECT_EQ(FrGetChild(view, 16), 0u);
}

TEST_F(GmViewDevTest, OutsideADeveloperInstanceTheKeysDoNothing) {
    Developer(false);
    const FrameId view = View();
    GmViewActionDown(view, 36, 6);
    GmViewActionDown(view, 41, 6);
    EXPECT_EQ(FrGetChild(view, 15), 0u);
    EXPECT_EQ(Sent(), u"");
}

TEST_F(GmViewDevTest, TheConciseKeyFlipsItsPreferenceWhileHeld) {
    const FrameId view = View();
    const uint32_t before = PrGetFlag(50);
    GmViewActionDown(view, 68, 6);
    EXPECT_NE(PrGetFlag(50), before);
    EXPECT_NE(GmViewGetFlags() & GM_VIEW_CONCISE_HELD, 0u);
    // A repeated press while held changes nothing.
    GmViewActionDown(view, 68, 6);
    EXPECT_NE(PrGetFlag(50), before);
    GmViewActionUp(view, 68);
    EXPECT_EQ(PrGetFlag(50), before);
    EXPECT_EQ(GmViewGetFlags() & GM_VIEW_CONCISE_HELD, 0u);
}

TEST_F(GmViewDevTest, TheFreeCameraTakesTheKeysWhileItsRequestIsOn) {
    // The free mode takes key 87 and lets the others go on.
    GmCamRec().freeKeys = {87};
    const FrameId view = View();
    const std::initializer_list<const char*> keys = {"wheel", "up", "down", "bind"};
    GmCamRec().calls.clear();
    // Off: actions go their usual way; releases still reach the free camera.
    GmViewActionDown(view, 206, 0);
    GmViewActionUp(view, 87);
    EXPECT_EQ(GmCamRecCalls(keys), (std::vector<std::string>{"wheel 1", "up 87"}));
    GmCamRec().calls.clear();
    GmViewActionDown(view, 70, 6);
    EXPECT_EQ(GmCamGetRequest(2), 1u);
    EXPECT_EQ(GmCamRecCalls(keys), std::vector<std::string>{"bind free"});
    GmCamRec().calls.clear();
    // On: a handled key stops there, another goes on to the view.
    GmViewActionDown(view, 87, 0);
    GmViewActionDown(view, 206, 0);
    EXPECT_EQ(GmCamRecCalls(keys), (std::vector<std::string>{"down 87", "down 206", "wheel 1"}));
    GmViewActionDown(view, 70, 6);
    EXPECT_EQ(GmCamGetRequest(2), 0u);
}

std::vector<std::u16string>& pPosted() {
    static std::vector<std::u16string> lines;
    return lines;
}

TEST_F(GmViewDevTest, TheExamineToggleSaysSoOnTheLocalChannel) {
    pPosted().clear();
    GameSetBroadcast([](uint32_t code, uintptr_t channel, uintptr_t text) {
        if (code == COMM_EVENT_LINE && channel == 10)
            pPosted().push_back(reinterpret_cast<const char16_t*>(text));
    });
    View();
    FrBroadcast(GM_EVENT_EXAMINE_TOGGLE, 0, 0);
    EXPECT_NE(GmViewGetFlags() & GM_VIEW_EXAMINE, 0u);
    FrBroadcast(GM_EVENT_EXAMINE_TOGGLE, 0, 0);
    EXPECT_EQ(GmViewGetFlags() & GM_VIEW_EXAMINE, 0u);
    EXPECT_EQ(pPosted().size(), 2u);
    // A rebind outside a developer instance leaves examine mode off.
    FrBroadcast(GM_EVENT_EXAMINE_TOGGLE, 0, 0);
    Developer(false);
    FrBroadcast(GM_EVENT_REBIND, 0, 0);
    EXPECT_EQ(GmViewGetFlags() & GM_VIEW_EXAMINE, 0u);
    GameSetBroadcast(nullptr);
}

// Key 76 switches the skill-activity log: while it is on, every skill event
// {agent, skill} gives one line on channel 5: the agent's name (text 3 for an
// agent without a view, as here), the event's verb and the skill's name. A
// record without a skill word, or a skill id outside the rules, gives none.
TEST_F(GmViewDevTest, TheSkillActivityLogWritesALinePerSkillEventWhileOn) {
    std::vector<std::u16string> lines;
    static std::vector<std::u16string>* sink = nullptr;
    sink = &lines;
    GameSetBroadcast([](uint32_t code, uintptr_t channel, uintptr_t text) {
        if (code == COMM_EVENT_LINE && channel == 5)
            sink->push_back(reinterpret_cast<const char16_t*>(text));
    });
    const FrameId view = View();
    const uint32_t used[2] = {77, 12}, bad[2] = {77, 3410};
    const struct {
        uint32_t event;
        const char16_t* verb;
    } cases[] = {{0x10000024, u" executed "},
                 {0x10000025, u" used "},
                 {0x10000026, u" was interrupted while using "},
                 {0x10000027, u" is warming up "}};
    FrBroadcast(0x10000024, reinterpret_cast<FrWord>(used), 2);
    EXPECT_TRUE(lines.empty()) << "the log is off";
    GmViewActionDown(view, 76, 6);
    EXPECT_NE(GmViewGetFlags() & GM_VIEW_SKILL_LOG, 0u);
    for (const auto& c : cases) {
        lines.clear();
        FrBroadcast(c.event, reinterpret_cast<FrWord>(used), 2);
        ASSERT_EQ(lines.size(), 1u) << std::hex << c.event;
        EXPECT_NE(lines[0].find(c.verb), std::u16string::npos) << std::hex << c.event;
        FrBroadcast(c.event, reinterpret_cast<FrWord>(used), 1);
        FrBroadcast(c.event, reinterpret_cast<FrWord>(bad), 2);
        EXPECT_EQ(lines.size(), 1u) << std::hex << c.event;
    }
    GmViewActionDown(view, 76, 6);
    EXPECT_EQ(GmViewGetFlags() & GM_VIEW_SKILL_LOG, 0u);
    lines.clear();
    FrBroadcast(0x10000025, reinterpret_cast<FrWord>(used), 2);
    EXPECT_TRUE(lines.empty()) << "the log is off again";
    GameSetBroadcast(nullptr);
    sink = nullptr;
}

// A queued notification asks its queue (child 95) whether another one waits
// behind it: the queue answers, and the view, for which code 11 from child 95
// means quit, never hears the question.
TEST_F(GmViewTest, ANotificationAskingForItsSuccessorNeverQuits) {
    ASSERT_EQ(EvtSchedulerQuitting(), 0u);
    const FrameId view = View();
    const FrameId queue = FrGetChild(view, 95);
    ASSERT_NE(queue, 0u);
    UiPlacementChild c{0, 1, pPaneProc, 0};
    FrameId first = 0, second = 0;
    FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), reinterpret_cast<FrWord>(&first));
    c.childId = 2;
    FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), reinterpret_cast<FrWord>(&second));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    uint32_t waits = 0;
    FrNotifyParent(first, UI_QUEUE_NOTIFY_HAS_NEXT, 0, reinterpret_cast<FrWord>(&waits));
    EXPECT_EQ(waits, 1u);
    EXPECT_EQ(EvtSchedulerQuitting(), 0u);
    // The last one has none behind it.
    FrNotifyParent(second, UI_QUEUE_NOTIFY_HAS_NEXT, 0, reinterpret_cast<FrWord>(&waits));
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(EvtSchedulerQuitting(), 0u);
}

TEST_F(GmViewTest, TheQueuePanesAndAnOutpostsDistrictChoiceComeWithTheView) {
    View();
    for (uint32_t child : {91u, 92u, 93u, 94u, 95u}) EXPECT_NE(FrGetChild(m_view, child), 0u);
    EXPECT_EQ(FrGetChild(m_view, 75), 0u);
    FrDestroy(m_view);
    // An outpost in district 2: the district choice.
    MsCliInstance i{};
    i.type = 0;
    i.mapId = 120;
    i.districtNumber = 2;
    i.districtRegion = 0;
    MsCliSetInstance(&i);
    View();
    EXPECT_NE(FrGetChild(m_view, 75), 0u);
}

// The effect and upkeep monitors hear the controlled agent as message 64; a
// queue pane with a procedure of the program holds that content from the start.
uint32_t pMonitorPaneProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == 64)
        pCalls().push_back("agent " + std::to_string(FrGetChildId(msg->frameId)) + " " +
                           std::to_string(w));
    return 0;
}

TEST_F(GmViewTest, MonitorsFollowTheControlledAgentAndTheBlurbQueueHoldsItsContent) {
    GmViewSetChildProc(74, pMonitorPaneProc);
    GmViewSetChildProc(102, pMonitorPaneProc);
    GmViewSetChildProc(93, pPaneProc);
    CharCliSetControlled(50, 7);
    pCalls().clear();
    View();
    std::vector<std::string> agents;
    for (const std::string& call : pCalls())
        if (call.rfind("agent", 0) == 0) agents.push_back(call);
    EXPECT_EQ(agents, (std::vector<std::string>{"agent 74 50", "agent 102 50"}));
    const FrameId queue = FrGetChild(m_view, 93);
    ASSERT_NE(queue, 0u);
    EXPECT_NE(FrGetChild(queue, 1), 0u);
    // Queues without a procedure stay empty.
    EXPECT_EQ(FrGetChild(FrGetChild(m_view, 94), 1), 0u);
    GmViewSetChildProc(74, nullptr);
    GmViewSetChildProc(102, nullptr);
    GmViewSetChildProc(93, nullptr);
}

uint32_t g_tradeRequests = 0;
uint32_t pTradeListener(FrameMsg* msg, FrWord, FrWord) {
    if (msg->msgId == 0x1000019e) ++g_tradeRequests;
    return 0;
}

// The trade button starts hidden for the game state, stays hidden while the
// selection is no other player, and its click asks for a trade.
TEST_F(GmViewTest, TheTradeButtonWaitsForAnotherPlayerAndAsksForATrade) {
    const FrameId view = View();
    const FrameId button = FrGetChild(view, 111);
    ASSERT_NE(button, 0u);
    EXPECT_FALSE(GmViewIsShownFor(111, GM_HIDE_STATE));
    EXPECT_FALSE(FrIsShown(button));
    AvSelectEvent e{};
    e.selectionChanged = 1;
    FrBroadcast(AV_EVENT_SELECTION, reinterpret_cast<FrWord>(&e), 6);
    EXPECT_FALSE(GmViewIsShownFor(111, GM_HIDE_STATE));
    g_tradeRequests = 0;
    const FrameId listener = FrCreate(m_parent, 0, 40, pTradeListener, 0, nullptr);
    FrSubscribe(listener, 0x1000019e);
    FrNotifyParent(button, 6, 0, 0);
    EXPECT_EQ(g_tradeRequests, 1u);
    FrDestroy(listener);
}

// A trade window of player 44 (its message 66), counting its view button's presses (64).
uint32_t g_viewPresses = 0;
uint32_t pTradeWindowOf44(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == 66 && w) *reinterpret_cast<uint32_t*>(w) = 44;
    if (msg->msgId == 64) ++g_viewPresses;
    return 0;
}
std::vector<std::vector<uint32_t>>& pSentWords() {
    static std::vector<std::vector<uint32_t>> sent;
    return sent;
}

// Asking for a trade with a character (the trade button's or the core action's
// event): the request goes to the server; a trade window of that character's
// player takes it as its view button; one of another player is cancelled and
// closed first; an agent not in the world asks for nothing.
TEST_F(GmViewTest, AskingForATradeGoesToTheServerOrToTheOpenTradeWindow) {
    AgWorldShutdown();
    CharCliInit();
    for (uint32_t id : {70u, 71u}) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    }
    CharCliPlayerSet(44, 70, u"Ada Stone");
    CharCliPlayerSet(45, 71, u"Tomas Reed");
    pSentWords().clear();
    CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
        pSentWords().push_back(std::vector<uint32_t>(words, words + count));
    });
    GmWindowSetProc(kRowTrade, pTradeWindowOf44);
    g_viewPresses = 0;
    View();
    FrBroadcast(0x1000019e, 70, 0);
    FrBroadcast(0x1000019e, 99, 0);
    EXPECT_EQ(pSentWords(), (std::vector<std::vector<uint32_t>>{{0x292, 70}}));
    // The server starts the trade with player 44: its window opens.
    pSentWords().clear();
    TrdCliOnStart(0, 44);
    FrBroadcast(TRD_EVENT_STARTED, 0, 44);
    ASSERT_NE(Window(kRowTrade), 0u);
    FrBroadcast(0x1000019e, 70, 0);
    EXPECT_EQ(g_viewPresses, 1u);
    EXPECT_TRUE(pSentWords().empty());
    // Player 45's character: the trade with 44 is cancelled (request 1), its window
    // closed, and the new request sent.
    FrBroadcast(0x1000019e, 71, 0);
    EXPECT_EQ(pSentWords(), (std::vector<std::vector<uint32_t>>{{0x293, 1, 0, 0}, {0x292, 71}}));
    EXPECT_EQ(Window(kRowTrade), 0u);
    CharMsgSetSender(nullptr);
    TrdCliShutdown();
    CharCliShutdown();
    AgWorldShutdown();
}

// Acting on a target, by the rules: {facts, mode, flags, view flags, a
// controlled character} to {what, index, call kind, note click, single}.
TEST(GmViewTarget, ThePlanOfActingOnATarget) {
    GmCoreActionFacts hostile{};
    hostile.valid = 1;
    hostile.type = GM_CORE_TYPE_CHARACTER;
    hostile.allegiance = 3;
    hostile.armed = 1;
    hostile.instanceType = 1;
    GmCoreActionFacts friendly = hostile;
    friendly.allegiance = 1;
    GmCoreActionFacts dead = hostile;
    dead.dead = 1;
    GmCoreActionFacts item = hostile;
    item.type = GM_CORE_TYPE_ITEM;
    GmCoreActionFacts own = hostile;
    own.own = 1;
    GmCoreActionFacts gone = hostile;
    gone.valid = 0;
    GmCoreActionFacts watching = hostile;
    watching.observing = 1;
    GmCoreActionFacts ghost = hostile;  // the player's own character is dead
    ghost.playerDead = 1;
    constexpr uint32_t held208 = GM_VIEW_HELD_208, held148 = GM_VIEW_HELD_148;
    constexpr uint32_t noCall = GM_VIEW_NO_TARGET_CALL;
    struct Case {
        const char* name;
        const GmCoreActionFacts* f;
        uint32_t mode, flags, view;
        bool controlled;
        GmTargetPlan plan;
    };
    const Case cases[] = {
        // The key (flags 0): attack a hostile, walk to it in mode 1.
        {"key attacks", &hostile, 0, 0, 0, true, {GM_TARGET_PERFORM, 0, 0, false, false}},
        {"mode 1 walks", &hostile, 1, 0, 0, true, {GM_TARGET_PERFORM, 1, 0, false, false}},
        // A single click notes the click move and makes no call-out.
        {"click attacks", &hostile, 0, 2, 0, true, {GM_TARGET_PERFORM, 0, 0, true, true}},
        {"double click", &hostile, 0, 3, 0, true, {GM_TARGET_PERFORM, 0, 0, true, false}},
        // A single click on a friendly character does nothing; a double one walks there.
        {"click friendly", &friendly, 0, 2, 0, true, {}},
        {"double friendly", &friendly, 0, 3, 0, true, {GM_TARGET_PERFORM, 1, 0, true, false}},
        // Preference 21 off: single clicks do nothing.
        {"no target call", &hostile, 0, 2, noCall, true, {}},
        // Mode 1 picks an item up by walking to it.
        {"item mode 1", &item, 1, 0, 0, true, {GM_TARGET_PERFORM, 1, 0, false, false}},
        {"item", &item, 0, 0, 0, true, {GM_TARGET_PERFORM, 3, 0, false, false}},
        // 208 held, the own character, a dead player, no controlled one: only
        // the call-out with the report key held (kind 0 for a dead target).
        {"208 held", &hostile, 0, 0, held208, true, {}},
        {"208 and 148",
         &hostile,
         0,
         0,
         held208 | held148,
         true,
         {GM_TARGET_CALL, 0, 10, false, false}},
        {"own, 148", &own, 0, 0, held148, true, {GM_TARGET_CALL, 0, 10, false, false}},
        {"dead target, 148",
         &dead,
         0,
         0,
         held208 | held148,
         true,
         {GM_TARGET_CALL, 0, 0, false, false}},
        {"player dead", &ghost, 0, 0, held148, true, {GM_TARGET_CALL, 0, 10, false, false}},
        {"nobody controlled",
         &hostile,
         0,
         0,
         held148,
         false,
         {GM_TARGET_CALL, 0, 10, false, false}},
        {"single click no call", &own, 0, 2, held148, true, {}},
        // Nothing for a target without a view, or while observing.
        {"gone", &gone, 0, 0, held148, true, {}},
        {"observing", &watching, 0, 0, held148, true, {}},
    };
    for (const Case& c : cases) {
        const GmTargetPlan p = GmViewPlanTarget(*c.f, c.mode, c.flags, c.view, c.controlled);
        EXPECT_EQ(p.what, c.plan.what) << c.name;
        EXPECT_EQ(p.index, c.plan.index) << c.name;
        EXPECT_EQ(p.callKind, c.plan.callKind) << c.name;
        EXPECT_EQ(p.noteClick, c.plan.noteClick) << c.name;
        EXPECT_EQ(p.single, c.plan.single) << c.name;
    }
}

std::vector<std::vector<uintptr_t>>& pSent() {
    static std::vector<std::vector<uintptr_t>> sent;
    return sent;
}
void pSender(const uintptr_t* words, uint32_t count) { pSent().emplace_back(words, words + count); }

// The player 7 controls agent 40; the own party holds henchman 41 and the
// player's hero on agent 60, whose bar has skill 100 in slot 2.
class GmViewSideTest : public GmViewTest {
protected:
    void SetUp() override {
        GmViewTest::SetUp();
        MsCliInstance i{};
        i.type = 1;
        i.mapId = 120;
        i.playerId = 7;
        MsCliSetInstance(&i);
        CharCliSetControlled(40, 7);
        CharCliPlayerSet(7, 40, nullptr);
        CharCliSetInstanceType(1);
        PyCliSetOwnParty(12);
        PyCliPartyAddPlayer(12, 7, 1);
        PartyClient::Henchman h{};
        h.agentId = 41;
        PyCliPartyAddHenchman(12, &h);
        PartyClient::Hero other{};  // another player's hero comes first
        other.agentId = 59;
        other.ownerId = 8;
        other.heroId = 3;
        PyCliPartyAddHero(12, &other);
        PartyClient::Hero hero{};
        hero.agentId = 60;
        hero.ownerId = 7;
        hero.heroId = 4;
        PyCliPartyAddHero(12, &hero);
        CharCliSkillbarCreate(60);
        CharCliSkillbarCreate(59);
        const CharCliSkillSlot slot{0, 0, 0, 100, 1};
        CharCliSkillbarFill(60, 2, &slot);
        CharCliSkillbarFill(59, 2, &slot);
        pSent().clear();
        CharMsgSetSender(pSender);
    }
    void TearDown() override {
        CharMsgSetSender(nullptr);
        PyCliShutdown();
        AvCharDataShutdown();
        CharCliShutdown();
        GmViewTest::TearDown();
    }
    static std::vector<uintptr_t> Ids() {
        std::vector<uintptr_t> ids;
        for (const auto& m : pSent()) ids.push_back(m[0]);
        return ids;
    }
};

TEST_F(GmViewSideTest, SelectingAnnouncesTheSidesMembersOnly) {
    View();
    GmViewSelect(0, 7);
    GmViewSelect(0, 8);   // a stranger: nothing
    GmViewSelect(41, 0);  // the henchman, while the own character lives: nothing
    ASSERT_EQ(pSent().size(), 1u);
    EXPECT_EQ(pSent()[0], (std::vector<uintptr_t>{75, 7}));
    AvCharDataGet(40)->flags = AV_CHAR_DEAD;
    GmViewSelect(41, 0);
    ASSERT_EQ(pSent().size(), 2u);
    EXPECT_EQ(pSent()[1], (std::vector<uintptr_t>{73, 41}));
    // Holding 208 selects without a word to the server.
    GmViewActionDown(m_view, 208, 0);
    GmViewSelect(0, 7);
    EXPECT_EQ(pSent().size(), 2u);
}

TEST_F(GmViewSideTest, HeroSkillKeysUseCancelOrSwitchTheSlotOfThePlayersHero) {
    const FrameId view = View();
    // 231: slot 2 of the player's first hero (agent 60, not the other player's 59).
    GmViewActionDown(view, 231, 0);
    ASSERT_EQ(pSent().size(), 1u);
    EXPECT_EQ(pSent()[0][0], 0x21u);
    EXPECT_EQ(pSent()[0][1], 60u);
    // An empty slot, and a hero the player does not have: nothing.
    GmViewActionDown(view, 232, 0);
    GmViewActionDown(view, 239, 0);
    EXPECT_EQ(pSent().size(), 1u);
    CharCliSkillbarSetCasting(60, 2);
    GmViewActionDown(view, 231, 0);
    GmViewActionDown(view, 208, 0);
    GmViewActionDown(view, 231, 0);
    EXPECT_EQ(Ids(), (std::vector<uintptr_t>{0x21, 0x22, 0x1d}));
    EXPECT_EQ(pSent()[2], (std::vector<uintptr_t>{0x1d, 60, 2}));
}

// The skill bar asks whether 208 is held; a null address is ignored.
TEST_F(GmViewTest, TheHeld208QueryAnswersWhileItIsHeld) {
    const FrameId view = View();
    uint32_t held = 7;
    FrBroadcast(GM_EVENT_HELD_208_QUERY, reinterpret_cast<FrWord>(&held), 0);
    EXPECT_EQ(held, 0u);
    GmViewActionDown(view, 208, 0);
    FrBroadcast(GM_EVENT_HELD_208_QUERY, reinterpret_cast<FrWord>(&held), 0);
    EXPECT_EQ(held, 1u);
    GmViewActionUp(view, 208);
    FrBroadcast(GM_EVENT_HELD_208_QUERY, reinterpret_cast<FrWord>(&held), 0);
    EXPECT_EQ(held, 0u);
    FrBroadcast(GM_EVENT_HELD_208_QUERY, 0, 0);
}

// During a cinematic the mouse buttons do nothing: a ground click walks only after it.
TEST_F(GmViewTest, ACinematicTakesTheMouseButtons) {
    PrSetFlag(23, 1);
    const FrameId view = View();
    FrameMouseMsg left{};
    left.button = 0;
    left.buttons = 1;
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 0, 0);
    GmViewMouseDown(view, &left);
    EXPECT_TRUE(GmCamRecCalls({"click"}).empty());
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    GmViewMouseDown(view, &left);
    EXPECT_EQ(GmCamRecCalls({"click"}), std::vector<std::string>{"click move"});
}

// Key 84 sends the character to the ground under the mouse (message 79 {x, y, plane}).
TEST_F(GmViewDevTest, TheGoThereKeyMovesToTheGroundUnderTheMouse) {
    GmGround().found = true;
    GmGround().point = Vector3{100.0f, 200.0f, 0.0f};
    GmGround().plane = 2;
    CharCliSetControlled(40, 7);
    pSent().clear();
    CharMsgSetSender(pSender);
    const FrameId view = View();
    GmViewActionDown(view, 84, 6);
    CharMsgSetSender(nullptr);
    CharCliShutdown();
    ASSERT_EQ(pSent().size(), 1u);
    // 100.0f and 200.0f as IEEE-754 bits: 0x42C80000, 0x43480000.
    EXPECT_EQ(pSent()[0], (std::vector<uintptr_t>{79, 0x42C80000u, 0x43480000u, 2}));
}

// Between frames the ground under the mouse is picked through the camera: the
// ray from the middle of the view runs along the line of sight, here from
// (0, 0, -100) to (10, 0, 0): direction (10, 0, 100) / 100.4988 =
// (0.09950, 0, 0.99504).
TEST_F(GmViewDevTest, TheGroundIsPickedThroughTheCamerasLineOfSight) {
    GmGround().found = true;
    GmGround().point = Vector3{10.0f, 0.0f, 0.0f};
    GmCamRecSetView(Vector3{0, 0, -100}, Vector3{10, 0, 0}, 1.3f);
    CharCliSetControlled(40, 7);
    CharMsgSetSender(pSender);
    const FrameId view = View();
    FrRectUpdateAll();
    const float times[3] = {0.016f, 0.016f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    GmViewActionDown(view, 84, 6);
    CharMsgSetSender(nullptr);
    CharCliShutdown();
    ASSERT_EQ(GmGround().asked, 1u);
    const Vector3 from = GmGround().from, to = GmGround().to;
    Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    ASSERT_TRUE(d.Normalize());
    EXPECT_NEAR(d.x, 0.09950f, 1e-3f);
    EXPECT_NEAR(d.y, 0.0f, 1e-3f);
    EXPECT_NEAR(d.z, 0.99504f, 1e-3f);
    // It starts 1/1024 of the way to the view's window plane at 48000:
    // eye + 46.875 d = (4.6643, 0, -53.3577).
    EXPECT_NEAR(from.x, 4.6643f, 1e-2f);
    EXPECT_NEAR(from.z, -53.3577f, 1e-2f);
}

}  // namespace

namespace {

// The credits screens and the tournament window come with their events:
// the roll once as child 2 with each chapter sent on, the browsing window as
// child 3 on chapter 5, the tournament window (row 9) toggled, opened with a
// record and shown a tournament.
uint32_t pCreditsProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE)
        pCalls().push_back("credits " + std::to_string(FrTestStyle(msg->frameId, 0xFFFFFFFFu)));
    if (msg->msgId == 64) pCalls().push_back("chapter " + std::to_string(w));
    return 0;
}
uint32_t pTournProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE)
        pCalls().push_back("tourn " + std::to_string(*reinterpret_cast<const FrWord*>(w)));
    if (msg->msgId == 64)
        pCalls().push_back("show " + std::to_string(*reinterpret_cast<const uint32_t*>(w)));
    return 0;
}

TEST_F(GmViewTest, CreditsAndTournamentEventsOpenTheirFrames) {
    GmViewSetChildProc(GM_VIEW_CHILD_CREDITS_ROLL, pCreditsProc);
    GmViewSetChildProc(GM_VIEW_CHILD_CREDITS_WINDOW, pCreditsProc);
    GmWindowSetProc(9, pTournProc);
    const FrameId view = View();
    pCalls().clear();
    FrBroadcast(GM_EVENT_CREDITS_ROLL, 3, 0);
    FrBroadcast(GM_EVENT_CREDITS_ROLL, 4, 0);
    EXPECT_NE(FrGetChild(view, 2), 0u);
    FrBroadcast(GM_EVENT_CREDITS_WINDOW, 0, 0);
    ASSERT_NE(FrGetChild(view, 3), 0u);
    EXPECT_TRUE(FrTestStyle(FrGetChild(view, 3), 1024));
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"credits 128", "chapter 3", "chapter 4",
                                                  "credits 1056", "chapter 5"}));
    pCalls().clear();
    FrBroadcast(GM_EVENT_TOURN_TOGGLE, 0, 0);
    EXPECT_NE(Window(9), 0u);
    FrBroadcast(GM_EVENT_TOURN_TOGGLE, 0, 0);
    EXPECT_EQ(Window(9), 0u);
    const uint32_t id[1] = {12};
    FrBroadcast(GM_EVENT_TOURN_SHOW, reinterpret_cast<FrWord>(id), 0);
    EXPECT_NE(Window(9), 0u);
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"tourn 0", "tourn 0", "show 12"}));
    GmWindowSetProc(9, nullptr);
    GmViewSetChildProc(GM_VIEW_CHILD_CREDITS_ROLL, nullptr);
    GmViewSetChildProc(GM_VIEW_CHILD_CREDITS_WINDOW, nullptr);
}

}  // namespace

namespace {

// The shortcuts are the start menu's own 24 x 24 icons.
TEST_F(GmViewTest, DroppedShortcutsAreKeptWhereTheyWereDropped) {
    const FrameId view = View();
    FrRectUpdateAll();
    FrSize whole{};
    FrGetGeometry(view, nullptr, &whole, nullptr, nullptr);
    ASSERT_GT(whole.width, 200.0f);
    const uint32_t entry = 6, id = GM_VIEW_ICON_FIRST + entry;
    // A row dragged out of the menu near the lower left corner: anchored left
    // and bottom, and placed there again from the preference.
    const float low[2] = {10, 20};
    FrameNotify n{FrGetChild(view, 109), 109, 9, entry, reinterpret_cast<FrWord>(low), 0};
    GmViewChildNotify(view, &n);
    ASSERT_NE(FrGetChild(view, id), 0u);
    PrWindow w{};
    PrGetWindow(GmStartMenuIconPref(entry), &w);
    EXPECT_EQ(w.flags, 0x1u | 0x4u | 0x20u);
    EXPECT_TRUE(GmStartMenuHasIcon(entry));
    GmStartMenuPlaceIcon(entry, view, id);
    FrRectUpdateAll();
    FrPoint at{};
    FrGetGeometry(FrGetChild(view, id), &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 10);
    EXPECT_FLOAT_EQ(at.y, 20);
    // The icon moved near the upper right corner: anchored right and top.
    const float high[2] = {whole.width - 30, whole.height - 40};
    FrameNotify moved{FrGetChild(view, id), id, 11, reinterpret_cast<FrWord>(high), 0, 0};
    GmViewChildNotify(view, &moved);
    PrGetWindow(GmStartMenuIconPref(entry), &w);
    EXPECT_EQ(w.flags, 0x1u | 0x10u | 0x8u);
    GmStartMenuPlaceIcon(entry, view, id);
    FrRectUpdateAll();
    FrGetGeometry(FrGetChild(view, id), &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, whole.width - 30);
    EXPECT_FLOAT_EQ(at.y, whole.height - 40);
}

// The agent views' label, float and speech events make overhead texts at
// kind base + agent id; ending events destroy every text of the agent.
TEST_F(GmViewTest, OverheadTextsComeAndGoWithTheirEvents) {
    const FrameId view = View();
    const FrWord name =
        reinterpret_cast<FrWord>(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Ana", TEXT_PARAM_END));
    const FrWord plate[11] = {7, 1, 1, name, uint32_t(-4), 0, 0, 0, 0, 0, 0};
    FrBroadcast(GM_EVENT_NAME_SHOW, reinterpret_cast<FrWord>(plate), 11);
    EXPECT_NE(FrGetChild(view, 0x3000007), 0u);
    // The agent is not in the world: the plate stays hidden.
    EXPECT_FALSE(FrIsShown(FrGetChild(view, 0x3000007)));
    EXPECT_EQ(AtAvoidCount(), 1u);
    // Showing the label again replaces the plate; a change updates it in place.
    FrBroadcast(GM_EVENT_NAME_SHOW, reinterpret_cast<FrWord>(plate), 11);
    FrBroadcast(GM_EVENT_NAME_CHANGE, reinterpret_cast<FrWord>(plate), 11);
    EXPECT_EQ(AtAvoidCount(), 1u);
    const FrWord hide[2] = {7, 0};
    FrBroadcast(GM_EVENT_NAME_HIDE, reinterpret_cast<FrWord>(hide), 2);
    EXPECT_EQ(FrGetChild(view, 0x3000007), 0u);
    EXPECT_EQ(AtAvoidCount(), 0u);

    // Two numbers over one agent share its child id; the end event takes both.
    const FrWord number[11] = {7, 0, 0, 0, 0, 0, 0, 0, 0, uint32_t(-25), 0};
    FrBroadcast(GM_EVENT_FLOAT_NUMBER, reinterpret_cast<FrWord>(number), 11);
    FrBroadcast(GM_EVENT_FLOAT_NUMBER, reinterpret_cast<FrWord>(number), 11);
    EXPECT_NE(FrGetChild(view, 0x1000007), 0u);
    FrBroadcast(GM_EVENT_FLOAT_NUMBER_END, reinterpret_cast<FrWord>(hide), 2);
    EXPECT_EQ(FrGetChild(view, 0x1000007), 0u);

    // A second bubble of a speaker replaces the first.
    const FrWord speech[4] = {7, name, 0, 1};
    FrBroadcast(GM_EVENT_SPEECH, reinterpret_cast<FrWord>(speech), 4);
    const FrameId first = FrGetChild(view, 0x2000007);
    ASSERT_NE(first, 0u);
    FrBroadcast(GM_EVENT_SPEECH, reinterpret_cast<FrWord>(speech), 4);
    EXPECT_FALSE(FrIsValid(first) && FrGetChild(view, 0x2000007) == first);
    EXPECT_EQ(AtAvoidCount(), 1u);
    FrBroadcast(GM_EVENT_SPEECH_END, reinterpret_cast<FrWord>(hide), 2);
    EXPECT_EQ(FrGetChild(view, 0x2000007), 0u);

    // Short records and agents past the id range make nothing.
    FrBroadcast(GM_EVENT_NAME_SHOW, reinterpret_cast<FrWord>(plate), 10);
    FrBroadcast(GM_EVENT_FLOAT_NUMBER, 0, 11);
    const FrWord far[11] = {0x1000000, 1, 1, name, 0, 0, 0, 0, 0, 0, 0};
    FrBroadcast(GM_EVENT_NAME_SHOW, reinterpret_cast<FrWord>(far), 11);
    EXPECT_EQ(AtAvoidCount(), 0u);
    EXPECT_EQ(FrGetChild(view, 0x3000007), 0u);
    EXPECT_EQ(FrGetChild(view, 0x1000007), 0u);
}

// Texts still open when the view closes go with it.
TEST_F(GmViewTest, TheViewsEndTakesItsOverheadTexts) {
    const FrameId view = View();
    const FrWord name =
        reinterpret_cast<FrWord>(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Ana", TEXT_PARAM_END));
    for (uint32_t agent : {3u, 4u}) {
        const FrWord plate[11] = {agent, 1, 0, name, uint32_t(-6), 0, 0, 0, name, 0, 0};
        FrBroadcast(GM_EVENT_NAME_SHOW, reinterpret_cast<FrWord>(plate), 11);
    }
    EXPECT_EQ(AtAvoidCount(), 2u);
    FrDestroy(view);
    m_view = 0;
    EXPECT_EQ(AtAvoidCount(), 0u);
    EXPECT_EQ(AtFloatsCount(), 0u);
}

// The friend list's and the guild's changes reach the timed person list
// through the view, and its frame start ages the entries.
TEST_F(GmViewTest, FriendAndGuildReportsReachThePersonListThroughTheView) {
    const FrameId view = View();
    FriendRecord r{};
    r.type = 1;
    r.flag = 1;
    std::memcpy(r.name, u"Ana", 8);
    std::memcpy(r.characterName, u"Ana B", 12);
    const FriendChange change{&r, 0, 0};
    FrBroadcast(FRIEND_EVENT_CHANGED, reinterpret_cast<FrWord>(&change), 0);
    GuCliMember m{};
    std::memcpy(m.name, u"Bo", 6);
    std::memcpy(m.characterName, u"Bo S", 10);
    m.status = 2;
    const GuCliMemberChange member{&m, 0, 0};
    FrBroadcast(GU_EVENT_MEMBER_CHANGED, reinterpret_cast<FrWord>(&member), 0);
    EXPECT_EQ(GmPersonCount(), 2u);
    const float times[2] = {2.5f, 0};
    FrMsgSendTop(view, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(times), 0);
    EXPECT_EQ(GmPersonCount(), 0u);
}

// The build template events open and close the template rows 46-52: load and
// save by the equipment flag (load not in an explorable instance), the open
// query answers, a code window opens afresh.
TEST_F(GmViewTest, TemplateEventsOpenAndCloseTheTemplateRows) {
    for (uint32_t row = 46; row <= 52; ++row) GmWindowSetProc(row, pWindowProc);
    MsCliInstance outpost{};
    outpost.type = 0;
    outpost.mapId = 120;
    MsCliSetInstance(&outpost);
    const FrameId view = View();
    FrBroadcast(GM_EVENT_TEMPLATE_LOAD, 1, 33);
    EXPECT_NE(Window(48), 0u);
    EXPECT_EQ(Window(49), 0u);
    FrBroadcast(GM_EVENT_TEMPLATE_LOAD, 1, 33);  // open already: not made again
    FrBroadcast(GM_EVENT_TEMPLATE_SAVE, 0, 33);
    EXPECT_NE(Window(52), 0u);
    uint32_t open = 9;
    FrBroadcast(GM_EVENT_TEMPLATE_IS_OPEN, 2, reinterpret_cast<FrWord>(&open));
    EXPECT_EQ(open, 1u);
    FrBroadcast(GM_EVENT_TEMPLATE_CLOSE, 2, 0);
    EXPECT_EQ(Window(48), 0u);
    FrBroadcast(GM_EVENT_TEMPLATE_IS_OPEN, 2, reinterpret_cast<FrWord>(&open));
    EXPECT_EQ(open, 0u);
    FrBroadcast(GM_EVENT_TEMPLATE_CLOSE, 9, 0);  // no such command: logged
    const uint32_t skills[2] = {33, 0}, equipment[2] = {33, 1};
    FrBroadcast(GM_EVENT_TEMPLATE_CODE, reinterpret_cast<FrWord>(skills), 0);
    EXPECT_NE(Window(47), 0u);
    FrBroadcast(GM_EVENT_TEMPLATE_CODE, reinterpret_cast<FrWord>(equipment), 0);
    EXPECT_NE(Window(46), 0u);
    FrBroadcast(GM_EVENT_TEMPLATE_MANAGE, 2, 0);
    EXPECT_NE(Window(50), 0u);
    // In an explorable instance no template is loaded.
    FrDestroy(view);
    m_view = 0;
    MsCliInstance explorable{};
    explorable.type = 1;
    explorable.mapId = 120;
    MsCliSetInstance(&explorable);
    View();
    FrBroadcast(GM_EVENT_TEMPLATE_LOAD, 0, 33);
    EXPECT_EQ(Window(49), 0u);
    for (uint32_t row = 46; row <= 52; ++row) GmWindowSetProc(row, nullptr);
}

// The animation monitor comes with the first report sent to the view: one row
// per agent, updated in place; it hides with its last row and when closed,
// and the next report shows it again.
TEST_F(GmViewTest, TheAnimationMonitorKeepsOneRowPerAgent) {
    const FrameId view = View();
    const FrWord text =
        reinterpret_cast<FrWord>(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Idle", TEXT_PARAM_END));
    const FrWord first[4] = {5, text, text, text}, second[4] = {6, text, text, text};
    EXPECT_EQ(FrGetChild(view, GM_VIEW_CHILD_ANIM), 0u);
    FrSendMsg(view, GM_EVENT_ANIM_REPORT, reinterpret_cast<FrWord>(first), 0);
    const FrameId monitor = FrGetChild(view, GM_VIEW_CHILD_ANIM);
    ASSERT_NE(monitor, 0u);
    const FrameId list = GmAnimGetList(monitor);
    ASSERT_NE(list, 0u);
    EXPECT_TRUE(FrIsShown(monitor));
    // Later reports are broadcasts the monitor follows; the same agent keeps its row.
    FrBroadcast(GM_EVENT_ANIM_REPORT, reinterpret_cast<FrWord>(first), 0);
    FrBroadcast(GM_EVENT_ANIM_REPORT, reinterpret_cast<FrWord>(second), 0);
    const FrameId row5 = FrGetChild(list, 5);
    ASSERT_NE(row5, 0u);
    ASSERT_NE(FrGetChild(list, 6), 0u);
    EXPECT_EQ(FrGetChild(view, GM_VIEW_CHILD_ANIM), monitor);
    FrBroadcast(GM_EVENT_ANIM_REMOVE, 5, 0);
    EXPECT_EQ(FrGetChild(list, 5), 0u);
    EXPECT_TRUE(FrIsShown(monitor));
    FrBroadcast(GM_EVENT_ANIM_REMOVE, 6, 0);
    EXPECT_FALSE(FrIsShown(monitor));
    FrBroadcast(GM_EVENT_ANIM_REPORT, reinterpret_cast<FrWord>(first), 0);
    EXPECT_TRUE(FrIsShown(monitor));
    // Closing only hides it.
    FrClose(monitor);
    EXPECT_TRUE(FrIsValid(monitor));
    EXPECT_FALSE(FrIsShown(monitor));
    FrBroadcast(GM_EVENT_ANIM_REPORT, reinterpret_cast<FrWord>(second), 0);
    EXPECT_TRUE(FrIsShown(monitor));
}

TEST_F(GmViewTest, ThePartyWindowOpensWithAnOwnPartyAndTheRedirectPopupOnTheOffer) {
    constexpr uint32_t kChildPartyWindow = 88, kChildRedirectPopup = 89;
    const FrameProc shell = [](FrameMsg* m, FrWord w, FrWord l) { return FrDefProc(m, w, l); };
    GmViewSetChildProc(kChildPartyWindow, shell);
    GmViewSetChildProc(kChildRedirectPopup, shell);
    GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
    const FrameId view = View();
    EXPECT_EQ(FrGetChild(view, kChildPartyWindow), 0u) << "no party yet: nothing to show";
    PyCliSetOwnParty(44);
    const FrameId party = FrGetChild(view, kChildPartyWindow);
    ASSERT_NE(party, 0u);
    PyCliSetOwnParty(45);
    EXPECT_EQ(FrGetChild(view, kChildPartyWindow), party) << "one party window";
    EXPECT_EQ(FrGetChild(view, kChildRedirectPopup), 0u);
    PyCliSetFlags(PY_FLAG_REDIRECT);
    EXPECT_NE(FrGetChild(view, kChildRedirectPopup), 0u);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    GmViewSetChildProc(kChildPartyWindow, nullptr);
    GmViewSetChildProc(kChildRedirectPopup, nullptr);
}

// The server's skill offers open the capture (row 43), place (44) and tome
// (45) windows with their records; a tome whose item is unknown opens nothing.
TEST_F(GmViewTest, SkillOffersOpenTheirWindows) {
    constexpr uint32_t kRowCapture = 43, kRowPlace = 44, kRowTome = 45;
    pViewRecords().clear();
    for (uint32_t row : {kRowCapture, kRowPlace, kRowTome}) GmWindowSetProc(row, pRecordWindowProc);
    View();
    const uint32_t capture[4] = {1, 2, 3, 4};
    FrBroadcast(GM_EVENT_SKILL_CAPTURE, reinterpret_cast<FrWord>(capture), 0);
    const FrameId first = Window(kRowCapture);
    ASSERT_NE(first, 0u);
    FrBroadcast(GM_EVENT_SKILL_CAPTURE, reinterpret_cast<FrWord>(capture), 0);
    EXPECT_NE(Window(kRowCapture), first);  // opened again
    const uint32_t place[3] = {812, 33, 1};
    FrBroadcast(GM_EVENT_SKILL_PLACE, reinterpret_cast<FrWord>(place), 0);
    EXPECT_NE(Window(kRowPlace), 0u);
    const uint32_t tome[3] = {77, 4, 1};
    FrBroadcast(GM_EVENT_SKILL_TOME, reinterpret_cast<FrWord>(tome), 0);
    EXPECT_EQ(Window(kRowTome), 0u);
    ItCliItemInfo item{};
    item.id = 77;
    item.quantity = 1;
    item.complete = 1;
    item.constIndex = ITEM_CONST_NONE;
    item.profession = ITEM_PROFESSION_NONE;
    item.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&item);
    FrBroadcast(GM_EVENT_SKILL_TOME, reinterpret_cast<FrWord>(tome), 0);
    EXPECT_NE(Window(kRowTome), 0u);
    EXPECT_EQ(pViewRecords(),
              (std::vector<std::vector<uint32_t>>{{1, 2}, {1, 2}, {812, 33}, {77, 4}}));
    for (uint32_t row : {kRowCapture, kRowPlace, kRowTome}) GmWindowSetProc(row, nullptr);
    ItCliShutdown();
}

}  // namespace

// The agents the commander windows (rows 0-6) were given with message 64, as {row, agent}.
std::vector<std::vector<uint32_t>>& pCommanderAgents() {
    static std::vector<std::vector<uint32_t>> agents;
    return agents;
}
uint32_t pCommanderWindowProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == 64)
        pCommanderAgents().push_back(
            {FrGetChildId(msg->frameId) - GM_VIEW_WINDOW_FIRST, uint32_t(w)});
    return 0;
}

TEST_F(GmViewTest, CommanderEventsOpenToggleAndCloseTheHerosWindow) {
    constexpr uint32_t kFirstHero = 9, kSecondHero = 12, kSecondAgent = 204;
    pCommanderAgents().clear();
    for (uint32_t row = 0; row < 7; ++row) GmWindowSetProc(row, pCommanderWindowProc);
    CharCliActiveHero first{}, second{};
    first.heroId = kFirstHero;
    first.agentId = 201;
    second.heroId = kSecondHero;
    second.agentId = kSecondAgent;
    CharCliHeroSetActive(&first);
    CharCliHeroSetActive(&second);
    View();
    GmHeroCommanderFindOrAdd(kFirstHero);   // slot 0
    GmHeroCommanderFindOrAdd(kSecondHero);  // slot 1
    FrBroadcast(GM_EVENT_COMMANDER_OPEN, kSecondHero, 0);
    EXPECT_NE(Window(1), 0u);
    EXPECT_EQ(Window(0), 0u);
    FrBroadcast(0x10000197, kSecondHero, 0);  // toggle: closes
    EXPECT_EQ(Window(1), 0u);
    FrBroadcast(0x10000197, kSecondHero, 0);  // toggle: opens again
    EXPECT_NE(Window(1), 0u);
    FrBroadcast(GM_EVENT_COMMANDER_CLOSE, kSecondHero, 0);
    EXPECT_EQ(Window(1), 0u);
    // A hero without a commander slot opens nothing.
    FrBroadcast(GM_EVENT_COMMANDER_OPEN, 55, 0);
    for (uint32_t row = 0; row < 7; ++row) EXPECT_EQ(Window(row), 0u) << row;
    EXPECT_EQ(pCommanderAgents(),
              (std::vector<std::vector<uint32_t>>{{1, kSecondAgent}, {1, kSecondAgent}}));
    CharCliHeroRemoveActive(kFirstHero);
    CharCliHeroRemoveActive(kSecondHero);
    for (uint32_t row = 0; row < 7; ++row) GmWindowSetProc(row, nullptr);
}

namespace {

// The server's book word {item, sound} opens the book window once as child
// 10 "Book" (style 32) and hands it each record.
uint32_t pBookWindowProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE)
        pCalls().push_back("book " + std::to_string(FrTestStyle(msg->frameId, 0xFFFFFFFFu)));
    if (msg->msgId == 64) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        pCalls().push_back("open " + std::to_string(r[0]) + "/" + std::to_string(r[1]));
    }
    return 0;
}

TEST_F(GmViewTest, BookWordOpensTheBookWindowOnce) {
    const FrameId view = View();
    pCalls().clear();
    const uint32_t first[2] = {0x51, 0}, second[2] = {0x52, 77};
    // Without a book window in the client the word is logged and dropped.
    FrBroadcast(ITEM_EVENT_ITEM_WORD, reinterpret_cast<FrWord>(first), 0);
    EXPECT_EQ(FrGetChild(view, GM_VIEW_CHILD_BOOK), 0u);
    GmViewSetChildProc(GM_VIEW_CHILD_BOOK, pBookWindowProc);
    FrBroadcast(ITEM_EVENT_ITEM_WORD, reinterpret_cast<FrWord>(first), 0);
    FrBroadcast(ITEM_EVENT_ITEM_WORD, reinterpret_cast<FrWord>(second), 0);
    const FrameId book = FrGetChild(view, GM_VIEW_CHILD_BOOK);
    ASSERT_NE(book, 0u);
    EXPECT_EQ(book, FrTreeChildByNameHash(view, StrHashIW(u"Book")));
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"book 32", "open 81/0", "open 82/77"}));
    GmViewSetChildProc(GM_VIEW_CHILD_BOOK, nullptr);
}

// The score summary: the first summary event creates child 99 (style 0x100)
// with the record's address; the next ones reach it as message 64.
uint32_t pSummaryProc(FrameMsg* msg, FrWord w, FrWord) {
    if (msg->msgId == FR_MSG_CREATE)
        pCalls().push_back("create " + std::to_string(*reinterpret_cast<const FrWord*>(w) != 0) +
                           " " + std::to_string(FrTestStyle(msg->frameId, 0x100)));
    if (msg->msgId == 64) pCalls().push_back("update " + std::to_string(w != 0));
    return 0;
}

TEST_F(GmViewTest, SummaryEventsMakeAndUpdateTheScoreSummary) {
    GmViewSetChildProc(GM_VIEW_CHILD_SCORE_SUMMARY, pSummaryProc);
    const FrameId v = View();
    pCalls().clear();
    const uint32_t record[5] = {1, 0, 2, 0, 0};
    FrBroadcast(GM_EVENT_SCORE_SUMMARY, reinterpret_cast<FrWord>(record), 0);
    EXPECT_NE(FrGetChild(v, GM_VIEW_CHILD_SCORE_SUMMARY), 0u);
    FrBroadcast(GM_EVENT_SCORE_SUMMARY, reinterpret_cast<FrWord>(record), 0);
    FrBroadcast(GM_EVENT_SCORE_SUMMARY, 0, 0);  // no record: nothing
    EXPECT_EQ(pCalls(), (std::vector<std::string>{"create 1 256", "update 1"}));
    GmViewSetChildProc(GM_VIEW_CHILD_SCORE_SUMMARY, nullptr);
}

}  // namespace

namespace {

// The "MissionStatus" pane is a placement container with the mission status
// display as its child.
TEST_F(GmViewTest, TheMissionStatusStandsInAPlacementContainer) {
    GmViewSetChildProc(84, pPaneProc);
    View();
    GmViewSetChildProc(84, nullptr);
    const FrameId pane = FrGetChild(m_view, 84);
    ASSERT_NE(pane, 0u);
    const FrameId status = UiPlacementGet(pane, 0);
    ASSERT_NE(status, 0u);
    EXPECT_EQ(FrGetParent(status), pane);
}

}  // namespace

// The tournament window over records fed to the mission client, with a
// recording tournament link in place of the game server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Win/AtnContext.h"
#include "Products/Zv/Win/AtnMain.h"
#include "client/core/PrApi.h"
#include "client/game/MsCli.h"
#include "client/game/MsCliTourn.h"

namespace {

std::vector<std::vector<uint32_t>> g_requests;
std::vector<uint32_t> g_openStates;

uint32_t pWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == ATN_EVENT_OPEN_STATE) g_openStates.push_back(uint32_t(w));
    return FrDefProc(msg, w, l);
}

class AtnMainTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeUseContextClock();
        TimeSetContextTime(100000, 1);
        g_requests.clear();
        g_openStates.clear();
        MsCliTournSetRequestProc([](uint32_t t, uint32_t r, uint32_t) {
            g_requests.push_back({t, r});
        });
        GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) {
            FrBroadcast(code, FrWord(w0), FrWord(w1));
        });
        AtnContextCreate();
        PrLoad();
        const FrameId watcher = FrCreate(m_parent, 0, 9, pWatcher, 0, nullptr);
        FrSubscribe(watcher, ATN_EVENT_OPEN_STATE);
    }
    void TearDown() override {
        AtnContextDestroy();
        PrUnload();
        MsCliTournShutdown();
        MsCliTournSetRequestProc(nullptr);
        GameSetBroadcast(nullptr);
        TimeUseRealClock();
        ControlTextTest::TearDown();
    }
    static void Tourn(uint32_t id, uint32_t rounds, uint32_t start) {
        TournamentRec r{};
        r.id = id;
        r.roundCount = rounds;
        r.startTime = start;
        r.titleFormat = 100267;
        r.state = 2;
        r.progressLimit = 3;
        r.progress = 1;
        MsCliTournSet(&r);
    }
};

TEST_F(AtnMainTest, OpensInListModeAndShowsATournamentsRound) {
    Tourn(5, 3, 2000);
    Tourn(4, 2, 1000);
    TournamentRegistration reg{5, 2, 1, {}};
    MsCliTournSetRegistration(&reg);
    const FrameId w = Make(AtnMain, 0, 500, 400);
    EXPECT_EQ(g_openStates, std::vector<uint32_t>{1});
    uint32_t open = 0;
    FrBroadcast(ATN_EVENT_QUERY_OPEN, reinterpret_cast<FrWord>(&open), 0);
    EXPECT_EQ(open, 1u);
    EXPECT_EQ(AtnMainGetState(w).mode, uint32_t(ATN_MODE_LIST));
    EXPECT_TRUE(g_requests.empty());  // no party list while the list shows
    // The list page's first row is the earliest start (tournament 4) and is selected.
    const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(FrGetChild(FrGetChild(w, 1), 3), 0));
    ASSERT_NE(FrGetChild(rows, 4), 0u);
    ASSERT_NE(FrGetChild(rows, 5), 0u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(FrGetChild(w, 1), 1)));

    // Message 64 opens tournament 5 without a back button, on the registered round.
    const uint32_t rec[1] = {5};
    FrSendMsg(w, 64, reinterpret_cast<FrWord>(rec), 0);
    AtnMainState s = AtnMainGetState(w);
    EXPECT_EQ(s.mode, uint32_t(ATN_MODE_PARTIES));
    EXPECT_EQ(s.tournamentId, 5u);
    EXPECT_EQ(s.round, 2u);
    EXPECT_FALSE(FrIsShown(FrGetChild(FrGetChild(w, 0), 1)));
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0], (std::vector<uint32_t>{5, 2}));
    EXPECT_EQ(AtnContextGetRound(5), 2u);
    FrDestroy(w);
    EXPECT_EQ(g_openStates, (std::vector<uint32_t>{1, 0}));
    open = 0;
    FrBroadcast(ATN_EVENT_QUERY_OPEN, reinterpret_cast<FrWord>(&open), 0);
    EXPECT_EQ(open, 0u);
}

// A tournament shown without a back button and then removed from the list
// closes the window at the next refresh, while the window is still busy
// refreshing it.
TEST_F(AtnMainTest, ATournamentThatIsGoneClosesTheWindow) {
    Tourn(5, 3, 2000);
    const FrameId w = Make(AtnMain, 0, 500, 400);
    const uint32_t known[1] = {5};
    FrSendMsg(w, 64, reinterpret_cast<FrWord>(known), 0);
    ASSERT_TRUE(FrIsValid(w));
    EXPECT_EQ(AtnMainGetState(w).tournamentId, 5u);
    MsCliTournRemove(5);
    FrBroadcast(MS_EVENT_TOURN_CHANGED, 0, 0);
    EXPECT_FALSE(FrIsValid(w));
    EXPECT_EQ(g_openStates, (std::vector<uint32_t>{1, 0}));
}

TEST_F(AtnMainTest, PartyViewListsTheRoundsParties) {
    Tourn(8, 2, 500);
    MsCliTournRoundBegin(8, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        TournamentParty p{};
        p.opponent = i == 0 ? 1 : i == 1 ? 0 : ATN_NO_OPPONENT;
        p.status = 1;
        p.standing = 1;
        p.name[0] = char16_t(u'A' + i);
        MsCliTournRoundAddParty(8, 1, &p);
    }
    MsCliTournRoundEnd(8, 1);
    const FrameId w = Make(AtnMain, 0, 500, 400);
    const uint32_t rec[1] = {8};
    FrSendMsg(w, 64, reinterpret_cast<FrWord>(rec), 0);
    // Phase 2 (running): category 1 then category 2, each with three rows.
    const FrameId list = FrGetChild(FrGetChild(w, 0), 6);
    const FrameId blocks = CtlQuery7FFFFFFC(FrGetChild(list, 0));
    for (uint32_t c : {1u, 2u}) {
        const FrameId block = FrGetChild(blocks, c);
        ASSERT_NE(block, 0u) << c;
        const FrameId rows = FrGetChild(block, 1);
        for (uint32_t r = 1; r <= 3; ++r) EXPECT_NE(FrGetChild(rows, r), 0u) << c << " " << r;
        EXPECT_EQ(FrGetChild(rows, 4), 0u);
    }
    EXPECT_FALSE(FrIsShown(FrGetChild(list, 1)));
    // The column header shows, its round column named for a tournament of kind 0.
    const FrameId header = CtlViewGetHeader(FrGetChild(list, 0));
    ASSERT_NE(header, 0u);
    EXPECT_TRUE(FrIsShown(header));
    Array<char16_t> label;
    CtlTextGet(FrGetChild(header, 2), &label);
    EXPECT_EQ(std::u16string(label.Data()), std::u16string(TextEncodeId(59850)));
    // A round without parties shows the empty text instead.
    FrNotifyParent(FrGetChild(w, 0), 8, 2, 0);
    EXPECT_EQ(AtnMainGetState(w).round, 2u);
    EXPECT_TRUE(FrIsShown(FrGetChild(list, 1)));
    EXPECT_FALSE(FrIsShown(FrGetChild(list, 0)));
}

}  // namespace

namespace {

std::u16string pText(FrameId f) {
    Array<char16_t> out;
    CtlTextGet(f, &out);
    return out.Count() ? out.Data() : u"";
}

TEST_F(AtnMainTest, RowsAndDetailsShowTheRecordsTexts) {
    // Tournament 6 in state 5 (phase 3: progress 3 of 3), no extra count, no title.
    TournamentRec r{};
    r.id = 6;
    r.roundCount = 1;
    r.titleFormat = 100267;
    r.state = 5;
    r.progressLimit = 3;
    r.progress = 3;
    r.kind = 1;
    r.countLow = 2;
    r.countHigh = 8;
    MsCliTournSet(&r);
    MsCliTournRoundBegin(6, 1);
    TournamentParty p{};
    p.opponent = ATN_NO_OPPONENT;
    p.status = 12;
    p.standing = 1;
    p.seed = 4;
    p.name[0] = u'N';
    p.tag[0] = u'T';
    // scoreA: c0-c3 = 1, 2, 3, 4; x = 7, y = 9 (scoreB stays 0).
    const uint32_t score[6] = {1, 2, 3, 4, 7, 9};
    for (uint32_t i = 0; i < 6; ++i) p.scoreA[i] = score[i];
    MsCliTournRoundAddParty(6, 1, &p);
    MsCliTournRoundEnd(6, 1);
    const FrameId w = Make(AtnMain, 0, 500, 400);
    const uint32_t rec[1] = {6};
    FrSendMsg(w, 64, reinterpret_cast<FrWord>(rec), 0);
    const FrameId view = FrGetChild(w, 0);
    // Phase 3 lists category 2 with score block A.
    const FrameId block = FrGetChild(CtlQuery7FFFFFFC(FrGetChild(FrGetChild(view, 6), 0)), 2);
    ASSERT_NE(block, 0u);
    const FrameId row = FrGetChild(FrGetChild(block, 1), 1);
    ASSERT_NE(row, 0u);
    const std::u16string name(
        TextEncodeFmt(2654, TEXT_PARAM_STR1, u"N", TEXT_PARAM_STR2, u"T", TEXT_PARAM_END));
    EXPECT_EQ(pText(FrGetChild(row, 0)),
              std::u16string(TextEncodeFmt(61757, TEXT_PARAM_TEXT1, name.c_str(), TEXT_PARAM_NUM1,
                                           4u, TEXT_PARAM_END)));
    EXPECT_EQ(pText(FrGetChild(row, 1)),
              std::u16string(TextEncodeFmt(4, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END)));
    // First number c0 + c3 = 5, then c1 and c2.
    EXPECT_EQ(pText(FrGetChild(row, 2)),
              std::u16string(TextEncodeFmt(59857, TEXT_PARAM_NUM1, 5u, TEXT_PARAM_NUM2, 2u,
                                           TEXT_PARAM_NUM3, 3u, TEXT_PARAM_END)));
    EXPECT_EQ(pText(FrGetChild(row, 3)),
              std::u16string(TextEncodeFmt(59855, TEXT_PARAM_NUM1, 9u, TEXT_PARAM_STR1, u"007",
                                           TEXT_PARAM_END)));
    EXPECT_EQ(pText(FrGetChild(row, 4)), std::u16string(TextEncodeId(63125)));
    // The detail pane: no title line, no extra-count line, the state line of state 5.
    const FrameId detail = FrGetChild(view, 0);
    EXPECT_FALSE(FrIsShown(FrGetChild(detail, 0)));
    EXPECT_FALSE(FrIsShown(FrGetChild(detail, 1)));
    EXPECT_TRUE(FrIsShown(FrGetChild(detail, 5)));
    EXPECT_EQ(pText(FrGetChild(view, 3)), std::u16string(TextEncodeId(59860)));
}

}  // namespace

namespace {

TEST_F(AtnMainTest, AClickOnATournamentRowSelectsIt) {
    Tourn(1, 2, 100);
    Tourn(2, 2, 200);
    const FrameId w = Make(AtnMain, 0, 500, 400);
    FrRectUpdateAll();
    const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(FrGetChild(FrGetChild(w, 1), 3), 0));
    CtlFrameListSelection s{0, 0};
    FrSendMsg(rows, CTLFRAMELIST_GETSELECTION, 0, reinterpret_cast<FrWord>(&s));
    ASSERT_EQ(s.hasSelection, 1u);
    EXPECT_EQ(s.childId, 1u);  // the earliest start
    // A press and release of the first button over row 2's text, through the mouse routing.
    const FrameRect r = FrRectGetFrame(FrGetChild(rows, 2));
    const FrSize screen = FrRectGetScreen();
    const FrMouseEvent e{0, 0, (r.left + 20) / screen.width, (r.bottom + r.top) / 2 / screen.height,
                         1, 0};
    FrMouseOnMove(&e);
    FrMouseOnDown(&e);
    FrMouseEvent up = e;
    up.held = 0;
    FrMouseOnUp(&up);
    FrSendMsg(rows, CTLFRAMELIST_GETSELECTION, 0, reinterpret_cast<FrWord>(&s));
    EXPECT_EQ(s.childId, 2u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(FrGetChild(w, 1), 1)));
}

}  // namespace

namespace {

TEST(AtnViewModeItem, PartsDrawTheirListsCells) {
    // {part, value, list, cell}: backs from list B, the hover frame from C,
    // the mode icons from A at 2m (+1 when on), m = 1 for plain (0), 0 for paired (1).
    struct Case {
        uint32_t part, value, list, cell;
    };
    const Case cases[] = {
        {UI_TOGGLE_PART_BACK_ON, 0, ATN_MODE_LIST_B, 2},
        {UI_TOGGLE_PART_BACK_OFF, 0, ATN_MODE_LIST_B, 1},
        {UI_TOGGLE_PART_HIGHLIGHT, 0, ATN_MODE_LIST_C, 0},
        {UI_TOGGLE_PART_CONTENT_OFF, 0, ATN_MODE_LIST_A, 2},
        {UI_TOGGLE_PART_CONTENT_ON, 0, ATN_MODE_LIST_A, 3},
        {UI_TOGGLE_PART_CONTENT_OFF, 1, ATN_MODE_LIST_A, 0},
        {UI_TOGGLE_PART_CONTENT_ON, 1, ATN_MODE_LIST_A, 1},
    };
    for (const Case& c : cases) {
        uint32_t list = 9, cell = 9;
        ASSERT_TRUE(AtnViewModeItemImage(c.part, c.value, &list, &cell))
            << c.part << " " << c.value;
        EXPECT_EQ(list, c.list) << c.part << " " << c.value;
        EXPECT_EQ(cell, c.cell) << c.part << " " << c.value;
    }
    uint32_t list = 0, cell = 0;
    EXPECT_FALSE(AtnViewModeItemImage(UI_TOGGLE_PART_CONTENT_ON, 2, &list, &cell));
    EXPECT_FALSE(AtnViewModeItemImage(0, 0, &list, &cell));
    EXPECT_FALSE(AtnViewModeItemImage(6, 0, &list, &cell));
}

TEST_F(AtnMainTest, TheDisplayModeMenuOffersBothModesAndStoresTheChoice) {
    Tourn(8, 2, 500);
    const FrameId w = Make(AtnMain, 0, 500, 400);
    const uint32_t rec[1] = {8};
    FrSendMsg(w, 64, reinterpret_cast<FrWord>(rec), 0);
    const FrameId menu = FrGetChild(FrGetChild(w, 0), 5);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(FrIsShown(menu));  // phase 2 with two rounds
    FrameId button = 0;
    FrSendMsg(menu, UI_DROPMENU_GET_BUTTON, 0, reinterpret_cast<FrWord>(&button));
    ASSERT_NE(button, 0u);
    const uint32_t before = uint32_t(PrGetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT));
    // Opening lists paired (1) then plain (0).
    Mouse(button, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    const FrameId list = FrGetChild(menu, 1);
    ASSERT_NE(list, 0u);
    const FrameId first = FrGetRelative(list, FR_REL_FIRST_CREATED, 0);
    const FrameId last = FrGetRelative(list, FR_REL_LAST_CREATED, 0);
    ASSERT_NE(first, last);
    EXPECT_EQ(FrGetUserData(first), 1u);
    EXPECT_EQ(FrGetUserData(last), 0u);
    // Choosing the other mode closes the menu and stores it on the account.
    Mouse(before == 0 ? first : last, FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(FrGetChild(menu, 1), 0u);
    EXPECT_EQ(uint32_t(PrGetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT)), before == 0 ? 1u : 0u);
}

}  // namespace

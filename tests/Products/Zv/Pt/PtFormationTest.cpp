// The party window's formation panel over the real frame system and
// controls, fed by the party client as its receive side fills it: invites
// at most once a second, the start button from the press to the answer, the
// short-handed warning, and the leave and remove buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Time.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pt/PtButtons.h"
#include "Products/Zv/Pt/PtFormation.h"
#include "Products/Zv/Pt/PtFrame.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

struct FmSent {
    uint32_t code, word1;
    std::u16string text;
};
std::vector<FmSent> g_fmSent;
void pFmCapture(const uintptr_t* words, uint32_t count) {
    FmSent s{uint32_t(words[0]), count > 1 ? uint32_t(words[1]) : 0, {}};
    if (s.code == 168) s.text = reinterpret_cast<const char16_t*>(words[1]);
    g_fmSent.push_back(s);
}

// Map 100: a town (type 1, party limit 8, player limit 8); map 101 the
// same, warning below 4 members (flag 0x100, word 6 = 4).
constexpr uint32_t kFmTown = 100, kFmWarnTown = 101, kFmParty = 30, kFmOwnPlayer = 1;

class PtFormationTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_fmSent.clear();
        CharMsgSetSender(pFmCapture);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        ConstTableReset();
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        for (const uint32_t map : {kFmTown, kFmWarnTown}) {
            uint32_t* row = &maps.words[size_t(map) * 31];
            row[3] = 1;
            row[7] = 8;
            row[9] = 8;
        }
        maps.words[size_t(kFmWarnTown) * 31 + 4] = 0x100;
        maps.words[size_t(kFmWarnTown) * 31 + 6] = 4;
        const std::vector<uint8_t> file = MakeTableFile({maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        Map(kFmTown);
        PyCliSetOwnParty(kFmParty);
        PyCliPartyAddPlayer(kFmParty, kFmOwnPlayer, 1);
        PyCliSetFlags(PY_FLAG_MAY_REQUEST);
        TimeSetContextTime(10000, TimeSecondsToFileTime(730900800));
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        CharCliSetModeWord(0);
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        PyCliShutdown();
        GameSetBroadcast(nullptr);
        MsCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    static void Map(uint32_t map) {
        MsCliInstance i{};
        i.type = 0;
        i.mapId = map;
        i.baseMapId = map;
        i.playerId = kFmOwnPlayer;
        MsCliSetInstance(&i);
    }
    FrameId Panel() {
        const FrameId p = Make(PtFormationProc, 0, 300, 400);
        Paint();
        return p;
    }
    static void Notify(FrameId parent, uint32_t child, uint32_t code, FrWord word1 = 0) {
        FrameNotify n{FrGetChild(parent, child), child, code, word1, 0, 0};
        FrMsgSendTop(parent, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
    // A click with the first button: down, then up over the control.
    static void Click(FrameId f) {
        Mouse(f, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
        Mouse(f, FR_MSG_MOUSE_UP, 5, 5, 0, 0);
    }
    static std::u16string Text(FrameId f) {
        Array<char16_t> out;
        CtlTextGet(f, &out);
        return out.Count() ? out.Data() : u"";
    }
    static std::vector<uint32_t> Codes() {
        std::vector<uint32_t> c;
        for (const FmSent& s : g_fmSent) c.push_back(s.code);
        return c;
    }
};

TEST_F(PtFormationTest, InvitesGoOutAtMostOnceASecond) {
    const FrameId panel = Panel();
    const FrameId invite = FrGetChild(panel, PT_FORMATION_CHILD_INVITE);
    ASSERT_NE(invite, 0u);
    const FrameId button = FrGetChild(invite, PT_INVITE_CHILD_BUTTON);
    const FrameId name = FrGetChild(invite, PT_INVITE_CHILD_NAME);
    ASSERT_TRUE(FrIsVisible(button));
    EXPECT_FALSE(FrIsEnabled(button)) << "no name and no candidate";
    CtlEditSetText(name, u"Ally");
    Notify(invite, PT_INVITE_CHILD_NAME, CTLEDIT_NOTIFY_CHANGED);
    EXPECT_TRUE(FrIsEnabled(button));
    // 10000 ms: sent; again at 10000 and 10999: dropped; 11000: sent.
    for (const uint32_t step : {0u, 0u, 999u, 1u}) {
        TimeAdvance(step);
        Click(button);
    }
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{168, 168}));
    EXPECT_EQ(g_fmSent[0].text, u"Ally");
    // A party at the map's limit (8) invites no more.
    for (uint32_t p = 2; p <= 8; ++p) PyCliPartyAddPlayer(kFmParty, p, 1);
    EXPECT_FALSE(FrIsVisible(button));
    EXPECT_FALSE(FrIsVisible(name));
}

TEST_F(PtFormationTest, TheStartButtonStaysDisabledFromThePressToTheAnswer) {
    const FrameId panel = Panel();
    const FrameId start = FrGetChild(panel, PT_FORMATION_CHILD_START);
    ASSERT_NE(start, 0u);
    EXPECT_TRUE(FrIsVisible(start));
    EXPECT_TRUE(FrIsEnabled(start));
    Notify(panel, PT_FORMATION_CHILD_START, 6);
    // Map flag bit 20 clear, not a guild hall: enter with flag 1 (172 {1}).
    ASSERT_EQ(g_fmSent.size(), 1u);
    EXPECT_EQ(g_fmSent[0].code, 172u);
    EXPECT_EQ(g_fmSent[0].word1, 1u);
    EXPECT_FALSE(FrIsEnabled(start));
    PyCliOnRequestDone(0);
    EXPECT_TRUE(FrIsEnabled(start)) << "the refusal ends the pending start";
    // The awaited choice (message 67) holds it too, until cleared.
    FrSendMsg(panel, PT_FORMATION_WAITING, 1, 0);
    EXPECT_FALSE(FrIsEnabled(start));
    FrSendMsg(panel, PT_FORMATION_WAITING, 0, 0);
    EXPECT_TRUE(FrIsEnabled(start));
}

TEST_F(PtFormationTest, AShortHandedStartAsksFirstAndItsConfirmationStartsWithFlagOne) {
    Map(kFmWarnTown);
    const FrameId panel = Panel();
    Notify(panel, PT_FORMATION_CHILD_START, 6);
    EXPECT_TRUE(g_fmSent.empty()) << "one member of 4: the warning comes first";
    ASSERT_NE(FrGetChild(panel, PT_FORMATION_CHILD_WARNING), 0u);
    Notify(panel, PT_FORMATION_CHILD_WARNING, DLGMSG_NOTIFY_BTN6);
    ASSERT_EQ(g_fmSent.size(), 1u);
    EXPECT_EQ(g_fmSent[0].code, 172u);
    EXPECT_EQ(g_fmSent[0].word1, 1u);
    PyCliOnRequestDone(0);
    // Confirming the message dialog starts again with flag 0.
    Notify(panel, PT_FORMATION_CHILD_MESSAGE, DLGMSG_NOTIFY_BTN6);
    ASSERT_EQ(g_fmSent.size(), 2u);
    EXPECT_EQ(g_fmSent[1].code, 172u);
    EXPECT_EQ(g_fmSent[1].word1, 0u);
}

TEST_F(PtFormationTest, LeaveNeedsAnotherMemberAndRemoveFollowsTheSelection) {
    const FrameId panel = Panel();
    const FrameId leave = FrGetChild(panel, PT_FORMATION_CHILD_LEAVE);
    const FrameId remove = FrGetChild(panel, PT_FORMATION_CHILD_REMOVE);
    ASSERT_NE(leave, 0u);
    ASSERT_NE(remove, 0u);
    EXPECT_FALSE(FrIsVisible(leave)) << "a party of one";
    PyCliPartyAddPlayer(kFmParty, 2, 1);
    EXPECT_TRUE(FrIsVisible(leave));

    struct Case {
        PtSelection selection;
        uint32_t flag7, enabled;
    };
    const Case cases[] = {
        {{PT_SELECT_PLAYER, 1, 2}, 1, 1},
        {{PT_SELECT_PLAYER, 1, kFmOwnPlayer}, 1, 0},
        {{PT_SELECT_PLAYER, 1, 2}, 0, 0},
        {{PT_SELECT_HERO, 1, PtPackIds(kFmOwnPlayer, 0x500)}, 0, 1},
        {{PT_SELECT_HERO, 1, PtPackIds(2, 0x501)}, 1, 0},
        {{PT_SELECT_HENCHMAN, 1, 0x600}, 1, 1},
        {{PT_SELECT_HENCHMAN, 1, 0x600}, 0, 0},
        {{PT_SELECT_HENCHMAN, 0, 0x600}, 1, 0},
    };
    for (const Case& c : cases) {
        PyCliSetFlags(c.flag7 ? uint32_t{PY_FLAG_MAY_REQUEST} : 0u);
        FrSendMsg(remove, 75, reinterpret_cast<FrWord>(&c.selection), 0);
        EXPECT_EQ(FrIsEnabled(remove), c.enabled)
            << c.selection.kind << " " << c.selection.id << " " << c.flag7;
    }
    // Pressing remove with a henchman selected kicks it (175) and forgets it.
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    const PtSelection henchman{PT_SELECT_HENCHMAN, 1, 0x600};
    FrSendMsg(remove, 75, reinterpret_cast<FrWord>(&henchman), 0);
    g_fmSent.clear();
    Notify(panel, PT_FORMATION_CHILD_REMOVE, 6);
    ASSERT_EQ(g_fmSent.size(), 1u);
    EXPECT_EQ(g_fmSent[0].code, 175u);
    EXPECT_EQ(g_fmSent[0].word1, 0x600u);
    EXPECT_FALSE(FrIsEnabled(remove));
    // Leaving sends 169.
    g_fmSent.clear();
    Notify(panel, PT_FORMATION_CHILD_LEAVE, 6);
    ASSERT_FALSE(g_fmSent.empty());
    EXPECT_EQ(g_fmSent[0].code, 169u);
}

// Removing the own hero 0x500 (hero id 4, in play) asks for message 37 {4};
// a hero the party lists but the character client holds no record of
// sends nothing.
TEST_F(PtFormationTest, RemoveTakesTheOwnHeroOutByItsHeroId) {
    const FrameId panel = Panel();
    const FrameId remove = FrGetChild(panel, PT_FORMATION_CHILD_REMOVE);
    ASSERT_NE(remove, 0u);
    CharCliActiveHero active{};
    active.heroId = 4;
    active.agentId = 0x500;
    CharCliHeroOnActive(&active);
    for (const uint32_t agent : {0x500u, 0x502u}) {
        const PtSelection hero{PT_SELECT_HERO, 1, PtPackIds(kFmOwnPlayer, agent)};
        FrSendMsg(remove, 75, reinterpret_cast<FrWord>(&hero), 0);
        ASSERT_TRUE(FrIsEnabled(remove));
        Notify(panel, PT_FORMATION_CHILD_REMOVE, 6);
    }
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{37}));
    EXPECT_EQ(g_fmSent[0].word1, 4u);
    CharCliShutdown();
}

// The party window passes the game view's enter request and choice mark on
// to its formation panel and answers its pane kind.
TEST_F(PtFormationTest, ThePartyWindowPassesEnterRequestsAndThePaneKindOn) {
    const FrameId w = Make(PtFrameProc, 0x20, 300, 400);
    Paint();
    const FrameId panel = FrGetChild(w, PT_FRAME_CHILD_FORMATION);
    ASSERT_NE(panel, 0u);
    uint32_t kind = 9;
    FrSendMsg(w, PT_FRAME_KIND, 0, reinterpret_cast<FrWord>(&kind));
    EXPECT_EQ(kind, 2u) << "a roster, no join pane";
    const uint32_t enter[2] = {120, 2};
    FrSendMsg(w, PT_FRAME_ENTER_MAP, reinterpret_cast<FrWord>(enter), 0);
    ASSERT_EQ(g_fmSent.size(), 1u);
    EXPECT_EQ(g_fmSent[0].code, 173u);
    EXPECT_EQ(g_fmSent[0].word1, 120u);
    const FrameId start = FrGetChild(panel, PT_FORMATION_CHILD_START);
    EXPECT_FALSE(FrIsEnabled(start)) << "the enter request is pending";
    PyCliOnRequestDone(0);
    FrSendMsg(w, PT_FRAME_START_PENDING, 1, 0);
    EXPECT_FALSE(FrIsEnabled(start));
    FrSendMsg(w, PT_FRAME_START_PENDING, 0, 0);
    EXPECT_TRUE(FrIsEnabled(start));
}

// The invite button is the 22 x 22 image button: a release without a press
// sends nothing, Enter in the name box presses it.
TEST_F(PtFormationTest, TheInviteButtonActsOnAFullClickAndOnEnter) {
    const FrameId panel = Panel();
    const FrameId invite = FrGetChild(panel, PT_FORMATION_CHILD_INVITE);
    ASSERT_NE(invite, 0u);
    const FrameId button = FrGetChild(invite, PT_INVITE_CHILD_BUTTON);
    const FrameId name = FrGetChild(invite, PT_INVITE_CHILD_NAME);
    const FrSize s = FrMeasure(button, FrSize{300, 300});
    EXPECT_EQ(s.width, 22.0f);
    EXPECT_EQ(s.height, 22.0f);
    CtlEditSetText(name, u"Ally");
    Notify(invite, PT_INVITE_CHILD_NAME, CTLEDIT_NOTIFY_CHANGED);
    Mouse(button, FR_MSG_MOUSE_UP, 5, 5, 0, 0);
    Mouse(button, FR_MSG_MOUSE_DOWN, 5, 5, 2, 4);
    Mouse(button, FR_MSG_MOUSE_UP, 5, 5, 2, 0);
    EXPECT_TRUE(g_fmSent.empty()) << "no press with the first button";
    Notify(invite, PT_INVITE_CHILD_NAME, CTLEDIT_NOTIFY_ENTER);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{168}));
    EXPECT_EQ(g_fmSent[0].text, u"Ally");
}

// The difficulty mode pair lives while the character client's mode word is
// set; its toggles send the mode (162) and its caption names the party's.
TEST_F(PtFormationTest, TheModePairFollowsTheModeWordAndSendsTheChosenMode) {
    const FrameId panel = Panel();
    EXPECT_EQ(FrGetChild(panel, PT_FORMATION_CHILD_MODES), 0u);
    // The character client tells the change itself.
    CharCliSetModeWord(1);
    const FrameId pair = FrGetChild(panel, PT_FORMATION_CHILD_MODES);
    ASSERT_NE(pair, 0u);
    Paint();
    EXPECT_TRUE(FrIsEnabled(pair));
    const FrameId caption = FrGetChild(pair, PT_MODES_CHILD_TEXT);
    EXPECT_EQ(Text(caption), std::u16string(TextEncodeId(64897)));
    // The left toggle chooses mode 1, the right one mode 0.
    Mouse(FrGetChild(pair, PT_MODES_CHILD_HARD), FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{162}));
    EXPECT_EQ(g_fmSent[0].word1, 1u);
    EXPECT_EQ(PyCliIsFlag4(), 1u);
    EXPECT_EQ(Text(caption), std::u16string(TextEncodeId(61769)));
    Mouse(FrGetChild(pair, PT_MODES_CHILD_NORMAL), FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{162, 162}));
    EXPECT_EQ(g_fmSent[1].word1, 0u);
    EXPECT_EQ(Text(caption), std::u16string(TextEncodeId(64897)));
    // Without the right to make requests the pair is disabled.
    PyCliSetFlags(0);
    EXPECT_FALSE(FrIsEnabled(pair));
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    EXPECT_TRUE(FrIsEnabled(pair));
    CharCliSetModeWord(0);
    EXPECT_EQ(FrGetChild(panel, PT_FORMATION_CHILD_MODES), 0u);
}

// The cells drawn, as the toggles' and the invite button's states name them.
TEST(PtButtonImages, CellsByState) {
    struct Toggle {
        uint32_t mode, party;
        bool may;
        uint32_t cell;
    };
    // State 1 (chosen) wins over 2 (may not choose); mode 1 adds 3.
    const Toggle toggles[] = {
        {0, 0, true, 1}, {0, 0, false, 1}, {0, 1, true, 0}, {0, 1, false, 2},
        {1, 1, true, 4}, {1, 1, false, 4}, {1, 0, true, 3}, {1, 0, false, 5},
    };
    for (const Toggle& t : toggles)
        EXPECT_EQ(PtModeToggleImage(t.mode, t.party, t.may), t.cell)
            << t.mode << " " << t.party << " " << t.may;
    EXPECT_EQ(PtInviteButtonImage(true, false), 6u);
    EXPECT_EQ(PtInviteButtonImage(true, true), 7u);
    EXPECT_EQ(PtInviteButtonImage(false, true), 8u);
    EXPECT_EQ(PtInviteButtonImage(false, false), 8u);
}

}  // namespace

// The player rows' heroes, hero add list, assist button and own-row menu over
// the real frame system and controls, fed by the party and character
// clients as their receive sides fill them; requests are read where the
// game connection would send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pt/PtButtons.h"
#include "Products/Zv/Pt/PtHero.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kHtParty = 52, kHtMe = 11, kHtOther = 12, kHtMyAgent = 0x111, kHtTown = 100;
constexpr uint32_t kHtPartyLimit = 6;

std::vector<std::vector<uint32_t>> g_htsent;
void pHtCapture(const uintptr_t* words, uint32_t count) {
    std::vector<uint32_t> m;
    for (uint32_t i = 0; i < count; ++i) m.push_back(uint32_t(words[i]));
    g_htsent.push_back(m);
}

// What a button draws as its text, and the marks a row gives its assist button.
std::u16string g_htdrawn;
uint32_t pHtDrawnText(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLBTN_DRAWTEXT && w)
        g_htdrawn = reinterpret_cast<const CtlDrawTextMsg*>(w)->text;
    return FrDefProc(msg, w, l);
}
std::vector<uint32_t> g_htmarks;
uint32_t pHtMarks(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == PT_ASSIST_SET_MARK) g_htmarks.push_back(uint32_t(w));
    return FrDefProc(msg, w, l);
}

class PtHeroTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_htsent.clear();
        CharMsgSetSender(pHtCapture);
        auto broadcast = [](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); };
        GameSetBroadcast(broadcast);
        ConstTableReset();
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        uint32_t* row = &maps.words[size_t(kHtTown) * 31];
        row[3] = 1;
        row[7] = kHtPartyLimit;
        row[9] = 8;
        const std::vector<uint8_t> file = MakeTableFile({maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        Instance(0);
        CharCliPlayerSet(kHtMe, kHtMyAgent, u"Me");
        CharCliPlayerSet(kHtOther, 0x222, u"Other");
        CharCliSetControlled(kHtMyAgent, kHtMe);
        PyCliSetOwnParty(kHtParty);
        PyCliPartyAddPlayer(kHtParty, kHtMe, 1);
        PyCliPartyAddPlayer(kHtParty, kHtOther, 1);
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        CharMsgSetSender(nullptr);
        PyCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        GameSetBroadcast(nullptr);
        MsCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    static void Instance(uint32_t type) {
        MsCliInstance i{};
        i.type = type;
        i.mapId = kHtTown;
        i.baseMapId = kHtTown;
        i.playerId = kHtMe;
        MsCliSetInstance(&i);
    }
    FrameId Roster() {
        const FrameId r = Make(PtRosterProc, 0, 300, 400, 0);
        Paint();
        return r;
    }
    static FrameId PlayerRow(FrameId roster, uint32_t player) {
        return CtlQuery69W(FrGetChild(roster, PT_ROSTER_PLAYERS), player);
    }
    // A hero row is its owner's child (hero agent id + 4).
    static FrameId HeroRow(FrameId roster, uint32_t owner, uint32_t agent) {
        return FrGetChild(PlayerRow(roster, owner), agent + 4);
    }
    static void AddHero(uint32_t agent, uint32_t owner, uint32_t heroId) {
        const PartyClient::Hero h{agent, owner, heroId, {}};
        PyCliPartyAddHero(kHtParty, &h);
    }
    static PtSelection Selection(FrameId roster) {
        PtSelection s{7, 7, 7};
        FrSendMsg(roster, 64, reinterpret_cast<FrWord>(&s), 0);
        return s;
    }
    static void Notify(FrameId parent, uint32_t child, uint32_t code, FrWord word1) {
        FrameNotify n{FrGetChild(parent, child), child, code, word1, 0, 0};
        FrMsgSendTop(parent, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
    // The text a button draws on the next content pass.
    static std::u16string Drawn(FrameId button) {
        g_htdrawn.clear();
        FrInvalidate(button);
        Decode();
        Paint();
        return g_htdrawn;
    }
};

// Heroes sit under their owner's row in the order they came; only the
// controlled player's heroes carry a commander button, numbered by slot.
// Removing the second of three moves the third into slot 1: number 2.
TEST_F(PtHeroTest, RemovingAHeroMovesTheLaterOnesUpAndRenumbersThem) {
    Strings({u"", u"", u"", u"", u"%num1%"});
    const FrameId r = Roster();
    AddHero(901, kHtMe, 1);
    AddHero(902, kHtMe, 2);
    AddHero(903, kHtMe, 3);
    AddHero(904, kHtOther, 4);
    for (const uint32_t agent : {901u, 902u, 903u})
        ASSERT_NE(HeroRow(r, kHtMe, agent), 0u) << agent;
    ASSERT_NE(HeroRow(r, kHtOther, 904), 0u);
    EXPECT_EQ(HeroRow(r, kHtMe, 904), 0u) << "another player's hero is not under this row";
    EXPECT_EQ(FrGetChild(HeroRow(r, kHtOther, 904), 1), 0u) << "no button for another's hero";
    const FrameId third = FrGetChild(HeroRow(r, kHtMe, 903), 1);
    ASSERT_NE(third, 0u);
    FrPushHandler(third, pHtDrawnText, 0);
    EXPECT_EQ(Drawn(third), u"3");
    PyCliPartyRemoveHero(kHtParty, 902);
    EXPECT_EQ(HeroRow(r, kHtMe, 902), 0u);
    EXPECT_EQ(Drawn(third), u"2");
}

// The eighth hero of a player, a hero announced twice and one whose ids do
// not fit the packed selection (65535 and up) come from the server: each is
// logged and left out, and the row still takes a hero into a freed slot.
TEST_F(PtHeroTest, HeroesARowCannotTakeAreLeftOut) {
    const FrameId r = Roster();
    for (uint32_t i = 0; i < 8; ++i) AddHero(901 + i, kHtMe, 1 + i);
    const PartyClient::Hero twice{901, kHtMe, 1, {}};
    FrBroadcast(PY_EVENT_HERO_ADDED, 0, reinterpret_cast<FrWord>(&twice));
    AddHero(0x10000, kHtOther, 20);
    const auto heroRows = [&](uint32_t owner) {
        uint32_t n = 0;
        for (uint32_t agent = 901; agent <= 908; ++agent) n += HeroRow(r, owner, agent) != 0;
        return n;
    };
    EXPECT_EQ(heroRows(kHtMe), 7u);
    EXPECT_EQ(HeroRow(r, kHtMe, 908), 0u) << "the eighth";
    EXPECT_EQ(HeroRow(r, kHtOther, 0x10000), 0u);
    PyCliPartyRemoveHero(kHtParty, 903);
    AddHero(909, kHtMe, 9);
    EXPECT_NE(HeroRow(r, kHtMe, 909), 0u);
}

// A click on a hero row selects (owner, hero agent) packed as owner << 16 |
// agent: 11 << 16 | 901 = 0x000B0385. The hero leaving clears the roster's
// selection first; a player leaving takes a selected hero of theirs along.
TEST_F(PtHeroTest, AHeroSelectionNamesOwnerAndAgentAndEndsWithTheHeroOrItsOwner) {
    const FrameId r = Roster();
    AddHero(901, kHtMe, 1);
    AddHero(904, kHtOther, 4);
    Mouse(HeroRow(r, kHtMe, 901), FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    PtSelection s = Selection(r);
    EXPECT_EQ(s.kind, 3u);
    EXPECT_EQ(s.valid, 1u);
    EXPECT_EQ(s.id, 0x000B0385u);
    PyCliPartyRemoveHero(kHtParty, 901);
    s = Selection(r);
    EXPECT_EQ(s.kind | s.valid | s.id, 0u);

    Mouse(HeroRow(r, kHtOther, 904), FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    EXPECT_EQ(Selection(r).id, (kHtOther << 16) | 904u);
    PyCliPartyRemovePlayer(kHtParty, kHtOther);
    s = Selection(r);
    EXPECT_EQ(s.kind | s.valid | s.id, 0u);
}

// The own row's add list: item 0 (value 0) first, then the pool's heroes
// not in play by primary profession, so hero 2 (profession 1), 7 (2), 5
// (3); hero 9 is in play. Choosing hero 5 asks for message 36 {5}. The list
// hides once min(limit, 7) heroes are active, and the other row has none.
TEST_F(PtHeroTest, TheAddListOffersIdleHeroesByProfessionAndHidesWhenNoneMayJoin) {
    struct Pool {
        uint32_t hero, agent, primary, flags;
    };
    for (const Pool& p :
         {Pool{5, 0, 3, 0}, Pool{2, 0, 1, 0}, Pool{9, 0x500, 3, 0}, Pool{7, 0, 2, 1}}) {
        uint32_t words[30] = {};
        words[0] = p.hero;
        words[1] = p.agent;
        words[2] = 10;
        words[3] = p.primary;
        words[8] = p.flags;
        CharCliHeroPoolSet(p.hero, words);
    }
    CharCliHeroSetLimit(10);
    const FrameId r = Roster();
    EXPECT_EQ(FrGetChild(PlayerRow(r, kHtOther), 3), 0u);
    const FrameId add = FrGetChild(PlayerRow(r, kHtMe), 3);
    ASSERT_NE(add, 0u);
    EXPECT_TRUE(FrIsVisible(add));
    const FrameId list = FrGetChild(add, 0);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < CtlQuery68P(list); ++i) values.push_back(CtlQuery72Args(list, i));
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 2, 7, 5}));
    Notify(add, 0, CTLDROPLIST_NOTIFY_SELECTED, 3);
    Notify(add, 0, CTLDROPLIST_NOTIFY_SELECTED, 0);
    EXPECT_EQ(g_htsent, (std::vector<std::vector<uint32_t>>{{36, 5}})) << "item 0 sends nothing";

    for (uint32_t h = 1; h <= 7; ++h) {
        EXPECT_TRUE(FrIsVisible(add)) << h;
        CharCliActiveHero a{};
        a.heroId = 10 + h;
        a.agentId = 0x600 + h;
        CharCliHeroOnActive(&a);
    }
    EXPECT_FALSE(FrIsVisible(add)) << "7 active heroes, whatever the limit of 10 says";
}

// A call for a target shows the caller's assist button marked; a later call
// by another player unmarks it but keeps it; the call ending or the caller
// going absent hides it.
TEST_F(PtHeroTest, CalledTargetsShowMarkAndHideTheAssistButton) {
    const FrameId r = Roster();
    const FrameId mine = FrGetChild(PlayerRow(r, kHtMe), 2);
    const FrameId theirs = FrGetChild(PlayerRow(r, kHtOther), 2);
    ASSERT_NE(mine, 0u);
    ASSERT_NE(theirs, 0u);
    EXPECT_FALSE(FrIsVisible(theirs));
    FrPushHandler(theirs, pHtMarks, 0);
    g_htmarks.clear();
    PyCliPartySetPlayerTarget(kHtParty, kHtOther, 0x777);
    EXPECT_TRUE(FrIsVisible(theirs));
    PyCliPartySetPlayerTarget(kHtParty, kHtMe, 0x778);
    EXPECT_TRUE(FrIsVisible(mine));
    EXPECT_TRUE(FrIsVisible(theirs));
    EXPECT_EQ(g_htmarks, (std::vector<uint32_t>{1, 0}));
    PyCliPartySetPlayerTarget(kHtParty, kHtMe, 0);
    EXPECT_FALSE(FrIsVisible(mine));
    PyCliPartySetPlayerFlags(kHtParty, kHtOther, 0);
    EXPECT_FALSE(FrIsVisible(theirs)) << "absent";
}

// Only the controlled player's row has the menu, and only where parties
// form. Item 1 sets the choice flag (message 182 {1}) only while it is
// clear, item 2 clears it only while it is set.
TEST_F(PtHeroTest, TheOwnRowsMenuSendsTheChoiceFlagOnlyWhenItChanges) {
    const FrameId r = Roster();
    EXPECT_EQ(FrGetChild(PlayerRow(r, kHtOther), 1), 0u);
    const FrameId row = PlayerRow(r, kHtMe);
    ASSERT_NE(FrGetChild(row, 1), 0u);
    Notify(row, 1, UI_DROPMENU_NOTIFY_CHOSEN, 2);
    Notify(row, 1, UI_DROPMENU_NOTIFY_CHOSEN, 1);
    PyCliPartySetPlayerFlags(kHtParty, kHtMe, 3);
    Notify(row, 1, UI_DROPMENU_NOTIFY_CHOSEN, 1);
    Notify(row, 1, UI_DROPMENU_NOTIFY_CHOSEN, 2);
    EXPECT_EQ(g_htsent, (std::vector<std::vector<uint32_t>>{{182, 1}, {182, 0}}));

    // Opened, the menu offers items 1 and 2; a click on item 1 with the
    // flag cleared again sets it and closes the list.
    const FrameId menu = FrGetChild(row, 1);
    const auto open = [&] {
        Notify(menu, 0, 7, 0);  // the menu's button toggled on
        return FrGetChild(menu, 1);
    };
    FrameId list = open();
    ASSERT_NE(list, 0u);
    FrameId first = 0, last = 0;
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &first, nullptr);
    CtlSend67Args4(list, CTLFRAMELIST_WALK_LAST, 0, &last, nullptr);
    ASSERT_NE(first, last);
    EXPECT_EQ(FrGetUserData(first), 1u);
    EXPECT_EQ(FrGetUserData(last), 2u);
    PyCliPartySetPlayerFlags(kHtParty, kHtMe, 1);
    Mouse(first, FR_MSG_MOUSE_UP, 5, 5, 0, 0);
    EXPECT_EQ(FrGetChild(menu, 1), 0u) << "choosing closes the list";
    EXPECT_EQ(g_htsent.back(), (std::vector<uint32_t>{182, 1}));

    Instance(1);
    const FrameId explorable = Roster();
    EXPECT_EQ(FrGetChild(PlayerRow(explorable, kHtMe), 1), 0u);
}

// The cells drawn by the row menu's parts and the assist button's states.
TEST(PtRowImages, CellsFollowThePartsAndStates) {
    struct Case {
        uint32_t part, word;
        bool enabled, choice;
        uint32_t cell;
    };
    // Parts 1 / 2: cells 2 / 1 of the three-cell list, 0 disabled, none
    // with a state word; parts 4 / 5: cell 18 + n of the face list, n the
    // state word, else 1 with the choice flag set and 2 without.
    const Case cases[] = {
        {1, 0, true, false, 2},   {2, 0, true, false, 1},  {1, 0, false, false, 0},
        {2, 1, true, false, ~0u}, {4, 0, true, true, 19},  {5, 0, true, false, 20},
        {4, 2, true, true, 20},   {5, 1, true, false, 19}, {3, 0, true, false, ~0u}};
    for (const Case& c : cases)
        EXPECT_EQ(PtRowMenuItemImage(c.part, c.word, c.enabled, c.choice), c.cell)
            << c.part << " " << c.word;
    // Cell = mark * 2 + mirrored.
    EXPECT_EQ(PtAssistButtonImage(0), 0u);
    EXPECT_EQ(PtAssistButtonImage(1), 2u);
    EXPECT_EQ(PtAssistButtonImage(2), 1u);
    EXPECT_EQ(PtAssistButtonImage(3), 3u);
}

}  // namespace

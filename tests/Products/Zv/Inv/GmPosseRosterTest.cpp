// The posse roster: its cells, the heroes it shows, and the selection that
// every open roster shares.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/frame/FrTree.h"
#include "InvWorldFixture.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Gm/GmPosseRoster.h"

namespace {

// The expected widths are the available width divided by the count, capped at 45: 400 over 8 would
// be 50 and gives 45, 200 over 8 gives 25, and 30 over 3 gives 10. A zero or negative width gives
// 0, never a negative cell.
TEST(GmPosseCellTest, CellsNeverWiderThan45) {
    const struct {
        float available;
        uint32_t count;
        float cell;
    } cases[] = {{0, 8, 0}, {-10, 8, 0}, {400, 8, 45}, {200, 8, 25}, {1000, 1, 45}, {30, 3, 10}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GmPosseRosterCellWidth(c.available, c.count), c.cell) << c.available;
}

constexpr uint32_t kOwnParty = 12, kOtherPlayer = 9;

struct PosseNote {
    FrameId roster;
    uint32_t agent;
};
// Selections heard by the parent, in order of arrival. The list outlives a single test, so SetUp
// empties it.
std::vector<PosseNote>& pPosseNotes() {
    static std::vector<PosseNote> n;
    return n;
}
// Stands in for the window that owns the rosters. Child notifications end here with 0, and only
// the selection code is recorded; other messages take the default handling.
uint32_t pPosseParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == GM_POSSE_NOTIFY_SELECTED)
            pPosseNotes().push_back({n->frame, static_cast<uint32_t>(n->word1)});
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class GmPosseTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        pPosseNotes().clear();
        // Passes game broadcasts on to the frames, so a roster that is already open can follow
        // heroes added or removed later in a test.
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        PyCliSetOwnParty(kOwnParty);
        PyCliPartyAddPlayer(kOwnParty, kInvPlayer, 1);
        m_holder = FrCreate(0, 0, 79, pPosseParent, 0, nullptr);
        FrSetPosition(m_holder, FrPoint{0, 0}, FrSize{800, 600});
    }
    // The broadcast is cut before the holder and its rosters go, so nothing sent during the
    // teardown is forwarded to frames.
    void TearDown() override {
        GameSetBroadcast(nullptr);
        FrDestroy(m_holder);
        InvWorldTest::TearDown();
    }
    // Rosters that are open together share one holder and therefore need different ids; the
    // default suits tests with a single roster.
    FrameId Roster(uint32_t id = 1) {
        const FrameId r = FrCreate(m_holder, 0, id, GmPosseRoster, 0, nullptr);
        FrSetPosition(r, FrPoint{0, 0}, FrSize{400, 70});
        return r;
    }
    static void Hero(uint32_t agent, uint32_t owner) {
        PartyClient::Hero h{};
        h.agentId = agent;
        h.ownerId = owner;
        h.heroId = agent & 0xF;
        PyCliPartyAddHero(kOwnParty, &h);
    }
    // Member cells and empty cells of a roster.
    static void Cells(FrameId r, uint32_t* members, uint32_t* empty) {
        *members = *empty = 0;
        // Walks the children in creation order and tells the two kinds apart by id alone: member
        // ids start at GM_POSSE_MEMBER_BASE, empty cells lie below it.
        for (FrameId c = FrGetRelative(r, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(r, FR_REL_NEXT_CREATED, c))
            ++(FrGetChildId(c) >= GM_POSSE_MEMBER_BASE ? *members : *empty);
    }
    // The roster writes its answer through the pointer; 0 is left if it writes nothing.
    static uint32_t Selected(FrameId r) {
        uint32_t a = 0;
        FrSendMsg(r, GM_POSSE_MSG_GET, reinterpret_cast<FrWord>(&a), 0);
        return a;
    }
    FrameId m_holder = 0;
};

TEST_F(GmPosseTest, OwnHeroesGetCellsUpToEight) {
    const FrameId r = Roster();
    uint32_t members = 0, empty = 0;
    Cells(r, &members, &empty);
    EXPECT_EQ(members, 1u);
    EXPECT_EQ(empty, 7u);
    EXPECT_EQ(Selected(r), kInvOwnAgent);
    Hero(0x60, kOtherPlayer);  // another player's hero
    Cells(r, &members, &empty);
    EXPECT_EQ(members, 1u);
    // With the character already shown, seven heroes of its own fill the roster: 1 + 7 = 8.
    for (uint32_t h = 0; h < 7; ++h) Hero(0x70 + h, kInvPlayer);
    Cells(r, &members, &empty);
    EXPECT_EQ(members, 8u);
    EXPECT_EQ(empty, 0u);
    // Empty cells stand after the members.
    const FrameId last = FrGetRelative(r, FR_REL_LAST_CREATED, 0);
    EXPECT_GE(FrGetChildId(last), GM_POSSE_MEMBER_BASE);
    // Eight cells of at most 45 units, one and a half as high.
    const FrSize s = FrMeasure(r, FrSize{1000, 1000});
    EXPECT_FLOAT_EQ(s.width, 8 * 45.0f);
    EXPECT_FLOAT_EQ(s.height, 67.5f);
    // Filling the roster changes no selection, so the parent has heard nothing.
    EXPECT_TRUE(pPosseNotes().empty());
}

TEST_F(GmPosseTest, RemovingTheSelectedHeroFallsBackToTheCharacter) {
    Hero(0x71, kInvPlayer);
    const FrameId r = Roster();
    FrSendMsg(r, GM_POSSE_MSG_SELECT, 0x71, 0);
    ASSERT_EQ(pPosseNotes().size(), 1u);
    EXPECT_EQ(pPosseNotes()[0].agent, 0x71u);
    // The removed hero was the selected one, so the roster must choose again by itself and report
    // that choice as a second note.
    PyCliPartyRemoveHero(kOwnParty, 0x71);
    EXPECT_EQ(Selected(r), kInvOwnAgent);
    ASSERT_EQ(pPosseNotes().size(), 2u);
    EXPECT_EQ(pPosseNotes()[1].agent, kInvOwnAgent);
    uint32_t members = 0, empty = 0;
    Cells(r, &members, &empty);
    EXPECT_EQ(members, 1u);
    EXPECT_EQ(empty, 7u);
}

TEST_F(GmPosseTest, OpenRostersShareTheSelection) {
    Hero(0x72, kInvPlayer);
    const FrameId a = Roster(1), b = Roster(2);
    EXPECT_EQ(GmPosseRosterCount(), 2u);
    FrSendMsg(a, GM_POSSE_MSG_SELECT, 0x72, 0);
    EXPECT_EQ(Selected(b), 0x72u);
    // Both parents hear of it, each from its own roster.
    ASSERT_EQ(pPosseNotes().size(), 2u);
    EXPECT_EQ(pPosseNotes()[0].roster, a);
    EXPECT_EQ(pPosseNotes()[1].roster, b);
    // A roster made now takes the shared member without a notification.
    const FrameId c = Roster(3);
    EXPECT_EQ(Selected(c), 0x72u);
    EXPECT_EQ(pPosseNotes().size(), 2u);
    FrDestroy(a);
    FrDestroy(b);
    FrDestroy(c);
    EXPECT_EQ(GmPosseRosterCount(), 0u);
    // Once the last roster is gone the shared member is back to 0, so a later test does not
    // inherit 0x72.
    EXPECT_EQ(GmPosseRosterShared(), 0u);
}

TEST_F(GmPosseTest, AClickOnAMemberSelectsIt) {
    Hero(0x73, kInvPlayer);
    const FrameId r = Roster();
    // A member cell's id is the base plus the agent id, which lets a test reach the cell without
    // knowing its position.
    const FrameId cell = FrGetChild(r, GM_POSSE_MEMBER_BASE + 0x73);
    ASSERT_NE(cell, 0u);
    const uint32_t first = 0;  // the first mouse button
    // Sends the roster the notification of a mouse press on the cell; the button number goes by
    // pointer.
    FrNotifyParent(cell, GM_AGENT_DOLL_NOTIFY_DOWN, reinterpret_cast<FrWord>(&first), 0);
    EXPECT_EQ(Selected(r), 0x73u);
}

}  // namespace

// The account storage window: its unlocked panes and tab looks, its pages,
// and the gold it moves, decoded by the loopback game peer with its own
// message table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "ItCliPeerFixture.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Inv/InvAccount.h"
#include "Products/Zv/Inv/InvAux.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Inv/InvElementBag.h"
#include "Products/Zv/Inv/InvSalvage.h"
#include "client/game/CharCli.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Engine/frame/TextApi.h"
#include "client/core/PrApi.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"
#include "Products/Zv/Ui/Controls/UiSkinArchive.h"

namespace {

constexpr uint32_t kAcctInv = 0x910;

TEST(InvAccountRulesTest, UnlockedPanes) {
    // min(chapters without chapter 0 + 1, 4) + min(bought, 4) + extra.
    const struct {
        uint32_t mask, bought, extra, panes;
    } cases[] = {{0, 0, 0, 1},    {1, 0, 0, 1},   {0x2, 0, 0, 2}, {0x6, 0, 0, 3},
                 {0xFE, 0, 0, 4}, {0x2, 2, 0, 4}, {0x2, 9, 1, 7}, {0xFFFFFFFF, 4, 1, 9}};
    // Traced for mask 0x2, bought 9, extra 1: one chapter + 1 = 2, nine bought count as 4, and the
    // extra adds 1, which makes 7. Mask 1 holds chapter 0 alone and stays at one pane.
    for (const auto& c : cases)
        EXPECT_EQ(InvAccountUnlockedPanes(c.mask, c.bought, c.extra), c.panes) << c.mask;
}

// Without an extra pane, a tab's cell is its own number. With the extra pane at 2, tab 2 takes the
// look of cell 8 and the tabs after it move back by one: tab 3 shows cell 2 and tab 5 shows cell
// 4, while tab 1 before it keeps its own.
TEST(InvAccountRulesTest, TabTipsAndCells) {
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const struct {
        uint32_t t, extra, tip, cell;
    } cases[] = {{0, kNone, 47760, 0}, {3, kNone, 47763, 3}, {4, kNone, 87534, 4},
                 {8, kNone, 87538, 8}, {9, kNone, 18435, 9}, {2, 2, 87538, 8},
                 {3, 2, 47762, 2},     {5, 2, 87534, 4},     {1, 2, 47761, 1}};
    for (const auto& c : cases) {
        uint32_t tip = 0, cell = 0;
        InvAccountTabLook(c.t, c.extra, &tip, &cell);
        EXPECT_EQ(tip, c.tip) << c.t << "/" << c.extra;
        EXPECT_EQ(cell, c.cell) << c.t << "/" << c.extra;
    }
}

// The character carries at most 100000 and the storage holds at most 1000000. A move is the
// smallest of the amount asked, the gold at the source and the room at the destination: 10 asked
// with 999995 stored leaves room for 5, so 50 becomes 45.
TEST(InvAccountRulesTest, GoldMovesAreClampedToWhatMayMoveNow) {
    const struct {
        bool deposit;
        uint32_t amount, carried, stored, moved, newCarried, newStored;
    } cases[] = {
        {false, 1, 99999, 5, 1, 100000, 4},      // exactly 1 may come out
        {false, 5000, 99999, 5, 1, 100000, 4},   // an old dialog amount: clamped
        {true, 300, 100, 0, 100, 0, 100},        // carried shrank meanwhile
        {true, 10, 50, 999995, 5, 45, 1000000},  // the storage's room
        {false, 10, 100000, 5, 0, 0, 0},         // nothing may move
        {true, 0xFFFFFFFF, 7, 0, 7, 0, 7},       // no wrap
    };
    for (const auto& c : cases) {
        uint32_t carried = 0, stored = 0;
        EXPECT_EQ(InvAccountGoldMove(c.deposit, c.amount, c.carried, c.stored, &carried, &stored),
                  c.moved)
            << c.amount;
        // When nothing moves, the new balances carry no meaning and are not compared.
        if (!c.moved) continue;
        EXPECT_EQ(carried, c.newCarried) << c.amount;
        EXPECT_EQ(stored, c.newStored) << c.amount;
    }
}

// Makes the control test fixture usable as a plain member, because InvAccountTest already derives
// from the peer fixture. The empty TestBody allows an instance to be created, and Up and Down open
// the protected setup and teardown to the owner.
struct InvAccountFrames : ControlTextTest {
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    using ControlTest::m_parent;
    using ControlTest::Make;
    using ControlTest::Paint;
};

// Item moves the windows asked for, in order, four words a move; emptied in SetUp because the list
// outlives a test.
std::vector<std::vector<uint32_t>>& pAcctMoves() {
    static std::vector<std::vector<uint32_t>> moves;
    return moves;
}

// Broadcasts go two ways: into the peer fixture's record and on to the frames, so open windows
// follow changes of gold, bags and items.
void pAcctBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) {
    svcpeer::Record(code, w0, w1);
    FrBroadcast(code, w0, w1);
}

// Notes the move requests broadcast by the windows. The four words are copied out during the
// message, since w points to the sender's data.
uint32_t pAcctListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == INV_EVENT_ITEM_MOVE) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        pAcctMoves().push_back({r[0], r[1], r[2], r[3]});
    }
    return FrDefProc(msg, w, l);
}

// Money texts of the gold dialog: any encoded text will do here.
ConstEncodedText pAcctEncode(uint32_t, const ConstTextParam*, uint32_t) { return TextEncodeId(1); }

// Creates a complete single item without a constant entry or a profession. Material 0 is a real
// material, so an item that is none must pass ITEM_MATERIAL_NONE and not 0.
void pAcctItem(uint32_t id, uint32_t material) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = material;
    ItCliItemSet(&i);
}

// Runs the storage windows against the loopback peer. A test opens a window, acts on it, then
// calls ToPeer and compares the words that arrived. Requests for item moves are read from
// pAcctMoves instead.
class InvAccountTest : public svcpeer::CSvcPeerTest {
protected:
    // The frames come up first because the listener and the windows need their parent. The
    // broadcast is installed after the base setup and before any inventory data is filled in.
    void SetUp() override {
        frames.Up();
        TimeSetContextTime(100000, 1);
        svcpeer::CSvcPeerTest::SetUp();
        GameSetBroadcast(pAcctBroadcast);
        pAcctMoves().clear();
        // Static, so that the pointer handed over stays valid after SetUp returns; ShutdownClients
        // withdraws it.
        static const ConstTextServices text{pAcctEncode, nullptr};
        ConstTextSetServices(&text);
        PrHooks h{};
        // The timer hooks do nothing and the clock stands at 0, so no timer fires during a test.
        h.timerSet = [](uint32_t, float) {};
        h.timerKill = [](uint32_t) {};
        h.timeNowMs = [] { return 0u; };
        PrSetHooks(&h);
        // Unloading first makes the load start afresh, whatever an earlier test left loaded.
        PrUnload();
        PrLoad();
        ItCliInventorySet(kAcctInv, 1);
        // Bags 7 to 9 are the three storage panes, 20 slots each. Bag 5 below holds the materials
        // in 41 slots, and bag 0 is carried by the character.
        for (uint32_t b = 0; b < 3; ++b) ItCliBagSet(kAcctInv, 7 + b, 0x700 + b, 0, 20);
        ItCliBagSet(kAcctInv, 5, 0x705, 0, 41);
        ItCliBagSet(kAcctInv, 0, 0x600, 0, 20);
        ItCliSetStoragePaneCount(3);
        // Two carried items for the drop tests: 0x21 is no material, 0x22 is of material 4. They
        // lie in slots 0 and 1 of bag 0.
        pAcctItem(0x21, ITEM_MATERIAL_NONE);
        pAcctItem(0x22, 4);
        ItCliItemPlace(kAcctInv, 0x21, 0, 0);
        ItCliItemPlace(kAcctInv, 0x22, 0, 1);
        listener = FrCreate(frames.m_parent, 0, 90, pAcctListener, 0, nullptr);
        // The listener is not the parent of the windows under test, so it needs the subscription
        // to hear of the moves.
        FrSubscribe(listener, INV_EVENT_ITEM_MOVE);
    }
    // The text services are withdrawn after the clients have shut down, so they are still in place
    // while the base class does its work.
    void ShutdownClients() override {
        svcpeer::CSvcPeerTest::ShutdownClients();
        ItemTextShutdown();
        ConstTextSetServices(nullptr);
    }
    // Undoes SetUp from the far end: the broadcast goes first, so nothing reaches the frames while
    // the clients shut down, and the frames go last.
    void TearDown() override {
        GameSetBroadcast(nullptr);
        svcpeer::CSvcPeerTest::TearDown();
        PrUnload();
        PrSetHooks(nullptr);
        frames.Down();
    }
    // Opens the account window and keeps its id for Child and Press. The parameter block lives
    // only for this call, so the window has to take its values while it is being created.
    FrameId Open(uint32_t materials = 1, uint32_t extra = 0) {
        const InvAccountParam p{77, materials, extra};
        window = frames.Make(InvAccount, 0, 300, 500, reinterpret_cast<FrWord>(&p));
        return window;
    }
    FrameId Child(uint32_t id) const { return FrGetChild(window, id); }
    FrameId Pages() const { return Child(INV_ACCOUNT_PAGES_CHILD); }
    // Sends the window the button's activation directly, without any mouse messages.
    void Press(uint32_t button) { FrNotifyParent(Child(button), FR_NOTIFY_ACTIVATED, 0, 0); }
    // Plays a drag onto a page's tab and returns the tab's answer. A tab's child id is the
    // complement of its page number. The drop follows only when the query was answered with
    // something other than 0, so a refused item leaves no move behind.
    uint32_t DropOnTab(uint32_t page, uint32_t item, uint32_t modifiers = 0) {
        const FrameId tab = FrGetChild(Pages(), ~page);
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, 5, &item, reinterpret_cast<FrWord>(&answer), modifiers, 0};
        FrMsgSendTop(tab, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        if (answer) FrMsgSendTop(tab, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    }
    InvAccountFrames frames;
    FrameId listener = 0, window = 0;
};

TEST_F(InvAccountTest, PagesFollowThePanesAndTheUnlockedCount) {
    Open();
    // Three panes, one unlocked (no chapters, nothing bought): pages 1 and 2
    // and the pages the account lacks (3-8) are disabled; page 9 holds the materials.
    for (uint32_t page = 0; page < 10; ++page) {
        // A disabled page is still present: the first query finds all ten, the second tells which
        // of them can be used.
        ASSERT_NE(CtlQuery68W(Pages(), page), 0u) << page;
        EXPECT_EQ(CtlQuery70W(Pages(), page) != 0, page == 0 || page == 9) << page;
    }
    // The page's tab id is the complement of 9 and leads back to page 9; DropOnTab relies on the
    // same numbering.
    EXPECT_EQ(CtlPageGetPageOfTab(Pages(), ~9u), 9u);
}

// At 99999 carried there is room for one more coin below the limit of 100000, so there is no
// amount to choose.
TEST_F(InvAccountTest, WithdrawOfExactlyOneGoesWithoutADialog) {
    ItCliGoldSet(kAcctInv, 99999, 5);
    Open();
    Press(INV_ACCOUNT_WITHDRAW);
    EXPECT_EQ(Child(INV_ACCOUNT_WITHDRAW_DLG), 0u);
    ToPeer();
    // The message carries the new balances, carried before stored, and not the amount moved: 99999
    // + 1 and 5 - 1.
    ExpectWords({{130, 100000, 4}});
}

TEST_F(InvAccountTest, DialogAmountIsAppliedToTheBalancesOfNow) {
    ItCliGoldSet(kAcctInv, 500, 0);
    Open();
    Press(INV_ACCOUNT_DEPOSIT);
    const FrameId dialog = Child(INV_ACCOUNT_DEPOSIT_DLG);
    ASSERT_NE(dialog, 0u);
    // The character spends gold while the dialog is open: 300 asked, 100 left.
    ItCliGoldSet(kAcctInv, 100, 0);
    // The dialog reports its amount in the third argument. The window clamps it against the
    // current 100, so the peer gets 0 carried and 100 stored, not a result based on 500.
    FrNotifyParent(dialog, FR_NOTIFY_ACTIVATED, 300, 0);
    ToPeer();
    ExpectWords({{130, 0, 100}});
}

// Depositing needs carried gold and room in the storage; withdrawing needs stored gold and room on
// the character. Either limit alone disables its button, as 50 carried with a full storage does
// for the deposit.
TEST_F(InvAccountTest, ButtonStatesFollowTheLimits) {
    const struct {
        uint32_t carried, stored;
        bool deposit, withdraw;
    } cases[] = {{50, 1000000, false, true},
                 {100000, 50, true, false},
                 {0, 0, false, false},
                 {10, 10, true, true}};
    // Opened once before the loop, so the buttons must follow the gold changes of a window that is
    // already open.
    Open();
    for (const auto& c : cases) {
        ItCliGoldSet(kAcctInv, c.carried, c.stored);
        EXPECT_EQ(FrIsEnabled(Child(INV_ACCOUNT_DEPOSIT)) != 0, c.deposit) << c.carried;
        EXPECT_EQ(FrIsEnabled(Child(INV_ACCOUNT_WITHDRAW)) != 0, c.withdraw) << c.carried;
    }
}

TEST_F(InvAccountTest, StoredGoldTakenWhileNothingMayBeWithdrawnSendsNothing) {
    // The inventory takes the dragged stored gold, but the character carries
    // all it may: the withdraw press finds 0 to move and is dropped.
    ItCliGoldSet(kAcctInv, 100000, 50);
    Open();
    uint32_t answer = 5;
    FrameDragMsg end{0, 0, 4, nullptr, reinterpret_cast<FrWord>(&answer), 0, 0};
    end.result = 5;
    // Reports the end of the gold drag to the window as its gold child would, with the result
    // already filled in.
    FrNotifyParent(Child(INV_ACCOUNT_GOLD), FR_NOTIFY_ACTIVATED, reinterpret_cast<FrWord>(&end), 0);
    Press(INV_ACCOUNT_WITHDRAW);
    ToPeer();
    // Both outcomes are ruled out: no message to the peer, and below no dialog asking for an
    // amount that cannot be moved.
    EXPECT_TRUE(server.received.empty());
    EXPECT_EQ(Child(INV_ACCOUNT_WITHDRAW_DLG), 0u);
}

TEST_F(InvAccountTest, TabsTakeItemsIntoTheirBagsAndMaterialsOnlyOnTheMaterialTab) {
    Open();
    // The refused item is never dropped, which is why the expected list holds two moves for three
    // tries.
    EXPECT_EQ(DropOnTab(9, 0x21), 0u);  // not a material
    EXPECT_EQ(DropOnTab(9, 0x22), 5u);
    EXPECT_EQ(DropOnTab(0, 0x21), 5u);
    // The material goes to the slot of its own material (4) in bag 5; a storage
    // pane's item to any free slot.
    const std::vector<std::vector<uint32_t>> expect = {{0x22, 5, 4, 0}, {0x21, 7, 255, 0}};
    EXPECT_EQ(pAcctMoves(), expect);
}

TEST_F(InvAccountTest, WithoutStoragePanesTheWindowHasNoPages) {
    // The count is changed before the window is opened, because the pages belong to what it builds
    // at the start.
    ItCliSetStoragePaneCount(0);
    Open();
    EXPECT_EQ(CtlQuery68W(Pages(), 0), 0u);
    EXPECT_NE(Child(INV_ACCOUNT_GOLD), 0u);
}

// Traced for index 9: column 1 and row 2 give x = 41 and y = 200 - 48 - 100 = 52. Rows are filled
// from the bottom of the window upwards.
TEST(InvAuxLayoutTest, SlotsFourToARow) {
    // x = 41 (i mod 4), y = H - 48 - 50 floor(i / 4), in a window 200 high.
    const struct {
        uint32_t index;
        float x, y;
    } cases[] = {{0, 0, 152}, {3, 123, 152}, {4, 0, 102}, {9, 41, 52}};
    for (const auto& c : cases) {
        float pos[2];
        InvAuxSlotPosition(c.index, 200, pos);
        EXPECT_FLOAT_EQ(pos[0], c.x) << c.index;
        EXPECT_FLOAT_EQ(pos[1], c.y) << c.index;
    }
}

TEST_F(InvAccountTest, AuxiliaryWindowTakesAllAndClosesWhenEmpty) {
    // Three slots with the middle one left empty. A slot's child id is its index + 1, so children
    // 1 to 3 exist and child 4 does not.
    ItCliBagSet(kAcctInv, INV_AUX_BAG, 0x706, 0, 3);
    pAcctItem(0x31, ITEM_MATERIAL_NONE);
    pAcctItem(0x32, ITEM_MATERIAL_NONE);
    ItCliItemPlace(kAcctInv, 0x31, INV_AUX_BAG, 0);
    ItCliItemPlace(kAcctInv, 0x32, INV_AUX_BAG, 2);
    window = frames.Make(InvAux, 0, 200, 200);
    ASSERT_NE(Child(3), 0u);
    EXPECT_EQ(Child(4), 0u);
    uint32_t item = 0;
    FrSendMsg(Child(3), GM_ITEM_IMAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, 0x32u);
    // Nothing can be dropped into the waiting items' slots.
    uint32_t answer = 0, dragged = 0x21;
    FrameDragMsg d{1, 1, INV_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
    FrMsgSendTop(Child(2), FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
    EXPECT_EQ(answer, 0u);
    // The press asks the server for the whole bag and moves nothing itself. The test then plays
    // the server's part by placing the items in bag 0 one at a time.
    Press(INV_AUX_ACCEPT_ALL);
    // One of two taken: open with an empty slot; the last taken: closed.
    ItCliItemPlace(kAcctInv, 0x31, 0, 5);
    ASSERT_TRUE(FrIsValid(window));
    // The variable still holds 0x32 from the earlier query, so a 0 shows that the slot really
    // answered that it is empty.
    FrSendMsg(Child(1), GM_ITEM_IMAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, 0u);
    ItCliItemPlace(kAcctInv, 0x32, 0, 6);
    EXPECT_FALSE(FrIsValid(window));
    ToPeer();
    // One message for both items, naming the bag by its id 0x706.
    ExpectWords({{121, 0x706}});
}

// Here a child's id is the bag index itself, without an offset. Of the bags made in SetUp only bag
// 0 is in the range, so it starts as the single child.
TEST_F(InvAccountTest, AggregateWindowShowsBagsZeroToThree) {
    window = frames.Make(InvAggregate, 0, 250, 600);
    EXPECT_NE(Child(0), 0u);
    EXPECT_EQ(Child(1), 0u);
    // A bag added among 0 to 3 rebuilds the column.
    ItCliBagSet(kAcctInv, 2, 0x602, 0, 10);
    EXPECT_NE(Child(2), 0u);
    // Removing bag 0 does not renumber the rest: bag 2 stays under id 2.
    ItCliBagRemove(kAcctInv, 0);
    EXPECT_EQ(Child(0), 0u);
    EXPECT_NE(Child(2), 0u);
}

// Traced for index 13: column 1 and row 4 give x = 4 + 72 = 76 and y = 104 - 20 - 80 = 4, the
// bottom of the pane.
TEST(InvElementLayoutTest, MaterialSlotsThreeToARow) {
    // x = 4 + 72 column, y = H - 20 - 20 row, in a pane 104 high.
    const struct {
        uint32_t index;
        float x, y;
    } cases[] = {{0, 4, 84}, {2, 148, 84}, {3, 4, 64}, {13, 76, 4}};
    for (const auto& c : cases) {
        float pos[2];
        InvElementSlotPosition(c.index, 104, pos);
        EXPECT_FLOAT_EQ(pos[0], c.x) << c.index;
        EXPECT_FLOAT_EQ(pos[1], c.y) << c.index;
    }
    // The material bag has slots 0 to 40, so 41 is the first index without a place in the pane.
    EXPECT_EQ(InvElementStoragePlace(41), INV_ELEMENT_NONE);
}

// The pane is made directly, without the account window around it; its creation parameter is the
// bag index 5. The material's number picks the slot, so 0x22 of material 4 goes to slot 4 wherever
// it is dropped on the pane.
TEST_F(InvAccountTest, MaterialPaneStoresMaterialsOnlyInTheirOwnSlots) {
    window = frames.Make(InvElementBag, 0, 202, 300, 5);
    // As with the tabs, the drop is sent only after the query was accepted, and the pane's answer
    // is returned.
    const auto drop = [&](uint32_t item, uint32_t modifiers) {
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, 5, &item, reinterpret_cast<FrWord>(&answer), modifiers, 0};
        FrMsgSendTop(window, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        if (answer) FrMsgSendTop(window, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    };
    EXPECT_EQ(drop(0x21, 0), 0u);  // not a material
    EXPECT_EQ(drop(0x22, 4), 3u);  // a split drop of a single unit is stored whole
    const std::vector<std::vector<uint32_t>> expect = {{0x22, 5, 4, 0}};
    EXPECT_EQ(pAcctMoves(), expect);
}

TEST_F(InvAccountTest, AStoredMaterialIsDraggedOutOfItsSlotAfterThreeUnits) {
    pAcctItem(0x23, 0);
    ItCliItemPlace(kAcctInv, 0x23, 5, 0);  // material 0 in its place of the bag
    window = frames.Make(InvElementBag, 0, 202, 300, 5);
    // Slot children are numbered by their place in the pane, plus 1. The place is looked up from
    // the material because the two orders need not agree.
    const FrameId slot = Child(InvElementStoragePlace(0) + 1);
    ASSERT_NE(slot, 0u);
    const auto mouse = [&](uint32_t msgId, float x, float y) {
        const FrameMouseMsg m{0, 0, x, y, 1, msgId == FR_MSG_MOUSE_UP ? 0u : 1u, 0};
        FrMsgSendTop(slot, msgId, reinterpret_cast<FrWord>(&m), 0);
    };
    // Looks the cursor frame up anew at each call, since it exists only while a drag shows its
    // picture; 0 means that nothing is being dragged.
    const auto cursor = [] { return FrGetChild(0, FR_CURSOR_FRAME_CHILD_ID); };
    // A press and a release without moving: a click, which the pane keeps to itself.
    CtlNotes().clear();
    mouse(FR_MSG_MOUSE_DOWN, 5, 5);
    mouse(FR_MSG_MOUSE_UP, 5, 5);
    EXPECT_EQ(cursor(), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");
    // Moves under 3 units start nothing; at 3 units the stack's picture
    // (39 x 48) follows the cursor.
    mouse(FR_MSG_MOUSE_DOWN, 5, 5);
    mouse(FR_MSG_MOUSE_MOVE, 7, 7);  // 2.8 units away
    EXPECT_EQ(cursor(), 0u);
    mouse(FR_MSG_MOUSE_MOVE, 5, 8);  // 3 units away
    ASSERT_NE(cursor(), 0u);
    EXPECT_NE(FrHasHandler(cursor(), GmCtlItemImageProc), 0u);
    InvAccountFrames::Paint();
    FrSize size{};
    FrGetGeometry(cursor(), nullptr, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 39);
    EXPECT_FLOAT_EQ(size.height, 48);
    // The drag's end takes the picture away and the pane tells its parent.
    FrameDragMsg end{};
    FrMsgSendTop(slot, FR_MSG_DRAG_END, reinterpret_cast<FrWord>(&end), 0);
    EXPECT_EQ(cursor(), 0u);
    // The notes were cleared before the click and the click added none, so this text comes from
    // the drag alone.
    EXPECT_EQ(CtlNotesJoin(), "6:0");
}

TEST(InvSalvageRulesTest, ChanceFromTitleProgress) {
    // (0.5 - 0.03 x s) x 100 toward zero, 0.03 as a 32-bit float
    // (0.029999999329447746): s = 15 gives 5.0000001, s = 10 gives 20.0000007,
    // s = 20 gives -9.9999987.
    const struct {
        // Kit 6 gives 0 whatever the progress, even at progress 0 where kit 0 gives 50. A negative
        // result is not raised to 0: progress 20 gives -9, since the cut toward zero drops the
        // fraction of -9.9999987.
        uint32_t progress, kit;
        int32_t chance;
    } cases[] = {{15, 0, 5}, {10, 0, 20}, {0, 0, 50}, {15, 6, 0}, {0, 6, 0}, {20, 0, -9}};
    for (const auto& c : cases)
        EXPECT_EQ(InvSalvageChance(c.progress, c.kit), c.chance) << c.progress << "/" << c.kit;
}

// Adds a salvage kit, a target and two components to the account setup. Kit and target lie in bag
// 0; the components exist as items but have no place in a bag.
class InvSalvageTest : public InvAccountTest {
protected:
    void SetUp() override {
        InvAccountTest::SetUp();
        // The character client starts after the base setup and is shut down after the base
        // clients, in ShutdownClients.
        CharCliInit();
        pAcctItem(kKit, ITEM_MATERIAL_NONE);
        pAcctItem(kTarget, ITEM_MATERIAL_NONE);
        pAcctItem(kRune, ITEM_MATERIAL_NONE);
        pAcctItem(kInsignia, ITEM_MATERIAL_NONE);
        ItCliItemPlace(kAcctInv, kKit, 0, 3);
        ItCliItemPlace(kAcctInv, kTarget, 0, 4);
    }
    void ShutdownClients() override {
        InvAccountTest::ShutdownClients();
        CharCliShutdown();
    }
    // Titles 45 and 46 with their progress values.
    static void Titles(uint32_t a, uint32_t b) {
        const uint32_t values[2] = {a, b};
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t words[CHAR_TITLE_WORDS] = {};
            words[1] = 1;  // known
            // Links the title to its progress entry: title 45 uses entry 200 and title 46 uses
            // entry 201, the numbers under which the values are stored below.
            words[2] = 200 + i;
            CharCliTitleSet(45 + i, words);
            const CharCliTitleProgress p{0, values[i], 0};
            CharCliTitleProgressSet(200 + i, &p);
        }
    }
    // Opens the salvage window for the target with up to two components; a 0 stands for no
    // component. The parameter block again lives only during the creation.
    FrameId Salvage(uint32_t c1, uint32_t c2) {
        const InvSalvageParam p{kTarget, {c1, c2, 0}, kTarget, kKit};
        window = frames.Make(InvSalvage, 0, 300, 400, reinterpret_cast<FrWord>(&p));
        return window;
    }
    static constexpr uint32_t kKit = 0x71, kTarget = 0x72, kRune = 0x73, kInsignia = 0x74;
};

TEST_F(InvSalvageTest, AChosenComponentIsSalvagedWithItsOption) {
    Titles(10, 5);
    Salvage(kRune, kInsignia);
    // Options are numbered from 0 in the order of the components: the rune is 0 and the insignia
    // is 1, so there is no child 2.
    ASSERT_NE(FrGetChild(Child(INV_SALVAGE_LIST), 1), 0u);
    EXPECT_EQ(FrGetChild(Child(INV_SALVAGE_LIST), 2), 0u);
    FrSendMsg(window, INV_SALVAGE_MSG_CHOOSE, 1, 0);
    FrSendMsg(window, INV_SALVAGE_MSG_CHOOSE, 2, 0);  // no component there: ignored
    Press(INV_SALVAGE_OK);
    EXPECT_FALSE(FrIsValid(window));
    ToPeer();
    // The word after the code is the option number. It is still 1, because choosing the absent
    // option 2 did not replace the earlier choice.
    ExpectWords({{129, 1}});
}

TEST_F(InvSalvageTest, MaterialsAfterComponentsAskFirstAndDecliningReenables) {
    Salvage(kRune, 0);
    // One component is on offer, so taking the materials instead would give it up; that is why OK
    // leads to a question and not straight to a message.
    FrSendMsg(window, INV_SALVAGE_MSG_CHOOSE, INV_SALVAGE_MATERIALS, 0);
    Press(INV_SALVAGE_OK);
    const FrameId confirm = Child(INV_SALVAGE_CONFIRM);
    ASSERT_NE(confirm, 0u);
    // The salvage window is disabled while the question is open, so OK cannot be pressed a second
    // time behind it.
    EXPECT_FALSE(FrIsEnabled(window));
    FrNotifyParent(confirm, DLGMSG_NOTIFY_BTN4, 0, 0);
    EXPECT_TRUE(FrIsEnabled(window));
    // Cancelling sends the cancel and closes the window.
    Press(INV_SALVAGE_CANCEL);
    EXPECT_FALSE(FrIsValid(window));
    ToPeer();
    // The cancel is the only message: neither the first OK nor the declined question sent
    // anything.
    ExpectWords({{126}});
}

TEST_F(InvSalvageTest, MaterialsPicturesOfTheOptionAndTheWindow) {
    // Every archive file holds a picture; the files read are noted.
    UiSkinPictureLog() = UiSkinPictures{};
    const HArchive archive = FileArchiveAttach(new CUiSkinArchive);
    // The archive must be the default before the window is made, so that its pictures are read
    // from it.
    FileArchiveSetDefault(archive);
    // The target is a known item: its crafting materials are offered.
    ItCliItemInfo t{};
    t.id = kTarget;
    t.quantity = 1;
    t.complete = 1;
    t.constIndex = 1;
    t.profession = ITEM_PROFESSION_NONE;
    t.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&t);
    Salvage(kRune, 0);
    const FrameId list = Child(INV_SALVAGE_LIST);
    const FrameId materials = FrGetChild(list, INV_SALVAGE_MATERIALS);
    ASSERT_NE(materials, 0u);
    InvAccountFrames::Paint();
    // The component keeps its item picture; the materials option (no item)
    // shows cell 3 of the 256 x 256 sheet: texels 192-255 by 0-63, half a
    // texel inside each edge: u 192.5/256 to 255.5/256, v 0.5/256 to 63.5/256.
    EXPECT_NE(FrHasHandler(FrGetChild(FrGetChild(list, 0), 0), GmCtlItemImageProc), 0u);
    const FrameId image = FrGetChild(materials, 0);
    ASSERT_NE(FrHasHandler(image, CtlImgProc), 0u);
    const std::vector<uint32_t>& asked = UiSkinPictureLog().asked;
    // Searches the log instead of comparing all of it, because the window may read other pictures
    // as well.
    EXPECT_NE(std::find(asked.begin(), asked.end(), 175137u), asked.end());
    std::vector<CtlItem> items;
    // The picture's layer is not fixed by the test; the first of the eight layers that has items
    // is taken.
    for (uint32_t layer = 0; layer < 8 && items.empty(); ++layer)
        items = CtlLayerItems(image, layer);
    ASSERT_FALSE(items.empty());
    // Taking the smaller and larger of the two corners makes the comparison independent of their
    // order.
    const float uv[4] = {
        std::fmin(items[0].uv[0], items[0].uv[2]), std::fmin(items[0].uv[1], items[0].uv[3]),
        std::fmax(items[0].uv[0], items[0].uv[2]), std::fmax(items[0].uv[1], items[0].uv[3])};
    const float expect[4] = {192.5f / 256, 0.5f / 256, 255.5f / 256, 63.5f / 256};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(uv[k], expect[k], 1e-5) << k;
    // The window's materials picture shows only while the materials are
    // chosen, 32 x 32 left of the chance text: cell 0 of the 256 x 64 salvage
    // sheet, u 0.5/256 to 63.5/256, v 0.5/64 to 63.5/64.
    const FrameId picture = Child(INV_SALVAGE_PICTURE);
    ASSERT_NE(picture, 0u);
    EXPECT_FALSE(FrIsVisible(picture));
    FrSendMsg(window, INV_SALVAGE_MSG_CHOOSE, INV_SALVAGE_MATERIALS, 0);
    InvAccountFrames::Paint();
    EXPECT_TRUE(FrIsVisible(picture));
    FrPoint at{}, chanceAt{};
    FrSize size{}, chanceSize{};
    FrGetGeometry(picture, &at, &size, nullptr, nullptr);
    FrGetGeometry(Child(INV_SALVAGE_CHANCE), &chanceAt, &chanceSize, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 32);
    EXPECT_FLOAT_EQ(size.height, 32);
    // The picture's right edge may touch the chance text but not run into it.
    EXPECT_LE(at.x + size.width, chanceAt.x);
    std::vector<CtlItem> shown;
    for (uint32_t layer = 0; layer < 8 && shown.empty(); ++layer)
        shown = CtlLayerItems(picture, layer);
    ASSERT_FALSE(shown.empty());
    const float cell0[4] = {0.5f / 256, 0.5f / 64, 63.5f / 256, 63.5f / 64};
    const float got[4] = {
        std::fmin(shown[0].uv[0], shown[0].uv[2]), std::fmin(shown[0].uv[1], shown[0].uv[3]),
        std::fmax(shown[0].uv[0], shown[0].uv[2]), std::fmax(shown[0].uv[1], shown[0].uv[3])};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], cell0[k], 1e-5) << k;
    // Going back to the component must hide the picture again, so both directions of the change
    // are covered.
    FrSendMsg(window, INV_SALVAGE_MSG_CHOOSE, 0, 0);
    EXPECT_FALSE(FrIsVisible(picture));
    // The window goes before its archive, so no frame is left that draws from a closed one. The id
    // is cleared because the frame behind it no longer exists.
    FrDestroy(window);
    window = 0;
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

// The first window is answered with the accept button and the second simply closed, which counts
// as declining. The peer must see the two answers in this order.
TEST_F(InvSalvageTest, UpgradeSendsExactlyOneAnswer) {
    const InvUpgradeParam p{kTarget, 0, kRune, kTarget};
    window = frames.Make(InvUpgrade, 0, 300, 300, reinterpret_cast<FrWord>(&p));
    Press(INV_UPGRADE_ACCEPT);
    EXPECT_FALSE(FrIsValid(window));
    window = frames.Make(InvUpgrade, 0, 300, 300, reinterpret_cast<FrWord>(&p));
    FrClose(window);
    EXPECT_FALSE(FrIsValid(window));
    ToPeer();
    ExpectWords({{136}, {135}});
    // Two windows, two messages: closing after an accept must not send a decline as well.
    EXPECT_EQ(server.received.size(), 2u);
}

// The progress is the sum of both titles, 10 + 5 = 15, and 0 while neither title is known. Calling
// Titles again replaces the earlier values.
TEST_F(InvSalvageTest, TheChanceFollowsTheKnownTitles) {
    EXPECT_EQ(InvSalvageProgress(), 0u);
    Titles(10, 0);
    EXPECT_EQ(InvSalvageProgress(), 10u);
    Titles(10, 5);
    EXPECT_EQ(InvSalvageProgress(), 15u);
}

}  // namespace

TEST_F(InvAccountTest, MaterialSlotsShowTheirIconOverTheRightSquare) {
    pAcctItem(0x23, 0);
    ItCliItemPlace(kAcctInv, 0x23, 5, 0);
    window = frames.Make(InvElementBag, 0, 202, 300, 5);
    InvAccountFrames::Paint();
    // Slots are 50 x 16: the icon square is {50 - 16, 0, 50, 16}, stored or not.
    const FrameId slot = Child(InvElementStoragePlace(0) + 1);
    ASSERT_NE(slot, 0u);
    // The same slot is painted with its item and then with 0, an empty slot. The icon belongs to
    // the slot's material and not to the stored item, so both give exactly one item on the icon
    // layer.
    for (uint32_t item : {0x23u, 0u}) {
        FrSendMsg(slot, INV_ELEMENT_SLOT_SET_ITEM, item, 0);
        InvAccountFrames::Paint();
        const std::vector<CtlItem> items = CtlLayerItems(slot, INV_ELEMENT_ICON_LAYER);
        ASSERT_EQ(items.size(), 1u) << item;
        EXPECT_EQ(std::vector<float>(items[0].rect, items[0].rect + 4),
                  (std::vector<float>{34, 0, 50, 16}))
            << item;
    }
    // The icons outlive a pane: a second pane after the first has gone paints them again.
    FrDestroy(window);
    window = frames.Make(InvElementBag, 0, 202, 300, 5);
    InvAccountFrames::Paint();
    EXPECT_EQ(CtlLayerItems(Child(InvElementStoragePlace(0) + 1), INV_ELEMENT_ICON_LAYER).size(),
              1u);
}

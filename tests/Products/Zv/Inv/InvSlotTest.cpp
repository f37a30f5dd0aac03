// The item slot: its look word, the drag threshold, what it answers to each
// kind of drag over it, and how a drag from it ends when its item moves.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Checks the slot in two ways: by calling its functions for look, sound and drop answers with
// tables of cases, and by sending mouse messages to live slot frames. Both draw on one inventory
// that the fixture builds in the item client, so an item id in a table stands for the type and
// place given to it in SetUp. What the live slots report is logged by the control test base, and
// Codes() reads and empties that log, so each check covers only the steps since the previous read.
constexpr uint32_t kSlotInv = 0x900;
constexpr uint32_t kTypeArmour = 4, kTypeContainer = 3, kTypeKit = 29, kTypeDye = 10;

// The default constIndex has to be a row without materials: the salvage cases for 0x21 and 0x24
// depend on it, while 0x22 and 0x23 pass 5 to get a row that has them.
void pSlotItem(uint32_t id, uint32_t type, uint32_t dataFlags = 0, uint32_t constIndex = 1513) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = static_cast<uint8_t>(type);
    i.data.flags = dataFlags;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = constIndex;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

// The item keeps only a pointer to its modifier, so the modifier sits in static storage and
// outlives the call. The four entries are used in turn: a fifth kit would overwrite the modifier
// of the first.
void pSalvageKit(uint32_t id, int32_t value) {
    static ItCliModifier mods[4];
    static uint32_t next = 0;
    ItCliModifier* m = &mods[next++ % 4];
    *m = ItCliModifier{ITEM_MOD_VALUE, value};
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = kTypeKit;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    i.modifierCount = 1;
    i.modifiers = m;
    ItCliItemSet(&i);
}

// Passes game events on to the frames, the route by which a slot can hear that its item has moved.
void pSlotBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); }

class InvSlotTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Installed before the inventory is filled, so later item changes in a test body are
        // forwarded as well.
        GameSetBroadcast(pSlotBroadcast);
        // Class 2 is what the equipment masks are compared with: 1u << 2 admits these items and 1u
        // << 3 does not.
        ItemNameSetTypeClass(kTypeArmour, 2);  // armour: equip class 2
        ItCliInventorySet(kSlotInv, 1);
        ItCliBagSet(kSlotInv, 0, 0x500, 0, 10);
        ItCliBagSet(kSlotInv, 1, 0x501, 0x41, 4);  // 0x41 forms bag 1
        ItCliBagSet(kSlotInv, 4, 0x504, 0x44, 4);  // 0x44 forms bag 4
        pSlotItem(0x11, 0);                        // a plain item
        pSlotItem(0x12, kTypeArmour);              // armour
        pSlotItem(0x13, kTypeArmour);              // armour, equipped
        pSlotItem(0x41, kTypeContainer);
        pSlotItem(0x44, kTypeContainer);
        pSlotItem(0x45, kTypeContainer);  // forms no bag
        pSlotItem(0x46, kTypeDye);
        pSlotItem(0x14, 0);
        // Makes 0x41 the container that holds items. 0x45 stays the empty one, since no bag is
        // formed from it.
        ItCliItemPlace(kSlotInv, 0x14, 1, 0);  // bag 1 holds an item
        ItCliItemPlace(kSlotInv, 0x11, 0, 0);
        ItCliItemPlace(kSlotInv, 0x12, 0, 1);
        ItCliItemPlace(kSlotInv, 0x41, 0, 2);
        ItCliItemPlace(kSlotInv, 0x44, 0, 3);
        ItCliItemEquip(kSlotInv, 0x13, 2, 1);
    }
    void TearDown() override {
        // Unhooked first, so that nothing raised by the shutdowns below is forwarded to frames.
        GameSetBroadcast(nullptr);
        ItCliShutdown();
        ItemNameShutdown();
        ControlTest::TearDown();
    }
    // The slot is created empty and then given its item and flags by message. The points used by
    // the mouse tests, up to (30, 30), lie inside its 39 by 48 area.
    FrameId Slot(uint32_t item, uint32_t flags) {
        const FrameId s = Make(InvSlot, 0, 39, 48);
        FrSendMsg(s, INV_SLOT_SET_ITEM, item, 0);
        FrSendMsg(s, INV_SLOT_SET_FLAGS, flags, 0);
        return s;
    }
    // Keeps the part of each note before the colon, joins the parts with spaces and clears the
    // log. A second call in a row therefore returns an empty string.
    static std::string Codes() {
        std::string all;
        for (const std::string& n : CtlNotes())
            all += (all.empty() ? "" : " ") + n.substr(0, n.find(':'));
        CtlNotes().clear();
        return all;
    }
};

TEST(InvSlotLookTest, TheStateWordFollowsFlagsPictureAndItem) {
    // {flags, picture, item, highlight, marked, word}, each worked from the
    // look rules: the style bits first, then the picture step unless 0x1000.
    const struct {
        // The bits add up: 0x400 gives 0x800 and the empty place picture adds 1, hence 0x801. In
        // the marked row 0x800 gives 0x20 and the mark 0x1000, hence 0x1020, without the 1 that
        // picture 3 would add.
        uint32_t flags, picture, item, highlight, marked, word;
    } cases[] = {
        {0, 15, 0, 0, 0, 0},         // no picture
        {0, 3, 0, 0, 0, 1},          // an empty place picture
        {0, 3, 7, 0, 0, 0},          // filled: the word unchanged
        {0, 13, 7, 0, 0, 3},         // the open bag's picture shows behind the item
        {0, 16, 0, 0, 0, 3},         // behind an equipped item
        {0x8, 3, 0, 0, 0, 6},        // dimmed
        {0x800, 15, 7, 0, 0, 0x20},  // 0x800 alone
        {0x820, 15, 7, 0, 0, 0x60},  // 0x20 with 0x800
        {0x20, 15, 7, 0, 0, 0x40},   // 0x20 alone
        {0x40 | 0x80, 15, 7, 0, 0, 0x180},
        {0, 15, 7, 1, 0, 0x800},  // a drop answer highlights
        {0x400, 3, 0, 0, 0, 0x801},
        {0xa05, 3, 0, 0, 1, 0x1020},  // marked: no picture step
        {0x1000 | 0x8, 3, 0, 0, 0, 0x1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvSlotLook(c.flags, c.picture, c.item, c.highlight, c.marked), c.word)
            << std::hex << c.flags << " picture " << std::dec << c.picture;
}

TEST(InvSlotLookTest, ApplyModeAndSound) {
    EXPECT_EQ(InvSlotApplyMode(0x10000), 0u);
    EXPECT_EQ(InvSlotApplyMode(0x100000), 1u);
    EXPECT_EQ(InvSlotApplyMode(0), 3u);
    EXPECT_EQ(InvSlotApplyMode(1u << 26), 2u);
    // For value 2 the flags pick among three sounds. Value 9 gets the same sound as 2 without
    // flags, although its flag 0x10000 is set.
    const struct {
        uint32_t v, flags, sound;
    } cases[] = {{2, 0x10000, 144763},   {2, 0x100000, 144764},  {2, 0, 144762},
                 {27, 0x10000, 144771},  {32, 0x100000, 144772}, {35, 0x10000, 144770},
                 {36, 0x100000, 144770}, {9, 0x10000, 144762}};
    for (const auto& c : cases) EXPECT_EQ(InvSlotApplySound(c.v, c.flags), c.sound) << c.v;
}

TEST_F(InvSlotTest, ThreeUnitsStartADragLessIsAClick) {
    const FrameId s = Slot(0x11, 0xa05);
    // 1.8² + 2.3² = 8.53: still a click.
    Mouse(s, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    Mouse(s, FR_MSG_MOUSE_MOVE, 11.8f, 12.3f, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    Mouse(s, FR_MSG_MOUSE_UP, 11.8f, 12.3f, 0, 0);
    EXPECT_EQ(Codes(), "7");
    // Exactly 3 units starts the drag; its release is no click.
    Mouse(s, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    // The squared distance is 3² + 0² = 9, exactly the limit, so the comparison must include
    // equality.
    Mouse(s, FR_MSG_MOUSE_MOVE, 13, 10, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), s);
    Mouse(s, FR_MSG_MOUSE_UP, 13, 10, 0, 0);
    EXPECT_EQ(Codes().find('7'), std::string::npos);
    // Drops any drag still held, so that none carries over into the teardown or the next test.
    FrCancelDrag();
}

TEST_F(InvSlotTest, ALockedOrEmptySlotNeverStartsADrag) {
    // Only the lock differs from the slot that does start a drag in the test above.
    const FrameId locked = Slot(0x11, 0xa05 | INV_SLOT_LOCKED);
    const FrameId empty = Slot(0, 0xa05);
    for (FrameId s : {locked, empty}) {
        Mouse(s, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
        // Moves 20 units each way, far past the limit of 3, so the distance cannot be what
        // prevents the drag.
        Mouse(s, FR_MSG_MOUSE_MOVE, 30, 30, 0, 1);
        EXPECT_EQ(FrMouseGetDragSource(), 0u);
        Mouse(s, FR_MSG_MOUSE_UP, 30, 30, 0, 0);
    }
    // With no drag started, both releases are clicks; the locked slot still
    // reports a double-click, an empty slot does not.
    FrameMouseMsg dbl{0, 1, 5, 5, 1, 1, 0};
    FrMsgSendTop(locked, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&dbl), 0);
    FrMsgSendTop(empty, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&dbl), 0);
    // Codes carry no sender, so order and count tell the story: one 7 per release in the loop,
    // then a single 8 for two double-clicks.
    EXPECT_EQ(Codes(), "7 7 8");
}

TEST_F(InvSlotTest, DropAnswersByKindAndPlace) {
    constexpr uint32_t kBagFlags = 0xa05, kArmourMask = 1u << 2;
    const struct {
        // The answer and the candidate are separate results. Bag 4 refuses 0x11 with answer 0 yet
        // still names it as candidate, while armour on its equipment place answers 6 and names
        // none.
        uint32_t slotItem, flags, mask, kind, dragged, answer, candidate;
        const char* what;
    } cases[] = {
        {0, kBagFlags, 0, INV_DRAG_ITEM, 0x11, 3, 0x11, "an item into an empty bag slot"},
        {0x11, kBagFlags, 0, INV_DRAG_ITEM, 0x11, 0, 0, "an item onto its own slot"},
        {0x41, kBagFlags, 0, INV_DRAG_ITEM, 0x41, 8, 0, "an active bag onto its own slot"},
        {0x12, kBagFlags, 0, INV_DRAG_ITEM, 0x13, 0, 0, "an equipped item onto an occupied slot"},
        {0, kBagFlags, 0, INV_DRAG_ITEM, 0x13, 3, 0x13, "an equipped item into an empty slot"},
        {0, 0, kArmourMask, INV_DRAG_ITEM, 0x12, 6, 0, "armour on its equipment place"},
        {0, INV_SLOT_LOCKED, kArmourMask, INV_DRAG_ITEM, 0x12, 0, 0, "a locked place"},
        {0, 0, 1u << 3, INV_DRAG_ITEM, 0x12, 0, 0, "armour on another class's place"},
        {0x44, kBagFlags, 0, INV_DRAG_ITEM, 0x11, 0, 0x11, "bag 4 refuses a plain item"},
        {0x44, kBagFlags, 0, INV_DRAG_ITEM, 0x12, 3, 0x12, "bag 4 takes armour"},
        {0, kBagFlags, 0, INV_DRAG_CONTAINER, 0x45, 3, 0x45, "an empty container"},
        {0, kBagFlags, 0, INV_DRAG_CONTAINER, 0x41, 0, 0, "a container that holds items"},
        {0, 0x2, 0, INV_DRAG_CONTAINER, 0x41, 3, 0x41, "a full container where taken"},
        {0, kBagFlags, 0, INV_DRAG_BOOK_PAGE, 0, 3, 0, "a page into an empty slot"},
        {0x11, kBagFlags, 0, INV_DRAG_BOOK_PAGE, 0, 0, 0, "a page onto an item"},
        {0x11, kBagFlags, 0, INV_DRAG_USE_ON_ITEM, 0x46, 13, 0, "used on another item"},
        {0x46, kBagFlags, 0, INV_DRAG_USE_ON_ITEM, 0x46, 0, 0, "used on itself"},
    };
    for (const auto& c : cases) {
        // No row expects 77, so a case that left the candidate unwritten would fail, including
        // those that expect 0.
        uint32_t candidate = 77;
        EXPECT_EQ(InvSlotDropAnswer(c.slotItem, c.flags, c.mask, c.kind, c.dragged, &candidate),
                  c.answer)
            << c.what;
        EXPECT_EQ(candidate, c.candidate) << c.what;
    }
}

TEST_F(InvSlotTest, SalvageKitAnswers) {
    pSalvageKit(0x60, 2);            // salvage kit, value 2
    pSalvageKit(0x61, 3);            // value 3
    pSlotItem(0x20, 0, 0x10000000);  // cannot be salvaged
    pSlotItem(0x21, 0, 0x10000);     // salvageable, no materials row
    pSlotItem(0x22, 0, 0, 5);        // a constant row: materials
    // Same materials row as 0x22. The added flag 0x10000 is one of the bits of 0x4110000 and turns
    // the answer from 12 into 11.
    pSlotItem(0x23, 0, 0x10000, 5);  // materials and a rare flag
    pSlotItem(0x24, 0);              // no flag, no materials
    // Carries the same flag as 0x21, which answers 11, so the type alone accounts for the refusal.
    pSlotItem(0x25, 31, 0x10000);    // a type that is never salvaged
    const struct {
        uint32_t target, kit, answer;
        const char* what;
    } cases[] = {
        {0x20, 0x60, 0, "flag 0x10000000 refuses"},
        {0x21, 0x60, 11, "salvage flag without materials"},
        {0x21, 0x61, 12, "value 3 always answers 12"},
        {0x22, 0x60, 12, "materials and no flag"},
        {0x23, 0x60, 11, "materials with a flag of 0x4110000"},
        {0x24, 0x60, 0, "nothing to salvage"},
        {0x25, 0x60, 0, "type 31"},
        {0x41, 0x60, 8, "an active bag takes the drop without action"},
    };
    for (const auto& c : cases) {
        // Needed for the call, but not compared here: these cases look at the answer only.
        uint32_t candidate = 0;
        EXPECT_EQ(InvSlotDropAnswer(c.target, 0xa05, 0, INV_DRAG_SALVAGE, c.kit, &candidate),
                  c.answer)
            << c.what;
    }
}

TEST_F(InvSlotTest, AnItemLeavingItsSlotCancelsItsDrag) {
    const FrameId s = Slot(0x11, 0xa05);
    Mouse(s, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    Mouse(s, FR_MSG_MOUSE_MOVE, 20, 10, 0, 1);
    ASSERT_EQ(FrMouseGetDragSource(), s);
    // Moves the item from place 0 to place 5 of the same bag. No mouse message follows, so the end
    // of the drag must come from the move itself.
    ItCliItemPlace(kSlotInv, 0x11, 0, 5);  // the server moved it
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    // Searched for rather than compared whole, which leaves room for other codes reported during
    // the drag.
    EXPECT_NE(Codes().find("12"), std::string::npos);
}

TEST_F(InvSlotTest, TheSheetLivesWithTheSlots) {
    EXPECT_EQ(InvSlotSheetFile(), 157728u);  // no player composite: the plain sheet
    // Read before this test makes a slot, so one left alive by an earlier test in the same process
    // would show here.
    EXPECT_EQ(InvSlotLiveCount(), 0u);
    const FrameId a = Slot(0, 0), b = Slot(0, 0);
    EXPECT_EQ(InvSlotLiveCount(), 2u);
    // Destroyed by hand, because the count has to be back at zero before the fixture's teardown
    // runs.
    FrDestroy(a);
    FrDestroy(b);
    EXPECT_EQ(InvSlotLiveCount(), 0u);
}

}  // namespace

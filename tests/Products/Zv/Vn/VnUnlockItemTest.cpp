// The item unlocking pane: the groups items join, the price of the selected
// item, the unlock sent and the server's replacement of the unlocked item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnReward.h"
#include "Products/Zv/Vn/VnUnlockItem.h"
#include "Products/Zv/Vn/VnUnlockSkill.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

// Drives the unlock pane from both sides without a server: the ChCliVendor calls play the incoming
// events, and a transact hook records what the pane would send. pUtItem puts the items in the item
// client during SetUp, before a list names them. Each pane test opens the window, delivers a list,
// selects a row and reads the result back through the frame tree. A press makes the pane busy, and
// it stays so until a done or failed event for its own kind arrives.
constexpr uint32_t kUtAxe = 0x31, kUtRing = 0x32, kUtRobe = 0x33, kUtJunk = 0x34;
constexpr uint32_t kUtAxeUnlocked = 0x35, kUtSword = 0x36;

std::vector<std::string> g_utSent;

// Stands in for the sending of a transaction. It writes the type, the gold given, the count of
// items given and then each received item as text, so a test can compare one string. A null
// quantity array counts as one piece each.
uint32_t pUtTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven, const uint32_t*,
                     const uint32_t*, uint32_t, uint32_t countReceived, const uint32_t* received,
                     const uint32_t* quantities) {
    std::string s =
        std::to_string(type) + ":" + std::to_string(goldGiven) + ":" + std::to_string(countGiven);
    for (uint32_t i = 0; i < countReceived; ++i)
        s += ":get " + std::to_string(received[i]) + "x" +
             std::to_string(quantities ? quantities[i] : 1);
    g_utSent.push_back(s);
    return 1;
}

// An unlockable item: data type 8, item type value (modifier 603), price (614).
void pUtItem(uint32_t id, uint32_t itemType, uint32_t profession, uint32_t price,
             uint8_t dataType = 8) {
    // The item info holds only a pointer to its modifiers, so they need storage that outlives this
    // call. The low four bits of the id pick the row: 0x31 takes row 1 and 0x36 row 6, while an id
    // of 0x41 would overwrite the axe's modifiers.
    static ItCliModifier mods[16][2];
    ItCliModifier* m = mods[id & 15];
    m[0] = {ITEM_MOD_603, int32_t(itemType)};
    m[1] = {ITEM_MOD_UNLOCK_PRICE, int32_t(price)};
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = dataType;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = profession;
    i.material = ITEM_MATERIAL_NONE;
    // A price of 0 leaves the price modifier out of the count, which is how these tests make an
    // item that is already unlocked.
    i.modifierCount = price ? 2 : 1;
    i.modifiers = m;
    ItCliItemSet(&i);
}

TEST(VnUnlockItemRules, RewardKindsGroupsAndCategoryCells) {
    EXPECT_EQ(VnUnlockItemRewardKind(0), 0u);
    for (uint32_t t : {2u, 27u, 41u}) EXPECT_EQ(VnUnlockItemRewardKind(t), 1u) << t;
    for (uint32_t t : {1u, 3u, 42u}) EXPECT_EQ(VnUnlockItemRewardKind(t), VN_REWARD_NONE) << t;
    // Weapons share one group apart from the profession-0 group.
    EXPECT_EQ(VnUnlockItemGroupKey(2, 0), VN_UNLOCK_ITEM_WEAPONS);
    EXPECT_EQ(VnUnlockItemGroupKey(0, 0), 0u);
    // An item without a profession joins the same group as profession 0.
    EXPECT_EQ(VnUnlockItemGroupKey(0, ITEM_PROFESSION_NONE), 0u);
    EXPECT_EQ(VnUnlockItemGroupKey(0, 3), 3u);
    // The row's cells: category 40 is the tenth image pair, 12 the eleventh.
    EXPECT_EQ(VnUnlockItemCategoryCell(0), 0u);
    // Each category has a pair of images, so the tenth pair starts at cell 9 x 2 = 18.
    EXPECT_EQ(VnUnlockItemCategoryCell(40), 18u);
    EXPECT_EQ(VnUnlockItemCategoryCell(12), 20u);
    EXPECT_EQ(VnUnlockItemCategoryCell(22), 22u);
    EXPECT_EQ(VnUnlockItemCategoryCell(7), 24u);
    EXPECT_EQ(VnUnlockItemCategory(9), 12u);
}

class VnUnlockItemTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The log is global and outlasts a test; the check for exactly one request relies on it
        // starting empty.
        g_utSent.clear();
        CharCliInit();
        // Passes the clients' events on to the frames; the pane learns of lists, replacements and
        // answers this way.
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnSetTransactProc(pUtTransact);
        VnFrameSetPane(VN_KIND_UNLOCK_ITEM, VnUnlockItem);
        CharCliPointsSet(VN_REWARD_POINTS, 500);
        pUtItem(kUtAxe, 2, 0, 300);   // a weapon
        pUtItem(kUtRing, 0, 0, 0);    // profession 0, already unlocked
        pUtItem(kUtRobe, 0, 3, 200);  // profession 3
        // It has a price and profession 0 like a valid item, so only data type 6 can keep it out
        // of the list.
        pUtItem(kUtJunk, 0, 0, 100, 6);
        // Not in the offered list: it must already be known to the item client when the
        // replacement event names it.
        pUtItem(kUtAxeUnlocked, 2, 0, 0);
        pUtItem(kUtSword, 5, 0, 900);  // more than the 500 points
    }
    // The pane, transact and broadcast hooks are global, so they are taken back here to keep them
    // out of the next test.
    void TearDown() override {
        VnFrameSetPane(VN_KIND_UNLOCK_ITEM, nullptr);
        VnSetTransactProc(nullptr);
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // Adding a page for the kind creates the pane registered in SetUp, and the result is the
    // window's page 0. The record lives on the stack and is gone once this returns.
    FrameId Open() {
        VnOpenRecord record{VN_KIND_UNLOCK_ITEM, 9, 0, 1};
        window = Make(VnFrame, 0, 600, 700);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    static FrameId Groups(FrameId pane) { return CtlQuery7FFFFFFC(FrGetChild(pane, VN_UIT_LIST)); }
    // Groups are children of the list under their group key, and items are children of the group's
    // own list under their item id.
    static FrameId GroupItems(FrameId pane, uint32_t key) {
        return FrGetChild(FrGetChild(Groups(pane), key), VN_UIT_GROUP_ITEMS);
    }
    static bool Enabled(FrameId pane, uint32_t child) {
        return (FrGetState(FrGetChild(pane, child)) & FRAME_STATE_DISABLED) == 0;
    }
    // A missing frame counts as not shown, so false means either absent or hidden.
    static bool Shown(FrameId f) { return f && (FrGetState(f) & FRAME_STATE_HIDDEN) == 0; }
    static uint32_t DetailItem(FrameId pane) {
        uint32_t item = 0;
        FrSendMsg(FrGetChild(pane, VN_UIT_DETAIL), VN_ITEM_GET_ITEM,
                  reinterpret_cast<FrWord>(&item), 0);
        return item;
    }
    FrameId window = 0;
};

TEST_F(VnUnlockItemTest, ItemsJoinTheirGroupsAndAnUnlockFollowsTheReplacement) {
    const FrameId pane = Open();
    ASSERT_NE(pane, 0u);
    // The axe stands before the sword on purpose: the check of the first row after the replacement
    // depends on this order.
    const uint32_t ids[] = {kUtAxe, kUtRing, kUtRobe, kUtJunk, kUtSword};
    ChCliVendorItems(VN_KIND_UNLOCK_ITEM, 5, ids);
    // The weapons, profession 0 and profession 3: three groups, the junk left out.
    const FrameId weapons = FrGetChild(Groups(pane), VN_UNLOCK_ITEM_WEAPONS);
    ASSERT_NE(weapons, 0u);
    EXPECT_EQ(FrGetChild(weapons, VN_UIT_GROUP_HEADER), 0u);  // no header
    ASSERT_NE(GroupItems(pane, 0), 0u);
    EXPECT_NE(FrGetChild(FrGetChild(Groups(pane), 0), VN_UIT_GROUP_HEADER), 0u);
    EXPECT_NE(FrGetChild(GroupItems(pane, 0), kUtRing), 0u);
    // The axe also has profession 0, but its weapon type decides the group.
    EXPECT_EQ(FrGetChild(GroupItems(pane, 0), kUtAxe), 0u);
    EXPECT_NE(FrGetChild(GroupItems(pane, 3), kUtRobe), 0u);
    for (uint32_t key : {0u, 3u, VN_UNLOCK_ITEM_WEAPONS})
        EXPECT_EQ(FrGetChild(GroupItems(pane, key), kUtJunk), 0u) << key;
    // Profession 0 and the weapons start open; the other profession closed.
    EXPECT_TRUE(Shown(GroupItems(pane, 0)));
    EXPECT_TRUE(Shown(GroupItems(pane, VN_UNLOCK_ITEM_WEAPONS)));
    EXPECT_FALSE(Shown(GroupItems(pane, 3)));

    // The unlocked ring: shown without a price, nothing to unlock.
    CtlSend82W(GroupItems(pane, 0), kUtRing);
    EXPECT_EQ(DetailItem(pane), kUtRing);
    EXPECT_FALSE(Shown(FrGetChild(pane, VN_UIT_PRICE)));
    EXPECT_FALSE(Enabled(pane, VN_UIT_BTN_UNLOCK));
    // The sword costs 900 of 500 points.
    CtlSend82W(GroupItems(pane, VN_UNLOCK_ITEM_WEAPONS), kUtSword);
    EXPECT_EQ(DetailItem(pane), kUtSword);
    EXPECT_TRUE(Shown(FrGetChild(pane, VN_UIT_PRICE)));
    EXPECT_FALSE(Enabled(pane, VN_UIT_BTN_UNLOCK));
    // The axe costs 300.
    CtlSend82W(GroupItems(pane, VN_UNLOCK_ITEM_WEAPONS), kUtAxe);
    EXPECT_EQ(DetailItem(pane), kUtAxe);
    ASSERT_TRUE(Enabled(pane, VN_UIT_BTN_UNLOCK));
    // Sends the pane the button's notification directly, so no mouse input is needed.
    FrNotifyParent(FrGetChild(pane, VN_UIT_BTN_UNLOCK), 6, 0, 0);
    ASSERT_EQ(g_utSent.size(), 1u);
    // Type 15, no gold and no items given, one piece of item 0x31 = 49. The price of 300 is not
    // part of the request.
    EXPECT_EQ(g_utSent[0], "15:0:0:get 49x1");
    EXPECT_EQ(FrSendMsg(pane, VN_UIT_IS_BUSY, 0, 0), 1u);
    // The axe is still affordable here; the pending request alone disables the button.
    EXPECT_FALSE(Enabled(pane, VN_UIT_BTN_UNLOCK));

    // The server replaces the axe by its unlocked form: same place, still selected.
    ChCliVendorChanged(VN_KIND_UNLOCK_ITEM, kUtAxe, kUtAxeUnlocked);
    // The replacement arrives while the pane is still busy; only the done event below ends the
    // wait.
    const FrameId list = GroupItems(pane, VN_UNLOCK_ITEM_WEAPONS);
    EXPECT_EQ(FrGetChild(list, kUtAxe), 0u);
    ASSERT_NE(FrGetChild(list, kUtAxeUnlocked), 0u);
    uint32_t selected = 0;
    ASSERT_TRUE(CtlFrameListGetSelection(list, &selected));
    EXPECT_EQ(selected, kUtAxeUnlocked);
    EXPECT_EQ(DetailItem(pane), kUtAxeUnlocked);
    FrameId f = 0;
    uint32_t first = 0;
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &f, &first);
    EXPECT_EQ(first, kUtAxeUnlocked);  // the axe came before the sword
    ChCliVendorDone(VN_KIND_UNLOCK_ITEM);
    EXPECT_EQ(FrSendMsg(pane, VN_UIT_IS_BUSY, 0, 0), 0u);
    // The pane is no longer busy, so the button is off because the new item has no price.
    EXPECT_FALSE(Enabled(pane, VN_UIT_BTN_UNLOCK));  // unlocked now
}

TEST_F(VnUnlockItemTest, AFailedUnlockShowsTheErrorAndAllowsAnotherTry) {
    const FrameId pane = Open();
    const uint32_t ids[] = {kUtAxe};
    ChCliVendorItems(VN_KIND_UNLOCK_ITEM, 1, ids);
    CtlSend82W(GroupItems(pane, VN_UNLOCK_ITEM_WEAPONS), kUtAxe);
    FrNotifyParent(FrGetChild(pane, VN_UIT_BTN_UNLOCK), 6, 0, 0);
    ChCliVendorFailed(VN_KIND_UNLOCK_SKILL, 2);  // another pane's answer
    // An answer for a different vendor kind must not end this pane's wait.
    EXPECT_EQ(FrSendMsg(pane, VN_UIT_IS_BUSY, 0, 0), 1u);
    ChCliVendorFailed(VN_KIND_UNLOCK_ITEM, 2);
    EXPECT_EQ(FrSendMsg(pane, VN_UIT_IS_BUSY, 0, 0), 0u);
    EXPECT_NE(FrGetChild(pane, VN_UIT_MSG_BOX), 0u);
    // The axe keeps its price of 300 against 500 points, so once the wait ends it can be unlocked
    // again.
    EXPECT_TRUE(Enabled(pane, VN_UIT_BTN_UNLOCK));
}

}  // namespace

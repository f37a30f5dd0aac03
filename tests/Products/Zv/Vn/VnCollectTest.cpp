// The collector pane in the vendor window: the wanted count against the
// carried stacks, and the stacks an exchange hands over.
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
#include "Products/Zv/Vn/VnCollect.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

// The recorded strings print ids in decimal, so the reward 0x60 reads as 96 there, and the stacks
// 0x21, 0x22 and 0x23 read as 33, 34 and 35.
constexpr uint32_t kCoInventory = 3, kCoWanted = 0x50, kCoReward = 0x60, kCoFile = 0x4444;

// Holds one string per transaction, in call order. SetUp empties it, so a size of 1 means the pane
// under test sent exactly one request.
std::vector<std::string> g_coSent;

// Takes the place of the real transaction procedure and turns its arguments into text. The "x"
// part is written only when a quantity list was passed, so "give 33" and "give 33x3" tell a null
// list from a filled one. Returning 1 reports the request as accepted.
uint32_t pCoTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven, const uint32_t* given,
                     const uint32_t* quantities, uint32_t, uint32_t countReceived,
                     const uint32_t* received, const uint32_t*) {
    std::string s = std::to_string(type) + ":" + std::to_string(goldGiven);
    for (uint32_t i = 0; i < countGiven; ++i)
        s += ":give " + std::to_string(given[i]) +
             (quantities ? "x" + std::to_string(quantities[i]) : "");
    for (uint32_t i = 0; i < countReceived; ++i) s += ":get " + std::to_string(received[i]);
    g_coSent.push_back(s);
    return 1;
}

// An item of data type 30 with a file id; flags 0x40 marks the variant kind.
void pCoItem(uint32_t id, uint32_t quantity, uint32_t file = kCoFile, uint32_t flags = 0,
             uint8_t type = 30) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.fileId = file;
    i.data.type = type;
    i.data.flags = flags;
    i.quantity = quantity;
    // An item without this mark yields no match key, so without it no stack made here would count
    // towards the wanted item.
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

class VnCollectTest : public ControlTextTest {
protected:
    // The base fixture comes first because the panes need its frame system. The transaction
    // procedure and the pane must both be registered before Open adds a page of this kind.
    void SetUp() override {
        ControlTextTest::SetUp();
        g_coSent.clear();
        CharCliInit();
        // Passes the game client's events on to the frames. An open pane recounts when a test
        // places or removes an item only because these events reach it.
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnSetTransactProc(pCoTransact);
        VnFrameSetPane(VN_KIND_COLLECT, VnCollect);
        ItCliInventorySet(kCoInventory, 1);
        ItCliBagSet(kCoInventory, 0, 0x900, 0, 10);
        // The reward has a file id of its own, so it is of another kind than the wanted item, and
        // it is not placed in a bag.
        pCoItem(kCoReward, 1, 0x7777);
    }
    void TearDown() override {
        VnFrameSetPane(VN_KIND_COLLECT, nullptr);
        VnSetTransactProc(nullptr);
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // Opens the vendor window with one collector page and returns that page. words[0] is the
    // length of the reward array, words[1] its address and words[3] the wanted item's id, where 0
    // means that nothing is wanted. Both the record and the array are locals, so their addresses
    // are valid only until Open returns.
    FrameId Open(uint32_t wanted) {
        const uint32_t rewards[] = {kCoReward};
        VnOpenRecord record{VN_KIND_COLLECT, 9, 0, 1};
        record.words[0] = 1;
        record.words[1] = reinterpret_cast<uintptr_t>(rewards);
        record.words[3] = wanted;
        window = Make(VnFrame, 0, 500, 560);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // The rows are addressed by item id, not by position. The selection goes to the frame the list
    // control answers with, not to the control itself.
    static void Choose(FrameId pane) {
        FrSendMsg(CtlQuery7FFFFFFC(FrGetChild(pane, VN_COLLECT_LIST)), CTLFRAMELIST_SELECT,
                  kCoReward, 0);
    }
    static bool Enabled(FrameId pane, uint32_t child) {
        return (FrGetState(FrGetChild(pane, child)) & FRAME_STATE_DISABLED) == 0;
    }
    // An id of 0 counts as not shown, so a check for false passes both for a hidden child and for
    // one that does not exist.
    static bool Shown(FrameId f) { return f && (FrGetState(f) & FRAME_STATE_HIDDEN) == 0; }
    // Asks the pane for its own count instead of reading the label, so the number can be checked
    // even while the label is hidden.
    static uint32_t Missing(FrameId pane) { return FrSendMsg(pane, VN_COLLECT_GET_MISSING, 0, 0); }
    FrameId window = 0;
};

// Checks the choice of stacks as a plain function, with no window or item client. The two output
// arrays run in parallel: given[i] is the amount taken from the stack ids[i]. The flag is true
// when each chosen stack goes completely, which is also the result when all stacks together fall
// short.
TEST(VnCollectStacks, SmallestStacksFirstAndOnlyTheLastInPart) {
    struct Case {
        std::vector<uint32_t> quantities;
        uint32_t wanted;
        std::vector<uint32_t> ids, given;
        bool whole;
    };
    // Ids are 1, 2, 3 in the order of the quantities given.
    const Case cases[] = {
        {{4, 3, 8}, 10, {2, 1, 3}, {3, 4, 3}, false},  // 3 + 4 = 7, then 3 of the 8
        {{3, 4}, 7, {1, 2}, {3, 4}, true},             // both whole: no quantity list
        {{5, 5, 2}, 2, {3}, {2}, true},                // the smallest one covers it
        {{6}, 10, {1}, {6}, true},                     // not enough: all that exists
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> stackIds;
        for (uint32_t i = 0; i < c.quantities.size(); ++i) stackIds.push_back(i + 1);
        // In the worst case each stack is used, so the outputs need as much room as there are
        // inputs.
        std::vector<uint32_t> ids(c.quantities.size()), given(c.quantities.size());
        bool whole = false;
        const uint32_t used = VnCollectChooseStacks(stackIds.data(), c.quantities.data(),
                                                    static_cast<uint32_t>(c.quantities.size()),
                                                    c.wanted, ids.data(), given.data(), &whole);
        // The unused tail still holds zeros. Cutting both arrays to the returned count makes the
        // comparisons check the number of stacks as well as their contents.
        ids.resize(used);
        given.resize(used);
        EXPECT_EQ(ids, c.ids) << c.wanted;
        EXPECT_EQ(given, c.given) << c.wanted;
        EXPECT_EQ(whole, c.whole) << c.wanted;
    }
}

TEST_F(VnCollectTest, MatchKeysTellKindsApartByTypeFileAndVariant) {
    pCoItem(0x10, 1);
    pCoItem(0x11, 5);                  // same kind, other quantity
    pCoItem(0x12, 1, kCoFile + 1);     // other file
    pCoItem(0x13, 1, kCoFile, 0, 31);  // other type
    pCoItem(0x14, 1, kCoFile, ITEM_FLAG_MATCH_VARIANT);
    uint32_t a = 1, b = 1, k = 1;
    ASSERT_EQ(ItCliItemGetMatchKey(0x10, &a), 1u);
    ASSERT_EQ(ItCliItemGetMatchKey(0x11, &b), 1u);
    // The quantities are 1 and 5, so equal keys show that the size of a stack plays no part in the
    // match.
    EXPECT_EQ(a, b);
    ASSERT_EQ(ItCliItemGetMatchKey(0x12, &k), 1u);
    EXPECT_NE(k, a);
    ASSERT_EQ(ItCliItemGetMatchKey(0x13, &k), 1u);
    EXPECT_NE(k, a);
    // The variant item answers only the variant form, and the plain one only the plain form.
    EXPECT_EQ(ItCliItemGetMatchKey(0x14, &k), 0u);
    // The failed query writes 0 to its output, so a caller does not go on with the key left over
    // from 0x13.
    EXPECT_EQ(k, 0u);
    EXPECT_EQ(ItCliItemGetMatchKeyVariant(0x14, &k), 1u);
    EXPECT_EQ(ItCliItemGetMatchKeyVariant(0x10, &k), 0u);
    EXPECT_EQ(ItCliItemGetMatchKey(0x999, &k), 0u);  // unknown
}

TEST_F(VnCollectTest, CarriedStacksCoverTheWantedCountAndAreHandedOver) {
    // The quantity of the wanted item is the count the vendor asks for, here 10.
    pCoItem(kCoWanted, 10);
    pCoItem(0x21, 4);
    pCoItem(0x22, 3);
    pCoItem(0x23, 8);
    pCoItem(0x24, 9, kCoFile + 1);                       // another kind
    pCoItem(0x25, 9, kCoFile, ITEM_FLAG_MATCH_VARIANT);  // the variant of the kind
    // 0x23 is known to the item client but not placed yet, so it must not count. Either stack of 9
    // would close the gap if its file or its variant flag were ignored.
    ItCliItemPlace(kCoInventory, 0x21, 0, 0);
    ItCliItemPlace(kCoInventory, 0x22, 0, 1);
    ItCliItemPlace(kCoInventory, 0x24, 0, 2);
    ItCliItemPlace(kCoInventory, 0x25, 0, 3);
    const FrameId pane = Open(kCoWanted);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_GET_MATCHES, 0, 0), 2u);
    EXPECT_EQ(Missing(pane), 3u);  // 10 - 4 - 3
    EXPECT_TRUE(Shown(FrGetChild(pane, VN_COLLECT_TXT_MISSING)));
    Choose(pane);
    EXPECT_FALSE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));

    ItCliItemPlace(kCoInventory, 0x23, 0, 4);
    // The stacks now hold 4 + 3 + 8 = 15 against 10, and the surplus reads as 0 missing, not as a
    // number below zero wrapped round.
    EXPECT_EQ(Missing(pane), 0u);
    EXPECT_FALSE(Shown(FrGetChild(pane, VN_COLLECT_TXT_MISSING)));
    ASSERT_TRUE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));
    // Notification 6 from the button is what the pane takes as a press, so no mouse input is
    // needed.
    FrNotifyParent(FrGetChild(pane, VN_COLLECT_BTN_ACCEPT), 6, 0, 0);
    // Smallest first: 3 of 0x22 (34), 4 of 0x21 (33), 3 of the 8 of 0x23 (35).
    ASSERT_EQ(g_coSent.size(), 1u);
    EXPECT_EQ(g_coSent[0], "2:0:give 34x3:give 33x4:give 35x3:get 96");
    // While an answer is outstanding the button stays disabled, which keeps the same stacks from
    // being offered twice. A failure ends the wait, and since the bags are unchanged the exchange
    // is possible again at once.
    EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_IS_WAITING, 0, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));
    ChCliVendorFailed(VN_KIND_COLLECT, 3);
    EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_IS_WAITING, 0, 0), 0u);
    EXPECT_NE(FrGetChild(pane, VN_COLLECT_MSG_BOX), 0u);
    EXPECT_TRUE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));

    // A stack leaving a bag counts no more.
    ItCliItemRemove(0x23);
    EXPECT_EQ(Missing(pane), 3u);
    // The reward is still selected, so the count alone disables the button: 10 - 4 - 3 = 3 are
    // missing.
    EXPECT_FALSE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));
}

TEST_F(VnCollectTest, WholeStacksGoWithoutAQuantityList) {
    pCoItem(kCoWanted, 7);
    pCoItem(0x21, 3);
    pCoItem(0x22, 4);
    // The stack of 4 lies in the first slot and the stack of 3 in the second. The expected order
    // 33, 34 therefore comes from the quantities and not from the slots.
    ItCliItemPlace(kCoInventory, 0x22, 0, 0);
    ItCliItemPlace(kCoInventory, 0x21, 0, 1);
    const FrameId pane = Open(kCoWanted);
    Choose(pane);
    FrNotifyParent(FrGetChild(pane, VN_COLLECT_BTN_ACCEPT), 6, 0, 0);
    ASSERT_EQ(g_coSent.size(), 1u);
    EXPECT_EQ(g_coSent[0], "2:0:give 33:give 34:get 96");
}

// An equipped match followed at creation that then moves into a bag is still one stack.
TEST_F(VnCollectTest, AnItemMovedFromTheEquippedItemsIntoABagCountsOnce) {
    pCoItem(kCoWanted, 10);
    pCoItem(0x21, 6);
    ItCliItemEquip(kCoInventory, 0x21, 0, 1);
    const FrameId pane = Open(kCoWanted);
    // The equipped 6 already count: 10 - 6 = 4. If the move into the bag added the item a second
    // time, 12 would cover the 10 and nothing would be missing.
    EXPECT_EQ(Missing(pane), 4u);
    ItCliItemPlace(kCoInventory, 0x21, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_GET_MATCHES, 0, 0), 1u);
    EXPECT_EQ(Missing(pane), 4u);
}

// A wanted item whose record is not complete has no key: nothing matches.
TEST_F(VnCollectTest, AWantedItemWithoutAKeyMatchesNothing) {
    // Filled in by hand because pCoItem marks its items complete. Type and file equal those of
    // 0x21, so only the missing mark keeps the two from matching.
    ItCliItemInfo i{};
    i.id = kCoWanted;
    i.data.fileId = kCoFile;
    i.data.type = 30;
    i.quantity = 2;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
    pCoItem(0x21, 5);
    ItCliItemPlace(kCoInventory, 0x21, 0, 0);
    const FrameId pane = Open(kCoWanted);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_GET_MATCHES, 0, 0), 0u);
    // The wanted quantity is still read from the incomplete record, so both pieces are missing
    // although 5 of the same type and file are carried.
    EXPECT_EQ(Missing(pane), 2u);
    Choose(pane);
    EXPECT_FALSE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));
}

TEST_F(VnCollectTest, WithoutAWantedItemAChosenRewardIsEnough) {
    const FrameId pane = Open(0);
    ASSERT_NE(pane, 0u);
    // With no wanted item these children are not created at all, which is why the test looks for
    // an id of 0 and not for a hidden state.
    for (uint32_t c : {VN_COLLECT_TXT_COUNT, VN_COLLECT_TXT_MISSING, VN_COLLECT_WANTED_IMAGE})
        EXPECT_EQ(FrGetChild(pane, c), 0u) << c;
    // Without a chosen reward nothing can be accepted.
    FrSendMsg(CtlQuery7FFFFFFC(FrGetChild(pane, VN_COLLECT_LIST)), CTLFRAMELIST_CLEARSELECTION, 0,
              0);
    EXPECT_FALSE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));
    Choose(pane);
    ASSERT_TRUE(Enabled(pane, VN_COLLECT_BTN_ACCEPT));
    FrNotifyParent(FrGetChild(pane, VN_COLLECT_BTN_ACCEPT), 6, 0, 0);
    ASSERT_EQ(g_coSent.size(), 1u);
    // Nothing is handed over, so there is no "give" part between the gold and the reward.
    EXPECT_EQ(g_coSent[0], "2:0:get 96");
    ChCliVendorDone(VN_KIND_COLLECT);
    EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_IS_WAITING, 0, 0), 0u);
}

}  // namespace

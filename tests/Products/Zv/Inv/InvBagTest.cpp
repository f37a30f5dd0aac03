// The bag pane: its grid, how it follows the item client's events, and the
// requests its drops and double-clicks cause, decoded by the loopback game
// peer with its own message table.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "ItCliPeerFixture.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/TrdCli.h"

namespace {

constexpr uint32_t kBagInv = 0x900, kBagAgent = 50;
constexpr uint32_t kBagTypeArmour = 4, kBagTypeContainer = 3, kBagTypePotion = 9;

TEST(InvBagGridTest, SizeAndSlotPlaces) {
    // Rows of 50 units plus 6: 20 slots are 4 rows, 7 slots are 2.
    const struct {
        uint32_t slots;
        float height;
    } sizes[] = {{20, 206}, {7, 106}, {5, 56}, {1, 56}, {0, 6}};
    for (const auto& c : sizes) {
        float size[2];
        InvBagMeasure(c.slots, size);
        EXPECT_FLOAT_EQ(size[0], 211) << c.slots;
        EXPECT_FLOAT_EQ(size[1], c.height) << c.slots;
    }
    // In a 7-slot pane (106 high) slots 5 and 6 open the second row.
    const struct {
        uint32_t index;
        float x, y;
    } places[] = {{0, 4, 54}, {4, 168, 54}, {5, 4, 4}, {6, 45, 4}};
    for (const auto& c : places) {
        float pos[2];
        InvBagSlotPosition(c.index, 106, pos);
        EXPECT_FLOAT_EQ(pos[0], c.x) << c.index;
        EXPECT_FLOAT_EQ(pos[1], c.y) << c.index;
    }
}

// The frame system of the control tests inside the peer fixture.
struct InvBagFrames : ControlTest {
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    using ControlTest::m_parent;
};

std::vector<svcpeer::Event>& pBagEvents() {
    static std::vector<svcpeer::Event> events;
    return events;
}

void pBagBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) {
    svcpeer::Record(code, w0, w1);
    FrBroadcast(code, w0, w1);
}

// Records the view's events that the pane raises, with their first words.
uint32_t pBagListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == INV_EVENT_ITEM_MOVE || msg->msgId == INV_EVENT_EQUIP ||
        msg->msgId == INV_EVENT_EQUIP_AGENT || msg->msgId == INV_EVENT_DYE) {
        svcpeer::Event e{msg->msgId, w, l, {}};
        if (msg->msgId == INV_EVENT_ITEM_MOVE)
            for (int i = 0; i < 4; ++i) e.record[i] = reinterpret_cast<const uint32_t*>(w)[i];
        if (msg->msgId == INV_EVENT_EQUIP || msg->msgId == INV_EVENT_DYE)
            for (int i = 0; i < 2; ++i) e.record[i] = reinterpret_cast<const uint32_t*>(w)[i];
        pBagEvents().push_back(e);
    }
    return FrDefProc(msg, w, l);
}

void pBagItem(uint32_t id, uint32_t type, uint32_t quantity = 1, uint32_t dataFlags = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = static_cast<uint8_t>(type);
    i.data.flags = dataFlags;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

// The marks a slot is given (its message 77), in order.
std::vector<uint32_t>& pMarks() {
    static std::vector<uint32_t> m;
    return m;
}
uint32_t pMarkRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == INV_SLOT_SET_MARKED) pMarks().push_back(uint32_t(w));
    return FrDefProc(msg, w, l);
}

class InvBagTest : public svcpeer::CSvcPeerTest {
protected:
    void SetUp() override {
        frames.Up();
        CharCliInit();
        svcpeer::CSvcPeerTest::SetUp();
        GameSetBroadcast(pBagBroadcast);
        pBagEvents().clear();
        CharCliSetControlled(kBagAgent, 7);
        ItemNameSetTypeClass(kBagTypeArmour, 2);
        ItemNameSetTypeClass(kBagTypePotion, 3);  // so that 0x14 is also equippable
        ItCliInventorySet(kBagInv, 1);
        ItCliBagSet(kBagInv, 0, 0x500, 0, 7);
        ItCliBagSet(kBagInv, 1, 0x501, 0x41, 4);
        pBagItem(0x11, 0, 5);                          // a stack of five
        pBagItem(0x12, 0, 1);                          // a single item
        pBagItem(0x13, kBagTypeArmour);                // armour
        pBagItem(0x14, kBagTypePotion, 1, 0x1000000);  // equippable, used at once
        pBagItem(0x41, kBagTypeContainer);
        pBagItem(0x45, kBagTypeContainer);  // forms no bag
        ItCliItemPlace(kBagInv, 0x11, 0, 0);
        ItCliItemPlace(kBagInv, 0x13, 0, 2);
        ItCliItemPlace(kBagInv, 0x14, 0, 3);
        ItCliItemPlace(kBagInv, 0x45, 0, 4);
        ItCliItemPlace(kBagInv, 0x41, 0, 5);
        listener = FrCreate(frames.m_parent, 0, 90, pBagListener, 0, nullptr);
        for (uint32_t e : {uint32_t{INV_EVENT_ITEM_MOVE}, uint32_t{INV_EVENT_EQUIP},
                           uint32_t{INV_EVENT_EQUIP_AGENT}, uint32_t{INV_EVENT_DYE}})
            FrSubscribe(listener, e);
        pane = FrCreate(frames.m_parent, 0x400, 3, InvBag, 0, nullptr);
    }
    void ShutdownClients() override {
        svcpeer::CSvcPeerTest::ShutdownClients();
        CharCliShutdown();
        ItemNameShutdown();
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        svcpeer::CSvcPeerTest::TearDown();
        frames.Down();
    }
    FrameId SlotFrame(uint32_t slot) const { return FrGetChild(pane, slot + 2); }
    uint32_t ShownItem(uint32_t slot) const {
        uint32_t item = 99;
        FrSendMsg(SlotFrame(slot), 64, reinterpret_cast<FrWord>(&item), 0);
        return item;
    }
    void DoubleClick(uint32_t slot) {
        FrameMouseMsg dbl{0, 1, 5, 5, 1, 1, 0};
        FrMsgSendTop(SlotFrame(slot), FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&dbl), 0);
    }
    uint32_t Drop(uint32_t slot, uint32_t item, uint32_t modifiers, uint32_t kind = INV_DRAG_ITEM) {
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, kind, &item, reinterpret_cast<FrWord>(&answer), modifiers, 0};
        FrMsgSendTop(SlotFrame(slot), FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        if (answer) FrMsgSendTop(SlotFrame(slot), FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    }
    InvBagFrames frames;
    FrameId listener = 0, pane = 0;
};

TEST_F(InvBagTest, SlotsFollowTheBag) {
    ASSERT_NE(SlotFrame(6), 0u);
    EXPECT_EQ(SlotFrame(7), 0u);
    EXPECT_EQ(ShownItem(0), 0x11u);
    EXPECT_EQ(ShownItem(1), 0u);
    // The server moves the stack within the bag and places an item in bag 1,
    // which this pane does not show.
    ItCliItemPlace(kBagInv, 0x11, 0, 6);
    pBagItem(0x16, 0);
    ItCliItemPlace(kBagInv, 0x16, 1, 0);
    EXPECT_EQ(ShownItem(0), 0u);
    EXPECT_EQ(ShownItem(6), 0x11u);
    // The bag grows: the slots are made anew.
    ItCliBagSet(kBagInv, 0, 0x500, 0, 10);
    const uint32_t resized[3] = {kBagInv, 0, 10};
    FrBroadcast(0x100000e4, reinterpret_cast<FrWord>(resized), 0);
    EXPECT_NE(SlotFrame(9), 0u);
    EXPECT_EQ(ShownItem(6), 0x11u);
    // Removing the bag closes the pane.
    ItCliBagRemove(kBagInv, 0);
    EXPECT_FALSE(FrIsValid(pane));
}

TEST_F(InvBagTest, DropsAskTheViewToMoveWithSplitOnlyForStacks) {
    Drop(1, 0x11, 4);  // a split drop of the stack
    Drop(1, 0x12, 4);  // a split drop of a single item is an ordinary drop
    Drop(1, 0x11, 0);
    const uint32_t into[2] = {0x12, 1};
    FrSendMsg(pane, INV_BAG_MSG_DROP, reinterpret_cast<FrWord>(into), 0);
    const std::vector<std::vector<uint32_t>> expect = {
        {0x11, 0, 1, 1}, {0x12, 0, 1, 0}, {0x11, 0, 1, 0}, {0x12, 0, 255, 0}};
    ASSERT_EQ(pBagEvents().size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(std::vector<uint32_t>(pBagEvents()[i].record, pBagEvents()[i].record + 4),
                  expect[i])
            << i;
}

TEST_F(InvBagTest, DoubleClicksUseEquipOrOpen) {
    DoubleClick(3);  // equippable with bit 24: used, not equipped
    DoubleClick(4);  // a container: equipped as a bag, index 0
    DoubleClick(2);  // armour: the view equips it on the controlled agent
    DoubleClick(1);  // an empty slot: nothing
    ToPeer();
    ExpectWords({{132, 0x14}, {113, 0x45, 0}});
    EXPECT_EQ(server.received.size(), 2u);
    ASSERT_EQ(pBagEvents().size(), 2u);
    EXPECT_EQ(pBagEvents()[0].code, INV_EVENT_EQUIP_AGENT);
    EXPECT_EQ(pBagEvents()[1].code, INV_EVENT_EQUIP);
    EXPECT_EQ(pBagEvents()[1].record[0], 0x13u);
    EXPECT_EQ(pBagEvents()[1].record[1], kBagAgent);
}

TEST_F(InvBagTest, DyesDyeAtOnceOrOpenTheDyeWindow) {
    constexpr uint32_t kDye = 0x17, kUndyeable = 0x18;
    pBagItem(kDye, 10);
    pBagItem(kUndyeable, 0, 1, 0x200);
    ItCliItemPlace(kBagInv, kDye, 0, 1);
    ItCliItemPlace(kBagInv, kUndyeable, 0, 6);
    EXPECT_EQ(Drop(1, kDye, 0, INV_DRAG_DYE), 0u);  // a dye over a dye
    EXPECT_EQ(Drop(6, kDye, 0, INV_DRAG_DYE), 0u);  // flag 0x200
    EXPECT_EQ(Drop(0, kDye, 0, INV_DRAG_DYE), 7u);  // no equip class: dyed at once
    EXPECT_EQ(Drop(2, kDye, 0, INV_DRAG_DYE), 7u);  // armour: the dye window
    ToPeer();
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(Words(0, 0, 4), (std::vector<uint32_t>{112, 0x11, 1, kDye}));
    ASSERT_EQ(pBagEvents().size(), 1u);
    EXPECT_EQ(pBagEvents()[0].code, INV_EVENT_DYE);
    EXPECT_EQ(pBagEvents()[0].record[0], kDye);
    EXPECT_EQ(pBagEvents()[0].record[1], 0x13u);
}

}  // namespace

namespace {

// The trade client names the item offered or taken out by its event's first
// word; the slot holding it is marked (77 with 1) and unmarked (77 with 0).
TEST_F(InvBagTest, ItemsOfTheTradeOfferAreMarked) {
    FrPushHandler(SlotFrame(0), pMarkRecorder, 0);
    FrPushHandler(SlotFrame(2), pMarkRecorder, 0);
    pMarks().clear();
    FrBroadcast(TRD_EVENT_ITEM_ADDED, 0x11, 0);
    EXPECT_EQ(pMarks(), std::vector<uint32_t>{1});
    pMarks().clear();
    FrBroadcast(TRD_EVENT_ITEM_ADDED, 0x12, 0);  // in no slot of this bag
    EXPECT_TRUE(pMarks().empty());
    FrBroadcast(TRD_EVENT_ITEM_REMOVED, 0x11, 0);
    EXPECT_EQ(pMarks(), std::vector<uint32_t>{0});
    pMarks().clear();
    FrBroadcast(TRD_EVENT_ITEM_ADDED, 0x13, 0);  // the armour in slot 2
    EXPECT_EQ(pMarks(), std::vector<uint32_t>{1});
}

}  // namespace

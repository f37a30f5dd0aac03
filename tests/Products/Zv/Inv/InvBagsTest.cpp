// The bag bar and trash: key labels, what the trash takes, and the requests
// a drop on a place or on the trash causes, decoded by the loopback game peer.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrTree.h"
#include "ItCliPeerFixture.h"
#include "Products/Zv/Inv/InvBags.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

constexpr uint32_t kBarInv = 0x900, kBarAgent = 50;
constexpr uint32_t kBarTypeWeapon = 2, kBarTypeContainer = 3;

TEST(InvBagsKeyTest, LabelsAreTheHighestKeyOfEachBagAction) {
    uint32_t map[FR_KEY_COUNT] = {};
    map[20] = 178;  // bag 0
    map[40] = 178;  // a second key for bag 0: the higher one wins
    map[21] = 180;  // bag 2
    map[22] = 182;  // the action after bag 3: place 4 has none
    const uint32_t expect[INV_BAGS_PLACES] = {40, 0, 21, 0, 0};
    for (uint32_t p = 0; p < INV_BAGS_PLACES; ++p)
        EXPECT_EQ(InvBagsKeyLabel(map, p), expect[p]) << p;
}

struct InvBarFrames : ControlTextTest {
    void TestBody() override {}
    void Up() {
        SetUp();
        TimeSetContextTime(100000, 1);
    }
    void Down() { TearDown(); }
    using ControlTest::m_parent;
};

void pBarBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) {
    svcpeer::Record(code, w0, w1);
    FrBroadcast(code, w0, w1);
}

void pBarItem(uint32_t id, uint32_t type) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = static_cast<uint8_t>(type);
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

class InvBagsTest : public svcpeer::CSvcPeerTest {
protected:
    void SetUp() override {
        frames.Up();
        CharCliInit();
        svcpeer::CSvcPeerTest::SetUp();
        GameSetBroadcast(pBarBroadcast);
        CharCliSetControlled(kBarAgent, 7);
        ItemNameSetTypeClass(kBarTypeWeapon, 0);
        ItCliInventorySet(kBarInv, 1);
        for (uint32_t id : {0x40u, 0x41u, 0x42u, 0x43u}) pBarItem(id, kBarTypeContainer);
        pBarItem(0x11, 0);
        pBarItem(0x12, kBarTypeWeapon);
        ItCliBagSet(kBarInv, 0, 0x500, 0x40, 10);  // the backpack
        ItCliBagSet(kBarInv, 1, 0x501, 0x41, 4);   // holds an item
        ItCliBagSet(kBarInv, 2, 0x502, 0x42, 4);   // empty
        ItCliItemPlace(kBarInv, 0x11, 1, 0);
        ItCliItemPlace(kBarInv, 0x43, 0, 0);  // a container that forms no bag
        ItCliItemEquip(kBarInv, 0x12, 0, 1);  // the weapon in hand
        bar = FrCreate(frames.m_parent, 0, 4, InvBags, 0, nullptr);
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
    uint32_t Drop(uint32_t child, uint32_t kind, uint32_t item) {
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, kind, &item, reinterpret_cast<FrWord>(&answer), 0, 0};
        const FrameId f = FrGetChild(bar, child);
        FrMsgSendTop(f, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        if (answer) FrMsgSendTop(f, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    }
    InvBarFrames frames;
    FrameId bar = 0;
};

TEST_F(InvBagsTest, DropsOnPlacesMoveSwapOrEquipBags) {
    Drop(3, INV_DRAG_CONTAINER, 0x42);  // empty bag 2 on empty place 3: exchange places
    Drop(1, INV_DRAG_CONTAINER, 0x42);  // empty bag 2 on bag 1's place: into bag 1
    Drop(2, INV_DRAG_CONTAINER, 0x41);  // bag 1 holds items: exchange with place 2
    Drop(4, INV_DRAG_CONTAINER, 0x43);  // a loose container on an empty place: becomes bag 4
    ToPeer();
    // 122 and 131 carry bag ids (0 for a place without a bag); 131's slot is
    // the item client's any-slot 255 + 1; 113 carries the bag index + 1.
    ExpectWords({{122, 0x502, 0}, {131, 0x42, 0x501, 256}, {122, 0x501, 0x502}, {113, 0x43, 5}});
    EXPECT_EQ(server.received.size(), 4u);
}

TEST_F(InvBagsTest, TheTrashDestroysOnlyAfterTheConfirmingButton) {
    // The backpack never goes to the trash; an empty bag or an item does.
    EXPECT_EQ(Drop(INV_BAGS_CHILD_TRASH, INV_DRAG_CONTAINER, 0x40), 0u);
    EXPECT_EQ(Drop(INV_BAGS_CHILD_TRASH, INV_DRAG_CONTAINER, 0x41), 0u);  // holds items
    EXPECT_EQ(Drop(INV_BAGS_CHILD_TRASH, INV_DRAG_BOOK_PAGE, 0x11), 0u);
    EXPECT_EQ(Drop(INV_BAGS_CHILD_TRASH, INV_DRAG_ITEM, 0x11), 4u);
    const FrameId trash = FrGetChild(bar, INV_BAGS_CHILD_TRASH);
    FrameId box = FrGetChild(trash, 0);
    ASSERT_NE(box, 0u);
    // Declined: nothing is sent.
    FrNotifyParent(box, DLGMSG_NOTIFY_BTN2, 0, 0);
    FrDestroy(box);
    EXPECT_EQ(Drop(INV_BAGS_CHILD_TRASH, INV_DRAG_CONTAINER, 0x42), 4u);
    box = FrGetChild(trash, 0);
    ASSERT_NE(box, 0u);
    FrNotifyParent(box, DLGMSG_NOTIFY_BTN5, 0, 0);
    ToPeer();
    ExpectWords({{111, 0x42}});
    EXPECT_EQ(server.received.size(), 1u);
}

}  // namespace

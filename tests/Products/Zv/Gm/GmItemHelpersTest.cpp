// The item helpers: equip-class masks, agents and inventories, and the
// gestures' requests, decoded by the loopback peers with their own tables
// (the game peer for equipping, the service peer for bag moves).
#include <gtest/gtest.h>

#include <vector>

#include "GamePeerFixture.h"
#include "ItCliPeerFixture.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "TsAuthPeer.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kInv = 0x900, kHeroInv = 0x910;

ItCliItemInfo pItem(uint32_t id, uint32_t quantity) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    return i;
}

// The player (agent 50) owns inventory 0x900; hero 3 (agent 60) owns 0x910.
void pSetUpOwners() {
    CharCliSetControlled(50, 7);
    CharCliActiveHero hero{};
    hero.heroId = 3;
    hero.agentId = 60;
    hero.inventoryId = kHeroInv;
    CharCliHeroSetActive(&hero);
    ItCliInventorySet(kInv, 1);
    ItCliInventorySet(kHeroInv, 0);
    ItCliBagSet(kInv, 0, 0x500, 0, 4);
    ItCliBagSet(kInv, 1, 0x501, 0x41, 4);  // item 0x41 forms bag 1
    ItCliBagSet(kInv, 2, 0x502, 0x42, 4);  // item 0x42 forms bag 2, empty
    for (uint32_t id : {0x11u, 0x12u, 0x13u, 0x41u, 0x42u, 0x51u}) {
        const ItCliItemInfo info = pItem(id, id == 0x11 ? 5 : 1);
        ItCliItemSet(&info);
    }
    ItCliItemPlace(kInv, 0x11, 0, 0);
    ItCliItemPlace(kInv, 0x12, 1, 0);  // bag 1 holds an item
    ItCliItemPlace(kInv, 0x41, 0, 1);
    ItCliItemPlace(kInv, 0x42, 0, 2);
    ItCliItemEquip(kInv, 0x13, 4, 1);      // the player's helm
    ItCliItemEquip(kHeroInv, 0x51, 0, 1);  // the hero's weapon
}

TEST(GmItemMasks, HandAndBodySlots) {
    struct Case {
        uint32_t mask;
        bool body, hand;
    };
    const Case cases[] = {{0x003, false, true}, {0x100, true, false}, {0, false, false},
                          {0x001, false, true}, {0x004, true, false}, {0x1FF, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(GmItemMaskHasBodySlot(c.mask), c.body) << c.mask;
        EXPECT_EQ(GmItemMaskHasHandSlot(c.mask), c.hand) << c.mask;
    }
    EXPECT_DEATH(GmItemMaskHasBodySlot(0x200), "");
}

const uint8_t kGmItemHelpersSeed[20] = {1, 4, 1, 4, 2, 1, 3, 5, 6, 2, 3, 7, 3, 0, 9, 5, 0, 4, 8, 8};

class GmItemGamePeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        CharCliInit();
        CharMsgRegister();
        ItCliRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kGmItemHelpersSeed));
        pSetUpOwners();
    }
    void ShutdownClients() override {
        ItCliShutdown();
        CharCliShutdown();
    }
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
};

TEST_F(GmItemGamePeerTest, OwnersAndAgentsAreInverse) {
    EXPECT_EQ(GmItemAgentOfOwner(kInv), 50u);
    EXPECT_EQ(GmItemAgentOfOwner(kHeroInv), 60u);
    EXPECT_EQ(GmItemAgentOfOwner(0x999), 0u);
    EXPECT_EQ(GmItemOwnerOfAgent(50), kInv);
    EXPECT_EQ(GmItemOwnerOfAgent(60), kHeroInv);
    EXPECT_EQ(GmItemOwnerOfAgent(61), 0u);
    EXPECT_DEATH(GmItemAgentOfOwner(0), "");
}

TEST_F(GmItemGamePeerTest, EquipAndUnequipByWhoseAgentItIs) {
    GmItemEquip(0x11, 50);
    GmItemEquip(0x11, 60);
    GmItemUnequip(50, 4, 0, 3);                // bag 0 is bag id 0x500
    GmItemUnequip(60, 0, GM_ITEM_BAG_ANY, 0);  // the server chooses: bag id 0
    GmItemUnequip(50, 4, 5, 1);                // no bag 5: bag id 0
    // Moving an equipped item unequips it: the hero's weapon to bag 0 slot 2.
    GmItemMove(0x51, 1, 0, 2);
    ToPeer();
    const std::vector<std::vector<uint32_t>> expect = {
        {55, 0x11},        {56, 60, 0x11}, {86, 4, 0x500, 3},
        {87, 60, 0, 0, 0}, {86, 4, 0, 1},  {87, 60, 0, 0x500, 2},
    };
    ASSERT_EQ(peer.server.received.size(), expect.size());
    for (size_t m = 0; m < expect.size(); ++m)
        EXPECT_EQ(Words(m, 0, expect[m].size()), expect[m]) << "message " << m;
    EXPECT_DEATH(GmItemEquip(0x11, 77), "");
}

class GmItemMovePeerTest : public svcpeer::CSvcPeerTest {
protected:
    void SetUp() override {
        CharCliInit();
        svcpeer::CSvcPeerTest::SetUp();
        pSetUpOwners();
    }
    void ShutdownClients() override {
        svcpeer::CSvcPeerTest::ShutdownClients();
        CharCliShutdown();
    }
};

TEST_F(GmItemMovePeerTest, MovesBySortOfItemAndCount) {
    GmItemMove(0x41, 1, 0, 3);  // a bag that holds an item: nothing
    GmItemMove(0x42, 1, 0, 3);  // an empty bag: slot + 1
    GmItemMove(0x11, 5, 1, 2);  // the whole stack
    GmItemMove(0x11, 2, 1, 3);  // part of it
    GmItemMove(0x11, 5, 0, 0);  // onto its own bag: nothing
    GmItemMove(0x11, 9, 1, 1);  // more than the stack: nothing
    ToPeer();
    ExpectWords({{131, 0x42, 0x500, 4}, {120, 0x11, 0x501, 2}, {123, 0x11, 2, 0x501, 3}});
    EXPECT_EQ(server.received.size(), 3u);
    EXPECT_DEATH(GmItemMove(0x11, 0, 1, 1), "");
    EXPECT_DEATH(GmItemMove(0x11, 1, 16, 1), "");
}

}  // namespace

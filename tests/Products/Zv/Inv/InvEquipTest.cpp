// The equipment pane and its visibility toggles: the options of the flag
// byte, the request a choice sends, the slots' flags and the equip requests.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "InvWorldFixture.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Inv/InvEquip.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "client/game/CharMsg.h"

namespace {

TEST(InvVisibilityTest, OptionsOfTheFlagByte) {
    const struct {
        uint32_t kind, flags8, option;
    } cases[] = {
        {0, 0x03, 0},
        {0, 0x00, 6},
        {0, 0x02, 5},
        {0, 0x01, 2},
        {1, 0x0c, 0},
        {1, 0x04, 2},
        {1, 0x08, 4},
        {1, 0x00, 3},
        {2, 0x30, 1},
        {2, 0x20, 4},
        {3, 0xc0, 1},
        {3, 0x40, 2},
        // Bits of other pieces do not change a piece's option.
        {0, 0xFC, 6},
        {1, 0xF3, 3},
        {0, 0x0F, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvVisibilityOption(c.kind, c.flags8), c.option)
            << c.kind << " " << std::hex << c.flags8;
}

TEST(InvVisibilityTest, BitsAndIconsOfOptions) {
    EXPECT_EQ(InvVisibilityBits(0, 5), 0x02u);
    EXPECT_EQ(InvVisibilityBits(1, 4), 0x08u);
    EXPECT_EQ(InvVisibilityBits(3, 3), 0x00u);
    EXPECT_EQ(InvVisibilityBits(0, 4), 0xFFFFFFFFu);  // not an option of the cape
    // Groups: 0 and 1 -> 0, 2 -> 1, 4 and 5 -> 2, 3 and 6 -> 3; cell 2 x group (+1 when on).
    const struct {
        uint32_t option, part, cell;
    } cells[] = {{0, 5, 0}, {1, 4, 1}, {2, 5, 2}, {4, 4, 5}, {5, 5, 4}, {3, 5, 6}, {6, 4, 7}};
    for (const auto& c : cells) EXPECT_EQ(InvVisibilityIconCell(c.option, c.part), c.cell);
}

std::vector<std::vector<uintptr_t>>& pVisSent() {
    static std::vector<std::vector<uintptr_t>> s;
    return s;
}

class InvVisibilityToggleTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        pVisSent().clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) { pVisSent().emplace_back(w, w + n); });
    }
    void TearDown() override {
        CharMsgSetSender(nullptr);
        InvWorldTest::TearDown();
    }
    static void Choose(FrameId toggle, uint32_t option) {
        FrNotifyParent(FrGetChild(toggle, 0), UI_DROPMENU_NOTIFY_CHOSEN, option, 0);
    }
};

TEST_F(InvVisibilityToggleTest, AChoiceSendsTheMaskedBitsOnlyWhenItChanges) {
    CharCliSetFlags8(0x03 | 0x04);  // cape option 0, helm option 2
    const FrameId cape = Make(InvVisibilityStatus, 0, 24, 24, 0);
    const FrameId helm = Make(InvVisibilityStatus, 0, 24, 24, 1);
    Choose(cape, 0);  // already current
    EXPECT_TRUE(pVisSent().empty());
    Choose(cape, 5);
    Choose(helm, 3);
    ASSERT_EQ(pVisSent().size(), 2u);
    EXPECT_EQ(pVisSent()[0], (std::vector<uintptr_t>{93, 0x02, 0x03}));
    EXPECT_EQ(pVisSent()[1], (std::vector<uintptr_t>{93, 0x00, 0x0c}));
}

constexpr uint32_t kPaneInv = 0x720, kPaneHeroInv = 0x721, kPaneHero = 0x52;
constexpr uint32_t kPaneHelm = 0xA01, kPaneSword = 0xA02;

class InvEquipmentTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        ItCliInventorySet(kPaneInv, 1);
        InvWorldItem(kPaneHelm);
        InvWorldItem(kPaneSword);
        ItCliItemEquip(kPaneInv, kPaneHelm, 4, 0);  // equipped, hidden
        ItCliItemEquip(kPaneInv, kPaneSword, 0, 1);
        InvWorldHero(5, kPaneHero, kPaneHeroInv);
    }
    static FrameId Slot(FrameId pane, uint32_t s) {
        return FrGetChild(pane, INV_EQUIP_CHILD_FIRST_SLOT + s);
    }
};

TEST_F(InvEquipmentTest, SlotFlagsDimHiddenItemsAndLockHeroArmour) {
    EXPECT_EQ(InvEquipSlotFlags(4, kPaneHelm, 0, kInvOwnAgent), 0x8u);  // hidden: dimmed
    EXPECT_EQ(InvEquipSlotFlags(4, kPaneHelm, 1, kInvOwnAgent), 0x0u);
    EXPECT_EQ(InvEquipSlotFlags(0, kPaneSword, 1, kInvOwnAgent), 0x80u);
    EXPECT_EQ(InvEquipSlotFlags(2, 0, 0, kPaneHero), 0x100u);  // locked for a hero
    EXPECT_EQ(InvEquipSlotFlags(1, 0, 0, kPaneHero), 0x80u);   // weapons stay free
    EXPECT_EQ(InvEquipSlotFlags(8, 0, 0, kPaneHero), 0x100u);
    const uint32_t pictures[9] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
    for (uint32_t s = 0; s < 9; ++s) EXPECT_EQ(InvEquipPicture(s), pictures[s]) << s;
}

TEST_F(InvEquipmentTest, DropsOnSlotsAskToEquipAnythingButTheItemShown) {
    const FrameId pane = Make(InvEquipment, 0, 300, 300);
    FrSendMsg(pane, INV_EQUIP_MSG_AGENT, kInvOwnAgent, 0);
    FrNotifyParent(Slot(pane, 0), INV_SLOT_NOTIFY_EQUIP_DROP, kPaneSword, 0);  // already there
    EXPECT_TRUE(InvWorldEquips().empty());
    FrNotifyParent(Slot(pane, 4), INV_SLOT_NOTIFY_EQUIP_DROP, kPaneSword, 0);
    ASSERT_EQ(InvWorldEquips().size(), 1u);
    EXPECT_EQ(InvWorldEquips()[0], (std::vector<uint32_t>{kPaneSword, kInvOwnAgent}));
    // The pane answers the bag's question of the agent shown.
    uint32_t shown = 0;
    FrBroadcast(INV_EVENT_QUERY_AGENT, 0, reinterpret_cast<FrWord>(&shown));
    EXPECT_EQ(shown, kInvOwnAgent);
}

TEST_F(InvEquipmentTest, HeroesGetNoCostumesCapeGoldOrToggles) {
    const FrameId pane = Make(InvEquipment, 0, 300, 300);
    FrSendMsg(pane, INV_EQUIP_MSG_AGENT, kPaneHero, 0);
    for (uint32_t c : {1u, 10u, 11u, 13u, 15u, 17u, 18u, 19u, 20u})
        EXPECT_FALSE(FrIsEnabled(FrGetChild(pane, c))) << c;
    EXPECT_TRUE(FrIsEnabled(Slot(pane, 0)));
    FrSendMsg(pane, INV_EQUIP_MSG_AGENT, kInvOwnAgent, 0);
    for (uint32_t c : {1u, 10u, 11u, 13u, 15u, 18u, 19u, 20u})
        EXPECT_TRUE(FrIsEnabled(FrGetChild(pane, c))) << c;
    // No guild of status 20: the cape toggle stays off; no PvP button without flag 11.
    EXPECT_FALSE(FrIsEnabled(FrGetChild(pane, INV_EQUIP_CHILD_FIRST_VIS)));
    EXPECT_EQ(FrGetChild(pane, INV_EQUIP_CHILD_PVP), 0u);
}

// The equipment templates' storage menu sits in the pane as "SaveLoad", plain
// (style 1) for a character without flag 11.
TEST_F(InvEquipmentTest, TheStorageMenuIsChildSixteen) {
    const FrameId pane = Make(InvEquipment, 0, 300, 300);
    const FrameId menu = FrGetChild(pane, INV_EQUIP_CHILD_SAVE_LOAD);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(FrTestStyle(menu, 1));
    EXPECT_TRUE(FrHasTip(menu));
}

}  // namespace

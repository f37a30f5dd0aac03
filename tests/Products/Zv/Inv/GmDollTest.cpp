// The dolls: the easing spring, the look flags, the facing turn, the agent
// doll's drop answers and equip requests, and what the own doll is told.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "InvWorldFixture.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "client/game/ItemName.h"

namespace {

TEST(GmDollMathTest, SpringStepsMatchTheClosedForm) {
    // Values from an independent evaluation of the spring's formula (Python):
    // w = 2 / rate, x = w t, e = 1 / (1 + x + x^2/2 + x^3/6), ...
    const struct {
        float current, velocity, target, rate, t, nextCurrent, nextVelocity;
    } cases[] = {{1, 0, 0, 0.25f, 0.1f, 0.8162031f, -2.9020556f},
                 {-34, 2, -10, 0.5f, 0.05f, -33.498908f, 17.030568f},
                 {5, 0, 5, 0.25f, 0.3f, 5, 0}};
    for (const auto& c : cases) {
        float cur = c.current, vel = c.velocity;
        GmDollSpring(&cur, &vel, c.target, c.rate, c.t);
        EXPECT_NEAR(cur, c.nextCurrent, 1e-4f) << c.current;
        EXPECT_NEAR(vel, c.nextVelocity, 1e-3f) << c.current;
    }
}

TEST(GmDollMathTest, TheBackdropEasesWrapsAndPacksItsColour) {
    GmDollBackdrop b;
    // Immediate: the bytes in memory order become the channels at once;
    // alpha 1 gives 255 in the fourth byte.
    GmDollBackdropSetColor(&b, 0x80402010u, 1);
    EXPECT_EQ(GmDollBackdropColor(&b), 0xFF402010u);
    // Eased: nothing moves before a step; after 20 s the colour has arrived.
    GmDollBackdropSetColor(&b, 0x00C0A090u, 0);
    EXPECT_EQ(GmDollBackdropColor(&b), 0xFF402010u);
    for (int i = 0; i < 200; ++i) GmDollBackdropStep(&b, 0.1f);
    EXPECT_EQ(GmDollBackdropColor(&b), 0xFFC0A090u);
    // Channels are floored and kept in a byte; alpha 0.5 -> floor(127.5) = 127.
    b.colour[0] = 255.7f, b.colour[1] = -3, b.colour[2] = 12.9f, b.alpha = 0.5f;
    EXPECT_EQ(GmDollBackdropColor(&b), 0x7F0C00FFu);
    b.colour[0] = 300;
    EXPECT_EQ(GmDollBackdropColor(&b) & 0xFF, 0xFFu);
    // Time: 0.1 per second; 4095.95 + 0.1 x 1 s wraps to 0.05.
    b.time = 10;
    float offset = 0, scale = 0;
    GmDollBackdropLayer(&b, 0, &offset, &scale);
    EXPECT_FLOAT_EQ(offset, 4.0f);
    EXPECT_FLOAT_EQ(scale, 6.141414f);
    GmDollBackdropLayer(&b, 1, &offset, &scale);
    EXPECT_FLOAT_EQ(offset, -6.0f);
    EXPECT_FLOAT_EQ(scale, 3.878788f);
    b.time = 4095.95f;
    GmDollBackdropStep(&b, 1);
    EXPECT_NEAR(b.time, 0.05f, 1e-3f);
}

TEST(GmDollMathTest, EquipFlagsFollowTheLookFlags) {
    const struct {
        uint32_t flags, immediate, equip;
    } cases[] = {{0, 0, 0}, {0, 1, 2}, {2, 0, 1}, {2, 1, 3}, {4, 0, 4}, {8, 1, 10}, {14, 1, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(GmDollEquipFlags(c.flags, c.immediate), c.equip) << c.flags << " " << c.immediate;
}

TEST(GmDollMathTest, TheFacingTurnTakesTheNearerWay) {
    const float pi = 3.14159265f;
    const struct {
        float yaw, a, expected;
    } cases[] = {{0, 3, 3},
                 {0, -3.5f, -3.5f + 2 * pi},
                 {6, 0.5f, 0.5f + 2 * pi},
                 {-6, -0.5f, -0.5f - 2 * pi}};
    for (const auto& c : cases) EXPECT_NEAR(GmDollFaceYaw(c.yaw, c.a), c.expected, 1e-5f) << c.a;
}

TEST(GmDollMathTest, FocusRowsKeepTheirTable) {
    EXPECT_EQ(GmDollFocus(0).linkId, 36543u);
    EXPECT_TRUE(std::isinf(GmDollFocus(3).fov));
    EXPECT_FLOAT_EQ(GmDollFocus(5).eyeLift, -27.7f);
    EXPECT_EQ(GmDollFocus(1).faceLink, 1u);
    EXPECT_EQ(GmDollFocus(7).linkId, 1595533979u);
}

TEST(GmAgentDollTest, LookFlagsOfTheOwnCharacter) {
    // Each clear character flag adds its look bit; explorable maps with
    // 0x40000 and without 0x40000000 hide both costumes.
    const struct {
        uint32_t flags8, type, mapFlags, value;
    } cases[] = {
        {0x00, 0, 0, 15},         {0xAA, 0, 0, 0},        {0x02 | 0x08, 0, 0, 12},
        {0x55, 1, 0, 0},          {0x00, 1, 0, 15},       {0x55, 1, 0x40000, 12},
        {0x55, 1, 0x40040000, 0}, {0x04 ^ 0x55, 1, 0, 2}, {0x00, 2, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmAgentDollVisibility(c.flags8, c.type, c.mapFlags), c.value)
            << std::hex << c.flags8 << " " << c.type;
}

TEST(GmAgentDollTest, SlotMasks) {
    EXPECT_EQ(GmItemSlotIsWeapon(1), 1u);
    EXPECT_EQ(GmItemSlotIsWeapon(2), 1u);
    EXPECT_EQ(GmItemSlotIsWeapon(4), 0u);
    EXPECT_EQ(GmItemSlotLockedForHero(3), 0u);
    EXPECT_EQ(GmItemSlotLockedForHero(1u << 2), 1u);
    EXPECT_EQ(GmItemSlotLockedForHero(1u << 8), 1u);
}

constexpr uint32_t kDollInv = 0x700, kHeroInv = 0x701, kHeroAgent = 0x44;
constexpr uint32_t kTypeHelm = 20, kTypeSword = 21;
constexpr uint32_t kHelm = 0x901, kSword = 0x902, kLoose = 0x903;

class GmAgentDollDropTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        ItemNameSetTypeClass(kTypeHelm, 4);
        ItemNameSetTypeClass(kTypeSword, 0);
        ItCliInventorySet(kDollInv, 1);
        InvWorldItem(kHelm, kTypeHelm);
        InvWorldItem(kSword, kTypeSword);
        InvWorldItem(kLoose, 7);  // a type of no equip class
        InvWorldHero(3, kHeroAgent, kHeroInv);
    }
    void TearDown() override {
        ItemNameShutdown();
        InvWorldTest::TearDown();
    }
    static uint32_t Query(FrameId doll, uint32_t kind, uint32_t item) {
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, kind, &item, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(doll, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    }
    static void Drop(FrameId doll, uint32_t item) {
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, 5, &item, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(doll, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
    }
};

TEST_F(GmAgentDollDropTest, HeroesRefuseArmourOwnCharacterTakesIt) {
    const FrameId doll = Make(GmAgentDoll, 0x400, 100, 150);
    EXPECT_EQ(Query(doll, 5, kHelm), 0u);  // no agent shown yet
    FrSendMsg(doll, GM_AGENT_DOLL_SHOW, kInvOwnAgent, 0);
    EXPECT_EQ(Query(doll, 5, kHelm), 6u);
    EXPECT_EQ(Query(doll, 5, kSword), 6u);
    EXPECT_EQ(Query(doll, 5, kLoose), 0u);
    FrSendMsg(doll, GM_AGENT_DOLL_SHOW, kHeroAgent, 0);
    EXPECT_EQ(Query(doll, 5, kHelm), 0u);   // slot 4 is locked for heroes
    EXPECT_EQ(Query(doll, 5, kSword), 6u);  // the weapon slots stay free
    EXPECT_EQ(Query(doll, 3, kSword), 0u);  // carried gold is not the doll's
}

TEST_F(GmAgentDollDropTest, AnAcceptedDropAsksTheViewToEquip) {
    const FrameId doll = Make(GmAgentDoll, 0x400, 100, 150);
    FrSendMsg(doll, GM_AGENT_DOLL_SHOW, kHeroAgent, 0);
    Drop(doll, kHelm);   // refused: nothing is asked
    Drop(doll, kLoose);  // cannot be equipped
    Drop(doll, kSword);
    ASSERT_EQ(InvWorldEquips().size(), 1u);
    EXPECT_EQ(InvWorldEquips()[0], (std::vector<uint32_t>{kSword, kHeroAgent}));
}

TEST_F(GmAgentDollDropTest, ShowingNoAgentHidesTheDoll) {
    const FrameId doll = Make(GmAgentDoll, 0x400, 100, 150);
    const FrameId inner = FrGetChild(doll, 1);
    ASSERT_NE(inner, 0u);
    EXPECT_FALSE(FrIsShown(inner));
    FrSendMsg(doll, GM_AGENT_DOLL_SHOW, kInvOwnAgent, 0);
    EXPECT_TRUE(FrIsShown(inner));
    FrSendMsg(doll, GM_AGENT_DOLL_SHOW, 0, 0);
    EXPECT_FALSE(FrIsShown(inner));
}

// Style 0x800 puts the framed border behind the doll as child 0; it takes no mouse input.
TEST_F(GmAgentDollDropTest, TheBackgroundStyleAddsAFramedBackground) {
    const FrameId framed = Make(GmAgentDoll, 0x400 | GM_AGENT_DOLL_STYLE_BACKGROUND, 100, 150);
    const FrameId background = FrGetChild(framed, 0);
    ASSERT_NE(background, 0u);
    EXPECT_TRUE(FrHasHandler(background, UiCtlBorder));
    const FrameId plain = Make(GmAgentDoll, 0x400, 100, 150);
    EXPECT_EQ(FrGetChild(plain, 0), 0u);
}

// Style 0x1000 gives the doll a tip naming the agent; showing no agent, or a
// name that is not a sound text, leaves none.
TEST_F(GmAgentDollDropTest, TheTipStyleNamesTheAgent) {
    const FrameId tipped = Make(GmAgentDoll, 0x400 | GM_AGENT_DOLL_STYLE_TIP, 100, 150);
    const FrameId inner = FrGetChild(tipped, 1);
    ASSERT_NE(inner, 0u);
    FrSendMsg(tipped, GM_AGENT_DOLL_SHOW, kInvOwnAgent, 0);
    EXPECT_TRUE(FrHasTip(inner));
    FrTipHover(inner);
    EXPECT_NE(FrTipGetFrame(), 0u);
    FrTipHover(0);
    FrSendMsg(tipped, GM_AGENT_DOLL_SHOW, 0, 0);
    EXPECT_FALSE(FrHasTip(inner));
    // A control word (1-9) in a name from the server breaks the encoded text.
    CharCliPlayerSet(kInvPlayer, kInvOwnAgent, u"O\x0002wn");
    FrSendMsg(tipped, GM_AGENT_DOLL_SHOW, kInvOwnAgent, 0);
    EXPECT_FALSE(FrHasTip(inner));
    const FrameId plain = Make(GmAgentDoll, 0x400, 100, 150);
    FrSendMsg(plain, GM_AGENT_DOLL_SHOW, kHeroAgent, 0);
    EXPECT_FALSE(FrHasTip(FrGetChild(plain, 1)));
}

}  // namespace

// The skill picture's requirement icons: the kind, target and weapon indexes
// a skill's row gives against the target and the equipped weapon, where the
// icons go over the picture, and the picture tracking its agent's main hand.
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Time.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

// Skill rows: {id, type word 3, target bits word 5, weapon bits word 9, special byte 48}.
struct ReqSkillDef {
    uint32_t id, type, target, weapon, special;
};
constexpr ReqSkillDef kReqSkills[] = {
    {1, 4, 0, 0, 0},     {2, 6, 0, 0, 0},     {3, 25, 0, 0, 0},    {4, 9, 0, 0, 0},
    {5, 4, 0, 0, 1},     {6, 4, 0, 0, 2},     {7, 4, 0, 0, 3},     {10, 0, 2, 0, 0},
    {11, 0, 4, 0, 0},    {12, 0, 1, 0, 0},    {13, 0, 8, 0, 0},    {14, 0, 16, 0, 0},
    {15, 0, 6, 0, 0},    {20, 0, 0, 0x02, 0}, {21, 0, 0, 0xB9, 0}, {22, 0, 0, 0x46, 0},
    {23, 0, 0, 0x04, 0}, {24, 0, 0, 0x80, 0}, {25, 0, 0, 0x20, 0}, {26, 0, 1, 0x01, 0},
};

void pLoadReqSkills() {
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    for (const ReqSkillDef& d : kReqSkills) {
        skills.words[d.id * 40 + 3] = d.type;
        skills.words[d.id * 40 + 5] = d.target;
        skills.words[d.id * 40 + 9] = d.weapon;
        skills.words[d.id * 40 + 12] = d.special;     // byte 48
        skills.words[d.id * 40 + 35] = 80000 + d.id;  // the picture file
    }
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
}

constexpr uint32_t kTrack = GM_SK_IMAGE_TRACK_REQUIREMENTS;

TEST(GmCtlSkImageReq, KindIconBySpecialByteThenType) {
    pLoadReqSkills();
    // Special byte 1 → 1, 2 → 2, 3 → 0; else type 4 → 4, 6 → 3, 25 → 5, other → 6.
    const uint32_t cases[][2] = {{0, 6}, {1, 4}, {2, 3}, {3, 5}, {4, 6}, {5, 1}, {6, 2}, {7, 0}};
    for (const auto& c : cases) EXPECT_EQ(GmCtlSkImageKindIndex(c[0]), c[1]) << c[0];
    ConstTableReset();
}

TEST(GmCtlSkImageReq, TargetAndWeaponAgainstTheWorld) {
    pLoadReqSkills();
    // A hostile target of class 1 with state flag 0x80; the controlled agent
    // holds a bow (item type 5, weapon bit 0x02).
    const GmSkImageReqWorld hostile{true, true, 1, 0x80, false, 5};
    GmSkImageReqWorld friendly = hostile;
    friendly.targetHostile = false;
    GmSkImageReqWorld other = hostile;
    other.controlled = false;
    GmSkImageReqWorld axe = hostile;
    axe.weaponType = 2;
    GmSkImageReqWorld observer = hostile;
    observer.weaponType = 0;
    observer.observing = true;
    GmSkImageReqWorld unarmed = hostile;
    unarmed.weaponType = 0;
    struct Case {
        uint32_t skill, style;
        const GmSkImageReqWorld* world;
        uint32_t target, weapon, unmet;
    };
    const Case cases[] = {
        // Target bit 2 wants class 1: met, so tracking hides the icon; without
        // tracking the icon stays and nothing is unmet.
        {10, kTrack, &hostile, 6, 9, 0},
        {10, 0, &hostile, 1, 9, 0},
        // A friendly target satisfies nothing.
        {10, kTrack, &friendly, 1, 9, 1},
        // Bit 4 wants class 2, bit 1 class 3: unmet against class 1.
        {11, kTrack, &hostile, 2, 9, 1},
        {12, kTrack, &hostile, 0, 9, 1},
        // Bit 8 wants flag 0x80 (met), bit 16 flag 0x800 (unmet).
        {13, kTrack, &hostile, 6, 9, 0},
        {14, kTrack, &hostile, 4, 9, 1},
        // Bits 2 and 4: bit 2 names the icon, bit 4 stays unmet.
        {15, kTrack, &hostile, 1, 9, 1},
        // Another agent than the controlled one has no target requirement.
        {11, kTrack, &other, 6, 9, 0},
        // A bow skill: the bow meets it, an axe or bare hands do not; an
        // observer never misses a weapon.
        {20, kTrack, &hostile, 6, 9, 0},
        {20, kTrack, &axe, 6, 1, 1},
        {20, kTrack, &unarmed, 6, 1, 1},
        {20, kTrack, &observer, 6, 9, 0},
        {20, 0, &axe, 6, 9, 0},
        // Combined masks: 0xB9 → 4 (axe bit 0x01 within it), 0x46 → 5 (bow within it).
        {21, kTrack, &axe, 6, 9, 0},
        {21, kTrack, &hostile, 6, 4, 1},
        {22, kTrack, &hostile, 6, 9, 0},
        {22, kTrack, &axe, 6, 5, 1},
        // 0x04 alone is no weapon icon and never unmet.
        {23, kTrack, &unarmed, 6, 9, 0},
        {24, kTrack, &axe, 6, 8, 1},
        {25, kTrack, &axe, 6, 6, 1},
        // Both unmet: the target bit 1 wants class 3, the axe skill meets
        // nothing with a bow.
        {26, kTrack, &hostile, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const GmSkImageReq r = GmCtlSkImageRequirements(c.skill, 9, c.style, *c.world);
        EXPECT_EQ(r.target, c.target) << c.skill << " style " << c.style;
        EXPECT_EQ(r.weapon, c.weapon) << c.skill << " style " << c.style;
        EXPECT_EQ(r.unmet, c.unmet) << c.skill << " style " << c.style;
    }
    // Without an agent only the kind is there.
    const GmSkImageReq none = GmCtlSkImageRequirements(20, 0, kTrack, axe);
    EXPECT_EQ(none.weapon, 9u);
    EXPECT_EQ(none.unmet, 0u);
    ConstTableReset();
}

TEST(GmSkEffectRequirements, IconPlacesOverAFiftySixUnitPicture) {
    const float rect[4] = {0, 0, 56, 56};
    GmSkReqDraw d[3];
    // Kind 0 (image 3) in the top right 32 units; target 1 (image 0) in the
    // top left 32 units; the unmet cover over everything first, on layer 0.
    ASSERT_EQ(GmSkEffectRequirementDraws(0, 1, 9, 1, rect, d), 3u);
    EXPECT_EQ(d[0].sheet, GM_SK_REQ_SHEET_COVER);
    EXPECT_EQ(d[0].layer, 0u);
    EXPECT_EQ(d[1].sheet, GM_SK_REQ_SHEET_KIND);
    EXPECT_EQ(d[1].image, 3u);
    EXPECT_EQ(d[1].layer, 5u);
    const float kindRect[4] = {24, 24, 56, 56}, targetRect[4] = {0, 24, 32, 56};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d[1].rect[i], kindRect[i]) << i;
    EXPECT_EQ(d[2].sheet, GM_SK_REQ_SHEET_TARGET);
    EXPECT_EQ(d[2].image, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d[2].rect[i], targetRect[i]) << i;
    // A weapon (1 → image 0) takes the left strip 21 wide from the top to 8
    // below the bottom, and the target icon is not drawn.
    ASSERT_EQ(GmSkEffectRequirementDraws(6, 1, 1, 0, rect, d), 1u);
    EXPECT_EQ(d[0].sheet, GM_SK_REQ_SHEET_WEAPON);
    EXPECT_EQ(d[0].image, 0u);
    const float strip[4] = {0, -8, 21, 56};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d[0].rect[i], strip[i]) << i;
    // Image tables: kind 5 → 5, weapon 8 → 1, target 4 → 4.
    ASSERT_EQ(GmSkEffectRequirementDraws(5, 6, 8, 0, rect, d), 2u);
    EXPECT_EQ(d[0].image, 5u);
    EXPECT_EQ(d[1].image, 1u);
    ASSERT_EQ(GmSkEffectRequirementDraws(6, 4, 9, 0, rect, d), 1u);
    EXPECT_EQ(d[0].image, 4u);
    EXPECT_DEATH(GmSkEffectRequirementDraws(6, 6, 10, 0, rect, d), "");
    const float empty[4] = {0, 0, 0, 56};
    EXPECT_DEATH(GmSkEffectRequirementDraws(1, 6, 9, 0, empty, d), "");
}

constexpr uint32_t kReqAgent = 9, kReqInventory = 77;

class GmSkImageReqFrameTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        m_gr.SetUpEngine();
        pLoadReqSkills();
        CharCliInit();
        CharCliSetControlled(kReqAgent, 1);
        GameSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        ItCliInventorySet(kReqInventory, 1);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        FrDestroyChildren(m_parent);
        ItCliShutdown();
        CharCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
        m_gr.TearDownEngine();
    }
    FrameId Picture(uint32_t style, uint32_t skill) {
        const FrameId f = FrCreate(m_parent, style, 50 + m_next++, GmCtlSkImageProc, 0, nullptr);
        FrSetPosition(f, {0, 0}, {56, 56});
        FrSendMsg(f, GM_SK_IMAGE_SKILL, skill, 0);
        FrSendMsg(f, GM_SK_IMAGE_AGENT, kReqAgent, 0);
        FrSendMsg(f, GM_SK_IMAGE_USABLE, 1, 0);
        return f;
    }
    static void Hold(uint32_t itemId, uint32_t type) {
        ItCliItemInfo i{};
        i.id = itemId;
        i.quantity = 1;
        i.complete = 1;
        i.typeWord = type;
        i.constIndex = ITEM_CONST_NONE;
        i.profession = ITEM_PROFESSION_NONE;
        i.material = ITEM_MATERIAL_NONE;
        ItCliItemSet(&i);
        ItCliItemEquip(kReqInventory, itemId, 0, 1);
    }
    static uint32_t Unmet(FrameId picture) {
        const FrameId req = FrGetChild(picture, GM_SK_EFFECT_REQUIREMENTS);
        if (!req) return 0xFFFFFFFFu;
        uint32_t unmet = 7;
        FrSendMsg(req, GM_SK_EFFECT_REQ_GET_UNMET, reinterpret_cast<FrWord>(&unmet), 0);
        return unmet;
    }
    struct Engine : GrTest {
        void SetUpEngine() { SetUp(); }
        void TearDownEngine() { TearDown(); }
        void TestBody() override {}
    } m_gr;
    uint32_t m_next = 0;
};

TEST_F(GmSkImageReqFrameTest, ATrackingPictureFollowsTheMainHand) {
    // A bow skill with bare hands: the weapon icon shows unmet and hides the ready mark.
    const FrameId tracking = Picture(kTrack | 128, 20);
    EXPECT_EQ(Unmet(tracking), 1u);
    EXPECT_EQ(FrGetChild(tracking, GM_SK_EFFECT_READY), 0u);
    // A bow in the main hand meets it: no icon is left and the ready mark shows.
    Hold(0x30, 5);
    EXPECT_EQ(FrGetChild(tracking, GM_SK_EFFECT_REQUIREMENTS), 0u);
    EXPECT_NE(FrGetChild(tracking, GM_SK_EFFECT_READY), 0u);
    // An axe does not.
    Hold(0x31, 2);
    EXPECT_EQ(Unmet(tracking), 1u);
    EXPECT_EQ(FrGetChild(tracking, GM_SK_EFFECT_READY), 0u);
    // Without tracking the picture shows only the kind, never a weapon.
    const FrameId plain = Picture(128, 20);
    EXPECT_EQ(FrGetChild(plain, GM_SK_EFFECT_REQUIREMENTS), 0u);
    const FrameId kinded = Picture(128, 1);
    EXPECT_EQ(Unmet(kinded), 0u);
    // A skill change to one without requirements removes the icons.
    FrSendMsg(tracking, GM_SK_IMAGE_SKILL, 4, 0);
    EXPECT_EQ(FrGetChild(tracking, GM_SK_EFFECT_REQUIREMENTS), 0u);
}

}  // namespace

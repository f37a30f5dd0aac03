// The skill bar on the real Direct3D 9 device under Wine's virtual display:
// eight slots of one agent's bar, each a skill picture drawn through the
// picture's own material (the picture premultiplied by its alpha, the border
// sheet laid over it by the sheet's alpha), a recharge clock half run over
// one of them, and the capture flash over another. Frames are read back at
// their end, before they are shown.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "ConstTableFixture.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmCtlSkListGroup.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/core/PrApi.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Gm/GmContext.h"

namespace {

class GmSkBarWineTest : public UiWineRootTest {
public:
    static uint32_t PixelUnits(float x, float y) { return Pixel(x, y); }
    static std::vector<uint8_t> Solid(uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    }
};
constexpr uint32_t kAgent = 7;
constexpr uint32_t kSkillA = 10, kSkillB = 11;
constexpr uint32_t kFileA = 70010, kFileB = 70011;
// Picture A is half transparent, picture B opaque (0xAARRGGBB).
constexpr uint32_t kPictureA = 0x80C86428u, kPictureB = 0xFF3CC878u;
// The capture flash's texture: its squares add it to what lies below.
constexpr uint32_t kFlashFile = 85012, kFlash = 0xFF000028u;

uint32_t pWatcherProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        GmSkBarWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

int pChannel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Whether a read-back colour (0xRRGGBB) is within tolerance of r, g, b.
::testing::AssertionResult pNear(uint32_t got, int r, int g, int b, int tolerance = 8) {
    const int gr = pChannel(got, 16), gg = pChannel(got, 8), gb = pChannel(got, 0);
    if (std::abs(gr - r) <= tolerance && std::abs(gg - g) <= tolerance &&
        std::abs(gb - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << gr << "," << gg << "," << gb << " want " << r << "," << g << "," << b;
}

class CBar {
public:
    // The game rules' skill rows, the agent's bar (A in every slot but 1, B
    // in slot 1), and the bar over the bottom of the screen, one row of eight.
    void Open(FrameId root, uint32_t weaponBitsB = 0) {
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        skills.words[kSkillA * 40 + 35] = kFileA;
        skills.words[kSkillB * 40 + 35] = kFileB;
        skills.words[kSkillB * 40 + 9] = weaponBitsB;
        const std::vector<uint8_t> file = MakeTableFile({skills});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        // The character client's reports reach the frames as the program sends them.
        GameSetBroadcast(ZvGameBroadcast);
        CharCliSkillbarCreate(kAgent);
        for (uint32_t slot = 0; slot < 8; ++slot) {
            const CharCliSkillSlot s{0, 0, 0, slot == 1 ? kSkillB : kSkillA, slot == 1 ? 0 : slot};
            CharCliSkillbarFill(kAgent, slot, &s);
        }
        const FrSize screen = FrRectGetScreen();
        cell = screen.width / 8;
        bar = FrCreate(root, 0, 100, GmSkBarProc, 0, u"SkillBar");
        ASSERT_NE(bar, 0u);
        FrSetPosition(bar, {0, 0}, {screen.width, cell});
        FrSendMsg(bar, GM_SK_BAR_SET_AGENT, kAgent, 0);
    }
    void Close() {
        if (bar) FrDestroy(bar);
        CharCliShutdown();
        ConstTableReset();
    }
    // The picture of a slot.
    FrameId Image(uint32_t slot) const {
        return FrGetChild(FrGetChild(bar, slot), GM_SK_BAR_SLOT_IMAGE);
    }
    // The read-back colour at a point of a slot in fractions of its cell.
    uint32_t At(uint32_t slot, float fx, float fy) const {
        return GmSkBarWineTest::PixelUnits((float(slot) + fx) * cell, fy * cell);
    }

    FrameId bar = 0;
    float cell = 0;
};

// The border sheet: 256 x 256 texels of which the test draws cell 0 (the
// neutral border of a picture without the kind look): an opaque white edge
// four texels wide, clear inside; the rest of the sheet clear.
std::vector<uint8_t> pBorderSheet() {
    constexpr uint32_t n = 256;
    std::vector<uint8_t> f(18 + n * n * 4, 0);
    f[2] = 2;
    f[12] = 0, f[13] = 1, f[14] = 0, f[15] = 1;  // 256 x 256
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t y = 0; y < 56; ++y)
        for (uint32_t x = 0; x < 56; ++x) {
            if (x >= 4 && y >= 4 && x < 52 && y < 52) continue;
            uint8_t* p = &f[18 + (y * n + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    return f;
}

std::vector<std::pair<FileId, std::vector<uint8_t>>> pFiles() {
    auto solid = GmSkBarWineTest::Solid;
    return {{FileId(kFileA), solid(kPictureA)},
            {FileId(kFileB), solid(kPictureB)},
            {FileId(GM_SK_IMAGE_DEFAULT_FILE), solid(0xFF000000u)},
            {FileId(GM_SK_IMAGE_BORDER_FILE), pBorderSheet()},
            {FileId(kFlashFile), solid(kFlash)}};
}

TEST_F(GmSkBarWineTest, SlotsShowTheirPicturesAndTheRechargeClockCoversWhatIsLeft) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};  // the watcher reads every frame
    ASSERT_NO_FATAL_FAILURE(Start(h, pFiles()));
    const FrameId watcher = FrCreate(m_root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    CBar b;
    ASSERT_NO_FATAL_FAILURE(b.Open(m_root));
    // Slot 1's skill recharges for 50 more seconds of 100: half the turn is left.
    CharCliSkillbarOnRecharge(kAgent, kSkillB, 0, 50.0f, 100.0f);
    for (uint32_t i = 0; i < 20; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);

    // Picture A: colour x alpha (0x80 / 255) over the screen, the model opaque:
    // (200, 100, 40) x 128 / 255.
    const int ar = 200 * 128 / 255, ag = 100 * 128 / 255, ab = 40 * 128 / 255;
    for (uint32_t slot : {0u, 2u, 7u})
        EXPECT_TRUE(pNear(b.At(slot, 0.5f, 0.5f), ar, ag, ab)) << slot;
    // The border sheet's opaque white edge lies over the picture's edge.
    EXPECT_TRUE(pNear(b.At(0, 0.02f, 0.5f), 255, 255, 255, 24));
    EXPECT_TRUE(pNear(b.At(0, 0.5f, 0.98f), 255, 255, 255, 24));
    // Picture B, opaque: its right half is ready again, the left half lies under
    // the clock's black at alpha 160: c x (255 - 160) / 255.
    EXPECT_TRUE(pNear(b.At(1, 0.75f, 0.5f), 60, 200, 120));
    EXPECT_TRUE(pNear(b.At(1, 0.25f, 0.5f), 60 * 95 / 255, 200 * 95 / 255, 120 * 95 / 255));
    EXPECT_TRUE(pNear(b.At(1, 0.25f, 0.8f), 60 * 95 / 255, 200 * 95 / 255, 120 * 95 / 255));

    // The clock ends with the recharge: the whole picture shows again.
    CharCliSkillbarOnRecharge(kAgent, kSkillB, 0, 0.0f, 100.0f);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    EXPECT_TRUE(pNear(b.At(1, 0.25f, 0.5f), 60, 200, 120));
    EXPECT_EQ(FrGetChild(b.Image(1), GM_SK_EFFECT_CLOCK), 0u);

    b.Close();
    FrDestroy(watcher);
}

TEST_F(GmSkBarWineTest, TheCaptureFlashCoversThePictureForThreeSeconds) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, pFiles()));
    const FrameId watcher = FrCreate(m_root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    CBar b;
    ASSERT_NO_FATAL_FAILURE(b.Open(m_root));
    FrSendMsg(b.Image(1), GM_SK_IMAGE_CAPTURE, 0, 0);
    ASSERT_NE(FrGetChild(b.Image(1), 2), 0u);
    // 1.44 s in (90 frames of 16 ms, t = 0.48) the fade is full and the
    // squares add their texture's blue (40) at full colour. All three cover
    // the centre of slot 1: 120 + 3 x 40. Only square 2 reaches the centre of
    // slot 0, one cell away: its half side is 0.8 x 1.14 cells and it has
    // turned by about 45 degrees, so it reaches 0.91 x 1.41 cells along the
    // bar; squares 0 and 1 (half side 0.71) reach at most 0.71 x (|cos| +
    // |sin|) of their turns (pi t and -1.885 t), below 1. So 20 + 40 there.
    for (uint32_t i = 0; i < 90; ++i) DrawFrame();
    EXPECT_TRUE(pNear(b.At(1, 0.5f, 0.5f), 60, 200, 240));
    EXPECT_TRUE(pNear(b.At(0, 0.5f, 0.5f), 200 * 128 / 255, 100 * 128 / 255, 40 * 128 / 255 + 40));
    // Slot 3, two cells away, lies beyond every square.
    EXPECT_TRUE(pNear(b.At(3, 0.5f, 0.5f), 200 * 128 / 255, 100 * 128 / 255, 40 * 128 / 255));
    // Past three seconds the flash has ended its frame and the picture shows.
    for (uint32_t i = 0; i < 110; ++i) DrawFrame();
    EXPECT_EQ(FrGetChild(b.Image(1), 2), 0u);
    EXPECT_TRUE(pNear(b.At(1, 0.5f, 0.5f), 60, 200, 120));

    b.Close();
    FrDestroy(watcher);
}

// The controlled character's bow skill (weapon bits 0x02) in slot 1 with
// nothing in the main hand: the unmet cover lies over the picture and the
// bow's strip along its left edge; a bow in the main hand takes both away.
TEST_F(GmSkBarWineTest, AnUnmetWeaponRequirementCoversThePictureUntilTheWeaponIsHeld) {
    constexpr uint32_t kCoverFile = 158162, kWeaponFile = 158160, kInventory = 3, kBow = 0x51;
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    auto files = pFiles();
    files.push_back({FileId(kCoverFile), Solid(0xFFF01010u)});
    files.push_back({FileId(kWeaponFile), Solid(0xFF1010F0u)});
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrameId watcher = FrCreate(m_root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    CharCliInit();
    CharCliSetControlled(kAgent, 1);
    GameSetBroadcast(ZvGameBroadcast);
    ItCliInventorySet(kInventory, 1);
    CBar b;
    ASSERT_NO_FATAL_FAILURE(b.Open(m_root, 0x02));
    for (uint32_t i = 0; i < 20; ++i) DrawFrame();
    ASSERT_NE(FrGetChild(b.Image(1), GM_SK_EFFECT_REQUIREMENTS), 0u);
    EXPECT_EQ(FrGetChild(b.Image(0), GM_SK_EFFECT_REQUIREMENTS), 0u);
    // Picture B is (60, 200, 120): the opaque cover (240, 16, 16) and, on top,
    // the opaque strip (16, 16, 240, through the strip sheet's DXT5 packing)
    // stand over it; slot 0's picture is left alone.
    EXPECT_TRUE(pNear(b.At(1, 0.75f, 0.5f), 240, 16, 16, 10));
    EXPECT_TRUE(pNear(b.At(1, 0.15f, 0.5f), 16, 16, 240, 10));
    EXPECT_TRUE(pNear(b.At(0, 0.5f, 0.5f), 200 * 128 / 255, 100 * 128 / 255, 40 * 128 / 255));

    // A bow (item type 5) in the main hand.
    ItCliItemInfo bow{};
    bow.id = kBow;
    bow.quantity = 1;
    bow.complete = 1;
    bow.typeWord = 5;
    bow.constIndex = ITEM_CONST_NONE;
    bow.profession = ITEM_PROFESSION_NONE;
    bow.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&bow);
    ItCliItemEquip(kInventory, kBow, 0, 1);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    EXPECT_EQ(FrGetChild(b.Image(1), GM_SK_EFFECT_REQUIREMENTS), 0u);
    EXPECT_TRUE(pNear(b.At(1, 0.75f, 0.5f), 60, 200, 120));
    EXPECT_TRUE(pNear(b.At(1, 0.15f, 0.5f), 60, 200, 120));

    b.Close();
    ItCliShutdown();
    GameSetBroadcast(nullptr);
    FrDestroy(watcher);
}

// The deck builder over the same pictures: the character's learned skill B
// stands in the list as a large icon; dragged with the mouse onto slot 1 of
// the builder's bar (which holds A), the slot shows picture B.
FrPoint pCentre(FrameId f) {
    FrSize size{};
    FrGetGeometry(f, nullptr, &size, nullptr, nullptr);
    return FrMapPoint(f, {size.width / 2, size.height / 2}, 0);
}

void pMouse(void (*on)(const FrMouseEvent*), FrPoint at, uint32_t held) {
    const FrSize screen = FrRectGetScreen();
    const FrMouseEvent e{0, 0, at.x / screen.width, at.y / screen.height, held, 0};
    on(&e);
}

TEST_F(GmSkBarWineTest, TheDeckBuilderDragsASkillOntoTheBar) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, pFiles()));
    const FrameId watcher = FrCreate(m_root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    // The program's controls (the groups' toggle buttons among them).
    ZvUiInstall();
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    for (uint32_t s : {kSkillA, kSkillB}) {
        skills.words[s * 40 + 35] = s == kSkillA ? kFileA : kFileB;
        skills.words[s * 40 + 10] = (51u << 8) | (48u << 16);  // no attribute, no title
    }
    const std::vector<uint8_t> table = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    GameSetBroadcast(ZvGameBroadcast);
    // The controlled character in an outpost: A in every slot, B learned.
    MsCliInstance inst{};
    inst.type = 0;
    inst.mapId = 10;
    MsCliSetInstance(&inst);
    CharCliSetInstanceType(0);
    CharCliSetControlled(kAgent, 3);
    CharCliSkillbarCreate(kAgent);
    for (uint32_t slot = 0; slot < 8; ++slot) {
        const CharCliSkillSlot s{0, 0, 0, kSkillA, slot};
        CharCliSkillbarFill(kAgent, slot, &s);
    }
    CharCliSkillSetUnlocked(kSkillA, 8);
    CharCliSkillSetUnlocked(kSkillB, 1);
    GmContextCreate();
    PrSetFlag(12, 1);
    PrSetNumber(18, GM_SKLIST_VIEW_LARGE);
    const FrameId deck = FrCreate(m_root, 0x20, 27, GmDeckBuilder, 0, u"DeckBuilder");
    ASSERT_NE(deck, 0u);
    FrSetPosition(deck, {0, 0}, FrRectGetScreen());
    for (uint32_t i = 0; i < 10; ++i) DrawFrame();

    const FrameId pane = FrGetChild(deck, GM_DECK_CHILD_PANE);
    const FrameId bar = FrGetChild(pane, GM_DECK_PANE_BAR);
    const FrameId list = FrGetChild(pane, GM_DECK_PANE_LIST);
    const FrameId group = CtlQuery69W(GmCtlSkListGetGroups(list), 51);
    ASSERT_NE(group, 0u);
    const FrameId entry = CtlQuery69W(FrGetChild(group, GM_SKLIST_GROUP_ENTRIES), kSkillB);
    ASSERT_NE(entry, 0u);
    const FrameId slot1 = FrGetChild(bar, 1);
    const FrPoint from = pCentre(entry), to = pCentre(slot1);
    // Slot 1 shows picture A (half transparent) before the drop.
    const int ar = 200 * 128 / 255, ag = 100 * 128 / 255, ab = 40 * 128 / 255;
    EXPECT_TRUE(pNear(PixelUnits(to.x, to.y), ar, ag, ab));
    // The entry's own picture B shows in the list.
    EXPECT_TRUE(pNear(PixelUnits(from.x, from.y), 60, 200, 120, 24));

    pMouse(FrMouseOnMove, from, 0);
    pMouse(FrMouseOnDown, from, 1);
    DrawFrame();
    pMouse(FrMouseOnMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, 1);
    DrawFrame();
    pMouse(FrMouseOnMove, to, 1);
    DrawFrame();
    pMouse(FrMouseOnUp, to, 0);
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();

    uint32_t skill = 0, word = 0;
    CharCliSkillbarGetSlotTiming(kAgent, 1, &skill, &word);
    EXPECT_EQ(skill, kSkillB);
    EXPECT_TRUE(pNear(PixelUnits(to.x, to.y), 60, 200, 120));
    // Slot 0 keeps its A.
    EXPECT_TRUE(pNear(PixelUnits(pCentre(FrGetChild(bar, 0)).x, to.y), ar, ag, ab));

    FrDestroy(deck);
    GmContextDestroy();
    CharCliShutdown();
    MsCliShutdown();
    ConstTableReset();
    FrDestroy(watcher);
}

}  // namespace

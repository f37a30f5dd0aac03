// The dye window: its slots' mix and status, the stack rule across slots,
// the preview's target, and the dye request Apply sends (game message 112).
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/GmDye.h"
#include "Products/Zv/Win/GmDyeWindow.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Opens the dye window over a small fake inventory, drops items on its slots and checks whether
// Apply is enabled. The fixture installs a message sender that records what would go to the
// server, so pressing Apply is judged by the captured words and item ids. Inventory, bag and items
// have to exist before the window opens, since it receives only item ids. The last test is
// separate and checks a plain lookup of camera presets.
constexpr uint32_t kDyeWinInv = 0x760, kDyeAgent = 0x35;
constexpr uint32_t kDyeRed = 0xB01, kDyeBlue = 0xB02, kDyeMixed = 0xB03, kDyePair = 0xB04;
constexpr uint32_t kDyeTarget = 0xB10;
constexpr uint32_t kDyeTypeDye = 10, kDyeTypeChest = 22;

// The ids get their own copy because the sent words hold only a pointer to them, and the tests
// look after the send has returned.
struct DyeSent {
    std::vector<uintptr_t> words;
    std::vector<uint32_t> ids;
};
// A function-local static lets the sender lambda reach the list without a capture.
std::vector<DyeSent>& pDyeSent() {
    static std::vector<DyeSent> s;
    return s;
}

void pDyeItem(uint32_t id, uint32_t type, uint32_t colours, uint32_t quantity = 1) {
    // The item info points at its modifier, so the modifier needs storage that outlives this call.
    // The low four bits of the id pick both the modifier entry and the bag slot: 0xB01 uses 1 and
    // 0xB10 uses 0. A new test item needs a low digit that is not taken, or it overwrites another
    // item's colours.
    static ItCliModifier modifiers[16];
    ItCliModifier& m = modifiers[id & 0xF];
    m = ItCliModifier{590, static_cast<int32_t>(colours)};
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = static_cast<uint8_t>(type);
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    // Zero colours means no modifier at all, which is how the chest used as target is built.
    i.modifierCount = colours ? 1 : 0;
    i.modifiers = colours ? &m : nullptr;
    ItCliItemSet(&i);
    ItCliItemPlace(kDyeWinInv, id, 0, id & 0xF);
}

class GmDyeWindowTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        pDyeSent().clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) {
            DyeSent s{std::vector<uintptr_t>(w, w + n), {}};
            // The request is {112, target, count, pointer to 32-bit ids}. Words 2 and 3 are read
            // only after the length and the message number match, so other messages are recorded
            // with an empty id list.
            if (n == 4 && w[0] == 112) {
                const auto* ids = reinterpret_cast<const uint32_t*>(w[3]);
                s.ids.assign(ids, ids + w[2]);
            }
            pDyeSent().push_back(s);
        });
        CharCliSetControlled(kDyeAgent, 3);
        ItCliInventorySet(kDyeWinInv, 1);
        ItCliBagSet(kDyeWinInv, 0, 0x600, 0x50, 20);
        ItemNameSetTypeClass(kDyeTypeChest, 2);
        pDyeItem(kDyeRed, kDyeTypeDye, 0x3);
        pDyeItem(kDyeBlue, kDyeTypeDye, 0x7);
        pDyeItem(kDyeMixed, kDyeTypeDye, 0x21);
        pDyeItem(kDyePair, kDyeTypeDye, 0x5, 2);  // a stack of two
        pDyeItem(kDyeTarget, kDyeTypeChest, 0);
    }
    void TearDown() override {
        // The base fixture is torn down while the item and character clients still hold their
        // data; only then are those shut down.
        ControlTest::TearDown();
        ItemNameShutdown();
        ItCliShutdown();
        CharCliShutdown();
        CharMsgSetSender(nullptr);
        TextReleaseTempBuffers();
        // The earlier context becomes current again before this one is destroyed, so the current
        // pointer never refers to a destroyed context.
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    FrameId Open(uint32_t dye, uint32_t target) {
        // A zero in either word opens the window without that dye or target. The array lives only
        // until Open returns.
        const uint32_t items[2] = {dye, target};
        return Make(GmDye, 0, 400, 600, reinterpret_cast<FrWord>(items));
    }
    static void Put(FrameId w, uint32_t slot, uint32_t item) {
        // The drag message carries the addresses of these locals. The answer is not returned, so a
        // test sees the effect of a drop only through Apply or the sent ids.
        uint32_t answer = 0, dragged = item;
        FrameDragMsg d{1, 1, 5, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(FrGetChild(w, GM_DYE_CHILD_FIRST_SLOT + slot), FR_MSG_DROP,
                     reinterpret_cast<FrWord>(&d), 0);
    }
    static bool ApplyEnabled(FrameId w) {
        return FrIsEnabled(FrGetChild(w, GM_DYE_CHILD_APPLY)) != 0;
    }
    // Sends the button's notification straight to the window, with no mouse input and no check
    // that the button is enabled. A test that relies on an enabled Apply has to assert that
    // itself.
    static void Press(FrameId w, uint32_t child) { FrNotifyParent(FrGetChild(w, child), 6, 0, 0); }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(GmDyeWindowTest, ApplyIsOfferedOnlyForAMixThatCanBeApplied) {
    const FrameId w = Open(kDyeRed, 0);
    EXPECT_FALSE(ApplyEnabled(w));  // no target
    FrNotifyParent(FrGetChild(w, GM_DYE_CHILD_PREVIEW), GM_DYE_PREVIEW_NOTIFY_TARGET, kDyeTarget,
                   0);
    EXPECT_TRUE(ApplyEnabled(w));  // one single dye on a target
    // Both dyes of a stack of two: the same colour twice is not offered.
    Put(w, 0, kDyePair);
    Put(w, 1, kDyePair);
    EXPECT_FALSE(ApplyEnabled(w));
    // Slot 1 now holds colour 7 beside colour 5 in slot 0: two different single colours, so the
    // mix is offered again.
    Put(w, 1, kDyeBlue);
    EXPECT_TRUE(ApplyEnabled(w));
    Put(w, 2, kDyeMixed);  // a mixed dye beside single ones
    EXPECT_FALSE(ApplyEnabled(w));
}

TEST_F(GmDyeWindowTest, ApplySendsTheTargetAndTheDyesInSlotOrder) {
    const FrameId w = Open(kDyeRed, kDyeTarget);
    // Slot 1 stays empty on purpose: the request must close the gap and send two ids, with no zero
    // between them.
    Put(w, 2, kDyeBlue);
    ASSERT_TRUE(ApplyEnabled(w));
    Press(w, GM_DYE_CHILD_APPLY);
    ASSERT_EQ(pDyeSent().size(), 1u);
    EXPECT_EQ(pDyeSent()[0].words[0], 112u);
    EXPECT_EQ(pDyeSent()[0].words[1], kDyeTarget);
    EXPECT_EQ(pDyeSent()[0].ids, (std::vector<uint32_t>{kDyeRed, kDyeBlue}));
    EXPECT_FALSE(FrIsValid(w));  // the window closed
}

TEST_F(GmDyeWindowTest, AStackOfTwoFillsTwoSlotsAndAThirdTakesItFromTheSecond) {
    const FrameId w = Open(0, kDyeTarget);
    Put(w, 0, kDyePair);
    Put(w, 1, kDyePair);
    Put(w, 2, kDyePair);  // slot 2 (the second holder) gives it up
    Press(w, GM_DYE_CHILD_APPLY);
    ASSERT_EQ(pDyeSent().size(), 1u);
    // The list has one entry per filled slot, so a stack's id repeats. Slots 0 and 2 remain,
    // giving two entries for a stack of two.
    EXPECT_EQ(pDyeSent()[0].ids, (std::vector<uint32_t>{kDyePair, kDyePair}));
}

TEST_F(GmDyeWindowTest, AnItemLeavingTheInventoryLeavesItsSlot) {
    const FrameId w = Open(kDyeRed, kDyeTarget);
    EXPECT_TRUE(ApplyEnabled(w));
    // The event names the inventory first and the item second.
    const uint32_t left[4] = {kDyeWinInv, kDyeRed, 0, 0};
    FrBroadcast(ITEM_EVENT_ITEM_LEFT, reinterpret_cast<FrWord>(left), 0);
    EXPECT_FALSE(ApplyEnabled(w));  // no dye any more
    Press(w, GM_DYE_CHILD_CANCEL);
    EXPECT_FALSE(FrIsValid(w));
    EXPECT_TRUE(pDyeSent().empty());
}

TEST_F(GmDyeWindowTest, DraggingADyeOutEmptiesItsSlotAndItsPictureFollowsTheCursor) {
    const FrameId w = Open(kDyeRed, kDyeTarget);
    EXPECT_TRUE(ApplyEnabled(w));
    const FrameId slot = FrGetChild(w, GM_DYE_CHILD_FIRST_SLOT);
    const FrameMouseMsg down{0, 0, 10, 10, 1, 1, 0};
    FrMsgSendTop(slot, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&down), 0);
    EXPECT_FALSE(ApplyEnabled(w));  // the slot is empty: no dye left
    // The cursor carries a 52 x 64 picture of the dye while the drag lasts.
    const FrameId cursor = FrGetChild(0, FR_CURSOR_FRAME_CHILD_ID);
    ASSERT_NE(cursor, 0u);
    EXPECT_NE(FrHasHandler(cursor, GmCtlItemImageProc), 0u);
    // Painting also lays the frames out, so the cursor frame's size is read only after it.
    Paint();
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(cursor, &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 52);
    EXPECT_FLOAT_EQ(size.height, 64);
    FrameDragMsg end{};
    FrMsgSendTop(slot, FR_MSG_DRAG_END, reinterpret_cast<FrWord>(&end), 0);
    EXPECT_EQ(FrGetChild(0, FR_CURSOR_FRAME_CHILD_ID), 0u);
    // Dropped back, it fills the slot again.
    Put(w, 0, kDyeRed);
    EXPECT_TRUE(ApplyEnabled(w));
}

TEST(GmDyePreviewTest, CameraPresetsOfTheEquipClasses) {
    // Classes 0 to 6 map to class + 7; classes 7 and 8 reuse presets 9 and 11, those of classes 2
    // and 4.
    const uint32_t presets[9] = {7, 8, 9, 10, 11, 12, 13, 9, 11};
    for (uint32_t c = 0; c < 9; ++c) EXPECT_EQ(GmDyePreviewPreset(c), presets[c]) << c;
}

}  // namespace

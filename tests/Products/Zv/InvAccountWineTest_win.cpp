// The item tooltip and the account storage window on the real Direct3D 9
// device under Wine's virtual display: the tip's frame is drawn in its border
// colour and keeps within 400 units; the storage window shows its pages of
// slots with the stored items; material slots show their icons as stored,
// empty (dimmed) and lit.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Engine/Controls/CtlPage.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Inv/InvAccount.h"
#include "Products/Zv/Inv/InvElementBag.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

constexpr uint32_t kStoreInv = 0x940, kStoreItem = 0x51, kTipItem = 0x52;
constexpr uint32_t kTipBorder = 0xFFD02020u;  // the tip border texture's colour
constexpr uint32_t kSlotFrame = 0xFF20C040u;  // the item image's slot frame sheet

class InvAccountWineTest : public UiWineRootTest {
public:
    static uint32_t PixelUnits(float x, float y) { return Pixel(x, y); }
};

uint32_t pStoreWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        InvAccountWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

bool pStoreNear(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 40) return false;
    return true;
}

void pStoreItem(uint32_t id, uint32_t bag, uint32_t slot) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = 3;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
    ItCliItemPlace(kStoreInv, id, bag, slot);
}

class InvAccountWineFixture : public InvAccountWineTest {
protected:
    // The item client's state lives in the event context the UI starts in.
    void Items() {
        GameSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        ItCliInventorySet(kStoreInv, 1);
        ItCliBagSet(kStoreInv, 0, 0x900, 0, 20);
        ItCliBagSet(kStoreInv, 7, 0x907, 0, 20);
        ItCliBagSet(kStoreInv, 8, 0x908, 0, 20);
        ItCliSetStoragePaneCount(2);
        ItCliGoldSet(kStoreInv, 1500, 20000);
        pStoreItem(kStoreItem, 7, 2);
        pStoreItem(kTipItem, 0, 0);
        ItemNameSet(kTipItem, u"Iron Sword");
        ItemTextSetDescription(kTipItem, std::u16string(600, u'x').c_str());
    }
    void TearDown() override {
        // The item icons the images asked for are cached apart from the frames.
        if (m_root)
            for (uint32_t id : {kStoreItem, kTipItem}) UiIconItemForget(id);
        ItCliShutdown();
        ItemTextShutdown();
        ItemNameShutdown();
        GameSetBroadcast(nullptr);
        InvAccountWineTest::TearDown();
    }
    void StartWithFiles(const std::vector<std::pair<FileId, std::vector<uint8_t>>>& files) {
        UiStartHooks h{};
        h.firstFrameDrawn = [] {};
        ASSERT_NO_FATAL_FAILURE(Start(h, files));
        Items();
        watcher = FrCreate(m_root, 0, 61, pStoreWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    }
    void StartWithBorder() {
        UiStartHooks h{};
        h.firstFrameDrawn = [] {};
        ASSERT_NO_FATAL_FAILURE(
            Start(h, {{FileId(143005), Tga([](uint32_t, uint32_t) { return kTipBorder; })},
                      {FileId(108154), Tga([](uint32_t, uint32_t) { return kSlotFrame; })}}));
        Items();
        watcher = FrCreate(m_root, 0, 61, pStoreWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    }
    FrameId watcher = 0;
};

TEST_F(InvAccountWineFixture, ItemTipFrameIsDrawnAndAtMost400Wide) {
    ASSERT_NO_FATAL_FAILURE(StartWithBorder());
    const GmItemImageCreate c{0, 0, kTipItem, GM_ITEM_SOURCE_ITEM};
    const FrameId image =
        FrCreate(m_root, 0, 62, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c), nullptr);
    FrSetPosition(image, FrPoint{10, 10}, FrSize{40, 48});
    ASSERT_TRUE(FrHasTip(image));
    // The tip frame as the frame system builds it for the image (kind 0x400),
    // placed by hand: the virtual display's mouse hovers nothing.
    const GmTipItemRecord r{kTipItem, GM_TIP_ITEM_FLAGS_ALL};
    const FrameId tip =
        FrCreate(m_root, GM_TIP_ITEM_LEVEL, 64, GmTipItem, reinterpret_cast<FrWord>(&r), u"Tip");
    ASSERT_NE(tip, 0u);
    const FrSize measured = FrMeasure(tip, FrSize{1000, 1000});
    EXPECT_LE(measured.width, GM_TIP_ITEM_MAX_WIDTH);
    FrSetPosition(tip, FrPoint{60, 20}, FrSize{std::max(measured.width, 120.0f), 80});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(tip, &at, &size, nullptr, nullptr);
    EXPECT_GT(size.width, 0.0f);
    EXPECT_LE(size.width, GM_TIP_ITEM_MAX_WIDTH);
    // The border runs along the tip frame's edges: two pixels inside its left
    // edge, halfway up, the border colour shows; two pixels outside, it does not.
    const float pixel = FrRectGetScreen().width / float(kWidth);
    const uint32_t inside = PixelUnits(at.x + 2 * pixel, at.y + size.height / 2);
    const uint32_t outside = PixelUnits(at.x - 2 * pixel, at.y + size.height / 2);
    EXPECT_TRUE(pStoreNear(inside, kTipBorder & 0xFFFFFF)) << std::hex << inside;
    EXPECT_FALSE(pStoreNear(outside, kTipBorder & 0xFFFFFF)) << std::hex << outside;
    FrDestroy(tip);
    FrDestroy(image);
    FrDestroy(watcher);
}

TEST_F(InvAccountWineFixture, StorageWindowShowsItsPagesAndStoredItems) {
    ASSERT_NO_FATAL_FAILURE(StartWithBorder());
    const InvAccountParam p{1, 0, 0};
    const FrameId window =
        FrCreate(m_root, 0, 63, InvAccount, reinterpret_cast<FrWord>(&p), u"InvAccount");
    FrSetPosition(window, FrPoint{20, 10}, FrSize{260, 220});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    const FrameId pages = FrGetChild(window, INV_ACCOUNT_PAGES_CHILD);
    const FrameId page0 = CtlQuery68W(pages, 0);
    ASSERT_NE(page0, 0u);
    ASSERT_NE(CtlQuery68W(pages, 1), 0u);
    // The stored item sits in slot 2 of the first page's bag pane (children
    // from 2), drawn in its slot frame.
    const FrameId slot = FrGetChild(page0, 2 + 2);
    ASSERT_NE(slot, 0u);
    uint32_t item = 0;
    FrSendMsg(slot, GM_ITEM_IMAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, kStoreItem);
    FrSize size{};
    FrGetGeometry(slot, nullptr, &size, nullptr, nullptr);
    EXPECT_GT(size.width, 0.0f);
    const FrPoint centre = FrMapPoint(slot, FrPoint{size.width / 2, size.height / 2}, 0);
    const uint32_t got = PixelUnits(centre.x, centre.y);
    EXPECT_TRUE(pStoreNear(got, kSlotFrame & 0xFFFFFF)) << std::hex << got;
    FrDestroy(window);
    FrDestroy(watcher);
}

TEST_F(InvAccountWineFixture, StorageTabsWearTheShellsTabFace) {
    // The shell's tab faces: plain tabs one colour, the selected tab another.
    constexpr uint32_t kPlainTab = 0xFF2040E0u, kSelectedTab = 0xFFE0C020u;
    ASSERT_NO_FATAL_FAILURE(
        StartWithFiles({{FileId(134722), Tga([](uint32_t, uint32_t) { return kPlainTab; })},
                        {FileId(134721), Tga([](uint32_t, uint32_t) { return kSelectedTab; })}}));
    const InvAccountParam p{1, 0, 0};
    const FrameId window =
        FrCreate(m_root, 0, 63, InvAccount, reinterpret_cast<FrWord>(&p), u"InvAccount");
    FrSetPosition(window, FrPoint{20, 10}, FrSize{400, 300});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    // A page's tab is the page control's child of the page id's complement;
    // the first page's is selected. Without an icon sheet the face alone shows, read a quarter
    // of the way into the tab (clear of the icon's corner at 10 units in).
    const FrameId pages = FrGetChild(window, INV_ACCOUNT_PAGES_CHILD);
    const FrameId first = FrGetChild(pages, ~0u), second = FrGetChild(pages, ~1u);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    const auto face = [&](FrameId tab) {
        FrSize size{};
        FrGetGeometry(tab, nullptr, &size, nullptr, nullptr);
        const FrPoint at = FrMapPoint(tab, FrPoint{size.width / 2, size.height / 2}, 0);
        return PixelUnits(at.x, at.y);
    };
    EXPECT_TRUE(pStoreNear(face(first), kSelectedTab & 0xFFFFFF)) << std::hex << face(first);
    EXPECT_TRUE(pStoreNear(face(second), kPlainTab & 0xFFFFFF)) << std::hex << face(second);
    // The tabs keep no margins.
    const auto m = FrGetMargins(second);
    EXPECT_EQ(m.left + m.bottom + m.right + m.top, 0.0f);
    FrDestroy(window);
    FrDestroy(watcher);
}

// The material icons: the icon sheet in one colour, the second sheet clear.
// A stored material shows the sheet's colour; an empty one the colour with
// saturation 0.3 and value 0.8, a lit one with value 1.25: with m the mean of
// red, green and blue, each becomes v m + s (c - m). For (64, 160, 224),
// m = 149.33: dimmed (93.9, 122.7, 141.9), lit (101.3, 197.3, 255 capped).
TEST_F(InvAccountWineFixture, MaterialSlotsShowStoredDimmedAndLitIcons) {
    constexpr uint32_t kIcon = 0xFF40A0E0u, kDimmed = 0xFF5E7B8Eu, kLit = 0xFF65C5FFu;
    ASSERT_NO_FATAL_FAILURE(StartWithFiles(
        {{FileId(INV_ELEMENT_ICON_FILE), Tga([](uint32_t, uint32_t) { return kIcon; })},
         {FileId(INV_ELEMENT_ICON_SECOND_FILE), Tga([](uint32_t, uint32_t) { return 0u; })}}));
    ItCliBagSet(kStoreInv, 5, 0x905, 0, 41);
    ItCliItemInfo i{};
    i.id = 0x53;
    i.quantity = 7;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = 0;
    ItCliItemSet(&i);
    ItCliItemPlace(kStoreInv, i.id, 5, 0);
    const FrameId pane = FrCreate(m_root, 0, 63, InvElementBag, 5, u"Materials");
    FrSetPosition(pane, FrPoint{10, 10}, FrSize{202, 150});
    const FrameId slot = FrGetChild(pane, InvElementStoragePlace(0) + 1);
    ASSERT_NE(slot, 0u);
    const auto icon = [&] {
        for (uint32_t n = 0; n < 4; ++n) DrawFrame();
        FrSize size{};
        FrGetGeometry(slot, nullptr, &size, nullptr, nullptr);
        // The icon covers the slot's right square.
        const FrPoint centre =
            FrMapPoint(slot, FrPoint{size.width - size.height / 2, size.height / 2}, 0);
        return PixelUnits(centre.x, centre.y);
    };
    const auto expectNear = [](uint32_t got, uint32_t want, const char* what) {
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 12)
                << what << " " << std::hex << got;
    };
    expectNear(icon(), kIcon, "stored");
    FrSendMsg(slot, INV_ELEMENT_SLOT_SET_ITEM, 0, 0);
    expectNear(icon(), kDimmed, "empty");
    FrSendMsg(slot, 65, 1, 0);
    expectNear(icon(), kLit, "lit");
    FrDestroy(pane);
    FrDestroy(watcher);
}

}  // namespace

// The crafter on the real Direct3D 9 device against the local world: after
// entering the outpost as "Wanderer", talking to the crafter and answering
// "Make something for me." opens the vendor window with the crafter's pane
// and its two offers; choosing the reinforced vest and pressing Craft hands
// over 100 gold, the bolt of cloth and the stack of six (smallest first) and
// the iron, and the vest lands in the backpack: 1250 - 100 gold, 23 iron and
// 3 cloth left (the local world's formula: 4 cloth and 2 iron). And from
// the bags, as their slots do it: the axe upgrade asks in the upgrade window
// and adds its damage (8-14 to 10-16); the salvage kit on the upgraded axe
// opens the salvage window, which takes the component off again; the kit on
// the tower shield salvages it at once into 5 wood; the red dye on the worn
// vest opens the dye window, whose Apply dyes it red. The five starting
// armour pieces are parts of the figure: the vest covers the tunic as the
// character enters, taking it off shows the tunic, putting it on covers it
// again (pixels of the drawn frame). Every wait is on game state the
// server's messages set, each bounded.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Inv/InvSalvage.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Vn/VnCollect.h"
#include "Products/Zv/Vn/VnCraft.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Win/GmDyeWindow.h"
#include "Products/Zv/Win/GmNpc.h"
#include "LwContent.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kCoreTalk = 2;
constexpr uint32_t kCrafter = 36, kMakeAnswer = 0x8a;  // tools/localworld LwCraft_win.h
// The offers and the stock (tools/testserver TsCraft.cpp, TsItems.cpp).
constexpr uint32_t kVest = 0x4c01, kShield = 0x4c02, kVestFile = 0x3482;
constexpr uint32_t kIron = 0x4013, kCloth = 0x4016, kCloth2 = 0x4c11, kWood = 0x4015;
constexpr uint32_t kKit = 0x4c21, kEdge = 0x4c22, kRed = 0x4c23;
constexpr uint32_t kSteelAxe = 0x4011, kTowerShield = 0x4012, kVestWorn = 0x4003;
// The events the bag slots raise (a component applied, a kit or a dye dropped).
constexpr uint32_t kEventApply = 0x1000019f, kEventSalvage = 0x100000ff, kEventDye = 0x1000018e;
constexpr uint32_t kNpcRow = 25, kVendorRow = 54;

// The read-back pixels of the figure's red tunic (char-tunic.tga, 170, 40, 40,
// as lit): red well above green and blue; the leather armour (150, 105, 55)
// and the skin are not.
uint32_t pTunicPixels() {
    uint32_t n = 0;
    for (uint32_t p : pPreviewPixels()) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += r >= 80 && 2 * g < r && 2 * b < r;
    }
    return n;
}

class ZvCraftWine : public ZvLwDeviceWineTest {
protected:
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    }
    // Logs in, plays "Wanderer" and waits for the crafter in the outpost.
    void EnterWorld() {
        ASSERT_NO_FATAL_FAILURE(PlayWanderer());
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                ready = MsCliGetMapId() == 1 && FrGetChild(Game(), UI_GAME_CHILD_VIEW) &&
                        CharCliGetControlledAgentId() != 0 && ItCliGetInventoryId() != 0;
            });
            return ready;
        })) << "the game view did not start in the outpost";
        Frames(10);
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                own = CharCliGetControlledAgentId();
                ready = view && own && AvIsCharacter(own) && AvIsCharacter(kCrafter) &&
                        ItCliGetInventoryId() != 0;
            });
            return ready;
        })) << "the crafter is not in the outpost";
        Frames(5);
    }
    // Draws frames (the connections polled) until done holds; false after about 20 s.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            InContext([] { GcPoll(); });
            Frames(1);
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    FrameId Window(uint32_t row) {
        FrameId w = 0;
        InContext([&] { w = FrGetChild(view, row + GM_VIEW_WINDOW_FIRST); });
        return w;
    }
    // Talks to the crafter and gives the answer through the dialogue frame.
    void Answer(uint32_t answer, uint32_t npcAgent = kCrafter) {
        InContext([&] { GmCoreActionPerform(kCoreTalk, npcAgent, 1); });
        ASSERT_TRUE(Until([&] { return Window(kNpcRow) != 0; })) << "the dialogue did not open";
        const FrameId npc = Window(kNpcRow);
        InContext(
            [&] { FrSendMsg(FrGetChild(npc, GM_NPC_CHILD_VIEW), GM_NPC_MSG_ANSWER, answer, 0); });
    }
    // The crafter's pane: the vendor window's first page.
    FrameId Pane() {
        FrameId p = 0;
        InContext([&] {
            if (const FrameId w = FrGetChild(view, kVendorRow + GM_VIEW_WINDOW_FIRST))
                p = CtlQuery68W(FrGetChild(w, VN_FRAME_CHILD_PAGES), 0);
        });
        return p;
    }
    // The items of bag 0.
    std::vector<uint32_t> Backpack() {
        std::vector<uint32_t> out;
        InContext([&] {
            Array<uint32_t> items;
            ItCliBagGetItems(0, &items);
            out.assign(items.begin(), items.end());
        });
        return out;
    }

    FrameId view = 0;
    uint32_t own = 0;
};

TEST_F(ZvCraftWine, CraftingAtTheCrafterTakesGoldAndMaterials) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    uint32_t gold = 0;
    InContext([&] { gold = ItCliGetGoldCharacter(); });
    ASSERT_EQ(gold, 1250u);

    ASSERT_NO_FATAL_FAILURE(Answer(kMakeAnswer));
    ASSERT_TRUE(Until([&] {
        const FrameId pane = Pane();
        bool listed = false;
        InContext([&] {
            const FrameId list = pane ? CtlQuery7FFFFFFC(FrGetChild(pane, VN_CRAFT_LIST)) : 0;
            listed = list && FrHasHandler(pane, VnCraft) && FrGetChild(list, kVest) &&
                     FrGetChild(list, kShield);
        });
        return listed;
    })) << "the crafter's pane did not list its offers";
    ASSERT_TRUE(Until([&] { return Window(kNpcRow) == 0; })) << "the dialogue stayed open";
    const FrameId pane = Pane();
    InContext([&] {
        const FrameId list = CtlQuery7FFFFFFC(FrGetChild(pane, VN_CRAFT_LIST));
        FrSendMsg(list, CTLFRAMELIST_SELECT, kVest, 0);
    });
    Frames(3);
    InContext([&] {
        const FrameId detail = FrGetChild(pane, VN_CRAFT_DETAIL);
        uint32_t shown = 0, most = 0;
        FrSendMsg(detail, VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&shown), 0);
        EXPECT_EQ(shown, kVest);
        // Gold for 12 vests, cloth for 1 (7 bolts, 4 a vest): one.
        most = FrSendMsg(detail, VN_CRAFT_ITEM_GET_MAXIMUM, 0, 0);
        EXPECT_EQ(most, 1u);
        const FrameId button = FrGetChild(pane, VN_CRAFT_BTN_CRAFT);
        ASSERT_TRUE(FrIsEnabled(button));
        CtlSend64(button);
    });
    uint32_t made = 0;
    ASSERT_TRUE(Until([&] {
        uint32_t now = 0;
        InContext([&] { now = ItCliGetGoldCharacter(); });
        for (uint32_t id : Backpack())
            InContext([&] {
                if (id && ItCliItemGetData(id)->fileId == kVestFile && id != kVest) made = id;
            });
        return now == gold - 100 && made != 0;
    })) << "the vest was not made";
    InContext([&] {
        EXPECT_EQ(FrSendMsg(pane, VN_CRAFT_IS_WAITING, 0, 0), 0u);
        EXPECT_EQ(ItCliItemExists(kCloth), 0u);
        EXPECT_EQ(ItCliItemGetQuantity(kCloth2), 3u);
        EXPECT_EQ(ItCliItemGetQuantity(kIron), 23u);
        EXPECT_EQ(ItCliItemGetConstIndex(made), 1u);
        // Three bolts are left: the vest cannot be made again.
        EXPECT_FALSE(FrIsEnabled(FrGetChild(pane, VN_CRAFT_BTN_CRAFT)));
    });
}

TEST_F(ZvCraftWine, UpgradeSalvageAndDyeFromTheBags) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    auto modifier = [&](uint32_t item, uint32_t id) {
        int32_t v = -1;
        InContext([&] {
            if (!ItCliItemExists(item) || !ItCliItemGetModifierById(item, id, &v)) v = -1;
        });
        return v;
    };
    ASSERT_EQ(modifier(kSteelAxe, 587), int32_t(8 | 14 << 16));

    // The edge applied to the steel axe (mode 0: its data flag 0x10000).
    InContext([&] {
        const uint32_t record[4] = {0, 0, kSteelAxe, kEdge};
        FrBroadcast(kEventApply, reinterpret_cast<FrWord>(record), 0);
    });
    ASSERT_TRUE(Until([&] { return Window(INV_UPGRADE_ROW) != 0; }))
        << "the upgrade window did not open";
    const FrameId upgrade = Window(INV_UPGRADE_ROW);
    InContext([&] { CtlSend64(FrGetChild(upgrade, INV_UPGRADE_ACCEPT)); });
    ASSERT_TRUE(Until([&] { return modifier(kSteelAxe, 587) == int32_t(10 | 16 << 16); }))
        << "the upgrade did not join the axe";
    InContext([&] { EXPECT_EQ(ItCliItemExists(kEdge), 0u); });
    EXPECT_EQ(Window(INV_UPGRADE_ROW), 0u);

    // The kit on the upgraded axe: the salvage window offers the edge; its
    // first option is chosen, and Salvage takes the edge off.
    InContext([&] {
        const uint32_t pair[2] = {kSteelAxe, kKit};
        FrBroadcast(kEventSalvage, reinterpret_cast<FrWord>(pair), 0);
        ItCliSalvageStart(kKit, ItCliItemGetOwner(kSteelAxe), kSteelAxe);
    });
    ASSERT_TRUE(Until([&] { return Window(INV_SALVAGE_ROW) != 0; }))
        << "the salvage window did not open";
    const FrameId salvage = Window(INV_SALVAGE_ROW);
    InContext([&] { CtlSend64(FrGetChild(salvage, INV_SALVAGE_OK)); });
    ASSERT_TRUE(Until([&] {
        bool back = false;
        InContext([&] { back = ItCliItemExists(kEdge) && ItCliItemGetBagIndex(kEdge) < 5; });
        return back && modifier(kSteelAxe, 587) == int32_t(8 | 14 << 16);
    })) << "the component did not come off";
    InContext([&] { EXPECT_EQ(ItCliItemGetQuantity(kKit), 4u); });

    // The kit on the tower shield: nothing to choose, salvaged at once.
    InContext([&] {
        const uint32_t pair[2] = {kTowerShield, kKit};
        FrBroadcast(kEventSalvage, reinterpret_cast<FrWord>(pair), 0);
        ItCliSalvageStart(kKit, ItCliItemGetOwner(kTowerShield), kTowerShield);
    });
    ASSERT_TRUE(Until([&] {
        bool done = false;
        InContext(
            [&] { done = !ItCliItemExists(kTowerShield) && ItCliItemGetQuantity(kWood) == 45; });
        return done;
    })) << "the shield was not salvaged into wood";
    InContext([&] { EXPECT_EQ(ItCliItemGetQuantity(kKit), 3u); });
    EXPECT_EQ(Window(INV_SALVAGE_ROW), 0u);

    // The red dye on the worn vest: the dye window, then Apply.
    InContext([&] {
        const uint32_t record[2] = {kRed, kVestWorn};
        FrBroadcast(kEventDye, reinterpret_cast<FrWord>(record), 0);
    });
    ASSERT_TRUE(Until([&] { return Window(GM_DYE_WINDOW_ROW) != 0; }))
        << "the dye window did not open";
    Frames(3);
    const FrameId dye = Window(GM_DYE_WINDOW_ROW);
    InContext([&] {
        const FrameId apply = FrGetChild(dye, GM_DYE_CHILD_APPLY);
        ASSERT_TRUE(FrIsEnabled(apply));
        CtlSend64(apply);
    });
    ASSERT_TRUE(Until([&] { return modifier(kVestWorn, 590) == 5; })) << "the vest was not dyed";
    InContext([&] {
        EXPECT_EQ(ItCliItemGetQuantity(kRed), 1u);
        EXPECT_EQ(ItCliItemGetEquipSlot(kVestWorn), 2u);
    });
}

// The figure enters dressed (its view is made after the wear messages came,
// and wears what the item client reports); taking off the worn vest (86)
// shows the red tunic under it; putting it back on (55) hides it again.
TEST_F(ZvCraftWine, TheWornVestIsAPartOfTheFigure) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    // The figure's composite data and its parts, as the program has them at start.
    std::vector<LwFile> files;
    std::string error;
    ASSERT_TRUE(LwManifestLoad(ZV_LW_MANIFEST, ZV_LW_BUILT, &files, &error)) << error;
    for (const LwFile& f : files)
        if (f.name.rfind("characters:", 0) == 0)
            GrDx9TestFileStore(f.fileId, 0, std::vector<uint8_t>(f.data.begin(), f.data.end()));
    const std::vector<uint8_t> cps = av_test::ReadFixtureFile(ZV_LW_BUILT, "composites.cps");
    ASSERT_EQ(CpsDataLoadImage(cps.data(), uint32_t(cps.size())), 1u);
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    InContext([&] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    // Others of the outpost (the heroes' red hats) may cross the picture for a
    // frame or two, so each state is waited for rather than read once.
    Frames(30);
    uint32_t dressed = 0, bare = 0, again = 0;
    Until([&] { return (dressed = pTunicPixels()) < 5; });
    InContext([&] { CharCliUnequip(2, 0, 0); });
    ASSERT_TRUE(Until([&] {
        bool off = false;
        InContext([&] { off = ItCliItemGetEquipSlot(kVestWorn) == ITEM_EQUIP_NONE; });
        return off;
    })) << "the vest did not come off";
    Frames(30);
    Until([&] { return (bare = pTunicPixels()) > 40; });
    InContext([&] { CharMsgSendEquipItem(kVestWorn); });
    ASSERT_TRUE(Until([&] {
        bool on = false;
        InContext([&] { on = ItCliItemGetEquipSlot(kVestWorn) == 2; });
        return on;
    })) << "the vest did not go on again";
    Frames(30);
    Until([&] { return (again = pTunicPixels()) < 5; });
    EXPECT_LT(dressed, 5u) << "the vest does not cover the tunic as the character enters";
    EXPECT_GT(bare, 40u) << "the tunic does not show with the vest off";
    EXPECT_LT(again, 5u) << "the vest does not cover the tunic when worn again";
}

// The collector: "What do you collect?" opens its pane, which finds the 25
// carried iron ingots enough for the ten it wants; choosing the round shield
// and accepting hands over ten (15 left) and puts a new shield in the
// backpack.
TEST_F(ZvCraftWine, TheCollectorTakesTenIngotsForTheChosenReward) {
    constexpr uint32_t kCollector = 37, kCollectAnswer = 0x8c;  // LwCraft_win.h
    constexpr uint32_t kRoundShield = 0x4c33, kShieldFile = 0x3481;
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_NO_FATAL_FAILURE(Answer(kCollectAnswer, kCollector));
    ASSERT_TRUE(Until([&] {
        const FrameId pane = Pane();
        bool listed = false;
        InContext([&] {
            const FrameId list = pane ? CtlQuery7FFFFFFC(FrGetChild(pane, VN_COLLECT_LIST)) : 0;
            listed = list && FrHasHandler(pane, VnCollect) && FrGetChild(list, kRoundShield);
        });
        return listed;
    })) << "the collector's pane did not list its rewards";
    const FrameId pane = Pane();
    InContext([&] {
        EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_GET_MISSING, 0, 0), 0u);
        const FrameId list = CtlQuery7FFFFFFC(FrGetChild(pane, VN_COLLECT_LIST));
        FrSendMsg(list, CTLFRAMELIST_SELECT, kRoundShield, 0);
    });
    Frames(3);
    InContext([&] {
        const FrameId accept = FrGetChild(pane, VN_COLLECT_BTN_ACCEPT);
        ASSERT_TRUE(FrIsEnabled(accept));
        CtlSend64(accept);
    });
    uint32_t got = 0;
    ASSERT_TRUE(Until([&] {
        uint32_t left = 0;
        InContext([&] { left = ItCliItemGetQuantity(kIron); });
        for (uint32_t id : Backpack())
            InContext([&] {
                if (id && ItCliItemGetData(id)->fileId == kShieldFile && id != 0x4002) got = id;
            });
        return left == 15 && got != 0;
    })) << "the exchange did not happen";
    InContext([&] { EXPECT_EQ(FrSendMsg(pane, VN_COLLECT_IS_WAITING, 0, 0), 0u); });
}

// The tooltip of the uncommon steel axe names it in the uncommon colour of
// the markup text control (0xB38AEC); the iron ingot's, common, has none of
// it. The texts and fonts are stored as the file servers deliver them.
TEST_F(ZvCraftWine, TheTooltipNamesAnItemInItsRaritysColour) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    std::vector<LwFile> files;
    std::string error;
    ASSERT_TRUE(LwManifestLoad(ZV_LW_MANIFEST, ZV_LW_BUILT, &files, &error)) << error;
    for (const LwFile& f : files)
        if (f.name.rfind("texts:", 0) == 0 || f.name.rfind("fonts:", 0) == 0 ||
            f.name.rfind("uicontent:", 0) == 0)
            GrDx9TestFileStore(f.fileId, 0, std::vector<uint8_t>(f.data.begin(), f.data.end()));
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    InContext([&] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    constexpr uint32_t kUncommon = 0xB38AEC;
    auto tipPixels = [&](uint32_t item) {
        FrameId tip = 0;
        InContext([&] {
            const GmTipItemRecord r{item, GM_TIP_ITEM_FLAGS_ALL};
            tip = FrCreate(FrGetChild(0, 0), GM_TIP_ITEM_LEVEL, 64, GmTipItem,
                           reinterpret_cast<FrWord>(&r), u"Tip");
            const FrSize measured = FrMeasure(tip, FrSize{1000, 1000});
            FrSetPosition(tip, FrPoint{20, 20}, FrSize{std::max(measured.width, 160.0f), 90});
        });
        Frames(20);
        const uint32_t n = pPreviewCount(kUncommon);
        InContext([&] { FrDestroy(tip); });
        Frames(2);
        return n;
    };
    const uint32_t ingot = tipPixels(kIron), axe = tipPixels(kSteelAxe);
    EXPECT_GT(axe, 10u) << "the steel axe's name is not in the uncommon colour";
    EXPECT_LT(ingot, 3u) << "the iron ingot's name is coloured";
}

}  // namespace

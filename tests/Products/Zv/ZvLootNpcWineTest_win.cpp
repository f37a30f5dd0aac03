// The NPC's dialogue, heroes and loot on the real Direct3D 9 device: talking
// to the merchant in the outpost opens the dialogue frame with its text; an
// answer leads to the second page, and the second page's button closes it.
// After travelling to the field as "Wanderer" with its two heroes, a behaviour order
// comes back in a hero's record, a skill of its bar answers the commander's
// order, and the pet is the player's pet for its commander and its order
// comes back in its record; the player kills the wolf, the kill's
// experience is on the bar and an item agent stands where it fell with the
// item's model and its name as its label; picking it up (the core action)
// takes it off the ground into the backpack; the area's crate, a bundle, goes
// into the character's hands and is dropped again. Every wait is on game state the
// server's messages set (no pixel reads), each bounded.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/model/Model.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Win/GmNpc.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharCliNpcMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kCoreAttack = 0, kCoreTalk = 2, kCorePickUp = 3;
constexpr uint32_t kDead = 0x10;
constexpr uint32_t kWolf = 20, kMerchant = 30, kHeroA = 40, kHeroB = 41, kPet = 42;
// The local world's first item agent and the wolf's pelt (LwLoot_win.cpp).
constexpr uint32_t kDropAgent = 200, kPelt = 0x4901;
// The pet's name text ("Ash", texts/english.txt).
constexpr uint32_t kPetName = 6256;
// The area's supply crate, a bundle, and its agent (each drop a new one).
constexpr uint32_t kCrateAgent = 1000, kCrate = 0x4903;
constexpr uint32_t kNpcRow = 25;

class ZvLootNpcWine : public ZvLwDeviceWineTest {
protected:
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    }
    // Plays "Wanderer" and waits in the outpost for its merchant.
    void EnterWorld() {
        ASSERT_NO_FATAL_FAILURE(PlayWanderer());
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                own = CharCliGetControlledAgentId();
                ready = MsCliGetMapId() == 1 && view && own && AvIsCharacter(own) &&
                        AvIsCharacter(kMerchant);
            });
            return ready;
        })) << "the game view did not start in the outpost with the merchant";
        Frames(5);
    }
    // Travels to the explorable area and waits for its wolf.
    void TravelToArea() {
        // Travel as the world map's travel does (map, territory, language, district).
        const uint32_t district[4] = {2, 0, 0, 0};
        InContext([&] { FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0); });
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                own = CharCliGetControlledAgentId();
                ready = MsCliGetMapId() == 2 && view && own && AvIsCharacter(own) &&
                        AvIsCharacter(kWolf);
            });
            return ready;
        })) << "the explorable area's view did not start with the wolf";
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
    FrameId NpcWindow() {
        FrameId w = 0;
        InContext([&] { w = FrGetChild(view, kNpcRow + GM_VIEW_WINDOW_FIRST); });
        return w;
    }

    FrameId view = 0;
    uint32_t own = 0;
};

TEST_F(ZvLootNpcWine, TheOutpostsMerchantTalksAndTheWolfDropsItsPeltWhichIsPickedUp) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The merchant in the outpost (instance type 0): talking is its default
    // action; the interaction reaches the server and the frame opens with the text.
    InContext([&] {
        EXPECT_EQ(MsCliGetInstanceType(), 0u);
        EXPECT_EQ(GmCoreActionGetDefault(kMerchant), kCoreTalk);
    });
    InContext([&] { GmCoreActionPerform(kCoreTalk, kMerchant, 1); });
    ASSERT_TRUE(Until([&] { return NpcWindow() != 0; })) << "the dialogue frame did not open";
    const FrameId talking = NpcWindow();
    InContext([&] {
        EXPECT_EQ(CharCliDialogueSpeaker(), kMerchant);
        EXPECT_NE(std::u16string(CharCliDialogueText()).find(u"grey wolf"), std::u16string::npos);
        // The frame names its speaker, the merchant's name as his agent came.
        const FrameId name = FrGetChild(talking, GM_NPC_CHILD_NAME);
        ASSERT_NE(name, 0u) << "the dialogue frame shows no speaker";
        Array<char16_t> text;
        CtlTextGet(name, &text);
        ASSERT_GT(text.Count(), 0u);
        EXPECT_EQ(std::u16string(text.Data()), u"Merchant Hale");
    });
    // "Tell me more." (0x81), answered through the frame: the second page.
    const FrameId first = NpcWindow();
    InContext([&] { FrSendMsg(FrGetChild(first, GM_NPC_CHILD_VIEW), GM_NPC_MSG_ANSWER, 0x81, 0); });
    ASSERT_TRUE(Until([&] {
        bool second = false;
        InContext([&] {
            second = std::u16string(CharCliDialogueText()).find(u"weaker") != std::u16string::npos;
        });
        return second && NpcWindow() != 0;
    })) << "the second page did not come";
    // Its button ("I will. Farewell.") closes the frame.
    ASSERT_TRUE(Until([&] {
        bool pressed = false;
        InContext([&] {
            const FrameId window = FrGetChild(view, kNpcRow + GM_VIEW_WINDOW_FIRST);
            if (const FrameId b = window ? FrGetChild(window, GM_NPC_CHILD_BUTTON) : 0) {
                FrNotifyParent(b, FR_NOTIFY_ACTIVATED, 0, 0);
                pressed = true;
            }
        });
        return pressed;
    })) << "the second page has no button";
    ASSERT_TRUE(Until([&] { return NpcWindow() == 0; })) << "answering did not close the frame";
    InContext([&] { EXPECT_EQ(CharCliDialogueSpeaker(), 0u); });

    ASSERT_NO_FATAL_FAILURE(TravelToArea());

    // The party's two heroes stand by as allies; the commander's behaviour
    // order comes back in the hero's record.
    InContext([&] {
        for (uint32_t agent : {kHeroA, kHeroB}) {
            EXPECT_TRUE(AvIsCharacter(agent)) << agent;
            EXPECT_EQ(CharCliAgentGetAllegiance(agent), 1u) << agent;
        }
        const CharCliActiveHero* h = CharCliHeroFindByAgent(kHeroA);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->heroId, 1u);
        EXPECT_EQ(h->behaviour, 0u);
        CharCliCommandBehaviour(kHeroA, 1);
    });
    ASSERT_TRUE(Until([&] {
        uint32_t behaviour = 0;
        InContext([&] {
            if (const CharCliActiveHero* h = CharCliHeroFindByAgent(kHeroA))
                behaviour = h->behaviour;
        });
        return behaviour == 1;
    })) << "the hero's record did not take the guard behaviour";

    // The hero commander's skill slots: the hero's bar came from the server;
    // its second skill (9, its own) used through the commander's order puts
    // its effect on the hero and starts the slot's recharge.
    InContext([&] {
        const CharCliSkillSlot* slot = CharCliSkillbarGetSlot(kHeroA, 1);
        ASSERT_NE(slot, nullptr) << "the hero has no skill bar";
        EXPECT_EQ(slot->skillId, 9u);
        EXPECT_EQ(CharCliHeroUseSkill(kHeroA, 1, 0), 1u);
    });
    ASSERT_TRUE(Until([&] {
        bool effect = false, recharging = false;
        InContext([&] {
            uint32_t cursor = 0;
            while (const CharCliEffect* e = CharCliEffectEnum(kHeroA, &cursor))
                effect = effect || e->skillId == 9;
            recharging = CharCliSkillbarGetRechargeMs(kHeroA, 1) > 0;
        });
        return effect && recharging;
    })) << "the hero's skill did not answer the commander's order";

    // The character's pet, as the server gives it: the pet commander's key
    // finds it as the player's pet (the window's row), and the commander's
    // behaviour order comes back in its record.
    ASSERT_TRUE(Until([&] {
        uint32_t rec[CHAR_PET_WORDS] = {};
        bool mine = false;
        InContext([&] { mine = CharCliPetGet(kPet, rec) && rec[CHAR_PET_WORD_OWNER] == own; });
        return mine;
    })) << "the character has no pet";
    InContext([&] {
        uint32_t rec[CHAR_PET_WORDS] = {};
        ASSERT_EQ(CharCliPetGet(kPet, rec), 1u);
        EXPECT_EQ(rec[CHAR_PET_WORD_NAME], kPetName);
        EXPECT_EQ(GmPetCommanderFindPet(own), kPet);
        EXPECT_EQ(GmPetCommanderRow(kPet), uint32_t(GM_PET_COMMANDER_ROW_PLAYER));
        CharCliCommandBehaviour(kPet, 2);
    });
    ASSERT_TRUE(Until([&] {
        uint32_t rec[CHAR_PET_WORDS] = {};
        uint32_t behaviour = 0;
        InContext([&] {
            if (CharCliPetGet(kPet, rec)) behaviour = rec[CHAR_PET_WORD_BEHAVIOUR];
        });
        return behaviour == 2;
    })) << "the pet's record did not take the avoid behaviour";

    // The fight, as the attack entry performs it, until the wolf lies dead.
    uint32_t experience = 0;
    InContext([&] { experience = CharCliPointsGet(0); });
    InContext([&] { GmCoreActionPerform(kCoreAttack, kWolf, 1); });
    ASSERT_TRUE(Until([&] {
        uint32_t flags = 0;
        InContext([&] { flags = AvCharDataGetFlags(kWolf); });
        return (flags & kDead) != 0;
    })) << "the wolf did not die";

    // The wolf's experience (120, LwLoot_win.cpp) on the bar.
    ASSERT_TRUE(Until([&] {
        uint32_t now = 0;
        InContext([&] { now = CharCliPointsGet(0); });
        return now == experience + 120;
    })) << "the kill gave no experience";
    // Its pelt lies where it fell, as an item agent with an item view.
    ASSERT_TRUE(Until([&] {
        bool shown = false;
        InContext([&] { shown = AvGetItem(kDropAgent) != nullptr; });
        return shown;
    })) << "no item agent stands where the wolf fell";
    InContext([&] {
        EXPECT_EQ(AvGetType(kDropAgent), uint32_t(GM_CORE_TYPE_ITEM));
        EXPECT_EQ(AvGetItem(kDropAgent)->itemId, kPelt);
        AvLabel label{};
        AvGetItem(kDropAgent)->GetLabels(&label, nullptr);
        ASSERT_NE(label.text, nullptr);
        EXPECT_NE(std::u16string(label.text).find(u"Wolf Pelt"), std::u16string::npos);
        EXPECT_EQ(GmCoreActionGetDefault(kDropAgent), kCorePickUp);
        AgPosition item{}, wolf{};
        AgAgentGetPosition(&item, kDropAgent);
        AgAgentGetPosition(&wolf, kWolf);
        EXPECT_LT(std::hypot(item.x - wolf.x, item.y - wolf.y), 1.0f);
        ASSERT_TRUE(ItCliItemExists(kPelt));
        EXPECT_EQ(ItCliItemGetBagIndex(kPelt), ITEM_BAG_NONE);
    });

    // Picking it up: the item agent goes and the pelt is in the backpack.
    InContext([&] { GmCoreActionPerform(kCorePickUp, kDropAgent, 1); });
    ASSERT_TRUE(Until([&] {
        bool done = false;
        InContext([&] {
            done = !AgAgentIsValid(kDropAgent) && AvGetItem(kDropAgent) == nullptr &&
                   ItCliItemGetBagIndex(kPelt) == 0;
        });
        return done;
    })) << "the pelt was not picked up into the backpack";

    // The supply crate near the start is a bundle: picked up, it goes from
    // the ground into the character's hands (the bundle indicator's item);
    // dropped, it lies on the ground again as a new item agent.
    InContext([&] {
        ASSERT_NE(AvGetItem(kCrateAgent), nullptr) << "no crate lies in the area";
        GmCoreActionPerform(kCorePickUp, kCrateAgent, 1);
    });
    ASSERT_TRUE(Until([&] {
        bool held = false;
        InContext(
            [&] { held = CharCliAgentGetBundle(own) == kCrate && !AgAgentIsValid(kCrateAgent); });
        return held;
    })) << "the crate did not come into the character's hands";
    InContext([&] { EXPECT_EQ(CharCliBundleDrop(), 1u); });
    ASSERT_TRUE(Until([&] {
        bool dropped = false;
        InContext([&] {
            const CAvItem* v = AvGetItem(kCrateAgent + 1);
            dropped = CharCliAgentGetBundle(own) == 0 && v && v->itemId == kCrate;
        });
        return dropped;
    })) << "the dropped crate does not lie on the ground";
}

}  // namespace

namespace {

// The player's pet "Ash" in the explorable area, with the local world's
// figures: the pet key's toggle opens its commander window, whose doll shows
// the pet's model; the toggle closes it again, and later the graphics shut
// down with nothing of the doll still held (the teardown asserts on a texture
// set left in use).
TEST_F(ZvLootNpcWine, ThePetsCommanderShowsAshAndLetsTheGraphicsShutDownClean) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(StoreFigures());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_NO_FATAL_FAILURE(TravelToArea());
    ASSERT_TRUE(Until([&] {
        uint32_t rec[CHAR_PET_WORDS] = {};
        bool mine = false;
        InContext([&] {
            mine = CharCliPetGet(kPet, rec) && rec[CHAR_PET_WORD_OWNER] == own &&
                   GmPetCommanderFindPet(own) == kPet;
        });
        return mine;
    })) << "the character has no pet";
    auto window = [&] {
        FrameId w = 0;
        InContext(
            [&] { w = FrGetChild(view, GM_VIEW_WINDOW_FIRST + GM_PET_COMMANDER_ROW_PLAYER); });
        return w;
    };
    uint32_t modelsBefore = 0;
    InContext([&] { modelsBefore = ModelGetInstanceCount(); });
    InContext([&] { FrBroadcast(GM_EVENT_PET_TOGGLE, kPet, 0); });
    ASSERT_TRUE(Until([&] { return window() != 0; })) << "the pet's commander did not open";
    // Frames enough for the doll's copy of the pet's model to be built and drawn.
    Frames(30);
    const FrameId opened = window();
    InContext([&] {
        uint32_t shown = 0;
        FrSendMsg(opened, GM_PET_COMMANDER_MSG_PET, reinterpret_cast<FrWord>(&shown), 0);
        EXPECT_EQ(shown, kPet);
        const FrameId doll = FrGetChild(opened, GM_PET_COMMANDER_CHILD_DOLL);
        ASSERT_NE(doll, 0u);
        EXPECT_TRUE(FrIsVisible(FrGetChild(doll, 1))) << "the doll shows no pet";
        // Its own copy of the pet's model, beside the one in the world.
        EXPECT_EQ(ModelGetInstanceCount(), modelsBefore + 1);
    });
    InContext([&] { FrBroadcast(GM_EVENT_PET_TOGGLE, kPet, 0); });
    ASSERT_TRUE(Until([&] { return window() == 0; })) << "the toggle did not close it";
    Frames(5);
    // The doll's copy of the pet's model went with the window.
    InContext([&] { EXPECT_EQ(ModelGetInstanceCount(), modelsBefore); });
}

}  // namespace

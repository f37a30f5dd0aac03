// The pet command panel: its buttons send the pet's target and behaviour,
// the first one resumes the behaviour when its order is already held, and the
// game view opens, closes and toggles the panel of a pet's owner.
#include <gtest/gtest.h>

#include <vector>

#include "CommanderTarget.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Win/GmAgentCommander.h"
#include "Products/Zv/Win/GmPetCommander.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"

namespace {

// The ids are all different, so a value found in a sent message or an answer tells which agent it
// came from. 61 is the player's pet and 62 the hero's; 9 and 40 are the hero id and the agent id
// of one hero, linked in the owner test.
constexpr uint32_t kPetPlayer = 3, kPetPet = 61, kPetHeroAgent = 40, kPetHeroId = 9,
                   kPetHeroPet = 62, kPetFoe = 88, kPetFriend = 89;
using PetSent = std::vector<std::vector<uintptr_t>>;
// One entry per sent message, holding its words in order. It is global because the sender
// installed in SetUp is a lambda without captures.
PetSent g_petSent;

// Each test sets pet records with Pet, opens the panel with Panel, then drives it through clicks,
// broadcasts or Ask. Results are read from g_petSent or from the panel's answers.
class GmPetCommanderTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_petSent.clear();
        // Timer requests are dropped and the millisecond clock stays at 0, so nothing that goes
        // through these hooks depends on real time.
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrLoad();
        GmContextCreate();
        CharCliInit();
        CharCliSetControlled(kPetPlayer, 1);
        CharCliSetInstanceType(1);
        TimeSetContextTime(1000, 1);
        AgWorldShutdown();
        AvInit();
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            // The words are copied, so a recorded message does not depend on the sender's buffer
            // after the call.
            g_petSent.emplace_back(words, words + count);
        });
        // Two characters: a foe (allegiance 3) and a friend (1).
        AvCharDataGet(kPetFoe)->level = 1;
        AvCharDataGet(kPetFriend)->level = 1;
        CharCliAgentSetAllegiance(kPetFoe, 3);
        CharCliAgentSetAllegiance(kPetFriend, 1);
    }
    void TearDown() override {
        // The sender goes first, so nothing sent during the shutdowns is recorded. The hooks go
        // only after PrUnload, which therefore still runs with them installed.
        CharMsgSetSender(nullptr);
        AvShutdown();
        AgWorldShutdown();
        AvCharDataShutdown();
        CharCliShutdown();
        GmContextDestroy();
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    // A pet record: owner, name text, behaviour, held target.
    static void Pet(uint32_t pet, uint32_t owner, uint32_t behaviour, uint32_t target = 0) {
        // Words not set below stay 0. A target of 0, the default, means that the pet holds none.
        uint32_t rec[CHAR_PET_WORDS] = {};
        rec[CHAR_PET_WORD_OWNER] = owner;
        rec[CHAR_PET_WORD_NAME] = 58775;
        rec[CHAR_PET_WORD_BEHAVIOUR] = behaviour;
        rec[CHAR_PET_WORD_TARGET] = target;
        CharCliPetSet(pet, rec);
    }
    // Call Pet first: the panel starts from the pet's record. A target held in the record alone
    // already enables button 0, without any broadcast.
    FrameId Panel(uint32_t pet) {
        const FrameId p = Make(GmPetCommander, 0, 300, 120, pet);
        Paint();
        return p;
    }
    // A press and a release at the same point inside the button, which together make one click.
    static void Click(FrameId f) {
        Mouse(f, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
        Mouse(f, FR_MSG_MOUSE_UP, 5, 5, 0, 0);
    }
    // Sends the panel the notification a button would send and returns what the panel writes
    // through the pointer. The start value ~0 keeps an unanswered code from passing as 0. Code 6
    // asks for the pet and 8 for the held target; 7 asks for the lit behaviour with word 1 and for
    // the stored one with word 0.
    static uint32_t Ask(FrameId button, uint32_t code, uint32_t word) {
        uint32_t answer = ~0u;
        FrNotifyParent(button, code, word, reinterpret_cast<FrWord>(&answer));
        return answer;
    }
};

TEST_F(GmPetCommanderTest, ButtonsSendTargetThenBehaviour) {
    struct Case {
        uint32_t button, playerTarget, heldTarget;
        PetSent sent;
    };
    // Each message is a header, the pet and a value: 0x19 carries the target, 0x18 the behaviour.
    // The order counts, because the whole vectors are compared.
    const Case cases[] = {
        // Button 0 with a foe selected orders the attack: target, then behaviour 0.
        {0, kPetFoe, 0, {{0x19, kPetPet, kPetFoe}, {0x18, kPetPet, 0}}},
        // With nothing selected, or the held target selected, it resumes behaviour 2.
        {0, 0, 0, {{0x19, kPetPet, 0}, {0x18, kPetPet, 2}}},
        {0, kPetFoe, kPetFoe, {{0x19, kPetPet, 0}, {0x18, kPetPet, 2}}},
        // Buttons 1 and 2 drop the target and send their own behaviour.
        {1, kPetFoe, 0, {{0x19, kPetPet, 0}, {0x18, kPetPet, 1}}},
        {2, 0, kPetFoe, {{0x19, kPetPet, 0}, {0x18, kPetPet, 2}}},
    };
    for (const Case& c : cases) {
        // The record's behaviour is 2 in each round, so a resume shows as {0x18, 61, 2} and an
        // attack as {0x18, 61, 0}.
        Pet(kPetPet, kPetPlayer, 2);
        ASSERT_NO_FATAL_FAILURE(CommanderTestTarget(c.playerTarget));
        const FrameId p = Panel(kPetPet);
        const uint32_t held[2] = {kPetPet, c.heldTarget};
        // Here the held target comes by event, not from the record. With 88 both selected and
        // held, button 0 sends target 0 and then behaviour 2 instead of ordering the attack again.
        FrBroadcast(GM_EVENT_PET_TARGET, reinterpret_cast<FrWord>(held), 0);
        // Cleared after the panel is built and told its target, so only the click's messages are
        // compared.
        g_petSent.clear();
        Click(FrGetChild(p, c.button));
        EXPECT_EQ(g_petSent, c.sent) << c.button << " " << c.playerTarget << " " << c.heldTarget;
        // Destroyed within the round, so the next round's broadcast meets one panel only.
        FrDestroy(p);
    }
}

TEST_F(GmPetCommanderTest, AHeldTargetLightsButtonZeroAndFreezesTheBehaviour) {
    Pet(kPetPet, kPetPlayer, 1);
    const FrameId p = Panel(kPetPet);
    const FrameId b0 = FrGetChild(p, 0);
    // Word 0 or 1 makes no difference to this code here; the answer is the panel's pet, 61.
    EXPECT_EQ(Ask(b0, 6, 0), kPetPet);
    EXPECT_EQ(Ask(b0, 7, 1), 1u);  // no target: the behaviour is lit
    const uint32_t target[2] = {kPetPet, kPetFoe};
    FrBroadcast(GM_EVENT_PET_TARGET, reinterpret_cast<FrWord>(target), 0);
    EXPECT_EQ(Ask(b0, 8, 0), kPetFoe);
    EXPECT_EQ(Ask(b0, 7, 1), 0u);  // button 0 lit whatever the behaviour
    // The stored behaviour is still 1 although nothing but button 0 is lit, so the resume has a
    // value to send.
    EXPECT_EQ(Ask(b0, 7, 0), 1u);  // what a resume sends
    // The server's behaviour report is ignored while a target is held.
    const uint32_t report[2] = {kPetPet, 2};
    FrBroadcast(GM_EVENT_PET_BEHAVIOUR, reinterpret_cast<FrWord>(report), 0);
    // The report carried 2, yet the stored value stays 1 because target 88 is held.
    EXPECT_EQ(Ask(b0, 7, 0), 1u);
    // Reports about another pet change nothing; once the target is gone they count.
    const uint32_t cleared[2] = {kPetPet, 0};
    FrBroadcast(GM_EVENT_PET_TARGET, reinterpret_cast<FrWord>(cleared), 0);
    const uint32_t other[2] = {kPetHeroPet, 0};
    FrBroadcast(GM_EVENT_PET_BEHAVIOUR, reinterpret_cast<FrWord>(other), 0);
    // The stored 1 is lit again after the target is cleared, and the report for pet 62 with
    // behaviour 0 has not replaced it.
    EXPECT_EQ(Ask(b0, 7, 1), 1u);
    FrBroadcast(GM_EVENT_PET_BEHAVIOUR, reinterpret_cast<FrWord>(report), 0);
    // The same report that was ignored before now changes the behaviour from 1 to 2.
    EXPECT_EQ(Ask(b0, 7, 1), 2u);
}

TEST_F(GmPetCommanderTest, ButtonZeroEnabledForAHostileCharacterOrAHeldTarget) {
    struct Case {
        uint32_t playerTarget, heldTarget;
        bool enabled;
    };
    // A held target is enough by itself: 77 has no character, yet holding it enables the button.
    // Selecting 77 does not, since there is no character that could be hostile.
    const Case cases[] = {
        {0, 0, false},          {kPetFriend, 0, false}, {kPetFoe, 0, true},
        {kPetFriend, 77, true}, {77, 0, false},  // 77: no character
    };
    for (const Case& c : cases) {
        Pet(kPetPet, kPetPlayer, 0, c.heldTarget);
        ASSERT_NO_FATAL_FAILURE(CommanderTestTarget(c.playerTarget));
        const FrameId p = Panel(kPetPet);
        EXPECT_EQ(FrIsEnabled(FrGetChild(p, 0)) != 0, c.enabled)
            << c.playerTarget << " " << c.heldTarget;
        // The player's target changing is followed.
        ASSERT_NO_FATAL_FAILURE(CommanderTestTarget(kPetFoe));
        // The button must be enabled after this event in every case, including the three that
        // started disabled.
        FrBroadcast(0x10000020, 0, 0);
        EXPECT_TRUE(FrIsEnabled(FrGetChild(p, 0)));
        FrDestroy(p);
    }
}

TEST_F(GmPetCommanderTest, OwnerRowsAndThePanelsLife) {
    Pet(kPetPet, kPetPlayer, 0);
    Pet(kPetHeroPet, kPetHeroAgent, 0);
    CharCliActiveHero h{};
    h.heroId = kPetHeroId;
    h.agentId = kPetHeroAgent;
    // This ties agent 40 to hero 9. The row of pet 62 is found through its owner, so it also needs
    // the slot that GmHeroCommanderFindOrAdd gives the hero below.
    CharCliHeroSetActive(&h);
    EXPECT_EQ(GmPetCommanderRow(kPetHeroPet), ~0u);  // the hero has no commander slot yet
    const GmCommanderRecord* r = GmHeroCommanderFindOrAdd(kPetHeroId);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(GmPetCommanderRow(kPetPet), 30u);
    // The player's pet has row 30 and heroes' pets follow by slot: slot 0 gives 31, slot 1 gives
    // 32.
    EXPECT_EQ(GmPetCommanderRow(kPetHeroPet), 31u + r->slot);
    EXPECT_EQ(GmPetCommanderRow(kPetFoe), ~0u);  // no pet
    EXPECT_EQ(GmPetCommanderFindPet(kPetHeroAgent), kPetHeroPet);
    EXPECT_EQ(GmPetCommanderFindPet(kPetFoe), 0u);

    std::vector<std::pair<uint32_t, uint32_t>> events;
    // The watcher's lambda captures nothing, so it reaches the local vector through a static
    // pointer. The pointer is set in a separate statement because a static initializer runs only
    // once.
    static std::vector<std::pair<uint32_t, uint32_t>>* seen = nullptr;
    seen = &events;
    const FrameId watcher = Make(
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == GM_EVENT_PET_COMMANDER_OPENED ||
                msg->msgId == GM_EVENT_PET_COMMANDER_CLOSED)
                seen->emplace_back(msg->msgId, uint32_t(w));
            return FrDefProc(msg, w, l);
        },
        1, 10, 10);
    // The watcher subscribes before the panel is made, or the opened event would be missed.
    FrSubscribe(watcher, GM_EVENT_PET_COMMANDER_OPENED);
    FrSubscribe(watcher, GM_EVENT_PET_COMMANDER_CLOSED);
    const FrameId p = Panel(kPetPet);
    for (const uint32_t agent : {kPetPet, kPetHeroPet}) {
        uint32_t open = 0;
        // The panel that shows the agent sets the flag. For pet 62 no panel answers and it stays
        // 0.
        FrBroadcast(GM_EVENT_PET_IS_OPEN, agent, reinterpret_cast<FrWord>(&open));
        EXPECT_EQ(open, agent == kPetPet ? 1u : 0u) << agent;
    }
    uint32_t shown = 0;
    FrSendMsg(p, GM_PET_COMMANDER_MSG_PET, reinterpret_cast<FrWord>(&shown), 0);
    EXPECT_EQ(shown, kPetPet);
    FrClose(p);
    EXPECT_EQ(events, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {GM_EVENT_PET_COMMANDER_OPENED, kPetPet},
                          {GM_EVENT_PET_COMMANDER_CLOSED, kPetPet}}));
    // A pet that leaves takes its panel with it.
    const FrameId q = Panel(kPetPet);
    // The event reaches every subscribed panel, so the panel has to compare the pet: 62 leaving
    // must not close the panel of 61.
    FrBroadcast(GM_EVENT_PET_LEFT, kPetHeroPet, 0);
    EXPECT_TRUE(FrIsValid(q));
    FrBroadcast(GM_EVENT_PET_LEFT, kPetPet, 0);
    EXPECT_FALSE(FrIsValid(q));
    seen = nullptr;
}

// The two monitors below the panel are the skill UI's effect monitors with
// a cell size of 26.
TEST_F(GmPetCommanderTest, TheMonitorsAreEffectMonitorsOfCellSize26) {
    Pet(kPetPet, kPetPlayer, 0);
    const FrameId p = Panel(kPetPet);
    ASSERT_TRUE(FrIsValid(p));
    for (uint32_t child : {GM_PET_COMMANDER_CHILD_EFFECTS, GM_PET_COMMANDER_CHILD_UPKEEP}) {
        const FrameId monitor = FrGetChild(p, child);
        // Checked with ASSERT, because the cell size message below has its meaning only for this
        // handler.
        ASSERT_TRUE(FrHasHandler(monitor, GmEffectProc)) << child;
        float cell = 0;
        FrSendMsg(monitor, GM_EFFECT_MSG_GET_CELL, 0, reinterpret_cast<FrWord>(&cell));
        EXPECT_EQ(cell, 26.0f) << child;
    }
    FrClose(p);
}

}  // namespace

// Loot, death and NPC dialogue from the game server: an item agent on the
// ground and the dialogue messages decode from the bytes the local world's
// writers build (over a game connection); values out of range are logged and
// ignored with the connection kept; and the local world's loot, death and
// dialogue services follow their rules on the world's clock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "LogCapture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsFight.h"
#include "TsHero.h"
#include "TsItems.h"
#include "TsLoot.h"
#include "TsNpc.h"
#include "TsSvcGame.h"
#include "TsWorld.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliNpcMsg.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/CharCliWorld.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

namespace lootpeer {

using gamepeer::Bytes;

std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
}
std::string U(uint32_t u) { return std::to_string(u); }

// What the character client broadcast: the dialogue's record copied.
struct Event {
    uint32_t code;
    uint32_t kind, agent;
    std::u16string text;
    uint32_t value, extra;
};
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}
void Record(uint32_t code, uintptr_t w0, uintptr_t w1) {
    if (code == CHAR_EVENT_DIALOGUE) {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(w0);
        Events().push_back(
            {code, uint32_t(r[0]), uint32_t(r[1]), reinterpret_cast<const char16_t*>(r[2]), 0, 0});
    } else if (code == CHAR_EVENT_DIALOGUE_OPTION) {
        const auto* o = reinterpret_cast<const CharCliDialogueOption*>(w0);
        Events().push_back({code, o->kind, 0, o->text, o->value, o->extra});
    } else if (code == CHAR_EVENT_SPEECH_LINE) {
        // {channel, text, name, agent, silent} and its word count; the name goes in
        // `text` after a '|'.
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(w0);
        Events().push_back({code, uint32_t(r[0]), uint32_t(r[3]),
                            std::u16string(reinterpret_cast<const char16_t*>(r[1])) + u"|" +
                                reinterpret_cast<const char16_t*>(r[2]),
                            uint32_t(r[4]), uint32_t(w1)});
    } else if (code == CHAR_EVENT_VOTE) {
        Events().push_back({code, uint32_t(w0), 0, reinterpret_cast<const char16_t*>(w1), 0, 0});
    } else if (code == CHAR_EVENT_ANNOUNCEMENT) {
        Events().push_back({code, 0, 0, reinterpret_cast<const char16_t*>(w0), 0, 0});
    } else if (code >= 0x10000038 && code <= 0x1000003f) {
        Events().push_back({code, 0, 0, u"", 0, 0});  // the hero events
    } else if (code == 0x1000004b || code == 0x1000004c || code == 0x100000aa) {
        // The pet events: {agent, behaviour or target} (the record's: {agent}).
        const auto* r = reinterpret_cast<const uint32_t*>(w0);
        Events().push_back({code, 0, r[0], u"", code == 0x100000aa ? 0 : r[1], 0});
    } else if (code == 0x1000004a) {
        Events().push_back({code, 0, uint32_t(w0), u"", 0, 0});  // the pet left
    }
}

CharCliViewCalls ViewCalls() {
    CharCliViewCalls c{};
    c.createItemView = [](uint32_t a, uint32_t item) {
        Calls().push_back("item view " + U(a) + " " + U(item));
    };
    c.removeItemView = [](uint32_t a) { Calls().push_back("item view gone " + U(a)); };
    c.itemPickUp = [](uint32_t a, uint32_t by) {
        Calls().push_back("item view picked " + U(a) + " by " + U(by));
    };
    c.queuePickUp = [](uint32_t a, uint32_t v) {
        Calls().push_back("pick up " + U(a) + " " + U(v));
    };
    c.removeCharView = [](uint32_t a) { Calls().push_back("char view gone " + U(a)); };
    return c;
}

const uint8_t kSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};
constexpr uint32_t kOwn = 10, kNpc = 30;

Bytes Msg(uint32_t code, std::initializer_list<uint32_t> words) {
    TsPack m(code);
    for (uint32_t w : words) m.Value(w);
    return m.Bytes();
}
// A literal encoded text (text 8 with the characters as its first string).
std::u16string Lit(const std::u16string& s) { return u"\x108\x107" + s + u"\x1"; }

class CharCliLootNpcPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        Calls().clear();
        Events().clear();
        log = LogQueueOpen(0);
        AgWorldShutdown();
        CharCliInit();
        CharCliSetViewCalls(&kViews);
        GameSetBroadcast(Record);
        CharMsgRegister();
        ItCliRegister();
        for (uint32_t id : {kOwn, kNpc}) {
            AgAgentInfo info = {};
            info.id = id;
            info.kind = AG_KIND_CHARACTER;
            info.direction = {1, 0};
            ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        }
        CharCliSetControlled(kOwn, 1);
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
    }
    void ShutdownClients() override {
        CharCliSetViewCalls(nullptr);
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ItCliShutdown();
        AgWorldShutdown();
        LogQueueClose(log);
    }
    uint32_t ToClient(const std::vector<Bytes>& messages) {
        for (const Bytes& m : messages) server.SendPacked(m.data(), uint32_t(m.size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }

    static inline const CharCliViewCalls kViews = ViewCalls();
    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    LogQueueRec* log = nullptr;
};

// The local world's map with its items and loot services; what it sends
// after entering is kept in `sent`.
struct LootWorld {
    std::vector<Bytes> sent;
    CTsWorld world{[this](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr};
    CTsItems items{TsItemsStarting(kOwn)};
    CTsLoot loot{&items};
    LootWorld() {
        world.AddService(&items);
        world.AddService(&loot);
        TsWorldAgent own;
        own.id = kOwn;
        world.Enter(own, {});
    }
    std::vector<Bytes> Take() {
        std::vector<Bytes> out;
        out.swap(sent);
        return out;
    }
    TsItemsItem Pelt() const {
        TsItemsItem i;
        i.id = 0x4901;
        i.fileId = 0x348c;
        i.type = 11;
        i.name = u"Wolf Pelt";
        return i;
    }
};

TEST_F(CharCliLootNpcPeerTest, AnItemOnTheGroundAppearsAndIsPickedUpIntoTheBags) {
    LootWorld w;
    // The inventory as entering reports it (the own agent is the world's).
    std::vector<Bytes> entry;
    for (Bytes& m : w.Take())
        if (TsWord(m, 0) >= 0x280) entry.push_back(std::move(m));
    ASSERT_EQ(ToClient(entry), 1u);
    const float x = w.world.map.start[0] + 300.0f, y = w.world.map.start[1];
    w.loot.Drop(w.world, w.Pelt(), x, y);
    const std::vector<Bytes> drop = w.Take();
    ASSERT_EQ(drop.size(), 2u);
    EXPECT_EQ(TsWord(drop[0], 0), 0x283u);
    ASSERT_EQ(ToClient(drop), 1u);
    EXPECT_EQ(Calls(), std::vector<std::string>{"item view 200 18689"});
    uint32_t kind = 0;
    ASSERT_EQ(AgAgentGetClientData(200, &kind, nullptr), 1u);
    EXPECT_EQ(kind, uint32_t(AG_KIND_ITEM));
    AgPosition at{};
    AgAgentGetPosition(&at, 200);
    EXPECT_FLOAT_EQ(at.x, x);
    EXPECT_FLOAT_EQ(at.y, y);
    ASSERT_NE(ItCliItemGetData(0x4901), nullptr);
    EXPECT_EQ(ItCliItemGetData(0x4901)->fileId, 0x348cu);

    // Picking it up from 300 units: the walk begins on the first tick of
    // 100 ms and covers 28.8 units a tick from the second; within the reach
    // of 60 after nine of them (300 - 259.2 = 40.8).
    TsPack pick(70);
    pick.Value(200).Value(0);
    w.world.OnMessage(pick.Bytes());
    uint32_t pickedAt = 0;
    std::vector<Bytes> after;
    for (uint32_t t = 0; t < 3000 && !pickedAt; t += 100) {
        w.world.Tick(100);
        for (Bytes& m : w.Take()) {
            if (TsWord(m, 0) == 0x202) pickedAt = w.world.Clock();
            if (TsWord(m, 0) >= 0x202) after.push_back(std::move(m));
        }
    }
    EXPECT_EQ(pickedAt, 1000u);
    Calls().clear();
    ASSERT_EQ(ToClient(after), 1u);
    // The first free slot of the starting bags: the backpack's fourth.
    EXPECT_EQ(ItCliItemGetBagIndex(0x4901), 0u);
    // The character's pick-up (its animation; the item's view waits for the
    // hand-over), then the agent's leave.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"item view picked 200 by 10", "pick up 10 0",
                                                 "item view gone 200"}));
    EXPECT_EQ(AgAgentIsValid(200), 0u);
    EXPECT_TRUE(w.loot.OnGround().empty());
    ASSERT_FALSE(w.items.Inventory().items.empty());
    EXPECT_EQ(w.items.Inventory().items.back().bag, 0u);
    EXPECT_EQ(w.items.Inventory().items.back().slot, 3u);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

TEST_F(CharCliLootNpcPeerTest, AnItemAgentOutOfRangeIsIgnored) {
    // Built word by word as the world's writer lays out 0x200: agent, kind,
    // player, key, allegiance, x, y, plane, facing, velocity, appearance,
    // level, professions, five item words, then the 20-character name.
    auto appear = [](uint32_t agent, uint32_t kind, uint32_t player, uint32_t key) {
        TsPack m(0x200);
        m.Value(agent).Value(kind).Value(player).Value(key).Value(0);
        for (int i = 0; i < 7; ++i) m.Value(0);
        for (int i = 0; i < 9; ++i) m.Value(0);
        m.Text(u"", 20);
        return m.Bytes();
    };
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"an item whose record never came", appear(201, 3, 0, 0x4999)},
        {"an item with a player", appear(202, 3, 5, 0x4999)},
        {"an unknown kind", appear(203, 4, 0, 0x4999)},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient({message}), 1u);
        EXPECT_TRUE(Calls().empty());
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
}

TEST_F(CharCliLootNpcPeerTest, DialogueChunksGatherAndOptionsFollow) {
    const std::u16string first = Lit(u"Well met,"), rest = u" traveller.";
    ASSERT_EQ(ToClient({TsNpcDialogueText(kNpc, 1, first.substr(0, 6)),
                        TsNpcDialogueText(kNpc, 0, first.substr(6) + rest),
                        TsNpcDialogueOption(12, 0x82, 7, Lit(u"Farewell."))}),
              1u);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].code, 0x100000a3u);
    EXPECT_EQ(Events()[0].kind, 1u);
    EXPECT_EQ(Events()[0].agent, kNpc);
    EXPECT_EQ(Events()[0].text, first + rest);
    EXPECT_EQ(Events()[1].code, 0x100000a0u);
    EXPECT_EQ(Events()[1].kind, 12u);
    EXPECT_EQ(Events()[1].value, 0x82u);
    EXPECT_EQ(Events()[1].extra, 7u);
    EXPECT_EQ(Events()[1].text, Lit(u"Farewell."));
    EXPECT_EQ(CharCliDialogueSpeaker(), kNpc);
    // The empty text closes it.
    ASSERT_EQ(ToClient({TsNpcDialogueText(kNpc, 0, u"")}), 1u);
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[2].text, u"");
    EXPECT_EQ(CharCliDialogueSpeaker(), 0u);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

// An NPC's name comes with its agent (0x200 from the world's writer), the
// name the dialogue's speaker shows; its leave forgets it.
TEST_F(CharCliLootNpcPeerTest, AnNpcsNameComesWithItsAgentAndGoesWithIt) {
    std::vector<Bytes> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    TsWorldAgent own;
    own.id = kOwn;
    own.name = u"Wanderer";
    world.Enter(own, {});
    sent.clear();
    TsWorldAgent npc;
    npc.id = 31;
    npc.key = 0x20000003;
    npc.allegiance = 6;
    npc.name = u"Merchant Hale";
    world.Appear(npc);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(ToClient(sent), 1u);
    ASSERT_NE(CharCliAgentGetName(31), nullptr);
    EXPECT_EQ(std::u16string(CharCliAgentGetName(31)), u"Merchant Hale");
    sent.clear();
    world.Leave(31);
    ASSERT_EQ(ToClient(sent), 1u);
    EXPECT_EQ(CharCliAgentGetName(31), nullptr);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

TEST_F(CharCliLootNpcPeerTest, DialogueOutOfRangeIsIgnored) {
    const std::vector<std::pair<const char*, std::vector<Bytes>>> cases = {
        {"an option with no dialogue open", {TsNpcDialogueOption(0, 1, 0, Lit(u"x"))}},
        {"a speaker the world does not hold", {TsNpcDialogueText(99, 0, Lit(u"x"))}},
        {"more out of range", {TsNpcDialogueText(kNpc, 2, Lit(u"x"))}},
    };
    for (const auto& [name, messages] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient(messages), 1u);
        EXPECT_TRUE(Events().empty());
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
    // With a dialogue open: an option kind past the table.
    ASSERT_EQ(ToClient({TsNpcDialogueText(kNpc, 0, Lit(u"Hello"))}), 1u);
    Events().clear();
    ASSERT_EQ(ToClient({TsNpcDialogueOption(29, 1, 0, Lit(u"x"))}), 1u);
    EXPECT_TRUE(Events().empty());
    EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    // The connection still carries the dialogue.
    ASSERT_EQ(ToClient({TsNpcDialogueOption(0, 5, 0, Lit(u"Yes"))}), 1u);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].value, 5u);
}

// The party's heroes: a record comes, changes (behaviour, then target) and goes.
TEST_F(CharCliLootNpcPeerTest, HeroRecordsDecodeAndChange) {
    const float none = std::numeric_limits<float>::infinity();
    // The pool record first: words 0 hero, 1 agent, 2 level, 3 and 4 the
    // professions, 9 named, 20 on the name.
    ASSERT_EQ(ToClient({TsHeroPool(1, kNpc, 20, 2, 3, 0, u"Brann")}), 1u);
    const uint32_t* pool = CharCliHeroGetData(1);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool[1], kNpc);
    EXPECT_EQ(pool[2], 20u);
    EXPECT_EQ(pool[3], 2u);
    EXPECT_EQ(pool[4], 3u);
    EXPECT_EQ(pool[9], 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(pool + 20)), u"Brann");
    Events().clear();
    ASSERT_EQ(ToClient({TsHeroRecord(1, kNpc, 7, 0, none, none, 0)}), 1u);
    const CharCliActiveHero* h = CharCliHeroFindByAgent(kNpc);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->heroId, 1u);
    EXPECT_EQ(h->inventoryId, 7u);
    EXPECT_EQ(h->behaviour, 0u);
    EXPECT_TRUE(std::isinf(h->flagX));
    ASSERT_EQ(ToClient({TsHeroRecord(1, kNpc, 7, 2, none, none, 0),
                        TsHeroRecord(1, kNpc, 7, 2, none, none, kOwn)}),
              1u);
    h = CharCliHeroFindByAgent(kNpc);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->behaviour, 2u);
    EXPECT_EQ(h->words[2], kOwn);
    ASSERT_EQ(ToClient({TsHeroLeft(1)}), 1u);
    EXPECT_EQ(CharCliHeroFindByAgent(kNpc), nullptr);
    std::vector<uint32_t> codes;
    for (const Event& e : Events()) codes.push_back(e.code);
    // Came, changed (behaviour), target changed, left.
    const std::vector<uint32_t> expect = {0x10000038, 0x1000003a, 0x1000003f, 0x1000003b};
    EXPECT_EQ(codes, expect);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

// In the entering sequence a hero's record comes before its agent is in the
// world: it waits with the agent messages while the map loads.
TEST_F(CharCliLootNpcPeerTest, AHeroRecordWaitsForTheMapLikeTheAgents) {
    const float none = std::numeric_limits<float>::infinity();
    CharCliWorldBeginEntry();
    ASSERT_EQ(ToClient({TsHeroRecord(2, kNpc, 0, 1, none, none, 0)}), 1u);
    EXPECT_EQ(CharCliHeroFindByAgent(kNpc), nullptr);
    EXPECT_EQ(CharCliStateHeldCount(), 1u);
    CharCliWorldMapReady();
    const CharCliActiveHero* h = CharCliHeroFindByAgent(kNpc);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->heroId, 2u);
    EXPECT_EQ(h->behaviour, 1u);
}

TEST_F(CharCliLootNpcPeerTest, HeroRecordsOutOfRangeAreIgnored) {
    // Float bits from Python's struct.pack('<f', v): +inf 0x7f800000,
    // -inf 0xff800000, NaN 0x7fc00000.
    const uint32_t inf = 0x7f800000;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"hero 0", Msg(0x25a, {0, kNpc, 0, 0, inf, inf, 0})},
        {"hero 38", Msg(0x25a, {38, kNpc, 0, 0, inf, inf, 0})},
        {"an agent the world does not hold", Msg(0x25a, {1, 99, 0, 0, inf, inf, 0})},
        {"behaviour 3", Msg(0x25a, {1, kNpc, 0, 3, inf, inf, 0})},
        {"a flag not a number", Msg(0x25a, {1, kNpc, 0, 0, 0x7fc00000, inf, 0})},
        {"a flag at minus infinity", Msg(0x25a, {1, kNpc, 0, 0, inf, 0xff800000, 0})},
        {"an unknown target", Msg(0x25a, {1, kNpc, 0, 0, inf, inf, 98})},
        {"hero 40 leaving", Msg(0x25b, {40})},
        {"a pool record of hero 0", TsHeroPool(0, kNpc, 20, 1, 0, 0, u"")},
        {"a pool record of profession 11", TsHeroPool(1, kNpc, 20, 11, 0, 0, u"")},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient({message}), 1u);
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(CharCliHeroFindByAgent(kNpc), nullptr);
        EXPECT_EQ(CharCliHeroGetData(1), nullptr);
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
}

// A pet's record from the local world's writer: its owner, name text,
// behaviour and target, the events of what changed, and its leaving.
TEST_F(CharCliLootNpcPeerTest, PetRecordsDecodeChangeAndGo) {
    ASSERT_EQ(ToClient({TsHeroPet(kNpc, kOwn, 0, 1, 0)}), 1u);
    uint32_t rec[CHAR_PET_WORDS] = {};
    ASSERT_EQ(CharCliPetGet(kNpc, rec), 1u);
    EXPECT_EQ(rec[CHAR_PET_WORD_OWNER], kOwn);
    EXPECT_EQ(rec[CHAR_PET_WORD_NAME], 0u);
    EXPECT_EQ(rec[CHAR_PET_WORD_BEHAVIOUR], 1u);
    EXPECT_EQ(rec[CHAR_PET_WORD_TARGET], 0u);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliPetEnum(&cursor), kNpc);
    EXPECT_EQ(CharCliPetEnum(&cursor), 0u);
    // A new target (the behaviour stays): only the target's event.
    ASSERT_EQ(ToClient({TsHeroPet(kNpc, kOwn, 0, 1, kOwn), TsHeroPet(kNpc, kOwn, 6201, 0, kOwn)}),
              1u);
    ASSERT_EQ(CharCliPetGet(kNpc, rec), 1u);
    EXPECT_EQ(rec[CHAR_PET_WORD_NAME], 6201u);
    EXPECT_EQ(rec[CHAR_PET_WORD_BEHAVIOUR], 0u);
    EXPECT_EQ(rec[CHAR_PET_WORD_TARGET], kOwn);
    ASSERT_EQ(ToClient({TsHeroPetLeft(kNpc)}), 1u);
    EXPECT_EQ(CharCliPetGet(kNpc, rec), 0u);
    std::vector<std::array<uint32_t, 3>> got;
    for (const Event& e : Events()) got.push_back({e.code, e.agent, e.value});
    const std::vector<std::array<uint32_t, 3>> expect = {
        {0x100000aa, kNpc, 0}, {0x1000004b, kNpc, 1},    {0x1000004c, kNpc, 0},  // came
        {0x100000aa, kNpc, 0}, {0x1000004c, kNpc, kOwn},                         // its target
        {0x100000aa, kNpc, 0}, {0x1000004b, kNpc, 0},                            // behaviour
        {0x1000004a, kNpc, 0},                                                   // left
    };
    EXPECT_EQ(got, expect);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

TEST_F(CharCliLootNpcPeerTest, PetRecordsOutOfRangeAreIgnored) {
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"pet 0", TsHeroPet(0, kOwn, 0, 0, 0)},
        {"a pet the world does not hold", TsHeroPet(99, kOwn, 0, 0, 0)},
        {"owner 0", TsHeroPet(kNpc, 0, 0, 0, 0)},
        {"an owner the world does not hold", TsHeroPet(kNpc, 98, 0, 0, 0)},
        {"behaviour 3", TsHeroPet(kNpc, kOwn, 0, 3, 0)},
        {"an unknown target", TsHeroPet(kNpc, kOwn, 0, 0, 97)},
        {"a pet leaving without a record", TsHeroPetLeft(kNpc)},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient({message}), 1u);
        EXPECT_TRUE(Events().empty());
        uint32_t cursor = 0;
        EXPECT_EQ(CharCliPetEnum(&cursor), 0u);
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
}

// An agent's line reaches the chat log and its bubble as a speech line; an
// announcement and a vote request go to their windows; bad ones are logged
// and ignored.
TEST_F(CharCliLootNpcPeerTest, SpeechAnnouncementsAndVotesDecode) {
    ASSERT_EQ(ToClient({TsNpcSpeech(kNpc, 11, Lit(u"Hale"), Lit(u"Over here!")),
                        TsNpcAnnouncement(Lit(u"The wilds are restless."))}),
              1u);
    ASSERT_EQ(ToClient({TsNpcVote(0, u"Rest at the camp")}), 1u);
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[2].code, 0x1000006du);
    EXPECT_EQ(Events()[2].kind, 0u);  // the flag: no answer 3
    EXPECT_EQ(Events()[2].text, u"Rest at the camp");
    EXPECT_EQ(Events()[0].code, 0x1000007fu);
    EXPECT_EQ(Events()[0].kind, 11u);
    EXPECT_EQ(Events()[0].agent, kNpc);
    EXPECT_EQ(Events()[0].text, Lit(u"Over here!") + u"|" + Lit(u"Hale"));
    EXPECT_EQ(Events()[0].value, 0u);  // not silent
    EXPECT_EQ(Events()[0].extra, 5u);  // the record's five words, as the overhead texts read them
    EXPECT_EQ(Events()[1].code, 0x10000028u);
    EXPECT_EQ(Events()[1].text, Lit(u"The wilds are restless."));
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
    Events().clear();
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"a speaker the world does not hold", TsNpcSpeech(99, 11, u"", Lit(u"x"))},
        {"channel 16", TsNpcSpeech(kNpc, 16, u"", Lit(u"x"))},
        {"an empty line", TsNpcSpeech(kNpc, 11, u"", u"")},
        {"an empty announcement", TsNpcAnnouncement(u"")},
        {"a vote flag of 2", TsNpcVote(2, u"Rest")},
        {"a vote without a subject", TsNpcVote(1, u"")},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient({message}), 1u);
        EXPECT_TRUE(Events().empty());
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
}

// An NPC's greeting sent as the map is entered comes before the client holds
// its agent: it waits with the agent messages and is said once the map is
// loaded; one whose speaker never came is dropped then.
TEST_F(CharCliLootNpcPeerTest, ALineSaidAsTheMapIsEnteredWaitsForItsSpeaker) {
    constexpr uint32_t kLater = 31, kNever = 32;
    CharCliWorldBeginEntry();
    ASSERT_EQ(ToClient({TsNpcSpeech(kLater, 11, Lit(u"Voss"), Lit(u"Well met.")),
                        TsNpcSpeech(kNever, 11, Lit(u"Orla"), Lit(u"Halt."))}),
              1u);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(CharCliStateHeldCount(), 2u);
    AgAgentInfo info = {};
    info.id = kLater;
    info.kind = AG_KIND_CHARACTER;
    info.direction = {1, 0};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    CharCliWorldMapReady();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].code, 0x1000007fu);
    EXPECT_EQ(Events()[0].agent, kLater);
    EXPECT_EQ(Events()[0].text, Lit(u"Well met.") + u"|" + Lit(u"Voss"));
    EXPECT_NE(LogCaptureTake(log).find("speaker 32"), std::string::npos);
}

}  // namespace lootpeer

namespace lootworld {

float Float(const std::vector<uint8_t>& m, size_t at) {
    const uint32_t b = TsWord(m, at);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// The fight's death hook gives the loot; bags with no free slot leave it
// lying where it fell.
TEST(TsLootTest, AKillDropsWhereTheMonsterFellAndFullBagsLeaveItThere) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    TsItemsInventory full;
    full.id = 10;
    full.bags = {{0, 0x5000, 0, 0}};  // a backpack of no slots
    CTsItems items(full);
    CTsLoot loot(&items);
    CTsFight fight;
    fight.monsters = {{20, 30, 1}};
    fight.onKill = [&](CTsWorld& w, const TsFightMonster& m, float x, float y) {
        TsItemsItem i;
        i.id = 0x4900 + m.agent;
        loot.Drop(w, i, x, y);
    };
    for (ITsWorldService* s : std::vector<ITsWorldService*>{&fight, &items, &loot})
        world.AddService(s);
    TsWorldAgent own, wolf;
    own.id = 10;
    wolf.id = 20;
    wolf.x = world.map.start[0] + 50.0f;
    wolf.y = world.map.start[1] + 20.0f;
    world.Enter(own, {wolf});
    sent.clear();
    TsPack attack(45);
    attack.Value(20).Value(0);
    world.OnMessage(attack.Bytes());
    world.Tick(100);  // one blow of 30 kills it
    std::vector<uint32_t> codes;
    for (const auto& m : sent) codes.push_back(TsWord(m, 0));
    // The blow, the death, then the drop: the record and the item agent.
    const std::vector<uint32_t> expect = {0x257, 0x201, 0x251, 0x252, 0x254, 0x255, 0x283, 0x200};
    EXPECT_EQ(codes, expect);
    const auto& appear = sent.back();
    EXPECT_EQ(TsWord(appear, 4), 200u);
    EXPECT_EQ(TsWord(appear, 8), 3u);        // kind: item
    EXPECT_EQ(TsWord(appear, 16), 0x4914u);  // key: the item id
    EXPECT_FLOAT_EQ(Float(appear, 24), wolf.x);
    EXPECT_FLOAT_EQ(Float(appear, 28), wolf.y);

    sent.clear();
    TsPack pick(70);
    pick.Value(200).Value(0);
    world.OnMessage(pick.Bytes());
    world.Tick(100);  // within reach (54 units): picked at once, but no room
    for (const auto& m : sent) EXPECT_NE(TsWord(m, 0), 0x202u);
    ASSERT_EQ(loot.OnGround().size(), 1u);
    EXPECT_NE(world.Find(200), nullptr);
}

// A monster's blows can kill the character: the dead bit, then after the
// resurrection time it stands at the start with full health; a wandering
// monster halts for the fight and walks its round again when it wins.
TEST(TsFightTest, TheCharacterDiesAndGetsUpAtTheStart) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsFight fight;
    fight.monsters = {{20, 1000, 50}};
    fight.playerHealthMax = 100;
    world.AddService(&fight);
    TsWorldAgent own, wolf;
    own.id = 10;
    wolf.id = 20;
    wolf.x = world.map.start[0] + 300.0f;
    wolf.y = world.map.start[1];
    wolf.round = {{wolf.x + 10.0f, wolf.y}, {wolf.x, wolf.y}};
    world.Enter(own, {wolf});
    sent.clear();
    TsPack attack(45);
    attack.Value(20).Value(0);
    world.OnMessage(attack.Bytes());
    EXPECT_TRUE(world.Find(20)->round.empty());
    uint32_t diedAt = 0, roseAt = 0;
    float healed = 0, roseX = 0;
    for (uint32_t t = 0; t < 9000; t += 100) {
        world.Tick(100);
        for (const auto& m : sent) {
            const uint32_t code = TsWord(m, 0);
            if (code == 0x255 && TsWord(m, 4) == 10) {
                if (TsWord(m, 8) & 0x10)
                    diedAt = world.Clock();
                else
                    roseAt = world.Clock();
            }
            if (code == 0x254 && TsWord(m, 4) == 10 && TsWord(m, 8) == 0) healed = Float(m, 12);
            if (code == 0x201 && TsWord(m, 4) == 10 && diedAt && !roseAt) roseX = Float(m, 8);
        }
        sent.clear();
        if (t == 3200) {  // dead: attacking again starts no fight
            world.OnMessage(attack.Bytes());
            EXPECT_EQ(fight.Target(), 0u);
        }
    }
    // The wolf's answers come at 1600 and 3100 ms (50 of 100 each); the
    // second kills; 4000 ms later the character gets up.
    EXPECT_EQ(diedAt, 3100u);
    EXPECT_EQ(roseAt, 7100u);
    EXPECT_FLOAT_EQ(roseX, world.map.start[0]);
    EXPECT_FLOAT_EQ(healed, 1.0f);
    EXPECT_EQ(fight.PlayerHealth(), 100u);
    EXPECT_FALSE(fight.PlayerDead());
    EXPECT_EQ(world.Find(20)->round.size(), 2u);
}

// The NPC's dialogue: interacting from afar walks the character in, the
// first page comes in chunks of 255 characters with its answers; an answer
// leads to its page, one not on the page changes nothing, and the last ends
// the dialogue with an empty text.
TEST(TsNpcTest, InteractWalksInThenPagesFollowTheAnswers) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsNpc npc;
    const std::u16string longText(300, u'w');
    npc.npcs = {{30,
                 {{longText, {{0, 0x81, 1, u"more"}, {12, 0x82, kTsNpcEnd, u"bye"}}},
                  {u"page two", {{12, 0x84, kTsNpcEnd, u"bye"}}}}}};
    world.AddService(&npc);
    TsWorldAgent own, merchant;
    own.id = 10;
    merchant.id = 30;
    merchant.x = world.map.start[0] + 400.0f;
    merchant.y = world.map.start[1];
    world.Enter(own, {merchant});
    sent.clear();
    auto words = [](uint32_t code, uint32_t w) {
        TsPack p(code);
        p.Value(w).Value(0);
        return p.Bytes();
    };
    world.OnMessage(words(64, 30));
    std::vector<std::vector<uint8_t>> said;
    uint32_t spokeAt = 0;
    for (uint32_t t = 0; t < 3000 && !spokeAt; t += 100) {
        world.Tick(100);
        for (auto& m : sent)
            if (TsWord(m, 0) >= 0x258) {
                said.push_back(m);
                spokeAt = world.Clock();
            }
        sent.clear();
    }
    // The walk begins on the first tick and covers 28.8 units a tick from the
    // second: within the reach of 120 after ten of them (400 - 288 = 112).
    EXPECT_EQ(spokeAt, 1100u);
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(TsWord(said[0], 0), 0x258u);
    EXPECT_EQ(TsWord(said[0], 8), 1u);  // more follows
    EXPECT_EQ(TsText(said[0], 12, 256), longText.substr(0, 255));
    EXPECT_EQ(TsWord(said[1], 8), 0u);
    EXPECT_EQ(TsText(said[1], 12, 256), longText.substr(255));
    EXPECT_EQ(TsWord(said[2], 0), 0x259u);
    EXPECT_EQ(TsWord(said[2], 8), 0x81u);
    EXPECT_EQ(TsWord(said[3], 4), 12u);
    EXPECT_EQ(npc.Page(), 0u);

    world.OnMessage(words(0x42, 0x84));  // not on page 0
    EXPECT_TRUE(sent.empty());
    world.OnMessage(words(0x42, 0x81));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(TsText(sent[0], 12, 256), u"page two");
    EXPECT_EQ(npc.Page(), 1u);
    sent.clear();
    world.OnMessage(words(0x42, 0x84));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TsWord(sent[0], 0), 0x258u);
    EXPECT_EQ(TsText(sent[0], 12, 256), u"");
    EXPECT_EQ(npc.Speaker(), 0u);
    EXPECT_EQ(npc.Page(), kTsNpcEnd);
}

// The NPC's greeting is said once, when the character first comes within
// 400 units; the announcement goes once when the clock reaches its time.
TEST(TsNpcTest, TheGreetingAndTheAnnouncementGoOnce) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsNpc npc;
    npc.npcs = {{30, {}, u"Hale", u"Over here!"}};
    npc.announcement = u"Restless";
    npc.announceAtMs = 1000;
    world.AddService(&npc);
    TsWorldAgent own, merchant;
    own.id = 10;
    merchant.id = 30;
    merchant.x = world.map.start[0] + 700.0f;
    merchant.y = world.map.start[1];
    world.Enter(own, {merchant});
    TsPack walk(69);
    const float tx = world.map.start[0] + 700.0f, ty = world.map.start[1];
    uint32_t bits[2];
    std::memcpy(&bits[0], &tx, 4);
    std::memcpy(&bits[1], &ty, 4);
    walk.Value(bits[0]).Value(bits[1]).Value(0);
    sent.clear();
    world.OnMessage(walk.Bytes());
    std::vector<std::pair<uint32_t, uint32_t>> said;  // {code, clock}
    for (int i = 0; i < 40; ++i) {
        world.Tick(100);
        for (const auto& m : sent)
            if (TsWord(m, 0) == 0x25c || TsWord(m, 0) == 0x25d)
                said.push_back({TsWord(m, 0), world.Clock()});
        sent.clear();
    }
    // The walk covers 28.8 units each tick from the first: 300 units (within
    // 400) after 10.4 ticks, so the eleventh (1100 ms) greets.
    const std::vector<std::pair<uint32_t, uint32_t>> expect = {{0x25d, 1000}, {0x25c, 1100}};
    EXPECT_EQ(said, expect);
}

// An answer that leads to the vote ends the dialogue and asks it; the
// player's vote on it is announced with its answer's text, once.
TEST(TsNpcTest, AnAnswerAsksTheVoteAndTheVoteIsAnnounced) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsNpc npc;
    npc.npcs = {{30, {{u"page", {{0, 0x85, kTsNpcVote, u"vote"}}}}}};
    npc.voteSubject = u"Rest";
    npc.voteResults = {u"r0", u"r1", u"r2", u"r3", u"r4", u"r5"};
    world.AddService(&npc);
    TsWorldAgent own, merchant;
    own.id = 10;
    merchant.id = 30;
    merchant.x = world.map.start[0] + 50.0f;
    merchant.y = world.map.start[1];
    world.Enter(own, {merchant});
    TsPack talk(64);
    talk.Value(30).Value(0);
    world.OnMessage(talk.Bytes());
    world.Tick(100);  // within reach: the page
    sent.clear();
    TsPack answer(0x42);
    answer.Value(0x85);
    world.OnMessage(answer.Bytes());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(TsText(sent[0], 12, 256), u"");  // the dialogue ends
    EXPECT_EQ(TsWord(sent[1], 0), 0x25eu);
    EXPECT_EQ(TsWord(sent[1], 4), 1u);
    EXPECT_EQ(TsText(sent[1], 8, 32), u"Rest");
    auto vote = [&](const std::u16string& subject, uint32_t choice) {
        TsPack v(0x68);
        std::vector<uint8_t> field(64, 0);
        for (size_t i = 0; i < subject.size(); ++i) {
            field[2 * i] = uint8_t(subject[i]);
            field[2 * i + 1] = uint8_t(subject[i] >> 8);
        }
        v.Fixed(field.data(), 64).Value(choice);
        sent.clear();
        world.OnMessage(v.Bytes());
    };
    vote(u"Other", 2);  // not the vote asked
    EXPECT_TRUE(sent.empty());
    vote(u"Rest", 6);  // no such answer
    EXPECT_TRUE(sent.empty());
    vote(u"Rest", 4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TsWord(sent[0], 0), 0x25du);
    EXPECT_EQ(TsText(sent[0], 4, 256), u"r4");
    vote(u"Rest", 4);  // the vote is over
    EXPECT_TRUE(sent.empty());
}

}  // namespace lootworld

namespace heroworld {

// The heroes obey the commander: a behaviour and a target change their
// records; one avoiding stays out of fights, one sent at the wolf walks in
// and strikes it on the fight's rhythm until it dies, then forgets it; both
// follow the character when it walks away; orders they cannot carry out
// change nothing.
TEST(TsHeroTest, HeroesObeyOrdersFightTheirTargetAndFollow) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsFight fight;
    fight.monsters = {{20, 90, 6}};
    CTsHeroes heroes(&fight);
    heroes.heroes = {{1, 40}, {2, 41}};
    world.AddService(&fight);
    world.AddService(&heroes);
    const float x = world.map.start[0], y = world.map.start[1];
    TsWorldAgent own, wolf, a, b;
    own.id = 10;
    wolf.id = 20;
    wolf.x = x + 300.0f;
    wolf.y = y;
    a.id = 40;
    a.x = x - 60.0f;
    a.y = y - 80.0f;
    b.id = 41;
    b.x = x + 60.0f;
    b.y = y - 80.0f;
    world.Enter(own, {wolf, a, b});
    std::vector<uint32_t> entry;
    for (const auto& m : sent)
        if (TsWord(m, 0) == 0x25a || TsWord(m, 0) == 0x220) entry.push_back(TsWord(m, 4));
    // The wolf's health (the fight's), then each hero's record and health.
    EXPECT_EQ(entry, (std::vector<uint32_t>{20, 1, 40, 2, 41}));
    sent.clear();

    auto order = [&](uint32_t code, uint32_t agent, uint32_t value) {
        TsPack p(code);
        p.Value(agent).Value(value);
        sent.clear();
        world.OnMessage(p.Bytes());
    };
    order(0x18, 40, 2);  // avoid
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TsWord(sent[0], 16), 2u);
    order(0x18, 40, 3);  // no such behaviour
    EXPECT_TRUE(sent.empty());
    order(0x19, 41, 99);  // no monster
    EXPECT_TRUE(sent.empty());
    // No bundle to drop; skill 0 is on no bar, to use or to break off.
    for (uint32_t code : {0x1A, 0x21, 0x22}) {
        order(code, 41, 0);
        EXPECT_TRUE(sent.empty()) << code;
    }
    order(0x19, 41, 20);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TsWord(sent[0], 4), 2u);
    EXPECT_EQ(TsWord(sent[0], 28), 20u);
    sent.clear();

    std::vector<uint32_t> blowsAt;
    uint32_t diedAt = 0, forgotAt = 0, avoiderSwings = 0;
    for (uint32_t t = 0; t < 10000; t += 100) {
        world.Tick(100);
        for (const auto& m : sent) {
            const uint32_t code = TsWord(m, 0);
            if (code == 0x251 && TsWord(m, 4) == 41) blowsAt.push_back(world.Clock());
            if (code == 0x251 && TsWord(m, 4) == 40) ++avoiderSwings;
            if (code == 0x255 && TsWord(m, 4) == 20) diedAt = world.Clock();
            if (code == 0x25a && TsWord(m, 4) == 2 && TsWord(m, 28) == 0) forgotAt = world.Clock();
        }
        sent.clear();
    }
    // Hero 41 stands 253 units from the wolf: its walk begins on the first
    // tick and covers 28.8 units a tick from the second, within the reach of
    // 90 after six (80.2 left): the first blow at 700 ms, then one every
    // 1.5 s; 90 points go in six blows of 15.
    ASSERT_EQ(blowsAt.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(blowsAt[i], 700u + 1500u * i) << i;
    EXPECT_EQ(diedAt, blowsAt.back());
    EXPECT_EQ(forgotAt, diedAt + 100);  // the next tick sends the record without it
    EXPECT_EQ(avoiderSwings, 0u);
    EXPECT_EQ(fight.Monster(20)->health, 0u);

    // The character walks 1000 units away: both heroes follow to within reach.
    TsPack walk(69);
    const float tx = x, ty = y + 1000.0f;
    uint32_t bits[2];
    std::memcpy(&bits[0], &tx, 4);
    std::memcpy(&bits[1], &ty, 4);
    walk.Value(bits[0]).Value(bits[1]).Value(0);
    world.OnMessage(walk.Bytes());
    for (int i = 0; i < 80; ++i) world.Tick(100);
    for (uint32_t id : {40u, 41u}) {
        const TsWorldAgent* h = world.Find(id);
        ASSERT_NE(h, nullptr);
        EXPECT_LE(std::hypot(h->x - tx, h->y - ty), heroes.follow) << id;
    }
}

// A hero's skill bar as the local world keeps it, in ticks of 100 ms: its
// slots on entering, a slot switched off and on, a skill of its own used
// (its effect of 3 s and recharge of 4 s, skill 9), the dart cast at the
// wolf and broken off, and the orders the bar cannot take. The party's pet
// has its record and takes only behaviour and target orders.
TEST(TsHeroTest, AHerosSkillBarTakesTheCommandersOrders) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsFight fight;
    fight.monsters = {{20, 90, 6}};
    fight.skills = {{25, 2000, 20, 100, 1000.0f, 600.0f}};
    CTsHeroes heroes(&fight);
    heroes.heroes = {{1, 40}, {0, 42}};
    heroes.heroes[0].bar[0] = 25;
    heroes.heroes[0].bar[1] = 9;
    world.AddService(&fight);
    world.AddService(&heroes);
    TsWorldAgent own, wolf, hero, pet;
    own.id = 10;
    wolf.id = 20;
    wolf.x = world.map.start[0] + 300.0f;
    wolf.y = world.map.start[1];
    hero.id = 40;
    hero.x = world.map.start[0];
    hero.y = world.map.start[1] - 80.0f;
    pet.id = 42;
    pet.x = world.map.start[0];
    pet.y = world.map.start[1] - 130.0f;
    world.Enter(own, {wolf, hero, pet});
    auto words = [](const std::vector<uint8_t>& m) {
        std::vector<uint32_t> w;
        for (size_t at = 0; at + 4 <= m.size(); at += 4) w.push_back(TsWord(m, at));
        return w;
    };
    // Keeps the messages of a code (or all but the walks and frame-time requests).
    auto take = [&](uint32_t code = 0) {
        std::vector<std::vector<uint32_t>> out;
        for (const auto& m : sent)
            if (code ? TsWord(m, 0) == code : TsWord(m, 0) != 0x201 && TsWord(m, 0) != 13)
                out.push_back(words(m));
        sent.clear();
        return out;
    };
    const auto bar = take(0x22c);
    ASSERT_EQ(bar.size(), 8u);
    for (uint32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(bar[slot], (std::vector<uint32_t>{0x22c, 40, slot,
                                                    slot == 0   ? 25u
                                                    : slot == 1 ? 9u
                                                                : 0u,
                                                    0, 0, 0}))
            << slot;
    auto order = [&](std::vector<uint32_t> w) {
        TsPack p(w[0]);
        for (size_t i = 1; i < w.size(); ++i) p.Value(w[i]);
        world.OnMessage(p.Bytes());
        return take();
    };
    using W = std::vector<std::vector<uint32_t>>;
    // The pet's record came with the entry; it takes a behaviour, not a slot.
    EXPECT_EQ(order({0x18, 42, 2}), (W{{0x264, 42, 10, 0, 2, 0}}));
    EXPECT_TRUE(order({0x1d, 42, 0}).empty());

    EXPECT_EQ(order({0x1d, 40, 1}), (W{{0x22f, 40, 1, 1}}));
    EXPECT_EQ(order({0x1d, 40, 1}), (W{{0x22f, 40, 1, 0}}));
    EXPECT_TRUE(order({0x1d, 40, 8}).empty());

    // Skill 9 on the hero: 3.0 is 0x40400000, 4.0 0x40800000.
    const W own9 = order({0x21, 40, 9, 0, 0});
    ASSERT_EQ(own9.size(), 2u);
    ASSERT_EQ(own9[0].size(), 7u);
    EXPECT_EQ(own9[0][0], 0x232u);
    EXPECT_EQ(own9[0][1], 40u);
    EXPECT_EQ(own9[0][2], 9u);
    EXPECT_EQ(own9[0][5], 40u);
    EXPECT_EQ(own9[0][6], 0x40400000u);
    const uint32_t effect = own9[0][4];
    EXPECT_EQ(own9[1], (std::vector<uint32_t>{0x22d, 40, 9, 0, 0x40800000, 0x40800000}));
    EXPECT_TRUE(order({0x21, 40, 9, 0, 0}).empty());  // it recharges
    for (int i = 0; i < 29; ++i) world.Tick(100);
    EXPECT_TRUE(take(0x233).empty());
    world.Tick(100);  // 3000 ms
    EXPECT_EQ(take(0x233), (W{{0x233, effect}}));
    for (int i = 0; i < 10; ++i) world.Tick(100);  // 4000 ms: recharged
    take();
    EXPECT_EQ(order({0x21, 40, 9, 0, 0}).size(), 2u);

    // The dart at the wolf, 300 units off: cast at once (2.0 s is
    // 0x40000000), its recharge of 5 s (0x40a00000); broken off.
    EXPECT_EQ(order({0x21, 40, 25, 0, 20}), (W{{0x230, 40, 25, 0, 1},
                                               {0x260, 40, 20, 25, 0x40000000},
                                               {0x22d, 40, 25, 0, 0x40a00000, 0x40a00000}}));
    EXPECT_TRUE(order({0x22, 40, 9, 0}).empty());  // no cast of skill 9
    EXPECT_EQ(order({0x22, 40, 25, 0}), (W{{0x230, 40, 25, 0, 0}, {0x261, 40, 25, 1}}));
    EXPECT_TRUE(order({0x22, 40, 25, 0}).empty());
    EXPECT_TRUE(order({0x21, 40, 12, 0, 20}).empty());  // not on its bar
    for (int i = 0; i < 50; ++i) world.Tick(100);
    for (const auto& m : take()) EXPECT_NE(m[0], 0x262u);  // nothing flies
    EXPECT_EQ(fight.Monster(20)->health, 90u);
}

// A bundle lying in the area: picked up (70), it leaves the ground for the
// character's hands (0x267, 0x202, 0x266), with no bag slot; dropped (0x35), it lies
// 40 units ahead of the character again (0x266 cleared, 0x283, 0x200).
TEST(TsLootTest, ABundleIsTakenUpIntoTheHandsAndDroppedAgain) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsItems items{TsItemsStarting(10)};
    CTsLoot loot{&items};
    TsItemsItem crate;
    crate.id = 0x4903;
    crate.fileId = 0x348b;
    crate.name = u"Supply Crate";
    const float x = world.map.start[0], y = world.map.start[1];
    loot.bundles = {{crate, x + 30.0f, y}};
    world.AddService(&items);
    world.AddService(&loot);
    TsWorldAgent own;
    own.id = 10;
    own.fx = 0.0f;
    own.fy = 1.0f;
    world.Enter(own, {});
    ASSERT_EQ(loot.OnGround().size(), 1u);
    const uint32_t agent = loot.OnGround()[0].agent;
    const size_t placed = items.Inventory().items.size();
    auto codes = [&] {
        std::vector<uint32_t> c;
        for (const auto& m : sent)
            if (TsWord(m, 0) != 0x201 && TsWord(m, 0) != 13) c.push_back(TsWord(m, 0));
        return c;
    };
    sent.clear();
    TsPack pick(70);
    pick.Value(agent).Value(0);
    world.OnMessage(pick.Bytes());
    world.Tick(100);  // within reach (30 of 60): taken at once
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0x267, 0x202, 0x266}));
    EXPECT_EQ(TsWord(sent.back(), 4), 10u);
    EXPECT_EQ(TsWord(sent.back(), 8), 0x4903u);
    EXPECT_EQ(loot.Held(), 0x4903u);
    EXPECT_TRUE(loot.OnGround().empty());
    EXPECT_EQ(items.Inventory().items.size(), placed);  // not in the bags

    sent.clear();
    world.OnMessage(TsPack(0x35).Bytes());
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0x266, 0x283, 0x200}));
    EXPECT_EQ(TsWord(sent[0], 8), 0u);
    EXPECT_EQ(loot.Held(), 0u);
    ASSERT_EQ(loot.OnGround().size(), 1u);
    const TsWorldAgent* back = world.Find(loot.OnGround()[0].agent);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, 3u);
    EXPECT_EQ(back->key, 0x4903u);
    EXPECT_FLOAT_EQ(back->x, x);
    EXPECT_FLOAT_EQ(back->y, y + 40.0f);
    // Nothing in the hands: a second drop is refused.
    sent.clear();
    world.OnMessage(TsPack(0x35).Bytes());
    EXPECT_TRUE(sent.empty());
}

}  // namespace heroworld

// The game server's chat, party and quest messages (0x2b0-0x2ce) over a real
// game connection: the loopback peer encodes them with its own table, the
// client's receive definitions decode them into the comm, party and
// character clients; bad values are logged and ignored, the connection kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GamePeerFixture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsItems.h"
#include "TsNpc.h"
#include "TsParty.h"
#include "TsSocial.h"
#include "TsSocialQuest.h"
#include "TsSvcGame.h"
#include "TsWorld.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMarks.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharMsg.h"
#include "client/game/CommCli.h"
#include "client/game/GuCli.h"
#include "client/game/PyCli.h"

// Named, not anonymous: the Windows build batches test files together.
namespace socialrecv {

using gamepeer::Bytes;

// One broadcast with what its record held at the time.
struct Seen {
    uint32_t code = 0;
    uintptr_t w0 = 0, w1 = 0;
    uint32_t channel = 0, player = 0;
    std::u16string text, sender, second;
    CharCliQuestEvent quest{};
    uint32_t objective = 0, objectiveFlags = 0;
    std::vector<uint32_t> words;  // a compass event's or the counters' record
};
std::vector<Seen> g_seen;

void pRecord(uint32_t code, uintptr_t w0, uintptr_t w1) {
    Seen s;
    s.code = code;
    s.w0 = w0;
    s.w1 = w1;
    switch (code) {
        case COMM_EVENT_LINE:
            s.channel = uint32_t(w0);
            s.text = reinterpret_cast<const char16_t*>(w1);
            break;
        case COMM_EVENT_NAMED_LINE: {
            const auto* l = reinterpret_cast<const CommCliNamedLine*>(w0);
            s.channel = l->channel;
            s.text = l->text;
            s.sender = l->sender;
            s.second = l->second;
            break;
        }
        case COMM_EVENT_PLAYER_LINE: {
            const auto* l = reinterpret_cast<const CommCliPlayerLine*>(w0);
            s.channel = l->channel;
            s.text = l->text;
            s.player = l->playerId;
            break;
        }
        case CHAR_EVENT_QUEST:
        case CHAR_EVENT_QUEST_DETAILS:
        case CHAR_EVENT_QUEST_MARKER:
        case CHAR_EVENT_QUEST_MADE_ACTIVE:
            s.quest = *reinterpret_cast<const CharCliQuestEvent*>(w0);
            break;
        case CHAR_EVENT_COMPASS_LINE: {
            const auto* r = reinterpret_cast<const uint32_t*>(w0);
            s.words.assign(r, r + w1 / 4);
            break;
        }
        case CHAR_EVENT_COMPASS_PING:
        case CHAR_EVENT_HERO_FLAG:
        case CHAR_EVENT_PARTY_FLAG:
        case CHAR_EVENT_MAP_COUNTERS: {
            const auto* r = reinterpret_cast<const uint32_t*>(w0);
            const size_t n = code == CHAR_EVENT_COMPASS_PING   ? 3
                             : code == CHAR_EVENT_MAP_COUNTERS ? 2
                                                               : 4;
            s.words.assign(r, r + n);
            break;
        }
        case PY_EVENT_SEARCH_ADDED:
            s.objective = reinterpret_cast<const PyCliSearchEntry*>(w0)->id;
            break;
        case CHAR_EVENT_MAP_COUNTERS_DONE:
        case CHAR_EVENT_QUEST_COMPLETED: {
            // Kept as: text the title, player the experience, objective the
            // gold, objectiveFlags the reward's kind.
            const auto* r = reinterpret_cast<const CharCliQuestResult*>(w0);
            s.text = r->title;
            if (r->rewardCount == 1) {
                s.objectiveFlags = r->rewards[0].kind;
                s.player = r->rewards[0].value[0];
                s.objective = r->rewards[0].value[1];
            }
            break;
        }
        case CHAR_EVENT_OBJECTIVE: {
            const auto* o = reinterpret_cast<const CharCliObjective*>(w0);
            s.objective = o->id;
            s.objectiveFlags = o->flags;
            s.text = o->text;
            break;
        }
        default:
            break;
    }
    g_seen.push_back(s);
}

std::vector<Seen> pOf(uint32_t code) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        if (s.code == code) out.push_back(s);
    return out;
}

// A literal encoded text, as the text store reads one: text 8 with the
// characters as its string argument.
std::u16string pLit(const std::u16string& chars) { return u"\x108\x107" + chars + u"\x1"; }

uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

const uint8_t kSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

class SocialRecvTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        g_seen.clear();
        CharCliInit();
        GameSetBroadcast(pRecord);
        CharMsgRegister();
        CommCliRegister();
        PyCliRegister();
        GuCliRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
    }
    void ShutdownClients() override {
        GuCliShutdown();
        PyCliShutdown();
        CommCliShutdown();
        CharCliShutdown();
    }
    // The peer sends the packed messages; 1 while the connection goes on.
    uint32_t ToClient(const std::vector<TsPack>& messages) {
        for (const TsPack& m : messages)
            server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
};

TsPack pLine(uint32_t channel, const std::u16string& text) {
    TsPack m(0x2b0);
    m.Value(channel).Text(text, 256);
    return m;
}
TsPack pNamed(uint32_t channel, const std::u16string& text, const std::u16string& sender,
              const std::u16string& second) {
    TsPack m(0x2b1);
    m.Value(channel).Text(text, 256).Text(sender, 20).Text(second, 20);
    return m;
}
TsPack pPlayerLine(uint32_t channel, const std::u16string& text, uint32_t player) {
    TsPack m(0x2b2);
    m.Value(channel).Text(text, 256).Value(player);
    return m;
}

TEST_F(SocialRecvTest, ChatLinesReachTheChatLogEventsAndBadOnesAreDropped) {
    const std::u16string hello = pLit(u"Hello there!");
    ASSERT_EQ(ToClient({pLine(10, hello), pNamed(9, hello, u"Ada Stone", u"Stone Guard"),
                        pPlayerLine(3, hello, 2),
                        // Dropped: channel 15, an empty text, player 0, a player id too large.
                        pLine(15, hello), pLine(3, u""), pPlayerLine(3, hello, 0),
                        pPlayerLine(3, hello, 0x10000000u),
                        // The connection goes on: a last good line.
                        pPlayerLine(14, pLit(u"bye"), 0x0fffffffu)}),
              1u);
    const std::vector<Seen> lines = pOf(COMM_EVENT_LINE);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, 10u);
    EXPECT_EQ(lines[0].text, hello);
    const std::vector<Seen> named = pOf(COMM_EVENT_NAMED_LINE);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].channel, 9u);
    EXPECT_EQ(named[0].text, hello);
    EXPECT_EQ(named[0].sender, u"Ada Stone");
    EXPECT_EQ(named[0].second, u"Stone Guard");
    const std::vector<Seen> players = pOf(COMM_EVENT_PLAYER_LINE);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].channel, 3u);
    EXPECT_EQ(players[0].text, hello);
    EXPECT_EQ(players[0].player, 2u);
    EXPECT_EQ(players[1].channel, 14u);
    EXPECT_EQ(players[1].text, pLit(u"bye"));
    EXPECT_EQ(players[1].player, 0x0fffffffu);
}

TsPack pQuest(uint32_t id, uint32_t flags, uint32_t map, const std::u16string& name) {
    TsPack m(0x2c8);
    m.Value(id).Value(flags).Value(map).Text(pLit(u"Errands"), 64).Text(name, 64);
    m.Text(pLit(u"The Field"), 64);
    return m;
}
TsPack pMarker(uint32_t id, float x, float y, uint32_t map) {
    TsPack m(0x2ca);
    m.Value(id).Value(pBits(x)).Value(pBits(y)).Value(0).Value(0).Value(map);
    return m;
}
TsPack pWord(uint32_t code, uint32_t word) {
    TsPack m(code);
    m.Value(word);
    return m;
}

TEST_F(SocialRecvTest, AQuestWithItsDetailsAndMarkerBecomesTheActiveOne) {
    const std::u16string name = pLit(u"The Lost Satchel");
    TsPack details(0x2c9);
    details.Value(7).Value(120).Text(pLit(u"Two wolves took it."), 1024);
    details.Text(pLit(u"Defeat the wolves (0/2)."), 256).Text(pLit(u"North Field"), 64);
    ASSERT_EQ(ToClient({pQuest(7, 0x04, 120, name), details, pMarker(7, 600, -400, 120),
                        pWord(0x2cb, 7)}),
              1u);
    const CharCliQuest* q = CharCliQuestGet(7);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::u16string(q->name), name);
    EXPECT_EQ(std::u16string(q->group), pLit(u"Errands"));
    // Bit 2 from the server, bits 0 (details) and 1 (marker) set on arrival.
    EXPECT_EQ(q->flags, 0x07u);
    EXPECT_EQ(std::u16string(q->description), pLit(u"Two wolves took it."));
    EXPECT_EQ(std::u16string(q->task), pLit(u"Defeat the wolves (0/2)."));
    EXPECT_EQ(std::u16string(q->location), pLit(u"North Field"));
    EXPECT_EQ(q->locationMap, 120u);
    uint32_t active = 0, map = 0;
    float marker[4];
    ASSERT_EQ(CharCliQuestGetActiveMarker(&active, marker, &map), 1u);
    EXPECT_EQ(active, 7u);
    EXPECT_EQ(marker[0], 600.0f);
    EXPECT_EQ(marker[1], -400.0f);
    EXPECT_EQ(map, 120u);
    // The events the quest log and the compass read, in order.
    std::vector<uint32_t> codes;
    for (const Seen& s : g_seen) codes.push_back(s.code);
    EXPECT_EQ(codes,
              (std::vector<uint32_t>{CHAR_EVENT_QUEST, CHAR_EVENT_QUEST_DETAILS,
                                     CHAR_EVENT_QUEST_MARKER, CHAR_EVENT_QUEST_MADE_ACTIVE}));
    EXPECT_EQ(g_seen[2].quest.marker[0], 600.0f);
    EXPECT_EQ(g_seen[2].quest.markerMap, 120u);

    // A quest sent again keeps its details and marker; removing it ends it
    // as the active quest.
    ASSERT_EQ(ToClient({pQuest(7, 0, 120, pLit(u"The Found Satchel"))}), 1u);
    EXPECT_EQ(CharCliQuestGet(7)->flags, 0x03u);
    EXPECT_EQ(std::u16string(CharCliQuestGet(7)->task), pLit(u"Defeat the wolves (0/2)."));
    ASSERT_EQ(ToClient({pWord(0x2cc, 7)}), 1u);
    EXPECT_EQ(CharCliQuestGet(7), nullptr);
    EXPECT_EQ(CharCliQuestGetActiveMarker(nullptr, nullptr, nullptr), 0u);
    ASSERT_EQ(pOf(CHAR_EVENT_QUEST_REMOVED).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_REMOVED)[0].w0, 7u);
}

TEST_F(SocialRecvTest, QuestMessagesOutOfRangeAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(ToClient({pQuest(3, 0, 5, pLit(u"Known"))}), 1u);
    g_seen.clear();
    TsPack unknownDetails(0x2c9);
    unknownDetails.Value(99).Value(5).Text(u"", 1024).Text(u"", 256).Text(u"", 64);
    ASSERT_EQ(ToClient({
                  pQuest(0xFFFFFFFFu, 0, 5, pLit(u"None")),  // the "no quest" id
                  pQuest(4, 0x01, 5, pLit(u"Flags")),        // bit 0 is the client's
                  pQuest(4, 0x80, 5, pLit(u"Flags")),        // no such bit
                  pQuest(4, 0, 878, pLit(u"Map")),           // map past the table
                  pQuest(4, 0, 5, u""),                      // no name
                  unknownDetails,                            // a quest not known
                  pMarker(3, nan, 0, 5),                     // not finite
                  pMarker(3, 1, 2, 877),                     // no map
                  pMarker(99, 1, 2, 5),                      // a quest not known
                  pWord(0x2cb, 99),                          // active: not known
                  pWord(0x2cc, 99),                          // removed: not known
                  pQuest(5, 0x78, 877, pLit(u"Last")),       // the connection goes on
              }),
              1u);
    EXPECT_EQ(CharCliQuestGet(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(CharCliQuestGet(4), nullptr);
    EXPECT_EQ(CharCliQuestGet(3)->flags & CHAR_QUEST_MARKER, 0u);
    EXPECT_EQ(CharCliQuestGetActive(), CHAR_QUEST_NONE);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].code, CHAR_EVENT_QUEST);
    EXPECT_EQ(g_seen[0].quest.id, 5u);
}

TEST_F(SocialRecvTest, ObjectivesAreSetCompletedAndCleared) {
    auto objective = [](uint32_t id, uint32_t flags, const std::u16string& text) {
        TsPack m(0x2cd);
        m.Value(id).Value(flags).Text(text, 256);
        return m;
    };
    ASSERT_EQ(ToClient({objective(2, 1, pLit(u"Defeat the wolves (0/2)")),
                        objective(2, 1, pLit(u"Defeat the wolves (1/2)")),
                        objective(2, 3, pLit(u"Defeat the wolves (1/2)")),
                        // Ignored: the end id, an unknown flag, an empty text.
                        objective(0xFFFFFFFFu, 1, pLit(u"x")), objective(3, 4, pLit(u"x")),
                        objective(3, 0, u"")}),
              1u);
    std::vector<uint32_t> codes;
    for (const Seen& s : g_seen) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{CHAR_EVENT_OBJECTIVE, CHAR_EVENT_OBJECTIVE_TEXT,
                                            CHAR_EVENT_OBJECTIVE_DONE}));
    EXPECT_EQ(g_seen[0].objective, 2u);
    EXPECT_EQ(g_seen[0].objectiveFlags, 1u);
    EXPECT_EQ(g_seen[0].text, pLit(u"Defeat the wolves (0/2)"));
    CharCliObjectiveInfo info{};
    CharCliObjectiveGetInfo(2, &info);
    EXPECT_EQ(std::u16string(info.text), pLit(u"Defeat the wolves (1/2)"));
    EXPECT_EQ(info.flags, 3u);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 2u);
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 0xFFFFFFFFu);
    ASSERT_EQ(ToClient({TsPack(0x2ce)}), 1u);
    cursor = 0;
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 0xFFFFFFFFu);
    EXPECT_EQ(g_seen.back().code, CHAR_EVENT_CLEARED);
}

TsPack pTwo(uint32_t code, uint32_t a, uint32_t b) {
    TsPack m(code);
    m.Value(a).Value(b);
    return m;
}
TsPack pMember(uint32_t party, uint32_t player, uint32_t flags) {
    TsPack m(0x2ba);
    m.Value(party).Value(player).Value(flags);
    return m;
}

TEST_F(SocialRecvTest, TheOwnPartyItsMembersAndInvitations) {
    ASSERT_EQ(ToClient({pWord(0x2b8, PY_FLAG_MAY_REQUEST), pWord(0x2b9, 12), pMember(12, 1, 1),
                        pTwo(0x2bc, 1, 40), pTwo(0x2bc, 0, 41)}),
              1u);
    EXPECT_EQ(PyCliGetFlags(), PY_FLAG_MAY_REQUEST);
    EXPECT_EQ(PyCliGetOwnPartyId(), 12u);
    EXPECT_EQ(PyCliGetPlayerCount(0), 1u);
    ASSERT_EQ(pOf(PY_EVENT_INVITE_SENT).size(), 1u);
    EXPECT_EQ(pOf(PY_EVENT_INVITE_SENT)[0].w0, 40u);
    ASSERT_EQ(pOf(PY_EVENT_INVITE_RECEIVED).size(), 1u);
    EXPECT_EQ(pOf(PY_EVENT_INVITE_RECEIVED)[0].w0, 41u);

    // The invited player accepts: the invitation goes, the player joins;
    // a member sent again only changes its flags.
    ASSERT_EQ(ToClient({pTwo(0x2bd, 1, 40), pMember(12, 2, 1), pMember(12, 2, 3)}), 1u);
    ASSERT_EQ(pOf(PY_EVENT_INVITE_REMOVED).size(), 1u);
    EXPECT_EQ(pOf(PY_EVENT_INVITE_REMOVED)[0].w0, 40u);
    EXPECT_EQ(pOf(PY_EVENT_INVITE_REMOVED)[0].w1, 1u);
    ASSERT_EQ(PyCliGetPlayerCount(0), 2u);
    EXPECT_EQ(PyCliGetPlayer(0, 1)->playerId, 2u);
    EXPECT_EQ(PyCliGetPlayer(0, 1)->flags, 3u);
    EXPECT_EQ(pOf(PY_EVENT_PLAYER_ADDED).size(), 2u);

    // Out of range, ignored: a flag bit of no meaning, party 0, player 0,
    // member flags past bit 1, an invitation list 2 or party 0.
    g_seen.clear();
    ASSERT_EQ(ToClient({pWord(0x2b8, 1u << 9), pMember(0, 3, 1), pMember(12, 0, 1),
                        pMember(12, 3, 4), pTwo(0x2bc, 2, 50), pTwo(0x2bc, 0, 0), pTwo(0x2bb, 0, 2),
                        // The connection goes on: the second player leaves.
                        pTwo(0x2bb, 12, 2)}),
              1u);
    EXPECT_EQ(PyCliGetFlags(), PY_FLAG_MAY_REQUEST);
    EXPECT_EQ(PyCliGetPlayerCount(0), 1u);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].code, PY_EVENT_PLAYER_REMOVED);
}

// The local world's writer against the client: the entry's messages, the
// second player's greeting and its answer to an invitation.
TsPack pGuild(uint32_t index, const std::u16string& name, uint32_t faction) {
    TsPack m(0x2d0);
    m.Value(index).Text(name, 32).Text(u"LW", 6).Value(4).Value(20).Value(faction).Value(0);
    return m;
}
TsPack pGuildOwn(uint32_t index, uint32_t rank) {
    TsPack m(0x2d1);
    m.Value(index).Value(rank).Text(u"Wanderer", 20);
    return m;
}
TsPack pGuildMember(uint32_t id, const std::u16string& name, uint32_t rank, uint32_t status) {
    TsPack m(0x2d2);
    m.Value(id).Text(name, 20).Text(name, 20).Value(rank).Value(status).Value(90);
    return m;
}
TsPack pAlliance(uint32_t guild, uint32_t kind) {
    TsPack m(0x2d4);
    m.Value(guild).Value(kind);
    return m;
}

TEST_F(SocialRecvTest, TheGuildItsRosterMotdAndAlliance) {
    TsPack motd(0x2d3);
    motd.Text(u"Meet at the well.", 256).Text(u"Ada Stone", 20);
    ASSERT_EQ(
        ToClient({pGuild(1, u"Larkhaven Wardens", 4), pGuildOwn(1, 5),
                  pGuildMember(1, u"Wanderer", 5, 1), pGuildMember(2, u"Ada Stone", 4, 0), motd,
                  pAlliance(1, 3), pAlliance(2, 2),
                  // Ignored: guild 0, a guild without a name, faction 5; own guild 0,
                  // rank 0 and 6; a member without a name, of rank 0 or 6, of
                  // status 4; alliance guild 0 and kinds 0 and 4.
                  pGuild(0, u"Nobody", 4), pGuild(3, u"", 4), pGuild(3, u"Bad", 5), pGuildOwn(0, 3),
                  pGuildOwn(3, 0), pGuildOwn(3, 6), pGuildMember(5, u"", 3, 0),
                  pGuildMember(5, u"Nemo", 0, 0), pGuildMember(5, u"Nemo", 6, 0),
                  pGuildMember(5, u"Nemo", 3, 4), pAlliance(0, 2), pAlliance(3, 0), pAlliance(3, 4),
                  // The connection goes on.
                  pGuildMember(3, u"Bram Holt", 3, 0)}),
        1u);
    EXPECT_EQ(GuCliGetOwnGuildId(), 1u);
    EXPECT_EQ(GuCliGetOwnRank(), uint32_t{GU_RANK_LEADER});
    EXPECT_EQ(GuCliIsReady(), 1u);
    EXPECT_EQ(std::u16string(GuCliGetOwnMemberName()), u"Wanderer");
    ASSERT_NE(GuCliGetGuildName(1), nullptr);
    EXPECT_EQ(std::u16string(GuCliGetGuildName(1)), u"Larkhaven Wardens");
    EXPECT_EQ(std::u16string(GuCliGetGuildTag(0)), u"LW") << "index 0 names the own guild";
    EXPECT_EQ(GuCliGetGuildMemberCount(1), 4u);
    EXPECT_EQ(GuCliGetGuildStatus(1), 20u);
    EXPECT_EQ(GuCliGetGuildName(3), nullptr);
    std::vector<std::u16string> names;
    uint32_t cursor = 0;
    while (const GuCliMember* m = GuCliNextMember(&cursor)) names.push_back(m->characterName);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Wanderer", u"Ada Stone", u"Bram Holt"}));
    ASSERT_NE(GuCliGetMember(2), nullptr);
    EXPECT_EQ(GuCliGetMember(2)->rank, uint32_t{GU_RANK_OFFICER});
    EXPECT_EQ(GuCliGetMember(3)->minutesOffline, 90u);
    EXPECT_EQ(GuCliGetMember(5), nullptr);
    EXPECT_EQ(std::u16string(GuCliGetMotd()), u"Meet at the well.");
    EXPECT_EQ(std::u16string(GuCliGetMotdAuthor()), u"Ada Stone");
    EXPECT_EQ(GuCliGetAllianceEntryKind(1), 3u);
    EXPECT_EQ(GuCliGetAllianceEntryKind(2), 2u);
    EXPECT_EQ(GuCliGetAllianceEntryKind(3), 0u);
    EXPECT_EQ(pOf(GU_EVENT_JOINED).size(), 1u);
    EXPECT_EQ(pOf(GU_EVENT_MOTD).size(), 1u);
}

TEST_F(SocialRecvTest, TheLocalWorldsSocialWorldReachesTheClients) {
    std::vector<TsPack> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m); }, nullptr);
    CTsSocial social;
    world.AddService(&social);
    world.map.mapId = 120;
    world.map.start[0] = world.map.start[1] = 1000.0f;
    TsWorldAgent own, other;
    own.id = 10;
    own.name = u"Wanderer";
    other.id = 11;
    other.player = 2;
    other.key = 0x30000002u;
    other.name = u"Ada Stone";
    world.Enter(own, {other});
    // Only the social messages are under test here.
    auto social_only = [&] {
        std::vector<TsPack> out;
        for (const TsPack& m : sent)
            if (TsWord(m.Bytes(), 0) >= 0x2b0 && TsWord(m.Bytes(), 0) <= 0x2df) out.push_back(m);
        sent.clear();
        return out;
    };
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(PyCliGetOwnPartyId(), 1u);
    EXPECT_EQ(PyCliGetFlags() & PY_FLAG_MAY_REQUEST, PY_FLAG_MAY_REQUEST);
    ASSERT_EQ(PyCliGetPlayerCount(0), 1u);
    EXPECT_EQ(PyCliGetPlayer(0, 0)->playerId, world.playerId);
    // No quest yet: the second player gives it.
    uint32_t quest = 0, map = 0;
    float marker[4];
    EXPECT_EQ(CharCliQuestGetActiveMarker(&quest, marker, &map), 0u);
    EXPECT_EQ(pOf(CHAR_EVENT_OBJECTIVE).size(), 1u);
    // The guild the player leads: four members, the second player an officer,
    // the message of the day, the allied guild.
    EXPECT_EQ(GuCliGetOwnGuildId(), 1u);
    EXPECT_EQ(GuCliGetOwnRank(), uint32_t{GU_RANK_LEADER});
    EXPECT_EQ(std::u16string(GuCliGetGuildName(0)), u"Larkhaven Wardens");
    uint32_t cursor = 0, members = 0;
    while (GuCliNextMember(&cursor)) ++members;
    EXPECT_EQ(members, 4u);
    ASSERT_NE(GuCliGetMember(2), nullptr);
    EXPECT_EQ(std::u16string(GuCliGetMember(2)->characterName), u"Ada Stone");
    EXPECT_EQ(GuCliGetMember(2)->rank, uint32_t{GU_RANK_OFFICER});
    EXPECT_NE(std::u16string(GuCliGetMotd()), u"");
    EXPECT_EQ(GuCliGetAllianceEntryKind(2), 2u);

    // Two seconds in, the server's welcome and the second player's greeting on channel 3.
    world.Tick(1999);
    EXPECT_TRUE(social_only().empty());
    world.Tick(1);
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(pOf(COMM_EVENT_LINE).size(), 1u);
    EXPECT_EQ(pOf(COMM_EVENT_LINE)[0].channel, 10u);
    ASSERT_EQ(pOf(COMM_EVENT_PLAYER_LINE).size(), 1u);
    EXPECT_EQ(pOf(COMM_EVENT_PLAYER_LINE)[0].player, 2u);
    EXPECT_EQ(pOf(COMM_EVENT_PLAYER_LINE)[0].channel, 3u);

    // A chat text on the party channel comes back as the player's line.
    // Packed 0x6A: the code, a fixed block of 138 units, the target.
    const std::u16string field = u"#Ready?";
    std::vector<uint8_t> packed(4 + 276 + 4, 0);
    packed[0] = 0x6A;
    for (size_t i = 0; i < 7; ++i) {
        packed[4 + 2 * i] = uint8_t(field[i]);
        packed[5 + 2 * i] = uint8_t(field[i] >> 8);
    }
    world.OnMessage(packed);
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(pOf(COMM_EVENT_PLAYER_LINE).size(), 2u);
    EXPECT_EQ(pOf(COMM_EVENT_PLAYER_LINE)[1].channel, 11u);
    EXPECT_EQ(pOf(COMM_EVENT_PLAYER_LINE)[1].player, world.playerId);
    EXPECT_EQ(pOf(COMM_EVENT_PLAYER_LINE)[1].text, pLit(u"Ready?"));

    // Another name is not online; inviting the second player by name (168)
    // shows the invitation, and a second later it is accepted and the player joins.
    TsPack stranger(168);
    stranger.Text(u"Nobody", 20);
    world.OnMessage(stranger.Bytes());
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_TRUE(pOf(PY_EVENT_INVITE_SENT).empty());
    ASSERT_EQ(pOf(COMM_EVENT_LINE).size(), 2u);
    TsPack invite(168);
    invite.Text(u"Ada Stone", 20);
    world.OnMessage(invite.Bytes());
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(pOf(PY_EVENT_INVITE_SENT).size(), 1u);
    world.Tick(1000);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(pOf(PY_EVENT_INVITE_REMOVED).size(), 1u);
    ASSERT_EQ(PyCliGetPlayerCount(0), 2u);
    EXPECT_EQ(PyCliGetPlayer(0, 1)->playerId, 2u);

    // Walking up to the second player fulfils the objective: not 201 units
    // away, at 200.
    EXPECT_TRUE(pOf(CHAR_EVENT_OBJECTIVE_DONE).empty());
    TsWorldAgent* me = world.Find(world.Controlled());
    ASSERT_NE(me, nullptr);
    me->x = 201.0f;
    me->y = 0.0f;
    world.Tick(10);
    EXPECT_TRUE(social_only().empty());
    me->x = 0.0f;
    me->y = 200.0f;
    world.Tick(10);
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(pOf(CHAR_EVENT_OBJECTIVE_DONE).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_OBJECTIVE_DONE)[0].w0, 1u);
    // Met, she gives the quest: active, its marker at (600, -400) of this map.
    ASSERT_EQ(CharCliQuestGetActiveMarker(&quest, marker, &map), 1u);
    EXPECT_EQ(std::u16string(CharCliQuestGet(quest)->name), pLit(u"The Lost Satchel"));
    EXPECT_EQ(CharCliQuestGet(quest)->flags & CHAR_QUEST_DETAILS, CHAR_QUEST_DETAILS);
    EXPECT_EQ(map, 120u);
    EXPECT_EQ(marker[0], 600.0f);
    EXPECT_EQ(marker[1], -400.0f);

    // At the marker (within 200 units, here 120 + 160 = 200 by 3-4-5) the
    // quest is done: removed, its reward given and its completion shown.
    uint32_t rewarded = 0;
    social.onReward = [&](CTsWorld&, uint32_t experience) { rewarded += experience; };
    me->x = 600.0f + 121.0f;
    me->y = -400.0f + 160.0f;
    world.Tick(10);
    EXPECT_TRUE(social_only().empty());
    me->x = 600.0f + 120.0f;
    world.Tick(10);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(rewarded, 500u);
    ASSERT_EQ(pOf(CHAR_EVENT_QUEST_REMOVED).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_REMOVED)[0].w0, 1u);
    EXPECT_EQ(CharCliQuestGet(1), nullptr);
    ASSERT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED)[0].text, pLit(u"The Lost Satchel"));
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED)[0].player, 500u) << "the reward's experience";
    // Done once.
    world.Tick(10);
    EXPECT_TRUE(social_only().empty());
}

TEST_F(SocialRecvTest, AQuestCompletionCarriesItsTitleAndReward) {
    TsPack done(0x2cf);
    done.Text(pLit(u"The Lost Satchel"), 64).Value(500).Value(120);
    TsPack untitled(0x2cf);
    untitled.Text(u"", 64).Value(500).Value(0);
    ASSERT_EQ(ToClient({untitled, done}), 1u);
    const std::vector<Seen> completed = pOf(CHAR_EVENT_QUEST_COMPLETED);
    ASSERT_EQ(completed.size(), 1u) << "a completion without a title is ignored";
    EXPECT_EQ(completed[0].text, pLit(u"The Lost Satchel"));
    EXPECT_EQ(completed[0].player, 500u);
    EXPECT_EQ(completed[0].objective, 120u);
    EXPECT_EQ(completed[0].objectiveFlags, 4u) << "one combined reward (kind 4)";
}

// The local world's party search, the second player's pings once in the
// party, and the player's own compass line and flags coming back.
TEST_F(SocialRecvTest, PartySearchPingsLinesAndFlagsOfTheLocalWorldReachTheClients) {
    std::vector<TsPack> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m); }, nullptr);
    CTsSocial social;
    world.AddService(&social);
    world.map.mapId = 120;
    world.map.district = 3;
    world.map.region = 2;
    TsWorldAgent own, other;
    own.id = 10;
    own.name = u"Wanderer";
    other.id = 11;
    other.player = 2;
    other.key = 0x30000002u;
    other.name = u"Ada Stone";
    other.x = 960.0f;  // the message point (10, -5): world / 96
    other.y = -480.0f;
    world.Enter(own, {other});
    auto social_only = [&] {
        std::vector<TsPack> out;
        for (const TsPack& m : sent)
            if (TsWord(m.Bytes(), 0) >= 0x2b0 && TsWord(m.Bytes(), 0) <= 0x2df) out.push_back(m);
        sent.clear();
        return out;
    };
    ASSERT_EQ(ToClient(social_only()), 1u);

    // Two parties of this district in the party search list.
    std::vector<uint32_t> ids;
    uint32_t cursor = 0;
    while (const PyCliSearchEntry* e = PyCliSearchEnumEntries(&cursor)) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{41, 42}));
    const PyCliSearchEntry* hunt = PyCliSearchGetEntry(41);
    ASSERT_NE(hunt, nullptr);
    EXPECT_EQ(std::u16string(hunt->leader), u"Corin Ash");
    EXPECT_EQ(std::u16string(hunt->description), u"Hunting wolves, all welcome");
    EXPECT_EQ(hunt->category, 1u);  // hunting
    EXPECT_EQ(hunt->partySize, 3u);
    EXPECT_EQ(hunt->districtNumber, 3u);
    EXPECT_EQ(hunt->districtRegion, 2u);
    EXPECT_EQ(PyCliSearchGetEntry(42)->category, 2u);  // missions
    EXPECT_EQ(std::u16string(PyCliSearchGetEntry(42)->leader), u"Mira Fenn");
    EXPECT_EQ(pOf(PY_EVENT_SEARCH_ADDED).size(), 2u);

    // Out of the party she does not ping; once in, 1.5 s after joining she
    // pings where she stands, and again 8 s later.
    world.Tick(3000);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_TRUE(pOf(CHAR_EVENT_COMPASS_PING).empty());
    TsPack invite(167);
    invite.Value(2);
    world.OnMessage(invite.Bytes());
    world.Tick(1000);
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(PyCliGetPlayerCount(0), 2u);
    world.Tick(1499);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_TRUE(pOf(CHAR_EVENT_COMPASS_PING).empty());
    world.Tick(1);
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(pOf(CHAR_EVENT_COMPASS_PING).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_COMPASS_PING)[0].words,
              (std::vector<uint32_t>{10u, uint32_t(-5), 0xFFFFD700u}));
    world.Tick(8000);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_COMPASS_PING).size(), 2u);

    // The player's line (50 {line, count, 16 points}) comes back as the line
    // of the player's id; points (-3, 5) and (7, -2) as i16 halves.
    TsPack line(50);
    line.Value(3).Value(2).Value(0x0005FFFDu).Value(0xFFFE0007u);
    for (int k = 2; k < 16; ++k) line.Value(0);
    world.OnMessage(line.Bytes());
    // A hero's flag (31) and the party's (32) come back where they were put.
    TsPack hero(31);
    hero.Value(77).Value(pBits(100.5f)).Value(pBits(-20.0f)).Value(0);
    world.OnMessage(hero.Bytes());
    TsPack party(32);
    party.Value(pBits(-64.0f)).Value(pBits(32.0f)).Value(1);
    world.OnMessage(party.Bytes());
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_EQ(pOf(CHAR_EVENT_COMPASS_LINE).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_COMPASS_LINE)[0].words,
              (std::vector<uint32_t>{world.playerId, 3, 2, 0x0005FFFDu, 0xFFFE0007u}));
    EXPECT_EQ(social.compassLines, (std::vector<uint32_t>{3}));
    ASSERT_EQ(pOf(CHAR_EVENT_HERO_FLAG).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_HERO_FLAG)[0].words,
              (std::vector<uint32_t>{77, pBits(100.5f), pBits(-20.0f), 0}));
    CharCliPartyFlag flag{};
    CharCliGetPartyFlag(&flag);
    EXPECT_EQ(flag.x, -64.0f);
    EXPECT_EQ(flag.y, 32.0f);
    EXPECT_EQ(flag.plane, 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_PARTY_FLAG).size(), 1u);
}

TsPack pSearchEntry(uint32_t id, uint32_t category, uint32_t size, const std::u16string& leader) {
    TsPack m(0x2d5);
    m.Value(id).Value(category).Value(0).Value(1).Value(2).Value(size).Value(0);
    m.Text(u"Any", 32).Text(leader, 20).Value(1).Value(0).Value(5).Value(id);
    return m;
}
TsPack pLineOf(uint32_t sender, uint32_t count) {
    TsPack m(0x2d9);
    m.Value(sender).Value(1).Value(count);
    for (uint32_t k = 0; k < 16; ++k) m.Value(k);
    return m;
}
TsPack pThree(uint32_t code, uint32_t a, uint32_t b, uint32_t c) {
    TsPack m(code);
    m.Value(a).Value(b).Value(c);
    return m;
}

TEST_F(SocialRecvTest, PartySearchAndCompassMessagesOutOfRangeAreIgnored) {
    const uint32_t nan = pBits(std::numeric_limits<float>::quiet_NaN());
    const uint32_t inf = pBits(std::numeric_limits<float>::infinity());
    TsPack heroNan(0x2db);
    heroNan.Value(77).Value(nan).Value(0).Value(0);
    TsPack heroNone(0x2db);
    heroNone.Value(0).Value(0).Value(0).Value(0);
    TsPack heroCleared(0x2db);
    heroCleared.Value(78).Value(inf).Value(inf).Value(0);
    ASSERT_EQ(
        ToClient({pSearchEntry(0, 0, 2, u"Zed"), pSearchEntry(5, 5, 2, u"Zed"),
                  pSearchEntry(5, 0, 2, u""), pSearchEntry(5, 0, 0, u"Zed"),
                  pSearchEntry(5, 0, 65, u"Zed"), pWord(0x2d6, 99), pWord(0x2d6, 0), pLineOf(2, 0),
                  pLineOf(0, 2), pThree(0x2da, 40000, 0, 1), pThree(0x2da, 0, uint32_t(-40000), 1),
                  heroNan, heroNone, pThree(0x2dc, nan, 0, 0),
                  // The connection goes on: good ones of each.
                  pSearchEntry(6, 4, 8, u"Zed"), pLineOf(2, 16),
                  pThree(0x2da, uint32_t(-32768), 32767, 7), heroCleared}),
        1u);
    std::vector<uint32_t> codes;
    for (const Seen& e : g_seen) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{PY_EVENT_SEARCH_ADDED, CHAR_EVENT_COMPASS_LINE,
                                            CHAR_EVENT_COMPASS_PING, CHAR_EVENT_HERO_FLAG}));
    EXPECT_EQ(g_seen[0].objective, 6u);
    EXPECT_EQ(g_seen[1].words.size(), 3u + 16u);
    EXPECT_EQ(g_seen[2].words, (std::vector<uint32_t>{uint32_t(-32768), 32767, 7}));
    // A removal of a known entry goes through.
    ASSERT_EQ(ToClient({pWord(0x2d6, 6)}), 1u);
    EXPECT_EQ(PyCliSearchGetEntry(6), nullptr);
    EXPECT_EQ(g_seen.back().code, PY_EVENT_SEARCH_REMOVED);
}

TEST_F(SocialRecvTest, MissionCountersAndItsEndReachTheCompletionDisplaysEvent) {
    TsPack done(0x2d8);
    done.Text(pLit(u"The Field Cleared"), 64).Value(300).Value(75);
    TsPack untitled(0x2d8);
    untitled.Text(u"", 64).Value(300).Value(0);
    ASSERT_EQ(ToClient({pTwo(0x2d7, 0, 2), pTwo(0x2d7, 1, 1),
                        // Ignored: a sum past 32 bits, a completion without a title.
                        pTwo(0x2d7, 0xFFFFFFFFu, 1), untitled, pTwo(0x2d7, 2, 0), done}),
              1u);
    EXPECT_EQ(CharCliMapCounterA(), 2u);
    EXPECT_EQ(CharCliMapCounterB(), 0u);
    const std::vector<Seen> counters = pOf(CHAR_EVENT_MAP_COUNTERS);
    ASSERT_EQ(counters.size(), 3u);
    EXPECT_EQ(counters[0].words, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(counters[1].words, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(counters[2].words, (std::vector<uint32_t>{2, 0}));
    const std::vector<Seen> ended = pOf(CHAR_EVENT_MAP_COUNTERS_DONE);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].text, pLit(u"The Field Cleared"));
    EXPECT_EQ(ended[0].player, 300u);
    EXPECT_EQ(ended[0].objective, 75u);
    EXPECT_EQ(ended[0].objectiveFlags, 4u);
}

// The quest giver's writer against the client: her dialogue's accepting
// answer takes the quest, each target killed advances the task's counter in
// the quest log, the item found and both kills move the marker to her, and
// talking to her again ends it with its experience and gold. On the same map
// the mission's objective and counters count the kills, and the last one
// completes the mission.
TEST_F(SocialRecvTest, TheQuestGiversTasksAndTheMissionsCounterAdvanceWithTheKills) {
    std::vector<TsPack> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m); }, nullptr);
    CTsNpc npc;
    CTsItems items{TsItemsStarting(77)};
    TsQuestBook book;
    CTsQuestGiver quest(&book, &npc);
    world.AddService(&items);
    world.AddService(&npc);
    world.AddService(&quest);
    world.map.mapId = 120;
    world.map.start[0] = world.map.start[1] = 0.0f;  // beside her
    quest.name = pLit(u"Wolves at the Gate");
    quest.group = pLit(u"Errands");
    quest.location = pLit(u"The Field");
    quest.description = pLit(u"Two beasts.");
    quest.giver = 31;
    quest.giverMap = quest.areaMap = 120;
    quest.giverX = 50.0f;
    quest.giverY = 0.0f;
    quest.targets = {20, 21};
    quest.targetX = -500.0f;
    quest.targetY = 300.0f;
    quest.itemId = 0x4901;
    quest.items = &items;
    quest.killTask = u"Defeat the beasts";
    quest.itemTask = u"Bring the pelt";
    quest.rewardExperience = 800;
    quest.rewardGold = 250;
    quest.missionTitle = pLit(u"The Field Cleared");
    quest.missionExperience = 200;
    quest.objective = u"Clear the field";
    const TsNpcAnswer bye{12, 0x93, kTsNpcEnd, pLit(u"Farewell.")};
    quest.offer = {{pLit(u"Will you help?"), {{0, 0x91, 1, pLit(u"I will.")}, bye}},
                   {pLit(u"Good."), {bye}}};
    quest.waiting = {pLit(u"Not yet."), {bye}};
    quest.ready = {pLit(u"Well done."), {bye}};
    quest.after = {pLit(u"Thanks."), {bye}};
    std::vector<std::pair<uint32_t, uint32_t>> rewards;
    quest.onReward = [&](CTsWorld&, uint32_t xp, uint32_t gold) { rewards.push_back({xp, gold}); };
    npc.npcs.push_back({31, {}, pLit(u"Warden Orla"), {}});
    TsWorldAgent own, giver, wolf, brute;
    own.id = 10;
    giver.id = 31;
    giver.x = 50.0f;
    wolf.id = 20;
    brute.id = 21;
    world.Enter(own, {giver, wolf, brute});
    auto social_only = [&] {
        std::vector<TsPack> out;
        for (const TsPack& m : sent)
            if (TsWord(m.Bytes(), 0) >= 0x2b0 && TsWord(m.Bytes(), 0) <= 0x2df) out.push_back(m);
        sent.clear();
        return out;
    };
    auto answer = [&](uint32_t value) {
        TsPack a(0x42);
        a.Value(value);
        world.OnMessage(a.Bytes());
        world.Tick(10);
    };
    auto talk = [&] {
        TsPack t(64);
        t.Value(31).Value(0);
        world.OnMessage(t.Bytes());
        world.Tick(10);  // within reach: the dialogue opens on its first page
        world.Tick(10);
    };
    auto task = [&] { return std::u16string(CharCliQuestGet(2)->task); };
    // The mission's objective and counters at entry; no quest yet.
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(CharCliQuestGet(2), nullptr);
    EXPECT_EQ(CharCliMapCounterB(), 2u);
    CharCliObjectiveInfo info{};
    CharCliObjectiveGetInfo(2, &info);
    EXPECT_EQ(std::u16string(info.text), pLit(u"Clear the field (0/2)"));

    // The accepting answer takes the quest: active, its marker by the beasts.
    talk();
    answer(0x91);
    ASSERT_EQ(ToClient(social_only()), 1u);
    ASSERT_NE(CharCliQuestGet(2), nullptr);
    EXPECT_EQ(CharCliQuestGetActive(), 2u);
    EXPECT_EQ(task(), pLit(u"Defeat the beasts (0/2). Bring the pelt (0/1)."));
    uint32_t id = 0, map = 0;
    float marker[4];
    ASSERT_EQ(CharCliQuestGetActiveMarker(&id, marker, &map), 1u);
    EXPECT_EQ(marker[0], -500.0f);
    EXPECT_EQ(marker[1], 300.0f);
    answer(0x93);

    // Each beast killed: the task's counter, the objective and the counters.
    quest.OnKill(world, 20);
    quest.OnKill(world, 20);  // the same beast twice counts once
    quest.OnKill(world, 12);  // not a target
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(task(), pLit(u"Defeat the beasts (1/2). Bring the pelt (0/1)."));
    EXPECT_EQ(CharCliMapCounterA(), 1u);
    EXPECT_EQ(CharCliMapCounterB(), 1u);
    EXPECT_TRUE(pOf(CHAR_EVENT_MAP_COUNTERS_DONE).empty());
    quest.OnKill(world, 21);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(task(), pLit(u"Defeat the beasts (2/2). Bring the pelt (0/1)."));
    CharCliObjectiveGetInfo(2, &info);
    EXPECT_EQ(std::u16string(info.text), pLit(u"Clear the field (2/2)"));
    EXPECT_EQ(info.flags, 3u) << "the objective is done";
    EXPECT_EQ(CharCliMapCounterB(), 0u);
    ASSERT_EQ(pOf(CHAR_EVENT_MAP_COUNTERS_DONE).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_MAP_COUNTERS_DONE)[0].text, pLit(u"The Field Cleared"));
    EXPECT_EQ(pOf(CHAR_EVENT_MAP_COUNTERS_DONE)[0].player, 200u);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0], (std::pair<uint32_t, uint32_t>{200, 0}));

    // Talking before the pelt is found ends nothing.
    talk();
    EXPECT_EQ(book.done, false);
    answer(0x93);
    // The pelt in the bags: the second task is done and the marker moves to her.
    TsItemsItem pelt;
    pelt.id = 0x4901;
    pelt.name = u"Wolf Pelt";
    ASSERT_TRUE(items.Receive(world, pelt));
    world.Tick(10);
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_EQ(task(), pLit(u"Defeat the beasts (2/2). Bring the pelt (1/1)."));
    ASSERT_EQ(CharCliQuestGetActiveMarker(&id, marker, &map), 1u);
    EXPECT_EQ(marker[0], 50.0f);
    EXPECT_EQ(marker[1], 0.0f);

    // Talking to her now ends the quest: removed, 800 experience and 250 gold.
    talk();
    ASSERT_EQ(ToClient(social_only()), 1u);
    EXPECT_TRUE(book.done);
    EXPECT_EQ(CharCliQuestGet(2), nullptr);
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[1], (std::pair<uint32_t, uint32_t>{800, 250}));
    ASSERT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED).size(), 1u);
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED)[0].text, pLit(u"Wolves at the Gate"));
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED)[0].player, 800u);
    EXPECT_EQ(pOf(CHAR_EVENT_QUEST_COMPLETED)[0].objective, 250u);
    answer(0x93);
    EXPECT_EQ(npc.Speaker(), 0u) << "her farewell still ends the dialogue";
}

// The party's heroes and henchmen and the henchmen for hire, from the local
// world's writer: the heroes are the player's, a hired henchman becomes a
// member and leaves when sent away, and on a map where none is for hire the
// offer goes while the hired one stays in the party.
std::vector<uint32_t> pForHire() {
    std::vector<uint32_t> out;
    uint32_t cursor = 0;
    while (const uint32_t agent = CharCliHenchmanEnumAvailable(&cursor)) out.push_back(agent);
    return out;
}

TEST_F(SocialRecvTest, TheLocalWorldsHeroesAndHenchmenReachThePartyClient) {
    std::vector<TsPack> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m); }, nullptr);
    world.playerId = 7;
    CTsSocial social;
    TsPartyBook book;
    CTsParty party(&book);
    party.henchmen = {{50, u"Gwen Marr", 3, 10}, {51, u"Oskar Dunn", 1, 10}};
    party.heroes = {{40, 1}, {41, 2}};
    party.forHire = true;
    party.sizeLimit = 4;  // the player, two heroes and one henchman
    world.AddService(&social);
    world.AddService(&party);
    TsWorldAgent own;
    own.id = 10;
    world.Enter(own, {});
    auto partyOnly = [&] {
        std::vector<TsPack> out;
        for (const TsPack& m : sent) {
            const uint32_t code = TsWord(m.Bytes(), 0);
            if ((code >= 0x2b8 && code <= 0x2bd) || (code >= 0x2dd && code <= 0x2df) ||
                code == 0x2e8)
                out.push_back(m);
        }
        sent.clear();
        return out;
    };
    ASSERT_EQ(ToClient(partyOnly()), 1u);
    ASSERT_EQ(PyCliGetHeroCount(0), 2u);
    EXPECT_EQ(PyCliGetHero(0, 0)->agentId, 40u);
    EXPECT_EQ(PyCliGetHero(0, 0)->ownerId, 7u) << "the heroes are the player's";
    EXPECT_EQ(PyCliGetHero(0, 0)->heroId, 1u);
    EXPECT_EQ(PyCliGetHero(0, 1)->heroId, 2u);
    ASSERT_EQ(pOf(PY_EVENT_HERO_ADDED).size(), 2u);
    EXPECT_EQ(pOf(PY_EVENT_HERO_ADDED)[0].w0, 0u) << "the own party's event names party 0";
    EXPECT_EQ(pForHire(), (std::vector<uint32_t>{50, 51}));
    EXPECT_EQ(PyCliGetHenchmanCount(0), 0u);

    auto request = [&](uint32_t code, uint32_t agent) {
        TsPack r(code);
        r.Value(agent);
        world.OnMessage(r.Bytes());
        return ToClient(partyOnly());
    };
    // Hired: a member with its name; hired again, or one more past the
    // party's size, nothing changes; one not for hire is refused.
    ASSERT_EQ(request(166, 50), 1u);
    ASSERT_EQ(PyCliGetHenchmanCount(0), 1u);
    EXPECT_EQ(PyCliGetHenchman(0, 0)->agentId, 50u);
    EXPECT_EQ(std::u16string(PyCliGetHenchman(0, 0)->name), u"Gwen Marr");
    ASSERT_EQ(request(166, 50), 1u);
    ASSERT_EQ(request(166, 51), 1u);
    ASSERT_EQ(request(166, 60), 1u);
    EXPECT_EQ(PyCliGetHenchmanCount(0), 1u);
    EXPECT_EQ(pOf(PY_EVENT_HENCHMAN_ADDED).size(), 1u);
    // Sent away, it leaves; one not in the party stays so.
    ASSERT_EQ(request(175, 51), 1u);
    ASSERT_EQ(request(175, 50), 1u);
    EXPECT_EQ(PyCliGetHenchmanCount(0), 0u);
    ASSERT_EQ(pOf(PY_EVENT_HENCHMAN_REMOVED).size(), 1u);
    EXPECT_EQ(pOf(PY_EVENT_HENCHMAN_REMOVED)[0].w1, 50u);

    // Hired again, then into a map where nobody is for hire: the party is
    // sent anew and stays as it was, and the offer goes.
    ASSERT_EQ(request(166, 51), 1u);
    g_seen.clear();
    party.forHire = false;
    world.Enter(own, {});
    ASSERT_EQ(ToClient(partyOnly()), 1u);
    EXPECT_EQ(PyCliGetHeroCount(0), 2u);
    ASSERT_EQ(PyCliGetHenchmanCount(0), 1u);
    EXPECT_EQ(PyCliGetHenchman(0, 0)->agentId, 51u);
    EXPECT_TRUE(pOf(PY_EVENT_HERO_ADDED).empty());
    EXPECT_TRUE(pOf(PY_EVENT_HENCHMAN_ADDED).empty());
    EXPECT_TRUE(pForHire().empty());
    EXPECT_EQ(pOf(CHAR_EVENT_HENCHMAN_GONE).size(), 2u);
    // Where none is for hire, none is sent away either.
    ASSERT_EQ(request(175, 51), 1u);
    EXPECT_EQ(PyCliGetHenchmanCount(0), 1u);
}

TsPack pHero(uint32_t party, uint32_t agent, uint32_t owner, uint32_t hero) {
    TsPack m(0x2dd);
    m.Value(party).Value(agent).Value(owner).Value(hero);
    return m;
}
TsPack pHenchman(uint32_t party, uint32_t agent, const std::u16string& name) {
    TsPack m(0x2de);
    m.Value(party).Value(agent).Text(name, 20);
    return m;
}
TsPack pMapMarker(uint32_t id, float x, float y, uint32_t team, uint32_t flags,
                  const std::u16string& label) {
    TsPack m(0x2e9);
    m.Value(id).Value(pBits(x)).Value(pBits(y)).Value(0).Value(team).Value(flags).Value(0x3608);
    m.Text(label, 64);
    return m;
}

TEST_F(SocialRecvTest, HeroesHenchmenAndMarkersOutOfRangeAreIgnored) {
    ASSERT_EQ(ToClient({pWord(0x2b9, 12), pMember(12, 7, 1)}), 1u);
    g_seen.clear();
    ASSERT_EQ(ToClient({pHero(0, 40, 7, 1),
                        pHero(12, 0, 7, 1),
                        pHero(12, 40, 0, 1),
                        pHero(12, 40, 0x10000000u, 1),
                        pHero(12, 40, 8, 1) /* not a member */,
                        pHero(12, 40, 7, 0),
                        pHero(12, 40, 7, 38),
                        pHenchman(0, 50, u"Gwen"),
                        pHenchman(12, 0, u"Gwen"),
                        pHenchman(12, 50, u""),
                        pTwo(0x2df, 12, 99) /* no such member */,
                        pTwo(0x2df, 0, 40),
                        pTwo(0x2e8, 0, 1),
                        pTwo(0x2e8, 50, 2),
                        pMapMarker(0, 1, 2, 0, 3, pLit(u"A")),
                        pMapMarker(1, std::numeric_limits<float>::quiet_NaN(), 2, 0, 3, u""),
                        pMapMarker(1, 1, std::numeric_limits<float>::infinity(), 0, 3, u""),
                        pMapMarker(1, 1, 2, 8, 3, u""),
                        pMapMarker(1, 1, 2, 0, 4, u""),
                        pWord(0x2ea, 0),
                        pWord(0x2ea, 5) /* not known */}),
              1u);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(PyCliGetHeroCount(0), 0u);
    EXPECT_EQ(PyCliGetHenchmanCount(0), 0u);
    EXPECT_TRUE(pForHire().empty());
    CharCliMarker m{};
    EXPECT_EQ(CharCliMarkerGet(0, &m), 0u);
    EXPECT_EQ(CharCliMarkerGet(1, &m), 0u);

    // A player's row holds seven heroes: an eighth of the same owner is
    // ignored, another owner's is not.
    std::vector<TsPack> heroes;
    for (uint32_t k = 0; k < 8; ++k) heroes.push_back(pHero(12, 40 + k, 7, 1 + k));
    heroes.push_back(pMember(12, 8, 1));
    heroes.push_back(pHero(12, 60, 8, 9));
    ASSERT_EQ(ToClient(heroes), 1u);
    EXPECT_EQ(PyCliGetHeroCount(0), 8u);
    EXPECT_FALSE(PyCliFindHero(0, 47, nullptr));
    EXPECT_TRUE(PyCliFindHero(0, 60, nullptr));
    // The connection went on; a hero leaves by its agent.
    ASSERT_EQ(ToClient({pTwo(0x2df, 12, 41)}), 1u);
    EXPECT_FALSE(PyCliFindHero(0, 41, nullptr));
    EXPECT_EQ(pOf(PY_EVENT_HERO_REMOVED).size(), 1u);
}

// A map marker with its label is kept with the label and announced; its
// removal takes it away and is announced too, so that the compass and the
// map window hide it.
TEST_F(SocialRecvTest, AMapMarkerKeepsItsLabelUntilItIsRemoved) {
    ASSERT_EQ(ToClient({pMapMarker(3, -1150.0f, 200.0f, 2, 3, pLit(u"Warden Orla")),
                        pMapMarker(4, 10.0f, 20.0f, 0, 2, u"")}),
              1u);
    CharCliMarker m{};
    ASSERT_EQ(CharCliMarkerGet(3, &m), 1u);
    EXPECT_EQ(m.x, -1150.0f);
    EXPECT_EQ(m.y, 200.0f);
    EXPECT_EQ(m.teamColour, 2u);
    EXPECT_EQ(m.flags, 3u);
    EXPECT_EQ(m.iconFile, 0x3608u);
    ASSERT_NE(m.label, nullptr);
    EXPECT_EQ(std::u16string(m.label), pLit(u"Warden Orla"));
    ASSERT_EQ(CharCliMarkerGet(4, &m), 1u);
    EXPECT_EQ(m.label, nullptr) << "an empty label is none";
    // Sent again with another label, the marker takes it.
    ASSERT_EQ(ToClient({pMapMarker(3, -1150.0f, 200.0f, 2, 3, pLit(u"Orla"))}), 1u);
    ASSERT_EQ(CharCliMarkerGet(3, &m), 1u);
    EXPECT_EQ(std::u16string(m.label), pLit(u"Orla"));
    ASSERT_EQ(ToClient({pWord(0x2ea, 3)}), 1u);
    EXPECT_EQ(CharCliMarkerGet(3, &m), 0u);
    EXPECT_EQ(CharCliMarkerGet(4, &m), 1u);
    std::vector<uintptr_t> announced;
    for (const Seen& e : pOf(CHAR_EVENT_MARKER)) announced.push_back(e.w0);
    EXPECT_EQ(announced, (std::vector<uintptr_t>{3, 4, 3, 3}));
}

// The quest giver's map marker: on her map it stands with her name until the
// quest is done; entering another map takes it off, and coming back sets it
// again.
TEST_F(SocialRecvTest, TheQuestGiversMapMarkerStandsOnHerMapOnly) {
    std::vector<TsPack> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m); }, nullptr);
    CTsNpc npc;
    TsQuestBook book;
    CTsQuestGiver quest(&book, &npc);
    world.AddService(&quest);
    quest.giverMap = 1;
    quest.areaMap = 2;
    quest.giverX = -330.0f;
    quest.giverY = 800.0f;
    quest.giverMarker = 1;
    quest.giverLabel = pLit(u"Warden Orla");
    quest.markerIcon = 0x3608;
    auto enter = [&](uint32_t map) {
        world.map.mapId = map;
        TsWorldAgent own;
        own.id = 10;
        world.Enter(own, {});
        std::vector<TsPack> marks;
        for (const TsPack& m : sent)
            if (TsWord(m.Bytes(), 0) == 0x2e9 || TsWord(m.Bytes(), 0) == 0x2ea) marks.push_back(m);
        sent.clear();
        return ToClient(marks);
    };
    CharCliMarker m{};
    ASSERT_EQ(enter(1), 1u);
    ASSERT_EQ(CharCliMarkerGet(1, &m), 1u);
    EXPECT_EQ(std::u16string(m.label), pLit(u"Warden Orla"));
    EXPECT_EQ(m.x, -330.0f);
    EXPECT_EQ(m.y, 800.0f);
    ASSERT_EQ(enter(2), 1u);
    EXPECT_EQ(CharCliMarkerGet(1, &m), 0u) << "the outpost's marker stood in the field";
    g_seen.clear();
    ASSERT_EQ(enter(2), 1u);
    EXPECT_TRUE(g_seen.empty()) << "a marker not shown was taken off again";
    ASSERT_EQ(enter(1), 1u);
    EXPECT_EQ(CharCliMarkerGet(1, &m), 1u);
}

}  // namespace socialrecv

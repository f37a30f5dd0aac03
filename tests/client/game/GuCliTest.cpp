// The guild client's state: records and their getters, the own guild, the
// alliance, members, invitations, history and outposts, and what it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/game/CharCli.h"
#include "client/game/GuCli.h"

namespace {

struct GuCliEvent {
    uint32_t code;
    uintptr_t w0, w1;
};
// Kept in arrival order, because the tests check the sequence of events as well as their payloads.
std::vector<GuCliEvent> g_guCliEvents;
std::vector<GuCliMemberChange>
    g_guCliChanges;  // copies: the payload lives only during the broadcast
// w0 is treated as an address for the member change alone; for the other codes both words are
// stored as plain numbers.
void pGuCliRecord(uint32_t code, uintptr_t w0, uintptr_t w1) {
    g_guCliEvents.push_back({code, w0, w1});
    if (code == GU_EVENT_MEMBER_CHANGED)
        g_guCliChanges.push_back(*reinterpret_cast<const GuCliMemberChange*>(w0));
}

// Reduces the recorded events to their codes, so that one comparison checks which events came, how
// many and in what order.
std::vector<uint32_t> Codes() {
    std::vector<uint32_t> c;
    for (const GuCliEvent& e : g_guCliEvents) c.push_back(e.code);
    return c;
}

// Builds a zeroed record with a name and a status, which is word 11. The name is copied without
// its terminator, two bytes per character, so it must be shorter than the field for the zeros
// behind it to end it.
GuCliGuild Guild(const char16_t* name, uint32_t status) {
    GuCliGuild g{};
    std::memcpy(g.name, name, std::char_traits<char16_t>::length(name) * 2);
    g.words[11] = status;
    return g;
}

class GuCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and would otherwise carry over from the test before. The recorder is
        // installed last, so nothing raised during CharCliInit is recorded.
        g_guCliEvents.clear();
        CharCliInit();
        GameSetBroadcast(pGuCliRecord);
    }
    void TearDown() override {
        // The recorder goes first, so that events raised by the shutdowns are not recorded.
        GameSetBroadcast(nullptr);
        GuCliShutdown();
        CharCliShutdown();
    }
};

TEST_F(GuCliTest, RecordWordsAndTheOwnGuild) {
    GuCliGuild g = Guild(u"Order of Tests", 40);
    // Four bytes are the two characters; the zeroed record supplies the end.
    std::memcpy(g.tag, u"OT", 4);
    g.words[2] = 17;      // member count
    g.words[10] = 110;    // value 11
    g.words[28] = 128;    // value 1
    g.words[29] = 1;      // faction
    g.words[30] = 3000;   // points
    g.words[31] = 131;    // value 3
    g.words[35] = 1 | 4;  // flags
    g.statusCode = 2;
    GuCliSetGuild(12, &g);
    // A new record is announced first and its status second, the latter with the guild's index and
    // status word.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{GU_EVENT_GUILD_ADDED, GU_EVENT_STATUS}));
    EXPECT_EQ(g_guCliEvents[1].w0, 12u);
    EXPECT_EQ(g_guCliEvents[1].w1, 40u);

    EXPECT_EQ(std::u16string(GuCliGetGuildName(12)), u"Order of Tests");
    EXPECT_EQ(std::u16string(GuCliGetGuildTag(12)), u"OT");
    EXPECT_EQ(GuCliGetGuildMemberCount(12), 17u);
    EXPECT_EQ(GuCliGetGuildStatus(12), 40u);
    EXPECT_EQ(GuCliGetGuildStatusCode(12), 2u);
    EXPECT_EQ(GuCliGetGuildValue1(12), 128u);
    EXPECT_EQ(GuCliGetGuildValue3(12), 131u);
    EXPECT_EQ(GuCliGetGuildValue11(12), 110u);
    EXPECT_EQ(GuCliGetGuildFlag(12), 1u);
    EXPECT_EQ(GuCliGuildFlag2(12), 1u);
    // This getter returns the masked bit itself, 4, and not 1.
    EXPECT_EQ(GuCliGuildHasFlag4(12), 4u);
    uint32_t faction = 0, points = 0;
    GuCliGetGuildFaction(12, &faction, &points);
    EXPECT_EQ(faction, 1u);
    EXPECT_EQ(points, 3000u);

    // Index 0 is the own guild: nothing until there is one.
    EXPECT_EQ(GuCliGetGuildName(0), nullptr);
    // With no own guild each getter has its own default: a null name, 0 members, status code 7,
    // faction 4 with 0 points, and hall map 877. The faction call must overwrite the 1 and 3000
    // left in the variables from guild 12.
    EXPECT_EQ(GuCliGetGuildMemberCount(0), 0u);
    EXPECT_EQ(GuCliGetGuildStatusCode(0), 7u);
    GuCliGetGuildFaction(0, &faction, &points);
    EXPECT_EQ(faction, 4u);
    EXPECT_EQ(points, 0u);
    EXPECT_EQ(GuCliGetOwnGuildHallMap(), 877u);

    const uint8_t key[16] = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};
    // The hall is set while guild 12 is not yet the own guild. Once GuCliSetOwn names it, index 0
    // resolves to guild 12 and the hall map changes from 877 to 555.
    GuCliSetHall(12, 555);
    GuCliSetOwn(12, key, u"Member Me");
    EXPECT_EQ(GuCliGetOwnGuildId(), 12u);
    EXPECT_EQ(std::memcmp(GuCliGetOwnGuildKey(), key, 16), 0);
    EXPECT_EQ(std::u16string(GuCliGetOwnMemberName()), u"Member Me");
    EXPECT_EQ(std::u16string(GuCliGetGuildName(0)), u"Order of Tests");
    EXPECT_EQ(GuCliGetOwnGuildHallMap(), 555u);
    EXPECT_EQ(GuCliGetHallGuild(), 12u);

    // Changes of the own guild's words report each value.
    g_guCliEvents.clear();
    g.words[10] = 111;
    g.words[11] = 39;  // below the hall status
    g.words[29] = 0;
    GuCliSetGuild(12, &g);
    // Three words changed: value 11 from 110 to 111, status from 40 to 39, faction from 1 to 0.
    // Each has its own event after the general one, in this fixed order, and the faction event
    // also carries the unchanged 3000 points.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{GU_EVENT_GUILD_CHANGED, GU_EVENT_STATUS,
                                              GU_EVENT_VALUE11, GU_EVENT_FACTION}));
    EXPECT_EQ(g_guCliEvents[2].w0, 111u);
    EXPECT_EQ(g_guCliEvents[3].w0, 0u);
    EXPECT_EQ(g_guCliEvents[3].w1, 3000u);
    // The hall was not removed, but at status 39 the getter answers the default 877 again; at 40
    // it gave 555.
    EXPECT_EQ(GuCliGetOwnGuildHallMap(), 877u);

    GuCliSetOwnRank(5);
    GuCliSetOwnRank(5);  // no change, no event
    g_guCliEvents.clear();
    // A reset raises the one event for leaving and clears the own id, the rank and the guild
    // records too, so guild 12 is no longer found.
    GuCliReset();
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{GU_EVENT_LEFT}));
    EXPECT_EQ(GuCliGetOwnGuildId(), 0u);
    EXPECT_EQ(GuCliGetOwnRank(), 0u);
    EXPECT_EQ(GuCliGetGuildName(12), nullptr);
}

TEST_F(GuCliTest, CapeNeedsACapeAndStatus20) {
    // Both conditions are tested from each side: status 19 is one short of the limit even with a
    // cape, and status 40 does not help without one.
    const struct {
        uint32_t hasCape, status;
        bool shown;
    } cases[] = {{1, 20, true}, {1, 19, false}, {0, 40, false}, {1, 45, true}};
    uint32_t index = 1;
    for (const auto& c : cases) {
        GuCliGuild g = Guild(u"Caped", c.status);
        g.hasCape = c.hasCape;
        // A mark that differs per guild, 0xE1 for index 1 and 0xE4 for index 4, shows that the
        // getter returns the cape of the guild asked for.
        g.cape[5] = 0xE0 + index;
        GuCliSetGuild(index, &g);
        const uint32_t* cape = GuCliGetGuildCape(index);
        EXPECT_EQ(cape != nullptr, c.shown) << index;
        if (cape) {
            EXPECT_EQ(cape[5], 0xE0 + index);
        }
        ++index;
    }
    EXPECT_EQ(GuCliGetGuildCape(99), nullptr);
    // A new cape of the own guild is announced.
    GuCliSetOwn(1, nullptr, nullptr);
    GuCliGuild g = Guild(u"Caped", 20);
    g.hasCape = 1;
    g.cape[0] = 77;
    g_guCliEvents.clear();
    // Guild 1 is now the own guild and its cape words differ from the stored ones. The refresh
    // must be the last event of the update.
    GuCliSetGuild(1, &g);
    EXPECT_EQ(g_guCliEvents.back().code, GU_EVENT_REFRESHED);
}

TEST_F(GuCliTest, AllianceLeaderAndFactionWithoutAGuildArgument) {
    uint32_t faction = 0, points = 0;
    // This form takes no index. With no alliance entries yet it gives the same default as an
    // absent own guild, faction 4 and 0 points.
    GuCliGetGuildFaction(&faction, &points);
    EXPECT_EQ(faction, 4u);
    EXPECT_EQ(points, 0u);
    GuCliGuild a = Guild(u"Lead", 40), b = Guild(u"Follow", 40);
    a.words[29] = 2;
    a.words[30] = 900;
    GuCliSetGuild(3, &a);
    GuCliSetGuild(4, &b);
    // The third value is the entry's kind, and the entry of kind 3 is the leader. The follower is
    // added first, so that the leader must be found by its kind and not by its position.
    GuCliAllianceEntry follow{4, 0x1234, 2, 0, {}};
    GuCliAllianceEntry lead{3, 0x1111, 3, 1, {}};
    lead.key[0] = 0x5A;
    GuCliAllianceSet(&follow);
    GuCliAllianceSet(&lead);
    EXPECT_EQ(GuCliGetAllianceLeaderGuild(), 3u);
    EXPECT_EQ(GuCliGetLeadingGuild(), 3u);
    // No own guild is set here, so the values come from the leading guild 3: words 29 and 30 of
    // its record, 2 and 900.
    GuCliGetGuildFaction(&faction, &points);
    EXPECT_EQ(faction, 2u);
    EXPECT_EQ(points, 900u);
    GuCliGetAllianceFaction(&faction, &points);
    EXPECT_EQ(points, 900u);
    EXPECT_EQ(GuCliGetAllianceEntryKind(4), 2u);
    // Only the entry with its fourth value set to 1 hands out a key; for guild 4 the getter
    // returns null.
    EXPECT_EQ(GuCliGetAllianceEntryKey(4), nullptr);
    ASSERT_NE(GuCliGetAllianceEntryKey(3), nullptr);
    EXPECT_EQ(GuCliGetAllianceEntryKey(3)[0], 0x5A);

    // Entries are walked in the order they were added, 4 before 3, not sorted by guild. The walk
    // by previous entry and the walk by cursor must agree, and both end with null.
    std::vector<uint32_t> order;
    for (const GuCliAllianceEntry* e = GuCliNextAllianceEntry(nullptr); e;
         e = GuCliNextAllianceEntry(e))
        order.push_back(e->guild);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 3}));
    uint32_t cursor = 0;
    EXPECT_EQ(GuCliAllianceEnumGuilds(&cursor)->guild, 4u);
    EXPECT_EQ(GuCliAllianceEnumGuilds(&cursor)->guild, 3u);
    EXPECT_EQ(GuCliAllianceEnumGuilds(&cursor), nullptr);

    // Leading takes both parts: the own guild must be the alliance's leader and the own rank must
    // be 5. Rank 4 in the same guild is not enough.
    GuCliSetOwn(3, nullptr, u"Boss");
    GuCliSetOwnRank(4);
    EXPECT_EQ(GuCliIsAllianceLeader(), 0u);
    GuCliSetOwnRank(5);
    EXPECT_EQ(GuCliIsAllianceLeader(), 1u);

    // Removing the leader leaves guild 4 in the list but no leading guild, which reads as 0.
    GuCliAllianceRemove(3);
    EXPECT_EQ(g_guCliEvents.back().code, GU_EVENT_ALLIANCE_REMOVED);
    EXPECT_EQ(GuCliGetAllianceLeaderGuild(), 0u);
    GuCliAllianceClear();
    EXPECT_EQ(GuCliNextAllianceEntry(nullptr), nullptr);
}

TEST_F(GuCliTest, MembersInvitationsHistoryAndMotd) {
    // The ids are out of order on purpose: the enumeration below must return them ascending. Ranks
    // 5 and 3 fall in the counted range, ranks 2 and 1 do not, which makes 2.
    const struct {
        uint32_t id, rank, status;
    } people[] = {{30, 5, 1}, {10, 3, 0}, {20, 2, 0}, {40, 1, 2}};
    for (const auto& p : people) {
        GuCliMember m{};
        m.id = p.id;
        m.rank = p.rank;
        m.status = p.status;
        GuCliMemberSet(&m);
    }
    EXPECT_EQ(GuCliGetMemberCount(), 2u);  // ranks 3 to 5
    std::vector<uint32_t> ids;
    uint32_t cursor = 0;
    while (const GuCliMember* m = GuCliNextMember(&cursor)) ids.push_back(m->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30, 40}));

    // Member 10 was added with rank 3 and status 0. Setting the same id again updates that member,
    // and the change event gives the new record together with the old status 0.
    GuCliMember change{};
    change.id = 10;
    change.rank = 4;
    change.status = 1;
    change.receiptMs = 500;
    g_guCliEvents.clear();
    GuCliMemberSet(&change);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{GU_EVENT_MEMBER_CHANGED}));
    // The list of changes was not cleared after the four additions, so a size of 1 also shows that
    // adding a member raises no change event.
    ASSERT_EQ(g_guCliChanges.size(), 1u);
    EXPECT_EQ(g_guCliChanges[0].member->rank, 4u);
    EXPECT_EQ(g_guCliChanges[0].previousStatus, 0u);
    EXPECT_EQ(GuCliGetMember(10)->status, 1u);

    // Invitation 8 carries no key and 9 does; the record is reused, so fields not set again keep
    // their values. Checking byte 15 shows that the key is kept to its last byte.
    GuCliInvitation inv{};
    inv.index = 8;
    inv.kind = 2;
    GuCliInvitationAdd(&inv);
    inv.index = 9;
    inv.kind = 0;
    inv.hasKey = 1;
    inv.key[15] = 0x77;
    GuCliInvitationAdd(&inv);
    EXPECT_EQ(GuCliGetInvitationCount(2), 1u);
    EXPECT_EQ(GuCliGetInvitationCount(0), 1u);
    EXPECT_EQ(GuCliGetInvitationKey(8), nullptr);
    EXPECT_EQ(GuCliGetInvitationKey(9)[15], 0x77);
    GuCliInvitationRemove(8);
    EXPECT_EQ(g_guCliEvents.back().code, GU_EVENT_INVITATION_GONE);
    // The cursor still holds the end of the member walk and must start again from 0.
    cursor = 0;
    EXPECT_EQ(GuCliInviteEnum(&cursor)->index, 9u);
    EXPECT_EQ(GuCliInviteEnum(&cursor), nullptr);

    // An index past the last entry gives null, also while the history is empty.
    EXPECT_EQ(GuCliGetHistoryEntry(0), nullptr);
    GuCliHistoryAdd(0x20260101, u"joined");
    EXPECT_EQ(GuCliGetHistoryEntry(0)->date, 0x20260101u);
    EXPECT_EQ(std::u16string(GuCliGetHistoryEntry(0)->text), u"joined");
    EXPECT_EQ(GuCliGetHistoryEntry(1), nullptr);

    // Without an author the author's address is the (empty) message.
    EXPECT_EQ(GuCliGetMotdAuthor(), GuCliGetMotd());
    GuCliSetMotdText(u"Raid tonight", u"Officer");
    EXPECT_EQ(g_guCliEvents.back().code, GU_EVENT_MOTD);
    EXPECT_EQ(std::u16string(GuCliGetMotd()), u"Raid tonight");
    EXPECT_EQ(std::u16string(GuCliGetMotdAuthor()), u"Officer");
}

TEST_F(GuCliTest, OutpostsAreFoundByMapId) {
    // Word 29 is the map id. The maps arrive unsorted and 12 comes twice, and each of the four
    // calls raises an event, the repeated one included.
    for (uint32_t map : {500u, 12u, 300u, 12u}) {
        GuCliOutpost o{};
        o.words[29] = map;
        o.words[1] = map == 12 ? 1 : 0;
        GuCliOutpostSet(&o);
    }
    EXPECT_EQ(g_guCliEvents.size(), 4u);
    for (const GuCliEvent& e : g_guCliEvents) EXPECT_EQ(e.code, GU_EVENT_TERRITORIES);
    for (uint32_t map : {12u, 300u, 500u}) {
        const GuCliOutpost* o = GuCliGetOutpostGuild(map);
        ASSERT_NE(o, nullptr) << map;
        EXPECT_EQ(o->words[29], map);
    }
    EXPECT_EQ(GuCliGetOutpostGuild(12)->words[1], 1u);
    // The misses cover the places a sorted lookup could get wrong: below the first map, right
    // beside a stored one, in a gap and past the last.
    for (uint32_t map : {0u, 11u, 13u, 400u, 501u}) EXPECT_EQ(GuCliGetOutpostGuild(map), nullptr);
}

TEST_F(GuCliTest, ServerRecordsOutOfShapeAreIgnored) {
    GuCliGuild g = Guild(u"x", 0);
    for (char16_t& c : g.name) c = u'n';  // no end within the field
    GuCliSetGuild(5, &g);
    GuCliGuild ok = Guild(u"ok", 0);
    GuCliSetGuild(0, &ok);  // index 0 names the own guild, never a record
    GuCliMember m{};
    // Each record from here on breaks one limit: member rank 6, invitation kind 3, alliance kind
    // 4, a history text that fills the field and leaves no room for its end, and own rank 9.
    m.id = 1;
    m.rank = 6;
    GuCliMemberSet(&m);
    GuCliInvitation inv{};
    inv.kind = 3;
    GuCliInvitationAdd(&inv);
    const GuCliAllianceEntry bad{7, 0, 4, 0, {}};
    GuCliAllianceSet(&bad);
    std::u16string longText(GU_HISTORY_CHARS, u'h');
    GuCliHistoryAdd(1, longText.c_str());
    GuCliSetOwnRank(9);
    // A refusal is silent: no event at all, and the getters find nothing stored.
    EXPECT_TRUE(g_guCliEvents.empty());
    EXPECT_EQ(GuCliGetGuildName(5), nullptr);
    EXPECT_EQ(GuCliGetMember(1), nullptr);
    EXPECT_EQ(GuCliGetHistoryEntry(0), nullptr);

    // The history keeps its newest 512 entries.
    for (uint32_t i = 0; i < 600; ++i) GuCliHistoryAdd(i, u"e");
    EXPECT_EQ(GuCliGetHistoryEntry(0)->date, 88u);
    EXPECT_EQ(GuCliGetHistoryEntry(511)->date, 599u);
    EXPECT_EQ(GuCliGetHistoryEntry(512), nullptr);
}

}  // namespace

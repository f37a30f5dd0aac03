// The roster's rules: category order and names, member order, and the
// member records from the server that are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Products/Zv/Gu/GuildRoster.h"
#include "client/game/GuCli.h"

namespace {

// The roster's ordering and validity rules are checked as plain functions on records built in the
// test, with no frames and nothing stored in the guild client. The current time is passed in as a
// number, so offline times do not depend on the clock. Each record gets the same text for both
// names and zeros elsewhere, which terminates the names and leaves the receipt time at 0 unless
// one is given.
GuCliMember pRosterMember(const char16_t* name, uint32_t status, uint32_t minutesOffline,
                          uint32_t receiptMs = 0) {
    GuCliMember m{};
    std::u16string(name).copy(m.characterName, std::u16string(name).size());
    std::u16string(name).copy(m.name, std::u16string(name).size());
    m.status = status;
    m.minutesOffline = minutesOffline;
    m.receiptMs = receiptMs;
    m.rank = GU_RANK_MEMBER;
    return m;
}

TEST(GuildRosterTest, CategoriesRunLeaderOfficerMemberGuestInvitee) {
    std::vector<uint32_t> ranks = {2, 1, 7, 3, 5, 4, 0};
    std::sort(ranks.begin(), ranks.end(), [](uint32_t a, uint32_t b) {
        return GuildMemberCategorySortKey(a) < GuildMemberCategorySortKey(b);
    });
    // The order is not simply descending rank: guests (1) come before invitees (2), and ranks
    // outside 1 to 5 go last.
    EXPECT_EQ(ranks, (std::vector<uint32_t>{5, 4, 3, 1, 2, 7, 0}));
    EXPECT_EQ(GuildMemberCategoryNameText(1), 35881u);
    EXPECT_EQ(GuildMemberCategoryNameText(5), 36697u);
    EXPECT_EQ(GuildMemberCategoryNameText(6), 100267u);
}

TEST(GuildRosterTest, MemberOrder) {
    // Large enough that subtracting 7,200,000 ms below does not wrap around zero.
    const uint32_t now = 50'000'000;
    // 3 days = 4320 minutes, 3 hours = 180 minutes; both received just now.
    const GuCliMember days = pRosterMember(u"Ada", 0, 4320, now);
    const GuCliMember daysToo = pRosterMember(u"Bea", 0, 4320, now);
    const GuCliMember hours = pRosterMember(u"Zed", 0, 180, now);
    // By name "Aaa" would come first, so its place at the end can only come from the missing
    // offline time.
    const GuCliMember unknown = pRosterMember(u"Aaa", 0, 0);
    const GuCliMember online = pRosterMember(u"Yul", 1, 0);
    const GuCliMember onlineToo = pRosterMember(u"Xan", 2, 0);
    struct Case {
        // True when a belongs below b. Each pair is tried both ways round, since a sort needs the
        // two answers to disagree.
        const GuCliMember *a, *b;
        bool after;
    };
    // Three days and three hours have the same count, so only the unit separates them. Among
    // online members the status number does not matter: "Yul" with 1 goes after "Xan" with 2, by
    // name.
    const Case cases[] = {
        {&days, &hours, true},       {&hours, &days, false},    // larger unit later
        {&daysToo, &days, true},     {&days, &daysToo, false},  // same split: by name
        {&unknown, &days, true},     {&days, &unknown, false},  // no time: last
        {&hours, &online, true},     {&online, &hours, false},  // online first
        {&online, &onlineToo, true}, {&onlineToo, &online, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuildMemberAfter(c.a, c.b, now), c.after)
            << std::string(c.a->characterName, c.a->characterName + 3) << " / "
            << std::string(c.b->characterName, c.b->characterName + 3);
    // The time since receipt counts: 2 hours offline received 2 hours ago
    // (4 hours) goes after 3 hours received just now.
    const GuCliMember aged = pRosterMember(u"Abe", 0, 120, now - 7'200'000);
    EXPECT_TRUE(GuildMemberAfter(&aged, &hours, now));
}

TEST(GuildRosterTest, RecordsWithBadRanksOrUnterminatedNamesAreSkipped) {
    GuCliMember ok = pRosterMember(u"Ok", 0, 0);
    EXPECT_TRUE(GuildMemberIsValid(&ok));
    for (uint32_t rank : {0u, 6u, 0xFFFFFFFFu}) {
        GuCliMember m = ok;
        m.rank = rank;
        EXPECT_FALSE(GuildMemberIsValid(&m)) << rank;
    }
    GuCliMember full = ok;
    // Filling the whole field leaves no terminator, while everything else in the record stays
    // valid.
    std::fill(std::begin(full.characterName), std::end(full.characterName), u'n');
    EXPECT_FALSE(GuildMemberIsValid(&full));
}

}  // namespace

// The guild panes' rules: faction standing words, the service table and its
// buy button, the registrar's and designer's conditions, the pattern steps
// and the account-name order.
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Log.h"
#include "LogCapture.h"
#include "Products/Zv/Vn/VnGuild.h"

namespace {

// The rows fix which answer wins when several fit: a player leaning to the other faction gets 1013
// though the guild has 9000 points, a missing guild gets 1017 before its side is looked at, and
// the wrong side gets 1015 before points count. Points then split at 2500 and 5000.
TEST(VnGuildRulesTest, FactionStatusNamesTheCaseThatHolds) {
    struct Case {
        // A side is 0 or 1 for a faction. The value 4 stands for neither: equal totals for the
        // player, which pass, and no allegiance for the guild, which does not.
        uint32_t faction, playerSide;
        bool hasGuild;
        uint32_t guildSide, points, status;
        bool eligible;
    } cases[] = {
        {0, 1, true, 0, 9000, 1013, false},   // leans to the other faction
        {0, 0, false, 4, 9000, 1017, false},  // no guild
        {0, 0, true, 1, 9000, 1015, false},   // guild sides with the rival
        {0, 0, true, 4, 9000, 1015, false},   // guild sides with nobody
        {0, 0, true, 0, 2499, 1014, false},   // below 2500
        {0, 0, true, 0, 2500, 1016, false},   // exactly 2500
        {0, 0, true, 0, 4999, 1016, false},   // just short
        {0, 0, true, 0, 5000, 1011, true},    // exactly 5000: may donate
        {0, 4, true, 0, 5000, 1011, true},    // equal totals do not block
        {1, 4, true, 1, 7000, 31190, true},   // the other faction's row
        {1, 0, true, 1, 7000, 31191, false},  // leans to faction 0
        {1, 1, true, 1, 2500, 31194, false}, {1, 1, false, 1, 7000, 31195, false},
    };
    for (const Case& c : cases) {
        const VnFactionStanding s{c.playerSide, c.hasGuild, c.guildSide, c.points};
        EXPECT_EQ(VnGuildFactionStatus(c.faction, &s), c.status) << c.faction << " " << c.points;
        // The last argument turns the points test on, so 4999 points are refused and 5000 pass.
        EXPECT_EQ(VnGuildFactionEligible(c.faction, &s, true), c.eligible) << c.status;
    }
    // Without the points test a guild siding with the faction is enough.
    const VnFactionStanding low{0, true, 0, 10};
    // Ten points lie far under the 5000 needed above, so this passes only because the points test
    // is off.
    EXPECT_TRUE(VnGuildFactionEligible(0, &low, false));
}

TEST(VnGuildRulesTest, FactionOutOfRangeUsesTheSecondRowAndLogs) {
    // The queue is opened before the call under test so that the message it logs can be found
    // afterwards.
    LogQueueRec* log = LogQueueOpen(0);
    const uint32_t* row = VnGuildFactionRow(2);
    // Faction 2 is the first value past the two rows. The caller still gets a usable row,
    // recognised here by two of its text ids.
    EXPECT_EQ(row[3], 1018u);
    EXPECT_EQ(row[11], 1019u);
    EXPECT_NE(LogCaptureTake(log).find("faction 2"), std::string::npos);
    LogQueueClose(log);
}

TEST(VnGuildRulesTest, ServiceTableAndOfferedSet) {
    struct Case {
        // Up to service 11 the ids and cells follow the number: service 6 has name 984 + 2 * 6 =
        // 996, description 997 and cell 5. Services 12 to 14 break both patterns, with cells 13,
        // 11 and 12, so a cell cannot be worked out from the service number.
        uint32_t service, name, description, cell, price;
    } cases[] = {{1, 986, 987, 0, 10000},       {2, 988, 989, 1, 100000},
                 {6, 996, 997, 5, 25000},       {11, 1006, 1007, 10, 10000},
                 {12, 79112, 79113, 13, 10000}, {13, 79114, 79115, 11, 10000},
                 {14, 79116, 79117, 12, 10000}};
    for (const Case& c : cases) {
        const VnServiceInfo info = VnGuildServiceInfo(c.service);
        EXPECT_EQ(info.name, c.name) << c.service;
        EXPECT_EQ(info.description, c.description) << c.service;
        EXPECT_EQ(info.cell, c.cell) << c.service;
        EXPECT_EQ(VnGuildServicePrice(c.service), c.price) << c.service;
    }
    EXPECT_EQ(VnGuildServiceInfo(15).name, VN_SERVICE_NO_TEXT);
    EXPECT_EQ(VnGuildServiceInfo(15).cell, VN_SERVICE_NO_IMAGE);

    LogQueueRec* log = LogQueueOpen(0);
    // An unknown service costs 0, which looks like a free one, so the log line is what tells them
    // apart.
    EXPECT_EQ(VnGuildServicePrice(15), 0u);
    EXPECT_NE(LogCaptureTake(log).find("service 15"), std::string::npos);
    // Services 2, 5 and 13 in that order; bits 0, 15 and 31 are no services.
    uint32_t out[VN_SERVICE_NONE] = {};
    // Bit n offers service n. The mask is built out of order to show that the result goes by
    // service number.
    const uint32_t offered = (1u << 13) | (1u << 2) | (1u << 5) | 1u | (1u << 15) | (1u << 31);
    ASSERT_EQ(VnGuildServicesOffered(offered, out), 3u);
    EXPECT_EQ(out[0], 2u);
    EXPECT_EQ(out[1], 5u);
    EXPECT_EQ(out[2], 13u);
    // The text is taken once and kept, because two messages are looked for in it.
    const std::string logged = LogCaptureTake(log);
    EXPECT_NE(logged.find("service 15 is no service"), std::string::npos);
    EXPECT_NE(logged.find("service 31 is no service"), std::string::npos);
    LogQueueClose(log);
}

TEST(VnGuildRulesTest, ServiceBuyButtonSaysWhyItIsDisabled) {
    struct Case {
        bool pending;
        // The owned value is a bit mask like the offered set: 1 << 2 marks service 2, while 1 << 3
        // leaves service 2 for sale.
        uint32_t selected, owned, gold;
        bool enabled;
        // The missing gold is price less gold, filled in only with tip 983: 100000 - 99999 = 1. A
        // waiting purchase or an empty selection disables the button without any tip.
        uint32_t tip, missing;
    } cases[] = {
        {false, 1, 0, 9000, false, 983, 1000},       // 10000 - 9000
        {false, 1, 0, 10000, true, 0, 0},            // exactly the price
        {false, 2, 1u << 2, 500000, false, 984, 0},  // owned
        {false, 2, 1u << 3, 99999, false, 983, 1},   // another one owned
        {true, 1, 0, 50000, false, 0, 0},            // a purchase waits
        {false, VN_SERVICE_NONE, 0, 50000, false, 0, 0},
    };
    for (const Case& c : cases) {
        const VnServiceBuyState s = VnGuildServiceBuyState(c.pending, c.selected, c.owned, c.gold);
        EXPECT_EQ(s.enabled, c.enabled) << c.selected << " " << c.gold;
        EXPECT_EQ(s.tipText, c.tip) << c.selected << " " << c.gold;
        EXPECT_EQ(s.missing, c.missing) << c.selected << " " << c.gold;
    }
}

TEST(VnGuildRulesTest, RegistrarAndDesignerBuyConditions) {
    // Gold equal to the price is enough. The three calls below each change one argument of this
    // one, and each change alone disables the button.
    EXPECT_TRUE(VnGuildRegisterEnabled(false, 100, 100, true));
    EXPECT_FALSE(VnGuildRegisterEnabled(true, 100, 100, true));
    EXPECT_FALSE(VnGuildRegisterEnabled(false, 101, 100, true));
    EXPECT_FALSE(VnGuildRegisterEnabled(false, 100, 100, false));

    const GuildCape current{0x18, 0x28, 0x38, 1, 2, 3, 4};
    GuildCape changed = current;
    changed.variant = 3;
    struct Case {
        bool pending, hasGuild;
        uint32_t price, gold, rank;
        // The designs are passed as pointers because the current cape may be null; then even a
        // design equal to the old cape can be bought.
        const GuildCape* design;
        const GuildCape* current;
        bool enabled;
    } cases[] = {
        {false, true, 50, 50, 5, &changed, &current, true},
        {false, true, 50, 50, 5, &current, &current, false},  // the same cape
        {false, true, 50, 50, 5, &current, nullptr, true},    // a guild without a cape
        {false, true, 50, 50, 4, &changed, &current, false},  // rank below 5
        {false, true, 51, 50, 5, &changed, &current, false},  // too little gold
        {true, true, 50, 50, 5, &changed, &current, false},   // a purchase waits
        {false, false, 50, 50, 5, &changed, &current, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VnGuildTabardBuyEnabled(c.pending, c.hasGuild, c.price, c.gold, c.rank, c.design,
                                          c.current),
                  c.enabled)
            << c.rank << " " << c.gold << " " << c.pending;
}

TEST(VnGuildRulesTest, PatternButtonsWrapAndCarry) {
    struct Case {
        // The small buttons count through 9 patterns of 32 variants as one number, pattern * 32 +
        // variant: right from 3, 31 is 127 + 1 = 128, which is 4, 0. The large ones move the
        // pattern alone and keep the variant.
        uint32_t button, pattern, variant, newPattern, newVariant;
    } cases[] = {
        {VN_PATTERN_LEFT, 0, 0, 8, 31},      {VN_PATTERN_RIGHT, 8, 31, 0, 0},
        {VN_PATTERN_LEFT, 4, 7, 4, 6},       {VN_PATTERN_RIGHT, 4, 7, 4, 8},
        {VN_PATTERN_RIGHT, 3, 31, 4, 0},     {VN_PATTERN_LEFT, 3, 0, 2, 31},
        {VN_PATTERN_LEFT_LARGE, 0, 5, 8, 5}, {VN_PATTERN_RIGHT_LARGE, 8, 5, 0, 5},
        {VN_PATTERN_LEFT_LARGE, 6, 5, 5, 5}, {VN_PATTERN_RIGHT_LARGE, 6, 5, 7, 5},
    };
    for (const Case& c : cases) {
        // The step writes through both pointers, so it works on copies and the case keeps its
        // starting values for the messages.
        uint32_t p = c.pattern, v = c.variant;
        VnGuildPatternStep(c.button, &p, &v);
        EXPECT_EQ(p, c.newPattern) << c.button << " " << c.pattern << " " << c.variant;
        EXPECT_EQ(v, c.newVariant) << c.button << " " << c.pattern << " " << c.variant;
    }
}

TEST(VnGuildRulesTest, TabardButtonArtCellsByStyleAndPress) {
    struct Case {
        // The pressed cell directly follows the released one. Style 3 combines 1 and 2 yet gets
        // the cells of style 0, so a mixed style falls back to the default pair.
        uint32_t style, released, pressed;
    } cases[] = {{1, 0, 1}, {0, 2, 3}, {2, 4, 5}, {4, 6, 7}, {8, 8, 9}, {3, 2, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(VnTabardButtonCell(c.style, false), c.released) << c.style;
        EXPECT_EQ(VnTabardButtonCell(c.style, true), c.pressed) << c.style;
    }
}

TEST(VnGuildRulesTest, RandomEmblemNeverRepeatsTheSelectedOne) {
    // 174 x 2 + 10 = 358: emblem 10; when 10 is selected, 11; 173 wraps to 0.
    EXPECT_EQ(VnGuildRandomEmblem(358, 3), 10u);
    EXPECT_EQ(VnGuildRandomEmblem(358, 10), 11u);
    EXPECT_EQ(VnGuildRandomEmblem(173, 173), 0u);
    // Running to 400 passes 2 * 174 = 348, so the remainder wraps twice.
    for (uint32_t r = 0; r < 400; ++r) {
        // The selected emblem is the very one the random value would give, which forces the step
        // to the next emblem on each pass.
        const uint32_t e = VnGuildRandomEmblem(r, r % 174);
        EXPECT_LT(e, 174u);
        EXPECT_NE(e, r % 174);
    }
}

TEST(VnGuildRulesTest, AccountNamesSortByCodeUnit) {
    struct Case {
        const char16_t *a, *b;
        // Equal names must give false, since a sort needs a strict order.
        bool less;
    } cases[] = {
        {u"Zed", u"abe", true},   // capitals before small letters
        {u"Ann", u"Anna", true},  // a name before a longer one it begins
        {u"Anna", u"Ann", false},   {u"Bob", u"Bob", false},
        {u"b\u00e9", u"bz", false},  // U+00E9 sorts after z
    };
    // The longest name in this test has 9 units, so the limit of 20 does not cut any comparison
    // short.
    for (const Case& c : cases)
        EXPECT_EQ(VnAcctNameLess(c.a, c.b, 20), c.less) << int(c.a[0]) << " " << int(c.b[0]);
    EXPECT_TRUE(VnAcctNameEqual(u"Mira Vale", u"Mira Vale", 20));
    EXPECT_FALSE(VnAcctNameEqual(u"Mira Vale", u"mira vale", 20));  // case counts
}

}  // namespace

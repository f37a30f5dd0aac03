// The guild panes' rules.
#include "Products/Zv/Vn/VnGuild.h"

#include "Base/rtl/Log.h"

namespace {

// Per faction: points counter, second counter, rival counter, information
// text, status texts (can donate, leans away, low points, other side, half
// points, no guild), confirmation label and prompt.
constexpr uint32_t kVnGuildFactionRows[2][VN_FACTION_ROW_WORDS] = {
    {1, 2, 3, 1012, 1011, 1013, 1014, 1015, 1016, 1017, 1021, 1020},
    {3, 4, 1, 1018, 31190, 31191, 31192, 31193, 31194, 31195, 1022, 1019},
};

// Name, description and image cell of services 1-14.
constexpr VnServiceInfo kVnGuildServices[VN_SERVICE_NONE] = {
    {VN_SERVICE_NO_TEXT, VN_SERVICE_NO_TEXT, VN_SERVICE_NO_IMAGE},
    {986, 987, 0},
    {988, 989, 1},
    {990, 991, 2},
    {992, 993, 3},
    {994, 995, 4},
    {996, 997, 5},
    {998, 999, 6},
    {1000, 1001, 7},
    {1002, 1003, 8},
    {1004, 1005, 9},
    {1006, 1007, 10},
    {79112, 79113, 13},
    {79114, 79115, 11},
    {79116, 79117, 12},
};

// Gold prices indexed by service number. Entry 0 belongs to no service, and VnGuildServiceBuyState
// turns 0 away before reading the table.
constexpr uint32_t kVnGuildServicePrices[VN_SERVICE_NONE] = {1000,   10000, 100000, 50000,  100000,
                                                             100000, 25000, 50000,  100000, 10000,
                                                             25000,  10000, 10000,  10000,  10000};

constexpr uint32_t kVnTextOwned = 984, kVnTextShort = 983;
// Lowest guild rank that may buy a cape design; higher numbers pass too.
constexpr uint32_t kVnTabardRank = 5;

}  // namespace

// The result is never null: an unknown faction is logged and gets the row of faction 1, so callers
// can index it without a check.
const uint32_t* VnGuildFactionRow(uint32_t faction) {
    if (faction > 1) {
        LogPrintfA(kLogError, "VnGuild: faction %u is neither 0 nor 1", faction);
        faction = 1;
    }
    return kVnGuildFactionRows[faction];
}

// The player may be on no side, but the guild must be on exactly this faction's side. Pass false
// for withPoints to test membership alone.
bool VnGuildFactionEligible(uint32_t faction, const VnFactionStanding* s, bool withPoints) {
    if (!s->hasGuild) return false;
    if (s->playerSide != VN_FACTION_NO_SIDE && s->playerSide != faction) return false;
    if (s->guildSide != faction) return false;
    return !withPoints || s->points >= VN_FACTION_DONATION;
}

// The first obstacle found decides the text, so the order matters: a player on the other side is
// told that even without a guild. For faction 0 with all sides matching, points below
// VN_FACTION_HALF give text 1014, from there up to just below VN_FACTION_DONATION 1016, and from
// then on 1011.
uint32_t VnGuildFactionStatus(uint32_t faction, const VnFactionStanding* s) {
    const uint32_t* row = VnGuildFactionRow(faction);
    if (s->playerSide != VN_FACTION_NO_SIDE && s->playerSide != faction) return row[5];
    if (!s->hasGuild) return row[9];
    if (s->guildSide != faction) return row[7];
    if (s->points < VN_FACTION_HALF) return row[6];
    if (s->points < VN_FACTION_DONATION) return row[8];
    return row[4];
}

VnServiceInfo VnGuildServiceInfo(uint32_t service) {
    // Unknown services share entry 0, which has no texts and no image.
    return service < VN_SERVICE_NONE ? kVnGuildServices[service] : kVnGuildServices[0];
}

uint32_t VnGuildServicePrice(uint32_t service) {
    if (service >= VN_SERVICE_NONE) {
        LogPrintfA(kLogError, "VnGuild: no price for service %u", service);
        return 0;
    }
    return kVnGuildServicePrices[service];
}

// Bit s of the mask stands for service s, and the services come out in ascending order. A mask of
// 0x13 has bits 0, 1 and 4: bit 0 is logged and skipped, out receives 1 and 4, and the result is
// 2. Skipping invalid bits also keeps n within the array.
uint32_t VnGuildServicesOffered(uint32_t offered, uint32_t out[VN_SERVICE_NONE]) {
    uint32_t n = 0;
    for (uint32_t s = 0; s < 32; ++s) {
        if (!(offered & (1u << s))) continue;
        if (s == 0 || s >= VN_SERVICE_NONE) {
            LogPrintfA(kLogError, "VnGuild: offered service %u is no service", s);
            continue;
        }
        out[n++] = s;
    }
    return n;
}

VnServiceBuyState VnGuildServiceBuyState(bool pending, uint32_t selected, uint32_t owned,
                                         uint32_t gold) {
    // The range test must come first, since selected is used below both as a shift and as an
    // index.
    if (pending || selected == 0 || selected >= VN_SERVICE_NONE) return {false, 0, 0};
    if (owned & (1u << selected)) return {false, kVnTextOwned, 0};
    const uint32_t price = kVnGuildServicePrices[selected];
    // Gold is below the price here, so the difference cannot wrap. Service 2 costs 100000; with
    // 60000 gold the state carries text 983 and a shortfall of 40000. Exactly 100000 is enough.
    if (gold < price) return {false, kVnTextShort, price - gold};
    return {true, 0, 0};
}

bool VnGuildRegisterEnabled(bool hasGuild, uint32_t price, uint32_t gold, bool textsValid) {
    return !hasGuild && price <= gold && textsValid;
}

bool VnGuildTabardBuyEnabled(bool pending, bool hasGuild, uint32_t price, uint32_t gold,
                             uint32_t rank, const GuildCape* design, const GuildCape* current) {
    if (pending || !hasGuild || price > gold || rank < kVnTabardRank) return false;
    // Without a current cape any design may be bought; otherwise the design must differ from it.
    return !current || !GuildCapeEquals(design, current);
}

// The large buttons change the pattern and keep the variant. The small ones walk through the
// variants and carry over into the pattern at either end: left from pattern 0, variant 0 leads to
// the last variant of the last pattern, and right from there leads back.
void VnGuildPatternStep(uint32_t button, uint32_t* pattern, uint32_t* variant) {
    constexpr uint32_t kLast = GUILD_CAPE_PATTERNS - 1, lastVariant = GUILD_CAPE_VARIANTS - 1;
    const auto down = [](uint32_t p) { return p == 0 ? kLast : p - 1; };
    const auto up = [](uint32_t p) { return p >= kLast ? 0 : p + 1; };
    switch (button) {
        case VN_PATTERN_LEFT_LARGE:
            *pattern = down(*pattern);
            break;
        case VN_PATTERN_RIGHT_LARGE:
            *pattern = up(*pattern);
            break;
        case VN_PATTERN_LEFT:
            if (*variant == 0) {
                *variant = lastVariant;
                *pattern = down(*pattern);
            } else {
                --*variant;
            }
            break;
        case VN_PATTERN_RIGHT:
            if (*variant >= lastVariant) {
                *variant = 0;
                *pattern = up(*pattern);
            } else {
                ++*variant;
            }
            break;
        default:
            break;
    }
}

// Avoids offering the selected emblem again: a draw that hits it moves on by one, and the modulo
// wraps the last emblem to 0.
uint32_t VnGuildRandomEmblem(uint32_t random, uint32_t selected) {
    const uint32_t e = random % GUILD_CAPE_EMBLEMS;
    return e == selected ? (e + 1) % GUILD_CAPE_EMBLEMS : e;
}

// Compares raw UTF-16 units, so case counts and "Z" sorts before "a". A name that is the start of
// a longer one comes first, because its terminator is the smaller unit. Names alike over max units
// are not less either way.
bool VnAcctNameLess(const char16_t* a, const char16_t* b, uint32_t max) {
    for (uint32_t i = 0; i < max; ++i) {
        if (a[i] != b[i]) return a[i] < b[i];
        if (!a[i]) return false;
    }
    return false;
}

// Agrees with VnAcctNameLess: reaching max without a difference or a terminator counts as equal,
// so units beyond max are never read.
bool VnAcctNameEqual(const char16_t* a, const char16_t* b, uint32_t max) {
    for (uint32_t i = 0; i < max; ++i) {
        if (a[i] != b[i]) return false;
        if (!a[i]) return true;
    }
    return true;
}

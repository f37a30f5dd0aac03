#pragma once
// The rules the guild panes of the vendor window share: the faction rows and
// standing, the guild service table and the buy button's state, the
// registrar's and tabard designer's buy conditions and the pattern steps.
#include <cstdint>

#include "client/game/GuildCape.h"

constexpr uint32_t VN_KIND_ACCOUNT_NAME = 0;
constexpr uint32_t VN_KIND_GUILD_SERVICE = 5;
constexpr uint32_t VN_KIND_GUILD_FACTION = 6;
constexpr uint32_t VN_KIND_GUILD_REGISTER = 8;
constexpr uint32_t VN_KIND_GUILD_TABARD = 9;

// ---- Faction donation ------------------------------------------------------------------

constexpr uint32_t VN_FACTION_DONATION = 5000;
constexpr uint32_t VN_FACTION_HALF = 2500;
constexpr uint32_t VN_FACTION_NO_SIDE = 4;
constexpr uint32_t VN_FACTION_ROW_WORDS = 12;
// The row of faction 0 or 1; any other faction is logged and uses row 1.
const uint32_t* VnGuildFactionRow(uint32_t faction);

struct VnFactionStanding {
    uint32_t playerSide;  // 0, 1, or 4 when the totals are equal
    bool hasGuild;
    uint32_t guildSide;  // 4 = none
    uint32_t points;     // the player's points of this faction
};
// The player may donate to the faction (the points test only when asked).
bool VnGuildFactionEligible(uint32_t faction, const VnFactionStanding* s, bool withPoints);
// The status text id that describes the standing.
uint32_t VnGuildFactionStatus(uint32_t faction, const VnFactionStanding* s);

// ---- Guild services --------------------------------------------------------------------

constexpr uint32_t VN_SERVICE_NONE = 15;
constexpr uint32_t VN_SERVICE_NO_IMAGE = 14;
constexpr uint32_t VN_SERVICE_NO_TEXT = 100267;
struct VnServiceInfo {
    uint32_t name, description, cell;
};
// Services 1-14 have texts and an image cell; any other id has none.
VnServiceInfo VnGuildServiceInfo(uint32_t service);
// The service's price in gold; 0 for an id of 15 or more (logged).
uint32_t VnGuildServicePrice(uint32_t service);
// The services of an offer's bit set that can be listed, from the lowest;
// bits 0 and 15-31 name no service and are logged and skipped.
uint32_t VnGuildServicesOffered(uint32_t offered, uint32_t out[VN_SERVICE_NONE]);

// The buy button: enabled, or the tip text why not (0 = no tip) with the
// missing gold for text 983.
struct VnServiceBuyState {
    bool enabled;
    uint32_t tipText;
    uint32_t missing;
};
VnServiceBuyState VnGuildServiceBuyState(bool pending, uint32_t selected, uint32_t owned,
                                         uint32_t gold);

// ---- Registrar and tabard ----------------------------------------------------------------

bool VnGuildRegisterEnabled(bool hasGuild, uint32_t price, uint32_t gold, bool textsValid);
// The designer's buy button; current is null for a guild without a cape.
bool VnGuildTabardBuyEnabled(bool pending, bool hasGuild, uint32_t price, uint32_t gold,
                             uint32_t rank, const GuildCape* design, const GuildCape* current);

// The tabard button strip's cell for a button art style word (none, 1, 2, 4
// or 8; an unknown one counts as none): one for released, the next for pressed.
uint32_t VnTabardButtonCell(uint32_t style, bool pressed);

// The pattern picker's four buttons.
enum : uint32_t {
    VN_PATTERN_LEFT_LARGE = 2,
    VN_PATTERN_LEFT = 3,
    VN_PATTERN_RIGHT = 4,
    VN_PATTERN_RIGHT_LARGE = 5,
};
// One press: patterns wrap over 0-8, variants over 0-31 and carry into the pattern.
void VnGuildPatternStep(uint32_t button, uint32_t* pattern, uint32_t* variant);
// A random emblem from a random number, never the one selected.
uint32_t VnGuildRandomEmblem(uint32_t random, uint32_t selected);

// ---- Account name --------------------------------------------------------------------

// Orders names by their UTF-16 code units over at most max units; a name
// that begins a longer one comes first.
bool VnAcctNameLess(const char16_t* a, const char16_t* b, uint32_t max);
bool VnAcctNameEqual(const char16_t* a, const char16_t* b, uint32_t max);

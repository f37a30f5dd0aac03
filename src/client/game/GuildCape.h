#pragma once
// A guild's cape (its tabard) as seven words: three packed colours, the
// pattern and its variant, the emblem and the extra cape layer. The guild
// client keeps it per guild, the tabard controls show it, the designer edits
// it and the purchase request carries it.
//
//   GuildCape cape{};
//   if (GuildCapeDecode(GuCliGetGuildCape(guild), &cape)) { ... }
//   uint32_t words[GUILD_CAPE_WORDS];
//   GuildCapeGetWords(&cape, words);

#include <cstdint>

constexpr uint32_t GUILD_CAPE_WORDS = 7;
constexpr uint32_t GUILD_CAPE_PATTERNS = 9;
constexpr uint32_t GUILD_CAPE_VARIANTS = 32;
constexpr uint32_t GUILD_CAPE_EMBLEMS = 174;
constexpr uint32_t GUILD_CAPE_LAYERS = 14;  // 0 none, 1-13 a tinted extra layer
// A packed colour is (colour << 4) | shade with both below 16.
constexpr uint32_t GUILD_CAPE_PACKED_COLORS = 256;

struct GuildCape {
    uint32_t background;    // packed colour
    uint32_t patternColor;  // packed colour
    uint32_t emblemColor;   // packed colour
    uint32_t pattern;       // 0-8
    uint32_t variant;       // 0-31
    uint32_t emblem;        // 0-173
    uint32_t layer;         // 0-13
};

// Reads seven words (server data) into a cape. False, with a log line and
// the cape untouched, when words is null or a word is outside its range.
bool GuildCapeDecode(const uint32_t* words, GuildCape* out);
// True when every word of the cape is inside its range.
bool GuildCapeIsValid(const GuildCape* cape);
void GuildCapeGetWords(const GuildCape* cape, uint32_t out[GUILD_CAPE_WORDS]);
bool GuildCapeEquals(const GuildCape* a, const GuildCape* b);

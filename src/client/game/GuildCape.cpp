// Guild cape words and their ranges.
#include "client/game/GuildCape.h"

#include "Base/rtl/Log.h"

namespace {

// The upper bound (exclusive) of each of the seven words, in word order.
constexpr uint32_t kGuildCapeLimits[GUILD_CAPE_WORDS] = {
    GUILD_CAPE_PACKED_COLORS, GUILD_CAPE_PACKED_COLORS, GUILD_CAPE_PACKED_COLORS,
    GUILD_CAPE_PATTERNS,      GUILD_CAPE_VARIANTS,      GUILD_CAPE_EMBLEMS,
    GUILD_CAPE_LAYERS};

}  // namespace

// Word i is held to limit i of the table above and GuildCapeDecode fills the fields in this same
// order, so a field moved here alone would be tested against another field's range.
void GuildCapeGetWords(const GuildCape* cape, uint32_t out[GUILD_CAPE_WORDS]) {
    out[0] = cape->background;
    out[1] = cape->patternColor;
    out[2] = cape->emblemColor;
    out[3] = cape->pattern;
    out[4] = cape->variant;
    out[5] = cape->emblem;
    out[6] = cape->layer;
}

// Applies the same exclusive limits as GuildCapeDecode but logs nothing: pattern 8 passes against
// the limit 9, pattern 9 fails.
bool GuildCapeIsValid(const GuildCape* cape) {
    uint32_t words[GUILD_CAPE_WORDS];
    GuildCapeGetWords(cape, words);
    for (uint32_t i = 0; i < GUILD_CAPE_WORDS; ++i)
        if (words[i] >= kGuildCapeLimits[i]) return false;
    return true;
}

bool GuildCapeDecode(const uint32_t* words, GuildCape* out) {
    if (!words) return false;
    // Each word is tested before the cape is written, so a bad last word cannot leave a
    // half-filled cape behind.
    for (uint32_t i = 0; i < GUILD_CAPE_WORDS; ++i) {
        if (words[i] >= kGuildCapeLimits[i]) {
            LogPrintfA(kLogError, "GuildCape: word %u is %u, at most %u", i, words[i],
                       kGuildCapeLimits[i] - 1);
            return false;
        }
    }
    *out = GuildCape{words[0], words[1], words[2], words[3], words[4], words[5], words[6]};
    return true;
}

// Compares the words without any range check, so two capes holding the same out-of-range word
// still count as equal.
bool GuildCapeEquals(const GuildCape* a, const GuildCape* b) {
    uint32_t x[GUILD_CAPE_WORDS], y[GUILD_CAPE_WORDS];
    GuildCapeGetWords(a, x);
    GuildCapeGetWords(b, y);
    for (uint32_t i = 0; i < GUILD_CAPE_WORDS; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Arbitrary words as a guild's cape, read the way the tabard designer and its
// pickers read it: decoded, then split into colours and written back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "client/game/ConstColor.h"
#include "client/game/GuildCape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 * GUILD_CAPE_WORDS) return 0;
    uint32_t words[GUILD_CAPE_WORDS];
    std::memcpy(words, data, sizeof words);
    GuildCape cape{};
    if (!GuildCapeDecode(words, &cape)) return 0;
    if (!GuildCapeIsValid(&cape)) __builtin_trap();
    for (uint32_t packed : {cape.background, cape.patternColor, cape.emblemColor}) {
        const ConstColorShade c = ConstColorSplit(packed);
        if (ConstColorPack(&c) != packed) __builtin_trap();
    }
    uint32_t back[GUILD_CAPE_WORDS];
    GuildCapeGetWords(&cape, back);
    if (std::memcmp(back, words, sizeof words) != 0) __builtin_trap();
    return 0;
}

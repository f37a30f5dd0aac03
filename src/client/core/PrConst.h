#pragma once
// The constant definition tables of the preferences: the name, store, wire
// id (the number inside record streams), range rule and default of every
// preference, one table per kind in index order.

#include <cstdint>

// Preference stores.
enum PrStore : uint32_t {
    PR_STORE_ACCOUNT = 0,
    PR_STORE_CHARACTER = 1,
    PR_STORE_LOCAL = 2,
};
constexpr uint32_t PR_STORES = 3;

constexpr uint32_t PR_CHOICES = 7;
constexpr uint32_t PR_FLAGS = 83;
constexpr uint32_t PR_NUMBERS = 36;
constexpr uint32_t PR_STRINGS = 3;
constexpr uint32_t PR_WINDOWS = 101;
constexpr uint32_t PR_KEYS = 117;
constexpr uint32_t PR_STRING_CHARS = 256;

// Defaults that are not plain values.
constexpr uint32_t PR_DEF_KEEP = 0xFFFFFFFFu;     // not set by the default routines
constexpr uint32_t PR_DEF_ADAPTER = 0xFFFFFFFEu;  // from the adapter's recommendation
constexpr uint32_t PR_DEF_USER_LANG = 0xFFFFFFFDu;
constexpr uint32_t PR_DEF_MAP_FIRST = 0xFFFFFFFCu;  // first internal value of the mapping table

// Range rules of numbers.
enum : uint32_t {
    PR_RULE_NONE = 0,
    PR_RULE_MAX = 1,  // above the bound: 0
    PR_RULE_MIN = 2,  // below the bound: the bound
    PR_RULE_MAPPED = 3,
    PR_RULE_TEXT_LANG = 4,
    PR_RULE_AUDIO_LANG = 5,
};

// Number row flag: a set call whose value the range rule changes is a programming error.
constexpr uint32_t PR_NUMBER_STRICT = 1;
// String row flag: compare case-sensitively.
constexpr uint32_t PR_STRING_CASE = 1;

// Indexes that other code names.
enum : uint32_t {
    PR_CHOICE_UI_SCALE = 6,
    PR_CHOICE_REFLECTIONS = 2,
    PR_CHOICE_SHADOW_QUALITY = 4,
    PR_CHOICE_TERRAIN_QUALITY = 5,
    PR_FLAG_POST_PROCESS = 44,
    PR_NUMBER_AUTO_TOURN_PARTY_SORT = 0,
    PR_NUMBER_SCREEN_SIZE_X = 14,
    PR_NUMBER_TEXTURE_LOD = 22,
    PR_NUMBER_VOL_MUSIC = 27,
    PR_WINDOW_LOCAL = 69,
};

struct PrChoiceDef {
    const char16_t* name;
    uint32_t count;
    const int32_t* values;
    uint32_t wireId;
    uint32_t store;
    uint32_t def;  // a value of the list, or PR_DEF_ADAPTER
};

struct PrFlagDef {
    const char16_t* name;  // local flags only
    uint32_t wireId;
    uint32_t store;
    uint32_t def;  // value, PR_DEF_KEEP or PR_DEF_ADAPTER
};

struct PrNumberDef {
    const char16_t* name;
    uint32_t flags;
    uint32_t wireId;
    uint32_t store;
    uint32_t rule;
    uint32_t bound;
    uint32_t def;
};

struct PrStringDef {
    const char16_t* name;
    uint32_t flags;
    uint32_t wireId;
    uint32_t store;
};

struct PrWindowDef {
    uint32_t wireId;
    uint32_t store;
    uint32_t defOpen;
};

// A pair of a mapping table: the internal value and the value stored on the servers.
struct PrMapPair {
    uint32_t internal;
    uint32_t stored;
};

// The built-in mapping table of a mapped number (null and 0 pairs when it
// maps its values to themselves).
const PrMapPair* PrConstNumberMap(uint32_t index, uint32_t* count);

const PrChoiceDef& PrConstChoice(uint32_t index);
const PrFlagDef& PrConstFlag(uint32_t index);
const PrNumberDef& PrConstNumber(uint32_t index);
const PrStringDef& PrConstString(uint32_t index);
const PrWindowDef& PrConstWindow(uint32_t index);

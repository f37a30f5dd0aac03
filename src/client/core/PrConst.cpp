/*
 * Keeps the fixed definitions behind the preferences and hands them out by index. A row's position
 * in its table is the index callers pass, so inserting or reordering rows silently redirects every
 * later index. Choices, strings, numbers and flags are written out as constant tables, while
 * window rows are computed from a list of ids on the first request. Lookups return references into
 * static storage that stay valid and unchanged, so no call order is needed. Number mappings are
 * fetched separately, as a pointer and a count.
 */
#include "client/core/PrConst.h"

#include "Base/rtl/EdAssert.h"

namespace IPrConst {

constexpr uint32_t A = PR_STORE_ACCOUNT;
constexpr uint32_t C = PR_STORE_CHARACTER;
constexpr uint32_t L = PR_STORE_LOCAL;
constexpr uint32_t K = PR_DEF_KEEP;

const int32_t kThree[] = {0, 1, 2};
const int32_t kFour[] = {0, 1, 2, 3};
const int32_t kFive[] = {0, 1, 2, 3, 4};
// Starts at -1, so a value and its position differ here: position 0 holds -1 and value 2 sits at
// position 3. In the other three lists they are equal.
const int32_t kScale[] = {-1, 0, 1, 2};

// The count beside each value list must match that array's length, because the compiler can't
// check it through the pointer; TerrainQuality pairs 5 with kFive. Lists are shared: extending
// kFour affects MultiSample, Reflections, ShaderQuality and ShadowQuality, and each of their
// counts would need the same change.
const PrChoiceDef kChoices[PR_CHOICES] = {
    {u"CharSortOrder", 3, kThree, 7, L, 0},
    {u"MultiSample", 4, kFour, 3, L, 0},
    {u"Reflections", 4, kFour, 0, L, PR_DEF_ADAPTER},
    {u"ShaderQuality", 4, kFour, 6, L, 3},
    {u"ShadowQuality", 4, kFour, 2, L, PR_DEF_ADAPTER},
    {u"TerrainQuality", 5, kFive, 1, L, PR_DEF_ADAPTER},
    {u"UiScale", 4, kScale, 5, L, 0},
};

const PrStringDef kStrings[PR_STRINGS] = {
    {u"Email", 0, 0, L},
    {u"SlotOrder", PR_STRING_CASE, 1, A},
    {u"SecurityCharacterName", PR_STRING_CASE, 2, L},
};

constexpr uint32_t F = PR_NUMBER_STRICT;
// Names are not unique: DistrictLastVisitedLanguage appears twice, with ids 29 and 30 and defaults
// 18 and 7, so a row is told apart by its index or id. The ids don't repeat. The rule and the
// number after it belong together: VolMusic has an upper bound of 100 and a default of 75,
// ScreenSizeX a lower bound of 640 and a default of 1024. Literal defaults must stay within these
// bounds.
const PrNumberDef kNumbers[PR_NUMBERS] = {
    {u"AutoTournPartySort", 0, 27, A, PR_RULE_MAPPED, 0, PR_DEF_MAP_FIRST},
    {u"ChatState", 0, 16, L, PR_RULE_NONE, 0, 0},
    {u"ChatTab", 0, 14, L, PR_RULE_NONE, 0, 0},
    {u"DistrictLastVisitedLanguage", 0, 29, A, PR_RULE_NONE, 0, 18},
    {u"DistrictLastVisitedLanguage", 0, 30, A, PR_RULE_NONE, 0, 7},
    {u"DistrictLastVisitedNonInternationalLanguage", 0, 31, A, PR_RULE_NONE, 0, 18},
    {u"DistrictLastVisitedNonInternationalLanguage", 0, 32, A, PR_RULE_NONE, 0, 7},
    {u"FloaterScale", F, 21, L, PR_RULE_MAX, 100, 50},
    {u"FullscreenGamma", 0, 15, L, PR_RULE_MAX, 0x38000, 0},
    {u"InventoryBag", F, 12, L, PR_RULE_MAX, 5, 1},
    {u"Language", F, 0, L, PR_RULE_TEXT_LANG, 0, PR_DEF_USER_LANG},
    {u"LanguageAudio", F, 20, L, PR_RULE_AUDIO_LANG, 0, PR_DEF_USER_LANG},
    {u"LastDevice", F, 13, L, PR_RULE_MAX, 65535, K},
    {u"Refresh", 0, 1, L, PR_RULE_NONE, 0, 0},
    {u"ScreenSizeX", 0, 2, L, PR_RULE_MIN, 640, 1024},
    {u"ScreenSizeY", 0, 3, L, PR_RULE_MIN, 480, 768},
    {u"SkillListFilterRarity", 0, 24, A, PR_RULE_MAPPED, 0, PR_DEF_MAP_FIRST},
    {u"SkillListSortMethod", 0, 25, A, PR_RULE_MAPPED, 0, PR_DEF_MAP_FIRST},
    {u"SkillListViewMode", 0, 26, A, PR_RULE_MAPPED, 0, PR_DEF_MAP_FIRST},
    {u"SoundQuality", F, 17, L, PR_RULE_MAX, 4, 2},
    {u"StorageBagPage", 0, 23, L, PR_RULE_MAX, 7, K},
    {u"Territory", 0, 22, L, PR_RULE_MAX, 6, K},
    {u"TextureLod", 0, 4, L, PR_RULE_MAX, 2, PR_DEF_ADAPTER},
    {u"TexFilterMode", 0, 28, L, PR_RULE_NONE, 0, 0},
    {u"VolBackground", F, 9, L, PR_RULE_MAX, 100, 75},
    {u"VolDialog", F, 18, L, PR_RULE_MAX, 100, 75},
    {u"VolEffect", F, 10, L, PR_RULE_MAX, 100, 75},
    {u"VolMusic", F, 11, L, PR_RULE_MAX, 100, 75},
    {u"VolUi", F, 19, L, PR_RULE_MAX, 100, 75},
    {u"Vote", 0, 33, A, PR_RULE_NONE, 0, K},
    {u"WindowPosX", 0, 5, L, PR_RULE_MAX, 0x7FFFFFFF, 0},
    {u"WindowPosY", 0, 6, L, PR_RULE_MAX, 0x7FFFFFFF, 0},
    {u"WindowSizeX", 0, 7, L, PR_RULE_MIN, 20, 1024},
    {u"WindowSizeY", 0, 8, L, PR_RULE_MIN, 20, 768},
    {u"SealedSeed", 0, 34, L, PR_RULE_NONE, 0, 0},
    {u"SealedCount", 0, 35, L, PR_RULE_NONE, 0, 0},
};

// The second column is an id separate from the index: flag 0 has id 72, flag 44 has id 1. No id is
// used twice, and a new row must keep it so. Flags in the local store carry a name, while those in
// the account and character stores have a null one, so code that reads the name must look at the
// store first or test for null.
const PrFlagDef kFlags[PR_FLAGS] = {
    /* 0 */ {nullptr, 72, A, 0},
    /* 1 */ {nullptr, 73, A, 0},
    /* 2 */ {nullptr, 17, A, 0},
    /* 3 */ {nullptr, 16, A, 0},
    /* 4 */ {nullptr, 31, A, 0},
    /* 5 */ {nullptr, 35, A, 0},
    /* 6 */ {nullptr, 18, A, 0},
    /* 7 */ {nullptr, 19, A, 0},
    /* 8 */ {nullptr, 20, A, 0},
    /* 9 */ {nullptr, 21, A, 0},
    /* 10 */ {nullptr, 22, A, 0},
    /* 11 */ {nullptr, 36, C, 1},
    /* 12 */ {nullptr, 58, C, 1},
    /* 13 */ {nullptr, 10, C, 1},
    /* 14 */ {nullptr, 11, C, 1},
    /* 15 */ {nullptr, 12, C, 1},
    /* 16 */ {nullptr, 13, C, 1},
    /* 17 */ {nullptr, 48, A, K},
    /* 18 */ {nullptr, 76, A, 1},
    /* 19 */ {u"LanguageAudioMatchText", 49, L, 1},
    /* 20 */ {u"AutoHideUi", 40, L, K},
    /* 21 */ {nullptr, 9, A, 1},
    /* 22 */ {nullptr, 5, A, 0},
    /* 23 */ {nullptr, 3, A, 1},
    /* 24 */ {nullptr, 47, A, 1},
    /* 25 */ {nullptr, 38, A, K},
    /* 26 */ {nullptr, 37, A, K},
    /* 27 */ {nullptr, 63, A, K},
    /* 28 */ {nullptr, 64, A, K},
    /* 29 */ {nullptr, 65, A, K},
    /* 30 */ {nullptr, 66, A, K},
    /* 31 */ {nullptr, 67, A, K},
    /* 32 */ {nullptr, 68, A, K},
    /* 33 */ {nullptr, 69, A, K},
    /* 34 */ {nullptr, 70, A, K},
    /* 35 */ {nullptr, 71, A, K},
    /* 36 */ {nullptr, 30, A, 0},
    /* 37 */ {nullptr, 79, A, 0},
    /* 38 */ {nullptr, 53, A, 0},
    /* 39 */ {nullptr, 54, A, 0},
    /* 40 */ {nullptr, 55, A, 0},
    /* 41 */ {nullptr, 56, A, 0},
    /* 42 */ {nullptr, 57, A, 0},
    /* 43 */ {nullptr, 52, A, 0},
    /* 44 */ {u"PostProcess", 1, L, PR_DEF_ADAPTER},
    /* 45 */ {u"EmailAddress", 15, L, 1},
    /* 46 */ {u"Windowed", 2, L, K},
    /* 47 */ {nullptr, 4, A, 1},
    /* 48 */ {nullptr, 6, C, 1},
    /* 49 */ {nullptr, 7, C, 0},
    /* 50 */ {nullptr, 77, A, 1},
    /* 51 */ {nullptr, 43, A, 0},
    /* 52 */ {nullptr, 42, A, 0},
    /* 53 */ {nullptr, 50, A, 0},
    /* 54 */ {u"SoundEax", 34, L, 0},
    /* 55 */ {u"SoundGlobalFocus", 39, L, 0},
    /* 56 */ {u"SoundHardware3d", 33, L, 0},
    /* 57 */ {nullptr, 60, A, 1},
    /* 58 */ {nullptr, 75, A, 1},
    /* 59 */ {nullptr, 14, A, 1},
    /* 60 */ {nullptr, 78, A, 0},
    /* 61 */ {nullptr, 25, A, 1},
    /* 62 */ {nullptr, 26, A, 1},
    /* 63 */ {nullptr, 27, A, 1},
    /* 64 */ {nullptr, 28, A, 1},
    /* 65 */ {u"VerticalSync", 29, L, 1},
    /* 66 */ {nullptr, 8, A, 0},
    /* 67 */ {u"WarnOnUrlLaunchGeneric", 61, L, 1},
    /* 68 */ {u"WarnOnUrlLaunchWiki", 62, L, 1},
    /* 69 */ {nullptr, 41, A, K},
    /* 70 */ {nullptr, 74, A, 1},
    /* 71 */ {u"MarketplaceDelistWarning", 80, L, 1},
    /* 72 */ {u"MarketplaceOverdraftWarning", 81, L, 1},
    /* 73 */ {u"SealedC0", 82, L, 1},
    /* 74 */ {u"SealedC1", 83, L, 1},
    /* 75 */ {u"SealedC2", 84, L, 1},
    /* 76 */ {u"SealedC3", 85, L, 1},
    /* 77 */ {u"SealedC4", 86, L, 1},
    /* 78 */ {u"SoundOptimizeStereo", 87, L, 0},
    /* 79 */ {nullptr, 88, A, 1},
    /* 80 */ {u"PortalAuth", 89, L, K},
    /* 81 */ {u"DisablePortal", 90, L, K},
    /* 82 */ {u"PlayerResolution", 91, L, 0},
};

// Entry i is the id of window i, so order matters. Ids are distinct and must fit in a byte. An
// entry left out at the end would compile and become 0, clashing with window 6, which already has
// id 0.
const uint8_t kWindowWire[PR_WINDOWS] = {
    49, 50, 55, 44, 3,  58, 0,  77, 78, 7,  82, 5,  48, 56, 76,  54,  53,  57, 59, 10, 6,
    60, 4,  45, 61, 29, 62, 11, 13, 12, 8,  63, 9,  1,  14, 15,  28,  18,  19, 20, 90, 21,
    22, 23, 47, 24, 25, 80, 26, 27, 68, 69, 70, 31, 17, 39, 81,  32,  33,  93, 89, 34, 42,
    35, 46, 36, 91, 51, 65, 66, 85, 30, 16, 84, 86, 87, 88, 79,  37,  64,  38, 92, 52, 83,
    71, 72, 73, 74, 75, 40, 67, 43, 94, 95, 96, 97, 98, 99, 100, 101, 102,
};

struct WindowTable {
    PrWindowDef rows[PR_WINDOWS];
    WindowTable() {
        // Derives what the id list doesn't hold. Every window belongs to the account store except
        // PR_WINDOW_LOCAL, and the last field is 1 for the first 50 windows only: row 49 becomes
        // id 27 with 1, row 50 becomes id 68 with 0. Inserting a window before row 50 therefore
        // also moves that boundary.
        for (uint32_t i = 0; i < PR_WINDOWS; ++i)
            rows[i] = PrWindowDef{kWindowWire[i], i == PR_WINDOW_LOCAL ? L : A, i < 50 ? 1u : 0u};
    }
};

// The table is built on the first call and only once, even if threads race to it, so it is also
// ready for code that runs during static initialisation.
const WindowTable& pWindows() {
    static const WindowTable table;
    return table;
}

}  // namespace IPrConst

using namespace IPrConst;

const PrChoiceDef& PrConstChoice(uint32_t index) {
    // The index is unsigned, so one comparison covers negative arguments too: -1 arrives as
    // 0xFFFFFFFF and fails it.
    ASSERTMSG(index < PR_CHOICES, "PrConst: index < PR_CHOICES");
    return kChoices[index];
}
const PrFlagDef& PrConstFlag(uint32_t index) {
    ASSERTMSG(index < PR_FLAGS, "PrConst: index < PR_FLAGS");
    return kFlags[index];
}
// Accepts any index without an assertion and writes the count on every path, so count must not be
// null.
const PrMapPair* PrConstNumberMap(uint32_t index, uint32_t* count) {
    // AutoTournPartySort: 1 (plain list) is stored as 0, so an account that
    // never changed it sees the plain list.
    static const PrMapPair kPartySort[] = {{1, 0}, {0, 1}};
    // The pair reads {value in the client, stored value}: 1 goes out as 0, and a stored 0 comes
    // back as 1. The count is written by hand and must follow the array's length.
    if (index == PR_NUMBER_AUTO_TOURN_PARTY_SORT) {
        *count = 2;
        return kPartySort;
    }
    *count = 0;
    // Other numbers get null and a count of 0, including the three SkillList rows marked
    // PR_RULE_MAPPED, so callers must test the count before reading a first pair.
    return nullptr;
}

const PrNumberDef& PrConstNumber(uint32_t index) {
    ASSERTMSG(index < PR_NUMBERS, "PrConst: index < PR_NUMBERS");
    return kNumbers[index];
}
const PrStringDef& PrConstString(uint32_t index) {
    ASSERTMSG(index < PR_STRINGS, "PrConst: index < PR_STRINGS");
    return kStrings[index];
}
const PrWindowDef& PrConstWindow(uint32_t index) {
    ASSERTMSG(index < PR_WINDOWS, "PrConst: index < PR_WINDOWS");
    // Goes through the accessor rather than a plain array because the rows don't exist until its
    // first call.
    return pWindows().rows[index];
}

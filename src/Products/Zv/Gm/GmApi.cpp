/*
 * Answers lookups for other windows from constant tables and from the client's present state. The
 * text, item and choice functions depend on their arguments alone, while the map and party
 * functions ask the client again on each call, so their answers can change between calls. The
 * agent test passes agents that have a player number on to the player test, and both widen from
 * the player's own side to the whole party once the own character is dead.
 */
#include "Products/Zv/Gm/GmApi.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kNoText = 100267;
constexpr uint32_t kBitAnyKind = 1u << 26;
constexpr uint32_t kBit16 = 1u << 16;
constexpr uint32_t kBit20 = 1u << 20;

// {kind, text with bit 16, text with bit 20 only, text with neither}.
struct KindTexts {
    uint32_t kind;
    uint32_t bit16;
    uint32_t bit20;
    uint32_t none;
};
// A kind stands in only one of the two tables, so the order of rows doesn't affect the result.
constexpr KindTexts kKinds[] = {
    {0, 53717, 8629, 8629},      {4, 53717, 8629, 8629},      {7, 53717, 8629, 8629},
    {13, 53717, 8629, 8629},     {16, 53717, 8629, 8629},     {19, 53717, 8629, 8629},
    {2, 8624, 8636, kNoText},    {5, 8625, 8637, kNoText},    {15, 8626, 8638, kNoText},
    {26, 8627, 8639, kNoText},   {27, 8628, 8640, kNoText},   {32, 21694, 21697, kNoText},
    {35, 39535, 39539, kNoText}, {36, 39536, 39540, kNoText},
};
// Kinds whose text is given exactly when bit 20 is set.
constexpr KindTexts kBit20Kinds[] = {
    {12, 39659, 39659, kNoText}, {22, 39660, 39660, kNoText}, {24, 39661, 39661, kNoText}};

constexpr uint32_t kList0[] = {1, 0, 0, 1};
constexpr uint32_t kList16[] = {2, 2, 0, 0, 1, 1};
// Pairs lie flat, one after the other: these sixteen numbers are the 8 pairs that
// GmApiGetChoiceValues counts.
constexpr uint32_t kList17[] = {0, 0, 1, 1, 2, 2, 3, 7, 4, 3, 5, 4, 6, 5, 7, 6};
constexpr uint32_t kList18[] = {2, 2, 0, 0, 1, 1};

// Words of a map's constant row read by the label kind.
constexpr uint32_t kRowType = 3, kRowFlags = 4, kRowUnlock = 14;
constexpr uint32_t kFlagGated = 0x100;
constexpr uint32_t kUnlockAlways = 1440;
constexpr uint32_t kKindLocked = 10;
constexpr uint32_t kMapThreeBits = 38, kKindThreeBits = 5;

// A bit of a character client's set; a bit beyond the set's words is clear.
bool pBitSet(const Array<uint32_t>* set, uint32_t bit) {
    // Bit 116 is bit 20 of word 3, so the set must have at least four words for it to count. A
    // null set reads as all clear.
    return set && bit / 32 < set->Count() && ((*set)[bit / 32] >> (bit % 32) & 1u) != 0;
}

bool pOwnCharacterDead(uint32_t agent) {
    return agent != 0 && (AvCharDataGetFlags(agent) & AV_CHAR_DEAD) != 0;
}

}  // namespace

float GmApiGetTextDuration(const char16_t* text) {
    ASSERTMSG(text != nullptr, "GmApi: the reading time of no text");
    uint32_t n = 0;
    while (text[n]) ++n;
    // An empty text gives 1 second, ten characters give 1.75.
    return 1.0f + 0.075f * static_cast<float>(n);
}

uint32_t GmApiItemKindTextId(uint32_t kind, uint32_t flags) {
    // Tested before the kind, so this flag decides the text even for kinds past 36.
    if (flags & kBitAnyKind) return 39906;
    if (kind > 36) return kNoText;
    for (const KindTexts& k : kBit20Kinds)
        if (k.kind == kind) return (flags & kBit20) ? k.bit20 : kNoText;
    for (const KindTexts& k : kKinds) {
        if (k.kind != kind) continue;
        // Bit 16 wins over bit 20: kind 2 gives 8624 with both set, 8636 with bit 20 alone and
        // kNoText with neither.
        if (flags & kBit16) return k.bit16;
        return (flags & kBit20) ? k.bit20 : k.none;
    }
    return kNoText;
}

// The pairs handed out are the constant tables themselves, so the caller must not free them.
void GmApiGetChoiceValues(uint32_t list, const uint32_t** pairs, uint32_t* count) {
    *pairs = nullptr;
    *count = 0;
    switch (list) {
        case 0:
            *pairs = kList0;
            *count = 2;
            break;
        case 16:
            *pairs = kList16;
            *count = 3;
            break;
        case 17:
            *pairs = kList17;
            *count = 8;
            break;
        case 18:
            *pairs = kList18;
            *count = 3;
            break;
        default:
            break;
    }
}

uint32_t GmApiGetMapLabelKind(uint32_t map) {
    if (map >= CONST_MAP_COUNT) {
        LogPrintfA(kLogError, "GmApi: no label kind for map %u", map);
        return kKindLocked;
    }
    // Map 38 is settled before its row is read. The three bits may come from different sets, but
    // one that is clear in both locks the map.
    if (map == kMapThreeBits) {
        // Bits 20-22 of word 3 (maps 116-118), each in either progress set.
        for (uint32_t bit = 3 * 32 + 20; bit <= 3 * 32 + 22; ++bit)
            if (!pBitSet(CharCliMapGetProgressSet1(), bit) &&
                !pBitSet(CharCliMapGetProgressSet2(), bit))
                return kKindLocked;
        return kKindThreeBits;
    }
    const ConstMapRow* row = ConstMissionGetMap(map);
    if (!row) return kKindLocked;
    const uint32_t type = row[kRowType], unlock = row[kRowUnlock];
    // The unlock bit matters only for a gated map of type 4 or 5 without progress whose unlock
    // word isn't 1440. Such a map with unlock 40 needs bit 8 of word 1, else it gives 10; a map of
    // type 2 gives 2 at once.
    if ((type != 4 && type != 5) || !(row[kRowFlags] & kFlagGated) || CharCliMapGetProgress(map) ||
        unlock == kUnlockAlways)
        return type;
    return pBitSet(CharCliGetUnlockBits(), unlock) ? type : kKindLocked;
}

uint32_t GmIsPartyPlayer(uint32_t player) {
    if (player == 0) return 0;
    if (MsCliIsObserving()) return 1;
    const uint32_t own = MsCliGetPlayerId();
    if (own == 0) return 0;
    if (player == own) return 1;
    // While the own character lives, no other player passes.
    if (!pOwnCharacterDead(CharCliPlayerGetAgentId(own))) return 0;
    uint32_t index = 0;
    return PyCliFindPlayer(0, player, &index) ? 1u : 0u;
}

uint32_t GmIsPartyAgent(uint32_t agent) {
    if (agent == 0) return 0;
    // From here on the agent has no player number, so only henchmen and heroes are left to look
    // up.
    if (const uint32_t player = AvGetPlayerNumber(agent)) return GmIsPartyPlayer(player);
    if (MsCliIsObserving()) return 1;
    const uint32_t controlled = CharCliGetControlledAgentId();
    if (controlled == 0) return 0;
    if (agent == controlled) return 1;
    // The controlled agent's death counts here, while the player test looks at the own player's
    // agent.
    if (!pOwnCharacterDead(controlled)) return 0;
    // The find calls want somewhere to put an index; only whether they found anything is used.
    uint32_t index = 0;
    return PyCliFindHenchman(0, agent, &index) || PyCliFindHero(0, agent, &index) ? 1u : 0u;
}

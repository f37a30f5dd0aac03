/*
 * Holds a character's summary and moves it between the account's stored bytes, the codec's record
 * and the live game state. UiChSummaryInit comes first and UiChSummaryShutdown last, since the
 * record owns a component array. Parsing fills the record or resets it on refusal, updating
 * compares it with the state and reports whether it was rewritten, and encoding hands the fields
 * back to the codec.
 */
#include "Products/Zv/Ui/UiChSummary.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/game/CharData.h"
#include "client/game/CharSummary.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"

namespace {

constexpr uint32_t kAppearanceProfession = 3;
constexpr uint32_t kMapRowFlags = 4;
constexpr uint32_t kMapNotALocation = 0x400;

void pClearKey(UiChSummary* s) { MemZero(s->guildKey, sizeof(s->guildKey)); }

// Returns 0 so that each refusal in UiChSummaryParse can log, reset and leave in one statement.
uint32_t pFail(UiChSummary* s, const char* why, uint32_t size) {
    LogPrintfA(kLogError, "UiChSummary: summary of %u bytes refused: %s", size, why);
    UiChSummaryReset(s, 0);
    return 0;
}

// Expects the count already cut to the maximum; the same components in another order count as
// different.
bool pComponentsEqual(const UiChSummary* s, const UiChSummaryState* st, uint32_t count) {
    if (s->components.Count() != count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const UiChSummaryComponent& c = s->components[i];
        if (c.id != st->componentIds[i] || c.value != st->componentValues[i] ||
            c.dye != st->componentDyes[i])
            return false;
    }
    return true;
}

// A null key is compared as the cleared form that pClearKey stores, so having no guild on both
// sides counts as equal.
bool pKeyEquals(const UiChSummary* s, const uint8_t* key) {
    static const uint8_t kNone[16] = {};
    return MemCompare(s->guildKey, key ? key : kNone, 16) == 0;
}

// Maps that are never stored as the character's location carry bit 0x400.
bool pMapIsLocation(uint32_t mapId) {
    // Ids beyond either limit count as locations and are answered before any row is looked up.
    if (mapId >= CONST_MAP_COUNT || mapId >= ConstTableRowCount(CONST_TABLE_MAP)) return true;
    const ConstMapRow* row = ConstMissionGetMap(mapId);
    return row == nullptr || (row[kMapRowFlags] & kMapNotALocation) == 0;
}

}  // namespace

void UiChSummaryInit(UiChSummary* s) {
    s->appearance = s->campaign = s->level = s->mapId = s->locationCode = 0;
    s->pvpOnly = s->secondaryProfession = s->charFlag3 = 0;
    pClearKey(s);
    s->components.Clear();
    // The reset leaves the PvP flag, flag 3 and the components alone, which is why they are set
    // above. It also raises campaign from 0 to 1.
    UiChSummaryReset(s, 0);
}

void UiChSummaryShutdown(UiChSummary* s) { s->components.Free(); }

void UiChSummaryReset(UiChSummary* s, uint32_t mapId) {
    s->appearance = 0;
    s->campaign = 1;
    s->level = 0;
    s->mapId = mapId;
    s->locationCode = UI_CH_LOCATION_DEFAULT;
    s->secondaryProfession = 0;
    pClearKey(s);
}

uint32_t UiChSummaryParse(UiChSummary* s, uint32_t size, const uint8_t* bytes,
                          uint32_t* converted) {
    // Cleared ahead of the checks, so the caller reads a defined value after a refusal too.
    if (converted) *converted = 0;
    if (size != 0 && bytes == nullptr) return pFail(s, "no bytes", size);
    if (size > UI_CH_SUMMARY_MAX_BYTES) return pFail(s, "over 64 bytes", size);
    // The short forms replace appearance, map, location and key; the other fields keep what they
    // held. Of the 8 bytes the first four are read. A single non-zero byte goes on to the codec.
    if (size == 8 || (size == 1 && bytes[0] == 0)) {
        s->appearance = size == 8 ? ByteLoad32(bytes) : 0;
        s->mapId = 0;
        s->locationCode = UI_CH_LOCATION_DEFAULT;
        pClearKey(s);
        return 1;
    }
    // Decoding into a local record keeps the summary untouched until the size and component checks
    // have passed.
    CharSummary r;
    uint32_t older = 0;
    if (!CharSummaryDecode(size, bytes, &r, &older)) return pFail(s, "unreadable", size);
    if (r.componentCount > UI_CH_SUMMARY_MAX_COMPONENTS)
        return pFail(s, "over five components", size);
    if (converted) *converted = older;
    s->appearance = r.appearance;
    s->campaign = r.campaign;
    MemCopy(s->guildKey, r.guildKey, 16);
    s->level = r.level;
    s->mapId = r.mapId;
    s->locationCode = r.location;
    s->pvpOnly = r.pvpOnly;
    s->secondaryProfession = r.secondaryProfession;
    s->charFlag3 = r.flag;
    s->components.Clear();
    for (uint32_t i = 0; i < r.componentCount; ++i)
        s->components.Append(
            UiChSummaryComponent{r.components[i].id, r.components[i].value, r.components[i].dye});
    return 1;
}

void UiChSummaryEncode(const UiChSummary* s, Array<uint8_t>* out) {
    CharSummary r{};
    r.appearance = s->appearance;
    r.campaign = s->campaign;
    MemCopy(r.guildKey, s->guildKey, 16);
    r.componentCount = s->components.Count();
    // Checked before the loop, which writes into the record's component array.
    ASSERTMSG(r.componentCount <= CHAR_SUMMARY_MAX_COMPONENTS, "UiChSummary: too many components");
    for (uint32_t i = 0; i < r.componentCount; ++i) {
        const UiChSummaryComponent& c = s->components[i];
        // The codec's fields are narrower than ours: an id of 65537 would be stored as 1.
        r.components[i] = CharSummaryComponent{uint16_t(c.id), uint16_t(c.value), uint8_t(c.dye)};
    }
    r.level = s->level;
    r.mapId = s->mapId;
    r.location = s->locationCode;
    r.pvpOnly = s->pvpOnly;
    r.secondaryProfession = s->secondaryProfession;
    r.flag = s->charFlag3;
    CharSummaryEncode(&r, out);
}

uint32_t UiChSummaryGetComponent(const UiChSummary* s, uint32_t k, uint32_t* id, uint32_t* value,
                                 uint32_t* dye) {
    ASSERTMSG(id != nullptr && value != nullptr, "UiChSummary: component outputs missing");
    if (k >= s->components.Count()) {
        *id = *value = 0;
        if (dye) *dye = 0;
        return 0;
    }
    const UiChSummaryComponent& c = s->components[k];
    *id = c.id;
    *value = c.value;
    if (dye) *dye = c.dye;
    return 1;
}

uint32_t UiChSummaryGetProfession(const UiChSummary* s) {
    // The profession is not a field of its own but is extracted from the packed appearance.
    return CharDataAppearanceGet(kAppearanceProfession, s->appearance);
}

uint32_t UiChSummaryHasGuildKey(const UiChSummary* s) {
    for (uint32_t i = 0; i < 16; ++i)
        if (s->guildKey[i]) return 1;
    return 0;
}

uint32_t UiChSummaryUpdate(UiChSummary* s, const UiChSummaryState* st) {
    // Seven components in the state are compared and stored as the first five.
    const uint32_t count = st->componentCount < UI_CH_SUMMARY_MAX_COMPONENTS
                               ? st->componentCount
                               : UI_CH_SUMMARY_MAX_COMPONENTS;
    // Adjusted before the comparison; otherwise a PvP-only character in campaign 1 would differ
    // from its stored 0 on each call.
    const uint32_t campaign = st->pvpOnly && st->campaign == 1 ? 0 : st->campaign;
    const bool same =
        s->level == st->level && s->pvpOnly == st->pvpOnly && s->appearance == st->appearance &&
        s->campaign == campaign && s->secondaryProfession == st->secondaryProfession &&
        (!st->updateLocation || (pKeyEquals(s, st->guildKey) && s->mapId == st->mapId &&
                                 s->locationCode == st->locationCode)) &&
        pComponentsEqual(s, st, count);
    if (same) return 0;
    // Map, guild key and location code are taken together or not at all, so the stored location
    // never mixes two places.
    if (st->updateLocation && pMapIsLocation(st->mapId)) {
        s->mapId = st->mapId;
        if (st->guildKey)
            MemCopy(s->guildKey, st->guildKey, 16);
        else
            pClearKey(s);
        s->locationCode = st->locationCode;
    }
    s->appearance = st->appearance;
    s->level = st->level;
    s->campaign = campaign;
    s->secondaryProfession = st->secondaryProfession;
    s->pvpOnly = st->pvpOnly;
    s->charFlag3 = st->charFlag3;
    s->components.Clear();
    for (uint32_t i = 0; i < count; ++i)
        s->components.Append(UiChSummaryComponent{st->componentIds[i], st->componentValues[i],
                                                  st->componentDyes[i]});
    return 1;
}

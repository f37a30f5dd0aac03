#pragma once
// A character's summary as the pregame screens use it: the bytes of the
// account's character list parsed (an 8-byte form carries the appearance
// alone, a single 0 byte is empty, anything else is the summary codec's
// format), asked about, updated from the game state and encoded back.
//
//   UiChSummary s;
//   UiChSummaryInit(&s);
//   uint32_t converted = 0;
//   if (UiChSummaryParse(&s, info.dataSize, info.data, &converted) && !converted) ...valid
//   UiChSummaryShutdown(&s);

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint32_t UI_CH_SUMMARY_MAX_BYTES = 64;
constexpr uint32_t UI_CH_SUMMARY_MAX_COMPONENTS = 5;
// "bwen" in memory order.
constexpr uint32_t UI_CH_LOCATION_DEFAULT = 0x6E657762;

struct UiChSummaryComponent {
    uint32_t id;
    uint32_t value;
    uint32_t dye;
};

struct UiChSummary {
    uint32_t appearance;
    uint32_t campaign;
    uint8_t guildKey[16];
    Array<UiChSummaryComponent> components{ArrayStep{21}};
    uint32_t level;
    uint32_t mapId;
    uint32_t locationCode;
    uint32_t pvpOnly;
    uint32_t secondaryProfession;
    uint32_t charFlag3;
};

// Every field 0 and no components, then UiChSummaryReset with map 0.
void UiChSummaryInit(UiChSummary* s);
void UiChSummaryShutdown(UiChSummary* s);
// Appearance 0, campaign 1, level 0, the map, location "bwen", secondary
// profession 0, no guild key; the PvP flag, flag 3 and components stay.
void UiChSummaryReset(UiChSummary* s, uint32_t mapId);
// 1 when the bytes were read; converted (optional) is set when they were of
// an older version. Over 64 bytes, over five components or unreadable bytes
// fail: the summary is reset with map 0 and 0 is returned.
uint32_t UiChSummaryParse(UiChSummary* s, uint32_t size, const uint8_t* bytes, uint32_t* converted);
// Appends the codec's byte form of every field.
void UiChSummaryEncode(const UiChSummary* s, Array<uint8_t>* out);
// 1 and component k, or 0 and zeros past the end (id and value must be given).
uint32_t UiChSummaryGetComponent(const UiChSummary* s, uint32_t k, uint32_t* id, uint32_t* value,
                                 uint32_t* dye);
uint32_t UiChSummaryGetProfession(const UiChSummary* s);
uint32_t UiChSummaryHasGuildKey(const UiChSummary* s);

// The game state a summary follows.
struct UiChSummaryState {
    uint32_t pvpOnly;
    uint32_t updateLocation;
    uint32_t mapId;
    uint32_t locationCode;
    const uint8_t* guildKey;  // 16 bytes, or null for none
    uint32_t appearance;
    uint32_t campaign;
    uint32_t componentCount;  // at most 5 are kept
    const uint32_t* componentIds;
    const uint32_t* componentValues;
    const uint32_t* componentDyes;
    uint32_t secondaryProfession;
    uint32_t level;
    uint32_t charFlag3;
};
// Takes the state; 1 when anything changed. The location is taken only when
// asked and only for maps whose row lacks bit 0x400 of word 4 (or no valid
// map); a PvP-only character never keeps campaign 1 (it becomes 0).
uint32_t UiChSummaryUpdate(UiChSummary* s, const UiChSummaryState* state);

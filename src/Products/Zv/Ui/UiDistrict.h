#pragma once
// The outpost district counts: how many instances each district language of
// a map has in a territory. Answers are asked of the auth server once per
// (map, territory) and kept fresh for 30 seconds; their arrival is broadcast
// (UI_EVENT_DISTRICT_COUNTS {map, territory}). The context lives with the
// UI's account context and is cleared when another account logs in.
//
//   UiDistrictCountsCreate();                       // in the event context
//   UiDistrictCountsRequest(map, territory);
//   if (UiDistrictCountsGetState(map, territory) == 1) n = UiDistrictCountsGet(map, territory, 3);
//   UiDistrictCountsExpire();                       // the world was left
//   UiDistrictCountsDestroy();

#include <cstdint>

constexpr uint32_t UI_EVENT_DISTRICT_COUNTS = 0x1000016c;
constexpr uint32_t UI_DISTRICT_LANGUAGES = 11;
constexpr uint32_t UI_DISTRICT_FRESH_SECONDS = 30;
constexpr uint32_t UI_DISTRICT_EXPIRE_SECONDS = 301;

// What the counts use of the server client and the clock. A null member is
// the real call (GcGetLoginState, GcRelogin, GcRequestDistrictCounts,
// MsCliDistrictServerKind, TimeGetMs, FrBroadcast); tests put stand-ins in.
struct UiDistrictHooks {
    uint32_t (*loggedIn)();
    uint32_t (*login)();
    void (*query)(uint32_t serverKind, uint32_t map, uint32_t territory);
    uint32_t (*serverKind)(uint32_t map, uint32_t word);
    uint32_t (*now)();
    void (*broadcast)(uint32_t code, uintptr_t w0, uintptr_t w1);
};

// Creates the context and listens for the answers (a second one is fatal).
void UiDistrictCountsCreate();
void UiDistrictCountsDestroy();
void UiDistrictCountsClear();
void UiDistrictCountsRequest(uint32_t map, int32_t territory);
// 0 no entry, 2 the answer is stale, 1 otherwise (fresh, or asked and not answered).
uint32_t UiDistrictCountsGetState(uint32_t map, int32_t territory);
// The stored count of a district language (below 11) of a held entry.
uint32_t UiDistrictCountsGet(uint32_t map, int32_t territory, uint32_t language);
// Frees the entries answered 301 seconds ago or more, and those never answered.
void UiDistrictCountsExpire();
// The server client's answer (event 27 of the posted messages).
void UiDistrictCountsOnAnswer(const void* record, uint32_t size);

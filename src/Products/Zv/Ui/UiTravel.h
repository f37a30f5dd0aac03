#pragma once
// The district a travel goes to when the player only picks a map (from the
// world map or the in-game UI): the last visited district kept in the
// number preferences, each coordinate replaced by a valid fallback.
//
//   int32_t territory;
//   uint32_t language;
//   UiTravelGetDistrict(map, &territory, &language);

#include <cstdint>

// Number preferences of the last visited district.
constexpr uint32_t UI_PREF_LAST_LANGUAGE = 3, UI_PREF_LAST_TERRITORY = 4;

// Territory 0-6 or -2 (the international district), language below 11.
// Maps of type 19 go to the international district when the account may.
void UiTravelGetDistrict(uint32_t map, int32_t* territory, uint32_t* language);

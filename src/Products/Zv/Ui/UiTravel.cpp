/*
 * Settles the territory first, then the language, then the switch to the international district.
 * The order matters because a language is valid for a particular territory, not by itself.
 */
#include "Products/Zv/Ui/UiTravel.h"

#include "Base/rtl/EdAssert.h"
#include "client/core/PrApi.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

constexpr uint32_t kTravelInternational = 0xFFFFFFFEu;  // territory -2
constexpr uint32_t kTravelMapTypeInternational = 19;

bool pTravelTerritoryValid(uint32_t t) { return t < 7 || t == kTravelInternational; }

// A pair is valid when the check gives the language back unchanged.
bool pTravelLanguageValid(uint32_t t, uint32_t l) {
    return l < 11 && DistrictLanguageCheck(t, l) == l;
}

uint32_t pTravelMapType(uint32_t map) {
    if (map >= CONST_MAP_COUNT || map >= ConstTableRowCount(CONST_TABLE_MAP)) return 0;
    const ConstMapRow* row = ConstMissionGetMap(map);
    return row ? row[3] : 0;
}

}  // namespace

void UiTravelGetDistrict(uint32_t map, int32_t* territory, uint32_t* language) {
    ASSERT(map != CONST_MAP_COUNT && territory && language);
    uint32_t t = PrGetNumber(UI_PREF_LAST_TERRITORY);
    uint32_t l = PrGetNumber(UI_PREF_LAST_LANGUAGE);
    // A stored territory of 9, for example, fails the test and gives way to the current one, and
    // that in turn to the account's if it fails too.
    if (!pTravelTerritoryValid(t)) t = GcGetTerritory();
    if (!pTravelTerritoryValid(t)) t = GcGetAccountTerritory();
    if (!pTravelLanguageValid(t, l)) {
        l = MsCliGetDistrictRegion();
        if (!pTravelLanguageValid(t, l)) l = DistrictLanguageCheck(t, l);
    }
    if (pTravelMapType(map) == kTravelMapTypeInternational &&
        GcRegionSameGroup(GcGetAccountTerritory(), kTravelInternational)) {
        t = kTravelInternational;
        // The language was settled for the former territory, so it is checked again for this one.
        l = DistrictLanguageCheck(kTravelInternational, l);
    }
    *territory = int32_t(t);
    *language = l;
}

#pragma once
// The background picture of a character card: the region of the map where
// the character last was, from its summary, chooses the archive file.

#include <cstdint>

#include "client/net/GcAccount.h"

constexpr uint32_t UI_CHSEL_REGIONS = 27;
// The region of a character whose summary or map gives none.
constexpr uint32_t UI_CHSEL_REGION_DEFAULT = 7;

// The region of the record's last map: word 2 of the map's row when the
// summary reads, its map is below 877 and the word is below 27; else 7.
uint32_t UiChSelectorGetRegion(const GcCharInfo* info);
// The archive file of a region's background (below UI_CHSEL_REGIONS).
uint32_t UiChSelectorGetRegionFile(uint32_t region);

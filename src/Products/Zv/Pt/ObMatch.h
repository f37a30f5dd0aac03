#pragma once
// Observable matches as the observer windows see them: the category a match
// falls into, the category's name, the entry icon, and the automatic pick
// that the match selection window runs every 15 seconds (pool of ids not yet
// picked, history of ids picked, the ids in collapsed categories).
//
//   ObAutoPickSetCollapsed(collapsed, n);      // after a collapse or rebuild
//   ObAutoPickSetExpanded(expanded, m);        // after a rebuild
//   uint32_t id = ObAutoPickNext();            // 0: nothing to pick

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "client/game/MsCli.h"

constexpr uint32_t OB_CATEGORY_SPECIAL = 0;    // type 0, event 1-24
constexpr uint32_t OB_CATEGORY_NO_EVENT = 10;  // type 0, event 0
constexpr uint32_t OB_CATEGORY_EVENT = 12;     // type 0, event 25 and above
constexpr uint32_t OB_CATEGORY_UNKNOWN = 13;   // type 10 and above
constexpr uint32_t OB_CATEGORY_NONE = 14;
constexpr uint32_t OB_ICON_NONE = 31;
// Text of the category of an unknown match type (the type table has rows 0-9).
constexpr uint32_t OB_TEXT_UNKNOWN_TYPE = 3;

// 1 when the match's event names a special event (1-24).
uint32_t ObMatchIsSpecial(const ObserveMatch* match);
uint32_t ObMatchGetCategory(const ObserveMatch* match);
EncodedText ObMatchGetCategoryName(const ObserveMatch* match);
// The flag preference that keeps a category's collapsed state; 0 for none.
uint32_t ObCategoryGetPref(uint32_t category);
// The cell of the entry icon list, OB_ICON_NONE for no icon.
uint32_t ObGameEntryGetIcon(const ObserveMatch* match);

// The automatic pick's state lives for the whole program run.
void ObAutoPickSetCollapsed(const uint32_t* ids, uint32_t count);
void ObAutoPickSetExpanded(const uint32_t* ids, uint32_t count);
uint32_t ObAutoPickNext();
void ObAutoPickReset();
// For tests: the pool, the history and the cursor as they stand.
void ObAutoPickGet(Array<uint32_t>* pool, Array<uint32_t>* history, uint32_t* cursor);
